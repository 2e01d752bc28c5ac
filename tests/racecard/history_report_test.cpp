// racecard --history-report and --fit: the record over a small generated
// history is the record of its races built one by one with --from-history
// (their results entered) and read with --report; the fit's report and its
// formula file; the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <map>

#include "engine/card.h"
#include "engine/formula.h"
#include "fitting/history_line.h"
#include "history/history.h"
#include "market/harville.h"
#include "market/market_card.h"
#include "runtime/cp437.h"
#include "platform/dosfile.h"
#include "platform/folder.h"
#include "racefile/racefile.h"
#include "racecard_run.h"
#include "test_support.h"
#include "tools/simulated_history.h"

namespace {

// Each test starts in its own scratch folder holding the two data files and a HISTORY.DB imported
// from a generated CSV of 1200 runs over two tracks. The tests open HISTORY.DB by that name and
// add their own files beside it, so what one test renames or writes does not reach the next.
struct HistoryCommands : ::testing::Test {
    ScratchFolder folder;
    void SetUp() override {
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
        simulated::HistoryOptions o;
        o.runs = 1200;
        o.tracks = 2;
        o.dogs_per_track = 40;
        write_file("runs.csv", simulated::history_csv(o));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a history
        // that failed to import.
        ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
    }
};

}  // namespace

// Two routes to the same figures are compared: --history-report reading the database directly, and
// --report over a folder of race files made from the same races with the results filled in
// afterwards.
TEST_F(HistoryCommands, TheRecordIsThatOfTheRacesBuiltOneByOne) {
    const CardRun walked = racecard("--history-report");
    ASSERT_EQ(walked.status, 0) << walked.err;

    // Every race as a card of its runners in box order, as a person writes
    // it (the history's rows are in finishing order: a walk taking them so
    // would give a tie in rating to the winner).
    Result<history::Tables> t = history::load_tables();
    ASSERT_EQ(t.error, "");
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
    ASSERT_TRUE(h) << h.error;
    const history::DaySpan span = *history::history_days(**h);
    const std::vector<history::HistoryRace> races = history::races_between(**h, span.first, span.last, *t);
    // The rows below must append their fields in this column order. Runners that did not run get
    // no row, so the built race files hold starters only.
    std::string card = "track,date,race_no,distance,grade,box,dog\n";
    for (const history::HistoryRace& r : races)
        for (auto it = r.runners.begin(); it != r.runners.end(); ++it)
            if (it->ran)
                card += r.track + "," + history::iso_date(r.day) + "," + std::to_string(r.race_no) + "," +
                        std::to_string(r.distance) + "," + r.grade + "," + std::to_string(it->box) + "," + it->dog +
                        "\n";
    write_file("card.csv", card);
    ::mkdir("built", 0755);
    const CardRun built = racecard("--from-history --to built card.csv");
    ASSERT_EQ(built.status, 0) << built.err;

    // Their results, as the person enters them after the race.
    std::size_t files = 0;
    // Each race of the history must have its own file in the folder; the loop works out the file's
    // name, reads it, fills in the results and writes it back.
    for (const history::HistoryRace& r : races) {
        const std::string dated = history::mmddyy_date(r.day);
        // The name is the track's first letter, then year, month and day cut from the month-first
        // date, then a letter for the race number. For a track starting with S, 08/23/93 and race
        // 5 give S, 93, 08, 23 and 'A' + 5 - 1 = 'E', so S930823E.RA2. Two tracks with the same
        // first letter would share names, so this relies on the generated tracks differing there.
        const std::string name = std::string(1, r.track[0]) + dated.substr(6, 2) + dated.substr(0, 2) +
                                 dated.substr(3, 2) + static_cast<char>('A' + r.race_no - 1) + ".RA2";
        const std::string path = "built/" + name;
        ASSERT_TRUE(file_exists(path)) << path;
        RaceData race = *parse_race(read_file(path), path).race;
        race.has_result = true;
        // Dogs are matched to the history by box, not by position, since the order of the two
        // lists need not agree. The test on ran keeps an entry that did not start from supplying
        // the result.
        for (DogRecord& d : race.dogs) {
            const int box = d.box;
            for (const history::Runner& runner : r.runners)
                if (runner.ran && runner.box == box)
                    d.result = DogResult{static_cast<int16_t>(runner.finish), runner.price};
        }
        // Written over the built file under the same name, so the --report run below reads the
        // race with its results.
        write_file(path, race_file_text(race));
        ++files;
    }
    // Guards the comparison: with an empty or tiny history, two nearly blank reports could agree
    // and prove little.
    ASSERT_GT(files, 100u);
    const CardRun folder_report = racecard("--report built");
    ASSERT_EQ(folder_report.status, 0) << folder_report.err;
    std::vector<std::string> want = lines_of(folder_report.out);
    std::vector<std::string> got = lines_of(walked.out);
    ASSERT_FALSE(got.empty());
    // The history's report ends with one line the folder's report does not have. Its 14-character
    // key is checked, then the line is dropped so that the rest can be compared line for line.
    EXPECT_EQ(got.back().substr(0, 14), "no_form_dogs: ");
    got.pop_back();
    EXPECT_EQ(got, want);
}

