// racecard with results: a race file with a results block read back by the
// card (scratches marked), the fair-odds columns of --fair on the line of the
// file's folder, and the formula's record of --report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/folder_record.h"
#include "market/market_card.h"
#include "market/market_report.h"
#include "tools/market_races.h"
#include "engine/formula.h"
#include "engine/ranking.h"
#include "platform/dosfile.h"
#include "racefile/racefile.h"
#include "racecard_run.h"
#include "test_support.h"

namespace {

RaceData demo_race() {
    return *parse_race(read_file(source_data_folder() + "/Y930823E.RA2"), "Y930823E.RA2").race;
}

// The demonstration race with a result: the dog of file position `winner`
// first, the others in file order; a price for each dog.
RaceData with_winner(std::size_t winner) {
    RaceData r = demo_race();
    r.has_result = true;
    int place = 2;
    for (std::size_t k = 0; k < r.dogs.size(); ++k)
        r.dogs[k].result =
            DogResult{static_cast<int16_t>(k == winner ? 1 : place++), 2.0 + static_cast<double>(k), false};
    return r;
}

// A ranked line as --fair extends it: blanks up to the header's length.
std::string padded(std::string line) {
    line.resize(std::max(line.size(), std::string(rank_header).size()), ' ');
    return line;
}

void save(const std::string& path, const RaceData& r) {
    write_file(path, race_file_text(r));
}

}  // namespace

TEST(RacecardResults, AFileWithAResultGivesTheSameCardAndMarksItsScratches) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    save("WITH.RA2", with_winner(3));
    const CardRun plain = racecard("Y930823E.RA2");
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* args : {"WITH.RA2", "--stored WITH.RA2"}) {
        const CardRun r = racecard(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, plain.out) << args;  // a result alone changes nothing on the card
    }

    // Dog 1, Velvet Rocket (126), scratched: Saltgrass Boomer (118) leads, priced against 114.
    RaceData scratched = with_winner(3);
    scratched.dogs[0].result.scratched = true;
    save("SCR.RA2", scratched);
    const CardRun r = racecard("--stored SCR.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2].substr(0, 24), " 8 8 Saltgrass Boomer   ");
    EXPECT_EQ(lines[2].substr(59, 4), " 2-1");  // 118 against 114: a gap under 10
    EXPECT_EQ(lines[9].substr(0, 20), " 1*1 Velvet Rocket  ");
    EXPECT_EQ(lines[9].substr(59, 4), " SCR");

    const CardRun fair = racecard("--fair --stored SCR.RA2");
    ASSERT_EQ(fair.status, 0) << fair.err;
    const std::vector<std::string> fair_lines = lines_of(fair.out);
    ASSERT_EQ(fair_lines.size(), 10u);
    EXPECT_EQ(fair_lines[1], std::string(rank_header) + fair_header);
    EXPECT_EQ(fair_lines[9], lines[9]);  // nothing for the scratched dog
    // The seven dogs left share the line of the default beta (three races have a result here).
    std::vector<double> ratings = {118, 114, 89, 85, 84, 81, 58};
    std::vector<double> p = fair_probabilities(ratings, std::vector<bool>(7, false), default_beta);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(fair_lines[i + 2], padded(lines[i + 2]) + fair_columns(p[i])) << i;
}

TEST(RacecardResults, FairColumnsUseTheFittedBetaOfTheFolderFromThirtyRaces) {
    ScratchFolder here;
    const FormulaSet set = default_formula_set();
    // Winners spread over the field, the better-rated dogs more often: the fit converges.
    const std::size_t winners[] = {0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 7, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    std::vector<RaceOutcome> outcomes;
    const int races = 29;
    for (int i = 0; i < races; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "R%02d.RA2", i);
        const RaceData r = with_winner(winners[static_cast<std::size_t>(i) % 20]);
        save(name, r);
        outcomes.push_back(race_outcome(scored_race(r, set, false)));
    }
    save("NORESULT.RA2", demo_race());
    CardRun r = racecard("--fair NORESULT.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> at_29 = lines_of(r.out);
    ASSERT_EQ(at_29.size(), 10u);
    const std::vector<double> p29 =
        dog_probabilities(ranked_order(scored_race(demo_race(), set, false).dogs), default_beta);
    EXPECT_EQ(at_29[2].substr(at_29[2].size() - 15), fair_columns(p29[0]));

    // The thirtieth race with a result: now the folder's fit is the line.
    const RaceData thirtieth = with_winner(winners[races % 20]);
    save("R29.RA2", thirtieth);
    outcomes.push_back(race_outcome(scored_race(thirtieth, set, false)));
    const BetaFit fit = fit_beta(outcomes);
    ASSERT_EQ(fit.status, FitStatus::converged);
    ASSERT_GT(std::abs(fit.beta - default_beta), 0.005);
    r = racecard("--fair NORESULT.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    const std::vector<std::string> plain = lines_of(racecard("NORESULT.RA2").out);
    ASSERT_EQ(lines.size(), plain.size());
    const std::vector<double> p = dog_probabilities(ranked_order(scored_race(demo_race(), set, false).dogs), fit.beta);
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], padded(plain[i]) + fair_columns(p[i - 2])) << i;
    // The race file named from another folder takes that folder's line.
    ::mkdir("sub", 0777);
    save("sub/ONE.RA2", demo_race());
    EXPECT_EQ(lines_of(racecard("--fair sub/one").out), at_29);
}

