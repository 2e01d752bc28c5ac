// The screens that learn from the run history: Record over the History
// (Results and Record) and Fit a Set to History (Formula Sets): the refusals
// without a history, ESC on the progress bar, the record screen with the
// figures racecard --history-report gives, the fit's report, and the fitted
// set saved under a name as the editor saves and made active; the notices
// of Import Run History and of Build a Race from History kept whole, and the
// distance and grade window's own hint lines.
#include <filesystem>

#include "engine/formula.h"
#include "engine/ranking.h"
#include "fitting/history_line.h"
#include "fitting/history_record.h"
#include "formulas/formula_compare.h"
#include "formulas/formula_sets.h"
#include "market/market_record.h"
#include "history/history.h"
#include "platform/dosfile.h"
#include "racefile/racefile.h"
#include "results/result_fair.h"
#include "results/history_record_screen.h"
#include "results/result_record.h"
#include "runtime/numtext.h"
#include "shell_fixture.h"
#include "tools/simulated_history.h"

namespace {

struct HistoryScreens : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
    }
    void make_history(int runs) {
        simulated::HistoryOptions o;
        o.runs = runs;
        o.tracks = 2;
        o.dogs_per_track = 40;
        Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
        ASSERT_TRUE(h) << h.error;
        const history::RunsText t{"runs.csv", simulated::history_csv(o)};
        const Result<history::Tables> tables = history::load_tables();
        ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *tables).refused, 0);
    }
};

}  // namespace

TEST_F(HistoryScreens, WithoutAHistoryBothAreRefused) {
    feed.type("166").check([] { EXPECT_TRUE(on_screen("HISTORY.DB")); });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RESULTS AND RECORD")); });
    feed.type("7").type("75").check([] {
        EXPECT_TRUE(on_screen("FIT A SET TO HISTORY"));
        EXPECT_TRUE(on_screen("HISTORY.DB"));
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("FORMULA SETS")); });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_FALSE(file_exists("HISTORY.DB"));  // a read never makes one
}