TEST_F(HistoryCommands, DatesCsvAndRefusals) {
    const CardRun all = racecard("--history-report");
    const CardRun some = racecard("--history-report --from 2021-01-10 --to 2021-01-20 --csv");
    ASSERT_EQ(some.status, 0) << some.err;
    const std::vector<std::string> rows = lines_of(some.out);
    // The trailing \r is expected: the CSV ends its lines with CR LF, and the split into lines
    // leaves the CR on.
    EXPECT_EQ(rows[0], "date,track,race,race_no,top_pick,top_pick_finish,top_pick_price,winner_probability\r");
    ASSERT_GT(rows.size(), 5u);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        // Dates written YYYY-MM-DD sort as text in calendar order, so comparing the first ten
        // characters compares the days. Both end days are allowed.
        EXPECT_GE(rows[k].substr(0, 10), "2021-01-10");
        EXPECT_LE(rows[k].substr(0, 10), "2021-01-20");
    }
    EXPECT_NE(all.out, some.out);

    // The error is a prefix of what must be printed. The cases that stop after the file's name
    // leave the rest of the message open.
    struct Case {
        std::string args, error;
    };
    write_file("FOREIGN.DB", "not a database at all, just text that is long enough to be a header\n");
    // Each case should fail for one reason. In the --split case the 147 later races are enough but
    // the 5 earlier ones fall short of 50; BAD_NAME has eight characters, within the length limit,
    // so only its underscore breaks the rule.
    const Case cases[] = {
        {"--history-report --from 2030-01-01 --to 2030-02-01",
         "racecard: HISTORY.DB: no race to count from 2030-01-01 to 2030-02-01 (a race counts with a grade of the "
         "grade table, 2 runners or more and one winner)\n"},
        {"--history-report --from 1-1-1", "racecard: --from 1-1-1: a date is YYYY-MM-DD, in 1980-2079\n"},
        {"--fit --split 2021-01-02",
         "racecard: HISTORY.DB: too few races to fit: 5 before 2021-01-02 and 147 on or after it (at least 50 and "
         "10 are needed)\n"},
        {"--fit --to BAD_NAME.DML",
         "racecard: --to BAD_NAME.DML: a formula set is saved as NAME.DML, NAME 1-8 letters or digits\n"},
        {"--history-report --db MISSING.DB", "racecard: MISSING.DB: "},
        {"--fit --db FOREIGN.DB", "racecard: FOREIGN.DB: "},
    };
    for (const Case& c : cases) {
        const CardRun r = racecard(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err.substr(0, c.error.size()), c.error) << c.args;
        // A refused command prints nothing on standard output, so a caller that redirects it never
        // gets half a report.
        EXPECT_EQ(r.out, "") << c.args;
    }
    // Refusals must also leave the folder alone: no formula file is created under the bad name,
    // and the foreign file keeps its bytes.
    EXPECT_FALSE(file_exists("BAD_NAME.DML"));
    EXPECT_EQ(read_file("FOREIGN.DB"), "not a database at all, just text that is long enough to be a header\n");
}

