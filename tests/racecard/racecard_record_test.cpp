// racecard with results: a race file with a results block read back by the
// card (scratches marked), the fair-odds columns of --fair on the line of the
// file's folder, and the formula's record of --report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/folder_record.h"
#include "engine/formula.h"
#include "engine/ranking.h"
#include "platform/dosfile.h"
#include "racefile/racefile.h"
#include "test_support.h"

namespace {

struct CardRun {
    int status = -1;
    std::string out, err;
};

CardRun racecard(const std::string& args) {
    const std::string binary = std::string(BINARY_DIR) + "/racecard";
    EXPECT_TRUE(file_exists(binary)) << binary << " is not built";
    const std::string cmd = "'" + binary + "' " + args + " > card.out 2> card.err";
    const int rc = std::system(cmd.c_str());
    CardRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = read_file("card.out");
    r.err = read_file("card.err");
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        out.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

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
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 18u) << r.out;
    const std::vector<std::string> head(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"races: 3", "skipped: 2", "top_pick_wins: 1", "top_pick_win_rate: 0.3333",
                                              "chance_win_rate: 0.1310", "roi_bets: 3", "top_pick_roi: -0.3333"}));
    EXPECT_EQ(lines[7].rfind("beta: ", 0), 0u);
    EXPECT_EQ(lines[11], "bin,dogs,expected,actual");
    EXPECT_EQ(lines[12].rfind("0.0-0.1,", 0), 0u);
    EXPECT_EQ(lines[17].rfind("0.5-1.0,", 0), 0u);
    EXPECT_EQ(r.err, "races/E.ra2: line 242: the finish of dog 4 is due as a whole number 0-16, found \"four\"\n");

    // The same figures as the record of the folder, re-scored when not --stored.
    const FormulaSet set = default_formula_set();
    std::vector<std::string> expected = record_lines(folder_record("races", set, true).report);
    EXPECT_EQ(lines, expected);
    expected = record_lines(folder_record("races", set, false).report);
    EXPECT_EQ(lines_of(racecard("--report races/").out), expected);
    write_text_lines("races/SET.DML", WRITEDEF());
    EXPECT_EQ(lines_of(racecard("--report --formula races/SET.DML races").out), expected);
}

TEST(RacecardReport, EmptyFolderAndErrors) {
    ScratchFolder here;
    ::mkdir("empty", 0777);
    save("empty/D.RA2", demo_race());  // no result
    const CardRun r = racecard("--report empty");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "races: 0\nskipped: 1\ntop_pick_wins: 0\nroi_bets: 0\nbin,dogs,expected,actual\n"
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