namespace {

// The report's lines without those of the record against the market (from
// priced_races to the bins).
std::vector<std::string> without_market(std::vector<std::string> lines) {
    auto from = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("priced_races: ", 0) == 0; });
    auto to = std::find_if(from, lines.end(), [](const std::string& l) { return l.rfind("bin,", 0) == 0; });
    lines.erase(from, to);
    return lines;
}

}  // namespace

TEST(RacecardReport, ReportsTheFolderAndNamesTheDamagedFilesOnStandardError) {
    ScratchFolder here;
    ::mkdir("races", 0777);
    save("races/A.RA2", with_winner(0));  // the top pick (Velvet Rocket, 126) wins at 2.0
    save("races/B.RA2", with_winner(1));
    RaceData c = with_winner(2);
    c.dogs[7].result = DogResult{0, 0, true};  // a field of seven
    save("races/C.RA2", c);
    save("races/D.RA2", demo_race());  // read, not counted
    std::string bad = race_file_text(with_winner(0));
    write_file("races/E.ra2", bad.replace(bad.find("\r\n4,"), 4, "\r\nfour,"));

    const CardRun r = racecard("--report --stored races");
    EXPECT_EQ(r.status, 0);
    // The formula's own record, less the record against the market.
    const std::vector<std::string> lines = without_market(lines_of(r.out));
    ASSERT_EQ(lines.size(), 19u) << r.out;
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::string>{"races: 3", "skipped: 2", "dead_heats: 0", "top_pick_wins: 1", "top_pick_win_rate: 0.3333",
                                              "chance_win_rate: 0.1310", "roi_bets: 3", "top_pick_roi: -0.3333"}));
    EXPECT_EQ(lines[8].rfind("beta: ", 0), 0u);
    EXPECT_EQ(lines[12], "bin,dogs,expected,actual");
    EXPECT_EQ(lines[13].rfind("0.0-0.1,", 0), 0u);
    EXPECT_EQ(lines[18].rfind("0.5-1.0,", 0), 0u);
    EXPECT_EQ(r.err, "races/E.ra2: line 242: the finish of dog 4 is due as a whole number 0-16, found \"four\"\n");

    // The same figures as the record of the folder, re-scored when not --stored.
    const FormulaSet set = default_formula_set();
    std::vector<std::string> expected = record_lines(folder_record("races", set, true).report);
    EXPECT_EQ(lines, expected);
    expected = record_lines(folder_record("races", set, false).report);
    EXPECT_EQ(without_market(lines_of(racecard("--report races/").out)), expected);
    write_text_lines("races/SET.DML", WRITEDEF());
    EXPECT_EQ(without_market(lines_of(racecard("--report --formula races/SET.DML races").out)), expected);
}