TEST_F(HistoryScreens, TheRecordOverTheHistoryIsTheCommandsRecord) {
    make_history(1500);
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
    const history::DaySpan span = *history::history_days(**h);
    const fitting::HistoryRecord want = fitting::history_record(**h, *history::load_tables(),
                                                                default_formula_set(), span.first, span.last, false);
    h->reset();
    feed.type("166").check([&] {
        EXPECT_TRUE(on_screen("THE FORMULA'S RECORD"));
        EXPECT_EQ(trim(row_text(1)), "(built-in) of 10-05-1993 23:36:48 over the Run History");
        for (const std::string& figure : record_figures(want.report)) EXPECT_TRUE(on_screen(trim(figure))) << figure;
        // Row 25: the bar gone, the note of the races read in its place.
        EXPECT_EQ(trim(row_text(25)), "Races of " + history::iso_date(span.first) + " to " +
                                          history::iso_date(span.last) + "; " + std::to_string(want.no_form_dogs) +
                                          " runners had no earlier run.");
    });
    feed.key(ESC).check([] { EXPECT_TRUE(on_screen("RESULTS AND RECORD")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// ESC typed while the work goes: the bar's next step sees it, and the screen
// goes back with nothing shown or saved (no key waited for).
TEST_F(HistoryScreens, EscapeOnTheProgressBarStops) {
    make_history(3000);
    script.typeahead = true;
    for (void (*screen)() : {history_record_screen, fit_set_to_history}) {
        script.reads = 0;
        script_key(ESC);
        screen();
        EXPECT_EQ(script.reads, 0);
        EXPECT_TRUE(script.keys.empty());
        EXPECT_EQ(row_text(25), std::string(80, ' '));
    }
    EXPECT_TRUE(std::filesystem::directory_iterator(".") != std::filesystem::directory_iterator());
    for (const auto& e : std::filesystem::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".DML") << e.path();
}

TEST_F(HistoryScreens, TheFitIsReportedSavedAndMadeActive) {
    // Enough runs for the history to speak: the fit moves the set.
    make_history(20000);
    feed.type("175").check([] {
        EXPECT_TRUE(on_screen("(built-in) FITTED TO THE RUN HISTORY"));
        EXPECT_TRUE(on_screen("Active set         Fitted set"));
        EXPECT_TRUE(on_screen("Training    Test   Training    Test"));
        EXPECT_TRUE(on_screen("Log-likelihood"));
        EXPECT_TRUE(on_screen("the turns' own weight"));
        EXPECT_TRUE(on_screen("Save this formula set? (Y/N)"));
    });
    feed.type("Y").check([] { EXPECT_TRUE(on_screen("SAVE THE FORMULA SET")); });
    feed.type("LEARNT").key(ENTER).check(
        [] { EXPECT_TRUE(on_screen("Make LEARNT.DML the Active Formula Set? (Y/N)")); });
    feed.type("Y").check([] { EXPECT_TRUE(on_screen("LEARNT.DML is the Active Formula Set. Hit Any Key.")); });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("Active Set: LEARNT.DML")); });
    // Again from the fitted set; N keeps nothing.
    feed.type("5").check([] { EXPECT_TRUE(on_screen("LEARNT.DML FITTED TO THE RUN HISTORY")); });
    feed.type("N").check([] { EXPECT_TRUE(on_screen("Active Set: LEARNT.DML")); });
    run();
    EXPECT_TRUE(feed.items.empty());
    ASSERT_TRUE(file_exists("LEARNT.DML"));
    EXPECT_EQ(read_text_lines("LEARNT.DML").size(), 257u);
    EXPECT_EQ(formula_file, "LEARNT.DML");
    EXPECT_EQ(formula, read_formula_file("LEARNT.DML"));
    EXPECT_NE(formula.formula_stamp, default_formula_set().formula_stamp);
}

// Row 25 holds the menu's bottom frame whole under the fit's question, the
// name window and the notice that nothing changed; the report's lines are
// wrapped inside the window, the verdict first.
TEST_F(HistoryScreens, TheFitKeepsTheBottomFrameAndSaysWhenNothingChanged) {
    auto frame_whole = [] {
        const std::string bottom = row_text(25);
        ASSERT_EQ(bottom.size(), 80u);
        EXPECT_EQ(bottom.front(), '\xC8') << bottom;  // the frame's corners and its edge
        EXPECT_EQ(bottom.back(), '\xBC') << bottom;
        EXPECT_EQ(bottom[1], '\xCD') << bottom;
    };
    auto inside_the_window = [] {
        for (int r = 3; r <= 22; ++r) {
            const std::string row = row_text(r);
            if (row[0] != '\xB3') continue;  // the window's left edge
            EXPECT_EQ(row[79], '\xB3') << r << ": " << row;
        }
    };
    make_history(3000);
    feed.type("175").check([&] {
        EXPECT_TRUE(on_screen("Verdict: the history gives no reason to change the set: no point moved by"));
        EXPECT_TRUE(on_screen("Nothing changed: there is no new set to save. Hit Any Key."));
        EXPECT_FALSE(on_screen("Save this formula set? (Y/N)"));
        frame_whole();
        inside_the_window();
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen(" 5  Fit a Set to History")); });
    feed.type("6");
    run();
    EXPECT_TRUE(feed.items.empty());
    for (const auto& e : std::filesystem::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".DML") << e.path();
}

TEST_F(HistoryScreens, TheBottomFrameStaysUnderTheSaveQuestionAndTheNameWindow) {
    auto frame_whole = [] {
        const std::string bottom = row_text(25);
        EXPECT_EQ(bottom.front(), '\xC8') << bottom;
        EXPECT_EQ(bottom.back(), '\xBC') << bottom;
    };
    make_history(20000);
    feed.type("175").check([&] {
        EXPECT_TRUE(on_screen("Save this formula set? (Y/N)"));
        EXPECT_TRUE(on_screen(" points moved; test log-likelihood +"));
        frame_whole();
    });
    feed.type("Y").check([&] {
        EXPECT_TRUE(on_screen("SAVE THE FORMULA SET"));
        frame_whole();
    });
    feed.key(ESC).check([] { EXPECT_TRUE(on_screen(" 5  Fit a Set to History")); });
    feed.type("6");
    run();
    EXPECT_TRUE(feed.items.empty());
}