TEST_F(HistoryCommands, TheFitReportsBothSetsAndSavesTheFittedOne) {
    const CardRun r = racecard("--fit --to LEARNT.DML");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    // Searching backwards from position 0 can match only at the start of a line, so this is a
    // "starts with" test.
    auto has = [&](const std::string& start) {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    };
    // Only the presence of these lines is checked, not their values or order.
    for (const char* key : {"races: ",
                            "split: ",
                            "training_races: ",
                            "test_races: ",
                            "ridge_weight: ",
                            "measure,start_training,fitted_training,start_test,fitted_test",
                            "log_likelihood,",
                            "pseudo_r2,",
                            "top_pick_win_rate,",
                            "top_pick_roi,",
                            "beta,",
                            "beta_se,",
                            "fit_beta: ",
                            "rounding_cost: ",
                            "free_test_log_likelihood: ",
                            "turn_weight: ",
                            "turn_weight_se: ",
                            "point,start,fitted,se,rounded",
                            "box_add[1],",
                            "saved: LEARNT.DML"})
        EXPECT_TRUE(has(key)) << key;
    ASSERT_TRUE(file_exists("LEARNT.DML"));
    EXPECT_EQ(read_text_lines("LEARNT.DML").size(), 257u);
    // Reading the file back through the engine's own reader shows that it parses; the differing
    // stamp shows that it is not the default set written out again.
    const FormulaSet learnt = read_formula_file("LEARNT.DML");
    EXPECT_NE(learnt.formula_stamp, default_formula_set().formula_stamp);
    // The saved set is a set like any: racecard scores with it.
    EXPECT_EQ(racecard("--history-report --formula LEARNT.DML").status, 0);
}

TEST_F(HistoryCommands, WithoutFormulaTheFoldersActiveSetIsUsed) {
    FormulaSet other = default_formula_set();
    // A single changed value is enough to tell this set's reports from the default set's.
    other.box_add[1] = -60;
    std::string error;
    ASSERT_TRUE(write_formula_file("OTHER.DML", other, "OTHER.DML", error)) << error;
    const CardRun named = racecard("--history-report --formula OTHER.DML");
    const CardRun fitted = racecard("--fit --formula OTHER.DML");
    ASSERT_EQ(named.status, 0);
    // These two checks must come before formula.cfg is written: they need runs without --formula
    // to use the default set. They also give the equalities below their meaning, since those would
    // hold trivially if both sets gave the same output.
    EXPECT_NE(named.out, racecard("--history-report").out);
    EXPECT_NE(fitted.out, racecard("--fit").out);
    // From here the folder names OTHER.DML as its active set, so the same commands without
    // --formula must now print what the named runs printed.
    write_file("formula.cfg", "OTHER.DML\r\n");
    EXPECT_EQ(racecard("--history-report").out, named.out);
    EXPECT_EQ(racecard("--fit").out, fitted.out);
}

// The fit's report opens with its verdict and says how the fit ended;
// --force (which writes a fit that did not converge) goes with --to only.
TEST_F(HistoryCommands, TheFitsVerdictAndForce) {
    const CardRun refused = racecard("--fit --force");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("(--force goes with --fit --to)"), std::string::npos) << refused.err;
    const CardRun r = racecard("--fit --to FORCED.DML --force");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("verdict: ", 0), 0u) << lines[0];
    // This fit converges, so the run shows that --force is accepted together with --to, not that
    // it rescues a failed fit.
    EXPECT_EQ(lines[1], "fit_status: converged");
    EXPECT_TRUE(file_exists("FORCED.DML"));
}