TEST(RacecardReport, EmptyFolderAndErrors) {
    ScratchFolder here;
    ::mkdir("empty", 0777);
    save("empty/D.RA2", demo_race());  // no result
    const CardRun r = racecard("--report empty");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "races: 0\nskipped: 1\ndead_heats: 0\ntop_pick_wins: 0\nroi_bets: 0\npriced_races: 0\nunpriced_races: 0\n"
              "place_races: 0\nplace_dead_heats: 0\nharville_source: default\nharville_l2: 0.81\nharville_l3: 0.65\n"
              "bin,dogs,expected,actual\n"
              "0.0-0.1,0,0.00,0\n0.1-0.2,0,0.00,0\n0.2-0.3,0,0.00,0\n0.3-0.4,0,0.00,0\n0.4-0.5,0,0.00,0\n"
              "0.5-1.0,0,0.00,0\n");

    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"--report missing", "racecard: missing: cannot read the folder: No such file or directory\n"},
        {"--report empty/D.RA2", "racecard: empty/D.RA2: cannot read the folder: Not a directory\n"},
        {"--report", nullptr},
        {"--report --fair empty", nullptr},
        {"--report empty empty", nullptr},
    };
    for (const Case& c : cases) {
        const CardRun e = racecard(c.args);
        EXPECT_EQ(e.status, 1) << c.args;
        EXPECT_EQ(e.out, "") << c.args;
        if (c.error) {
            EXPECT_EQ(e.err, c.error);
        } else {
            EXPECT_EQ(e.err.rfind("racecard: usage: racecard", 0), 0u) << e.err;
            EXPECT_EQ(e.err.find('\n'), e.err.size() - 1) << e.err;
        }
    }
}

namespace {

// A folder of `count` races drawn from a known blend (tools/market_races.h)
// on the demonstration race's dogs, two a day from 01/01/24 on, with their
// ratings stored.
void market_folder(const std::string& folder, int count) {
    ::mkdir(folder.c_str(), 0777);
    const std::vector<RaceOutcome> drawn = market_races::generated_races({}, count, 31, 2);
    for (int i = 0; i < count; ++i) {
        RaceData r = demo_race();
        r.dogs.resize(drawn[static_cast<std::size_t>(i)].runners.size());
        r.has_result = true;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/24", 1 + i / 2 / 28, 1 + i / 2 % 28);
        r.race_date = date;
        for (std::size_t k = 0; k < r.dogs.size(); ++k) {
            const RunnerOutcome& o = drawn[static_cast<std::size_t>(i)].runners[k];
            r.dogs[k].rating1 = static_cast<float>(o.rating);
            r.dogs[k].result = DogResult{static_cast<int16_t>(o.finish), o.price, false};
        }
        char name[32];
        std::snprintf(name, sizeof name, "/M%03d.RA2", i);
        save(folder + name, r);
    }
}

std::vector<std::string> market_report(const std::string& folder, const market::ReportOptions& options = {}) {
    const FolderRecord record = folder_record(folder, default_formula_set(), true);
    return market::report_lines(record.races, static_cast<int>(record.damaged.size()), options);
}

}  // namespace

TEST(RacecardMarket, TheReportAgainstTheMarketSplitAndStakes) {
    ScratchFolder here;
    market_folder("m", 80);  // 40 days of January and February 2024
    const std::vector<std::string> lines = lines_of(racecard("--report --stored m").out);
    EXPECT_EQ(lines, market_report("m"));
    const auto at = [&](const std::vector<std::string>& l, const std::string& key) {
        for (const std::string& line : l)
            if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
        return std::string("none");
    };
    EXPECT_EQ(at(lines, "priced_races"), "80");
    EXPECT_EQ(at(lines, "harville_source"), "fitted");
    EXPECT_NE(at(lines, "blend_gamma"), "none");

    // Fitted on January (56 races: days 1-28 twice), reported on February.
    const CardRun split = racecard("--report --stored --split 2024-02-01 m");
    EXPECT_EQ(split.status, 0) << split.err;
    const std::vector<std::string> s = lines_of(split.out);
    EXPECT_EQ(s[0], "split: 2024-02-01 (coefficients fitted on the 56 race files before it; "
                    "figures over the 24 race files from it on)");
    EXPECT_EQ(at(s, "races"), "24");
    EXPECT_EQ(at(s, "priced_races"), "24");
    market::ReportOptions options;
    options.split_day = market::split_day_of("2024-02-01");
    options.split_date = "2024-02-01";
    EXPECT_EQ(s, market_report("m", options));

    // The stakes with the working folder's settings, before the bins.
    write_file("stakes.cfg", "bank: 1000\nfraction: 0.5\ncap: 0.1\n");
    const std::vector<std::string> st = lines_of(racecard("--report --stored --stakes m").out);
    EXPECT_EQ(at(st, "stakes_bank"), "1000");
    EXPECT_EQ(at(st, "stakes_fraction"), "0.5");
    EXPECT_EQ(at(st, "stakes_races"), "80");
    const auto bins = std::find(st.begin(), st.end(), "bin,dogs,expected,actual");
    ASSERT_NE(bins, st.end());
    EXPECT_EQ((bins - 1)->rfind("stakes_log_growth: ", 0), 0u);

    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"--report --split 2024-02-30 m", "racecard: --split: 2024-02-30 is not a date YYYY-MM-DD of 1980-2079\n"},
        {"--report --split 24-02-01 m", "racecard: --split: 24-02-01 is not a date YYYY-MM-DD of 1980-2079\n"},
        {"--split 2024-02-01 m/M000.RA2", nullptr},
        {"--stakes m/M000.RA2", nullptr},
        {"--exotics --fair m/M000.RA2", nullptr},
        {"--report --exotics m", nullptr},
    };
    for (const Case& c : cases) {
        const CardRun e = racecard(c.args);
        EXPECT_EQ(e.status, 1) << c.args;
        EXPECT_EQ(e.out, "") << c.args;
        if (c.error) EXPECT_EQ(e.err, c.error) << c.args;
        else EXPECT_EQ(e.err.rfind("racecard: usage: ", 0), 0u) << c.args << ": " << e.err;
    }
    write_file("stakes.cfg", "bank: 100\nstake: 2\n");
    const CardRun bad = racecard("--report --stored --stakes m");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "racecard: stakes.cfg: line 2: not bank, fraction, cap or commission\n");
}