namespace {

// Each line of a notice wrapped as the handicapper wraps its notices.
void expect_notice(const std::string& text) {
    for (const std::string& line : wrapped_lines(text, 70)) EXPECT_TRUE(on_screen(line)) << line;
}

}  // namespace

// Without a history the refusal keeps its advice whole, and names the race
// library's import besides racecard's: the record's notice, and the fit's
// message window.
TEST_F(HistoryScreens, TheRecordsRefusalKeepsItsAdvice) {
    const std::string advice = "HISTORY.DB: no such run history (import runs first: racecard --history-import). "
                               "Runs are imported here too: Race Library, 6 Import Run History";
    feed.type("166").check([&] { expect_notice(advice + ". Hit Any Key."); });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RESULTS AND RECORD")); });
    feed.type("775").check([&] {
        EXPECT_TRUE(on_screen("FIT A SET TO HISTORY"));
        for (const std::string& line : wrapped_lines(advice, 56)) EXPECT_TRUE(on_screen(line)) << line;
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen(" 5  Fit a Set to History")); });
    feed.type("6");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A refused row in the import's summary: the reason from its start to the
// value refused.
TEST_F(HistoryScreens, TheImportSummaryShowsARefusedRowWhole) {
    write_file("BADRUNS.CSV", "date,track,race,box,dog,finish\n2024-13-01,Romford,1,1,A,1\n");
    feed.type("156").check([] { EXPECT_TRUE(on_screen("Run Files (*.CSV)")); });
    feed.key(ENTER).check([] {
        EXPECT_TRUE(on_screen("1 Row Refused:"));
        expect_notice("BADRUNS.CSV: line 2: column date: a date is 2020-02-15, 15/02/2020 or Saturday 15th "
                      "February 2020: \"2024-13-01\"");
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RACE LIBRARY")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// After the import the footer says what the key does now; the refused rows
// and dropped values are counted by reason with the first row of each, a
// run held with other values is named, and the columns ignored wrap whole.
TEST_F(HistoryScreens, TheImportSummaryCountsByReasonAndWrapsListsWhole) {
    std::string header = "date,track,race,box,dog,finish,price";
    std::string cells;
    for (int k = 0; k < 12; ++k) {
        const std::string name = "race_" + std::string(10, static_cast<char>('a' + k)) + "_ire";
        header += "," + name;
        cells += ",";
    }
    write_file("RUNS.CSV", header + "\n" + "2020-02-01,Hove,1,1,Alpha,1,2.5" + cells + "\n" +
                               "2020-02-01,Hove,1,x,Bravo,2,3" + cells + "\n" +
                               "2020-02-01,Hove,1,3,Charlie,first,3" + cells + "\n" +
                               "2020-02-01,Hove,1,4,Delta,3,40000" + cells + "\n" +
                               "2020-02-01,Hove,1,5,Echo,4,30000" + cells + "\n");
    feed.type("156").check([] { EXPECT_TRUE(on_screen("Run Files (*.CSV)")); });
    feed.key(ENTER).check([] {
        EXPECT_TRUE(on_screen("Hit Any Key for the Race Library."));
        EXPECT_FALSE(on_screen("Hit ENTER to Import the Runs"));
        EXPECT_TRUE(on_screen("3 Runs and 0 Non-Runners Added to the Run History from RUNS.CSV."));
        EXPECT_TRUE(on_screen("2 Rows Refused (1 box: a box is 1 to 16; 1 finish: a finishing"));
        EXPECT_TRUE(on_screen("not run)). The First of Each:"));
        EXPECT_TRUE(on_screen("RUNS.CSV: line 3: column box: a box is 1 to 16: \"x\""));
        EXPECT_TRUE(on_screen("RUNS.CSV: line 4: column finish:"));
        EXPECT_TRUE(on_screen("2 Values Dropped, Their Runs Taken:"));  // few, of one reason: each shown
        EXPECT_TRUE(on_screen("RUNS.CSV: line 5: column price: a price is decimal odds from 1.01 to"));
        EXPECT_TRUE(on_screen("RUNS.CSV: line 6: column price:"));
        EXPECT_TRUE(on_screen("Columns Ignored: race_aaaaaaaaaa_ire, race_bbbbbbbbbb_ire,"));
        EXPECT_TRUE(on_screen("race_cccccccccc_ire, race_dddddddddd_ire and 8 More."));
        // Every name shown is whole.
        for (int r = 1; r <= 25; ++r) {
            const std::string row = row_text(r);
            for (std::size_t at = row.find("race_"); at != std::string::npos; at = row.find("race_", at + 1))
                EXPECT_EQ(row.substr(at + 15, 4), "_ire") << row;
        }
    });
    // Then a file with a conflicting run, which is named.
    feed.type(" ").check([] {
        EXPECT_TRUE(on_screen("RACE LIBRARY"));
        write_file("RUNS.CSV", "date,track,race,box,dog,finish\n2020-02-01,Hove,1,2,Alpha,1\n");
    });
    feed.type("6").check([] { EXPECT_TRUE(on_screen("Run Files (*.CSV)")); });
    feed.key(ENTER).check([] {
        EXPECT_TRUE(on_screen("0 Runs Already Held. 1 Run Held With Other Values: the Runs Held Kept."));
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RACE LIBRARY")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A run file of a million columns: read, summed up, and its list of columns
// cut to the lines it may take.
TEST_F(HistoryScreens, AMillionColumnsAreSummedUp) {
    std::string header = "date,track,race,box,dog,finish", row = "2020-02-01,Hove,1,1,Alpha,1";
    for (int k = 0; k < 1000000; ++k) header += ",c" + std::to_string(k), row += ",";
    write_file("WIDE.CSV", header + "\n" + row + "\n");
    feed.type("156").check([] { EXPECT_TRUE(on_screen("Run Files (*.CSV)")); });
    feed.key(ENTER).check([] {
        EXPECT_TRUE(on_screen("1 Run and 0 Non-Runners Added to the Run History from WIDE.CSV."));
        EXPECT_TRUE(on_screen("Columns Ignored: c0, c1, c2,"));
        EXPECT_TRUE(on_screen(" More."));
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RACE LIBRARY")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

namespace {

// A new race's form filled in and taken, up to "Build This Race from the Run
// History? (Y/N)" answered Y.
void new_race_from_history(Feed& feed) {
    feed.type("11").check([] { EXPECT_TRUE(on_screen("Race Date:")); });
    feed.type("ROMFORD").key(ENTER).type("030120").key(ESC);
    feed.type("YY").check([] { EXPECT_TRUE(on_screen("Build This Race from the Run History? (Y/N)")); });
    feed.type("Y");
}

}  // namespace

// Under the distance and grade window the hint lines are the window's, not
// the race form's.
TEST_F(HistoryScreens, TheRaceFromHistoryWindowHasItsOwnHints) {
    make_history(200);
    new_race_from_history(feed);
    feed.check([] {
        EXPECT_TRUE(on_screen("Distance in Metres:"));
        EXPECT_FALSE(on_screen("Type the track"));
        EXPECT_FALSE(on_screen("next field"));
        EXPECT_EQ(trim(text_at(22, 2, 78)), "Type the race's distance in metres, then its grade (as GRADES.CSV has it).");
        EXPECT_EQ(trim(text_at(23, 2, 78)), "ENTER go on    ESC back (at the distance: the dogs typed as usual)");
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A file that is no history is named, the notice ends as every notice does,
// and the file is left as it was.
TEST_F(HistoryScreens, ADamagedHistoryIsRefusedWithAFullStop) {
    write_file("HISTORY.DB", "not a database\n");
    new_race_from_history(feed);
    feed.check([] {
        EXPECT_TRUE(on_screen("HISTORY.DB: not a run history (not an SQLite database). Hit Any Key."));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(read_file("HISTORY.DB"), "not a database\n");
}

// With HISTORY.DB in the folder the Fair Odds Line is learnt from the
// history's races before the race's day: row 2 names them, the columns and
// stakes are those of that line; the second opening reads nothing again.
TEST_F(HistoryScreens, TheFairOddsLineLearnsFromTheHistory) {
    make_history(1500);
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
    const history::DaySpan span = *history::history_days(**h);
    const int32_t day = span.first + (span.last - span.first) * 2 / 3;
    const fitting::HistoryLine line =
        fitting::history_line(**h, *history::load_tables(), default_formula_set(), day);
    h->reset();
    ASSERT_GE(line.races, 30);
    copy_data_file("Y930823E.RA2");
    const ParsedRace demo = parse_race(read_file("Y930823E.RA2"), "Y930823E.RA2");
    ASSERT_TRUE(demo.race);
    RaceData field = *demo.race;
    field.race_date = history::mmddyy_date(day);
    const double prices[] = {3.5, 4, 6, 9, 12, 15, 21, 30};
    for (std::size_t d = 0; d < field.dogs.size(); ++d) field.dogs[d].result.price = prices[d];
    field.has_result = true;
    const auto shows_the_line = [&] {
        EXPECT_EQ(trim(row_text(2)), "Lines " + fitting::history_line_source(line) + ".");
        EXPECT_NE(row_text(2).find("races of the run history to "), std::string::npos) << row_text(2);
        const MarketFairLines lines =
            market_fair_lines(std::vector<DogRecord>(dog_table + 1, dog_table + 9), line.fits, {});
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(text_at(5 + i, 2, static_cast<int>(lines.lines[i - 1].size())), lines.lines[i - 1]);
        EXPECT_TRUE(on_screen(stakes_text(lines, {}))) << stakes_text(lines, {});
    };
    feed.type("1")
        .check([&] {
            commit_race(field);
            SORTDOGS();
            BUILDRNK();
        })
        .type("62")
        .check(shows_the_line)
        .type(" ")
        .check([] {
            EXPECT_TRUE(on_screen("RESULTS AND RECORD"));
            // A copy of the history (another time of change) is read again: the same line.
            std::filesystem::rename("HISTORY.DB", "HISTORY.OLD");
            std::filesystem::copy_file("HISTORY.OLD", "HISTORY.DB");
        })
        .type("2")
        .check([] { EXPECT_TRUE(on_screen("Lines fitted on ")) << row_text(2); })
        .type(" ")
        .type("7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// Compare Two Sets with HISTORY.DB in the folder: each set's record over the
// history, as Record over the History gives it.
TEST_F(HistoryScreens, CompareTwoSetsOverTheHistory) {
    make_history(1500);
    FormulaSet rails = default_formula_set();
    rails.base_points = 57;
    std::string error;
    ASSERT_TRUE(write_formula_file("RAILS.DML", rails, formula_description("RAILS.DML"), error)) << error;
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
    const history::DaySpan span = *history::history_days(**h);
    const history::Tables tables = *history::load_tables();
    std::vector<ComparedSet> sides;
    for (const auto& [name, set] : {std::pair<std::string, FormulaSet>{"(built-in)", default_formula_set()},
                                    {"RAILS.DML", rails}}) {
        const fitting::HistoryRecord r = fitting::history_record(**h, tables, set, span.first, span.last, false);
        const market::MarketFits fits = market::fit_market(r.races, r.report.bin_beta);
        sides.push_back({name, r.report, market::market_lines(fits, market::market_figures(r.races, fits))});
    }
    h->reset();
    feed.type("174").ext(scan::DOWN).key(ENTER).check([&] {
        EXPECT_TRUE(on_screen("The Formula's Record of Two Sets over the Run History")) << row_text(2);
        for (const std::string& l : comparison_lines(sides[0], sides[1])) EXPECT_TRUE(on_screen(l)) << l;
        EXPECT_TRUE(on_screen("History " + history::iso_date(span.first) + " to " + history::iso_date(span.last) +
                              "   priced: "));
    });
    feed.type(" ").type("7");
    run();
}