// With the run history in the folder, a race's line is learnt from the
// history's races before its day: the same fits as --history-report with
// that day as its split, named in one line on top of the card.
TEST_F(HistoryCommands, TheLineOfARaceIsTheHistorysBeforeItsDay) {
    Result<history::Tables> t = history::load_tables();
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
    ASSERT_TRUE(h) << h.error;
    const history::DaySpan span = *history::history_days(**h);
    const std::vector<history::HistoryRace> races = history::races_between(**h, span.first, span.last, *t);
    // A race of the history's second half with a graded class.
    const history::HistoryRace* race = nullptr;
    // Takes the first classed race at least two thirds into the span, so that enough races lie
    // before it to fit on. With days 100 to 130 the threshold is 100 + 30 * 2 / 3 = 120.
    for (const history::HistoryRace& r : races)
        if (r.day >= span.first + (span.last - span.first) * 2 / 3 && r.race_class > 0) {
            // Points into races, which must stay alive and unchanged for the rest of the test.
            race = &r;
            break;
        }
    ASSERT_NE(race, nullptr);
    const std::string day = history::iso_date(race->day);

    const CardRun split = racecard("--history-report --split " + day);
    ASSERT_EQ(split.status, 0) << split.err;
    std::map<std::string, std::string> report;
    // Turns each "key: value" line into a map entry and skips lines without that separator; "beta:
    // 0.5" becomes beta with the value 0.5.
    for (const std::string& l : lines_of(split.out))
        if (l.find(": ") != std::string::npos) report[l.substr(0, l.find(':'))] = l.substr(l.find(": ") + 2);
    // The same fit made in process, to set against the figures the command printed. The races used
    // must all be from before the race's own day, or its result would leak into its line.
    const fitting::HistoryLine line = fitting::history_line(**h, *t, default_formula_set(), race->day);
    ASSERT_GE(line.races, min_fit_races);
    EXPECT_LT(line.last_day, race->day);
    // Compared as text, with the fit rounded to the figures the report prints: six for these
    // coefficients, four for the Harville discount. A missing key makes at() throw, which fails
    // the test.
    EXPECT_EQ(significant_figure(line.fits.rating_beta, 6), report.at("beta"));
    EXPECT_EQ(significant_figure(line.fits.blend.beta, 6), report.at("blend_beta"));
    EXPECT_EQ(significant_figure(line.fits.blend.gamma, 6), report.at("blend_gamma"));
    EXPECT_EQ(significant_figure(market::discounts_in_use(line.fits.harville).l2, 4), report.at("harville_l2"));

    // The race as a race file with the history's prices: the card's lines
    // are those of the history's line, the source named first.
    std::string card = "track,date,race_no,distance,grade,box,dog\n";
    for (const history::Runner& r : race->runners)
        if (r.ran)
            card += race->track + "," + day + "," + std::to_string(race->race_no) + "," +
                    std::to_string(race->distance) + "," + race->grade + "," + std::to_string(r.box) + "," + r.dog + "\n";
    write_file("card.csv", card);
    ::mkdir("built", 0755);
    ASSERT_EQ(racecard("--from-history --to built card.csv").status, 0);
    std::string path;
    // The card held one race, so the folder has one file and the loop ends with its path.
    for (const std::string& name : folder_file_names("built")) path = "built/" + name;
    ASSERT_FALSE(path.empty());
    RaceData file = *parse_race(read_file(path), path).race;
    // The prices are stored as part of the result, so the file is marked as having one. The finish
    // is left at 0: only the prices are carried over from the history here, unlike in the folder
    // comparison above.
    file.has_result = true;
    for (DogRecord& d : file.dogs)
        for (const history::Runner& r : race->runners)
            if (r.ran && r.box == d.box) d.result = DogResult{0, r.price};
    write_file(path, race_file_text(file));
    const CardRun fair = racecard("--fair --stakes " + path);
    ASSERT_EQ(fair.status, 0) << fair.err;
    std::vector<std::string> got = lines_of(fair.out);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "Lines " + fitting::history_line_source(line) + ".");
    EXPECT_EQ(got[0].rfind("Lines fitted on ", 0), 0u) << got[0];
    // The expected text is built in process from the same file and the same fits: the card's lines
    // first, then the stake lines, in the order the command prints them.
    const RaceData scored = scored_race(read_race_file(path), default_formula_set(), false);
    std::vector<std::string> want = market_card_lines(scored, line.fits);
    const std::vector<std::string> stakes = stake_lines(scored, line.fits, {});
    want.insert(want.end(), stakes.begin(), stakes.end());
    // The engine's lines are in code page 437 while the command prints UTF-8, so they are
    // converted before comparing.
    for (std::string& l : want) l = cp437_to_utf8(l);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), want);

    // Named by --db from elsewhere: the same lines.
    ::mkdir("away", 0755);
    // Moving the file also leaves the folder without a HISTORY.DB. The next run can find the
    // history only through --db, and the plain --fair run after it has none at all.
    ASSERT_EQ(::rename("HISTORY.DB", "away/RUNS.DB"), 0);
    const CardRun named = racecard("--fair --stakes --db away/RUNS.DB " + path);
    EXPECT_EQ(named.out, fair.out) << named.err;
    // Without a history: the folder's line, no source line.
    const CardRun folder = racecard("--fair " + path);
    ASSERT_EQ(folder.status, 0) << folder.err;
    EXPECT_EQ(lines_of(folder.out)[0].rfind("Lines ", 0), std::string::npos);
    // A history that is merely absent is no error, as the run above shows, but one named with --db
    // must exist.
    const CardRun missing = racecard("--fair --db NONE.DB " + path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("racecard: NONE.DB", 0), 0u) << missing.err;
}