TEST(RacecardMarket, TheFairCardGainsTheBlendAndTheExotics) {
    ScratchFolder here;
    market_folder("m", 40);
    // A race with a dog without a price (in the folder, it counts for the
    // rating-only line and the places, not for the blend).
    RaceData race = *parse_race(read_file("m/M005.RA2"), "M005.RA2").race;
    RaceData unpriced = race;
    unpriced.dogs[3].result.price = 0;
    save("m/NOPRICE.RA2", unpriced);
    const FormulaSet set = default_formula_set();
    const FolderRecord record = folder_record("m", set, true);
    const market::MarketFits fits = market::fit_market(record.races, folder_line_beta(record));
    ASSERT_TRUE(market::blend_in_use(fits.blend));

    const std::vector<std::string> fair = lines_of(racecard("--fair --stored m/M005.RA2").out);
    ASSERT_GE(fair.size(), 3u);
    EXPECT_EQ(fair[1], std::string(rank_header) + fair_header + blend_header);
    // Each ranked line: the fair columns of the rating-only line, then the
    // board's chance, the blend and its fair price.
    const RankedRace ranked = rank_race(scored_race(race, set, true));
    RaceData in_order = race;
    in_order.dogs = ranked.dogs;
    const std::vector<double> q = market::implied_chances(race_outcome(in_order));
    const std::vector<double> p = market::blend_probabilities(race_outcome(in_order), fits.blend.beta, fits.blend.gamma);
    char tail[64];
    std::snprintf(tail, sizeof tail, "  %6.3f  %6.3f  %6.2f", q[0], p[0], 1 / p[0]);
    EXPECT_EQ(fair[2], padded(ranked.lines[0]) + fair_columns(fair_probabilities(race_outcome(in_order), fits.rating_beta)[0]) + tail);

    // The race with a dog without a price: the card as without a blend.
    const RaceData priced_less = scored_race(unpriced, set, true);
    std::string expected;
    for (const std::string& l : card_lines(priced_less, CardOptions{true, fits.rating_beta})) expected += l + "\n";
    EXPECT_EQ(racecard("--fair --stored m/NOPRICE.RA2").out, expected);  // the dogs' names are ASCII

    // --exotics: the lines of the places, forecasts and tricasts.
    const std::vector<std::string> x = lines_of(racecard("--exotics --stored m/M005.RA2").out);
    std::vector<std::string> want = exotics_lines(scored_race(*parse_race(read_file("m/M005.RA2"), "M").race, set, true),
                                                  fits);
    EXPECT_EQ(x, want);
    EXPECT_EQ(x[0].rfind("Forecasts and Tricasts for ", 0), 0u);
    EXPECT_EQ(x[1].rfind("Blend: beta ", 0), 0u);
    EXPECT_EQ(x[2].rfind("Places: l2 ", 0), 0u);
}

