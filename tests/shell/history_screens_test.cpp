// The screens that learn from the run history: Record over the History
// (Results and Record) and Fit a Set to History (Formula Sets): the refusals
// without a history, ESC on the progress bar, the record screen with the
// figures racecard --history-report gives, the fit's report, and the fitted
// set saved under a name as the editor saves and made active.
#include <filesystem>

#include "engine/formula.h"
#include "fitting/history_record.h"
#include "formulas/formula_sets.h"
#include "history/history.h"
#include "platform/dosfile.h"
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
        history::Opened h = history::open_history("HISTORY.DB", history::OpenMode::import);
        ASSERT_TRUE(h.db) << h.error;
        const history::RunsText t{"runs.csv", simulated::history_csv(o)};
        const history::TablesRead tables = history::load_tables();
        ASSERT_EQ(history::import_texts(*h.db, std::span(&t, 1), tables.tables).refused, 0);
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
    history::Opened h = history::open_history("HISTORY.DB", history::OpenMode::read);
    const history::DaySpan span = *history::history_days(*h.db);
    const fitting::HistoryRecord want = fitting::history_record(*h.db, history::load_tables().tables,
                                                                default_formula_set(), span.first, span.last, false);
    h.db.reset();
    feed.type("166").check([&] {
        EXPECT_TRUE(on_screen("THE FORMULA'S RECORD"));
        EXPECT_EQ(trim(row_text(1)), "SHARWARE.DML of 10-05-1993 23:36:48 over the Run History");
        for (const std::string& figure : record_figures(want.report)) EXPECT_TRUE(on_screen(trim(figure))) << figure;
        EXPECT_TRUE(on_screen(std::to_string(want.no_form_dogs) + " runners had no earlier run."));
        EXPECT_EQ(row_text(25), std::string(80, ' '));  // the progress bar is gone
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
    make_history(3000);
    feed.type("175").check([] {
        EXPECT_TRUE(on_screen("SHARWARE.DML FITTED TO THE RUN HISTORY"));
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