// --split, --stakes and --svg with --history-report: the keys of --report
// over the history's races, fitted before the day; the pictures written.
TEST_F(HistoryCommands, TheHistoryReportSplitsStakesAndDraws) {
    // The bank and commission set here must come back in the report as stakes_bank and
    // stakes_commission, which shows that the file was read.
    write_file("stakes.cfg", "bank: 1000\ncommission: 0.05\n");
    const CardRun r = racecard("--history-report --split 2021-01-20 --stakes --svg h.svg");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines[0].rfind("split: 2021-01-20 (coefficients fitted on the ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" races of the history before it; figures over the "), std::string::npos) << lines[0];
    std::map<std::string, std::string> v;
    for (const std::string& l : lines)
        if (l.find(": ") != std::string::npos) v[l.substr(0, l.find(':'))] = l.substr(l.find(": ") + 2);
    // These keys are checked for presence only; the figures depend on the generated races.
    for (const char* key : {"stakes_bank", "stakes_commission", "stakes_races", "stakes_held_races",
                            "baseline_bets", "baseline_final_bank", "baseline_max_drawdown", "stakes_log_growth",
                            "lr_formula_vs_market_se", "no_form_dogs"})
        EXPECT_TRUE(v.count(key)) << key;
    EXPECT_EQ(v["stakes_bank"], "1000");
    EXPECT_EQ(v["stakes_commission"], "0.05");
    EXPECT_EQ(read_file("h.svg").rfind("<?xml", 0), 0u);
    // The CSV form has no place for the pictures, so the pair of options is refused with exit 1.
    const CardRun csv = racecard("--history-report --csv --svg h.svg");
    EXPECT_EQ(csv.status, 1);
    EXPECT_NE(csv.err.find("(--svg goes with the report, not --csv)"), std::string::npos) << csv.err;
}