namespace {

// A PNG's width and height from its IHDR chunk; 0, 0 when it is no PNG.
std::pair<unsigned, unsigned> png_size(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto word = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// --svg: the calibration and the bank's curves in one SVG, written whole,
// that a renderer draws; the report's lines as without it.
TEST(RacecardMarket, ThePicturesAreOneSvgThatRenders) {
    ScratchFolder here;
    market_folder("m", 80);
    const CardRun plain = racecard("--report --stored --stakes m");
    const CardRun drawn = racecard("--report --stored --stakes --svg pic.svg m");
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.out, plain.out);
    const std::string svg = read_file("pic.svg");
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u) << svg.substr(0, 80);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(occurrences(svg, "<g "), occurrences(svg, "</g>"));
    // A bar and a count for each bin that holds a dog: every dog of the
    // counted races, on the line in force.
    const FolderRecord record = folder_record("m", default_formula_set(), true);
    const market::MarketFits fits = market::fit_market(record.races, folder_line_beta(record));
    const std::vector<market::CalibrationBin> bins = market::calibration(record.races, fits);
    int dogs = 0;
    std::size_t filled = 0;
    for (const market::CalibrationBin& b : bins) {
        dogs += b.dogs;
        filled += b.dogs > 0;
        if (b.dogs > 0) {
            EXPECT_NE(svg.find(">" + std::to_string(b.dogs) + "</text>"), std::string::npos) << b.low;
        }
    }
    EXPECT_EQ(dogs, 80 * 7);  // 6 and 8 dogs in turn
    EXPECT_EQ(occurrences(svg, "class=\"bin\""), filled);
    EXPECT_EQ(occurrences(svg, "class=\"count\""), filled);
    for (const char* part : {"id=\"line\"", "id=\"baseline\"", "predicted chance", "observed win rate", "race 80<"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;

    ASSERT_EQ(std::system("command -v rsvg-convert > /dev/null"), 0)
        << "rsvg-convert is not installed (Debian librsvg2-bin; tools/check-deps)";
    ASSERT_EQ(std::system("rsvg-convert pic.svg -o pic.png 2> rsvg.err"), 0) << read_file("rsvg.err");
    EXPECT_EQ(read_file("rsvg.err"), "");
    EXPECT_EQ(png_size(read_file("pic.png")), (std::pair<unsigned, unsigned>{800, 760}));

    // A picture that cannot be written is said, and the report not printed.
    const CardRun refused = racecard("--report --stored --svg no/such/folder/pic.svg m");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("racecard: ", 0), 0u);
    const CardRun card = racecard("--svg pic.svg m/M000.RA2");
    EXPECT_EQ(card.status, 1);
    EXPECT_NE(card.err.find("(--svg is for --report)"), std::string::npos) << card.err;
}

// --report --stakes FOLDER reads stakes.cfg and formula.cfg from FOLDER,
// each from the current folder when FOLDER has none.
TEST(RacecardMarket, TheReportsSettingsAreTheFoldersThenTheCurrentOnes) {
    ScratchFolder here;
    market_folder("m", 40);
    FormulaSet heavy = default_formula_set();
    heavy.base_points = 57;
    std::string error;
    ASSERT_TRUE(write_formula_file("HEAVY.DML", heavy, formula_description("HEAVY.DML"), error)) << error;
    ASSERT_TRUE(write_formula_file("m/HEAVY.DML", heavy, formula_description("HEAVY.DML"), error)) << error;
    const auto value = [](const CardRun& r, const std::string& key) {
        for (const std::string& line : lines_of(r.out))
            if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
        return std::string("none");
    };
    write_file("stakes.cfg", "bank: 1000\n");
    EXPECT_EQ(value(racecard("--report --stakes m"), "stakes_bank"), "1000");  // the current folder's
    write_file("m/stakes.cfg", "bank: 500\n");
    EXPECT_EQ(value(racecard("--report --stakes m"), "stakes_bank"), "500");  // the folder's first
    // The active set: the current folder's formula.cfg when m has none.
    const std::string plain = racecard("--report m").out, with_heavy = racecard("--report --formula HEAVY.DML m").out;
    ASSERT_NE(plain, with_heavy);
    write_file("formula.cfg", "HEAVY.DML\r\n");
    EXPECT_EQ(racecard("--report m").out, with_heavy);
    write_file("m/formula.cfg", "\r\n");  // the folder's own: the default set
    EXPECT_EQ(racecard("--report m").out, plain);
}
