// The Form Model menu under Results and Record: the refusals without a
// history or a model, the fit's report, the model saved under a name and
// chosen (model.cfg), its feature table and record, another file chosen,
// the choice cleared, and ESC on the progress bar.
#include <filesystem>

#include "fitting/form_model.h"
#include "history/history.h"
#include "platform/dosfile.h"
#include "results/form_model_screen.h"
#include "shell_fixture.h"
#include "tools/form_history.h"

namespace {

// Drives the Form Model screens by scripted keys and checks the text they show. The fixture copies
// the grade and comment tables for each test, and make_history fills HISTORY.DB with generated
// runs for the tests that need one. The menu tests queue keys and checks on feed, which run() then
// plays in order, so an empty queue afterwards shows that the whole script was used. The last test
// calls the screens directly instead.
struct FormModelScreens : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
    }
    // The ASSERT lines leave only this helper when they fail; the calling test carries on, so
    // later failures there may stem from a history that was not built.
    void make_history() {
        form_history::Options o;
        o.runs = 12000;
        o.races_per_meeting = 3;
        Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
        ASSERT_TRUE(h) << h.error;
        // The span passed to import_texts views this one local, so it must live until that call is
        // done.
        const history::RunsText t{"runs.csv", form_history::history_csv(o)};
        const Result<history::Tables> tables = history::load_tables();
        ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *tables).refused, 0);
    }
};

}  // namespace

TEST_F(FormModelScreens, WithoutAHistoryOrAModelEachSaysWhy) {
    // From the main menu, 1 opens the handicapping menu, 6 Results and Record, and 8 the Form
    // Model menu.
    feed.type("168").check([] {
        EXPECT_TRUE(on_screen("FORM MODEL"));
        EXPECT_TRUE(on_screen(" 1  Fit the Model"));
        EXPECT_TRUE(on_screen(" 6  Results Menu"));
    });
    feed.type("1").check([] { EXPECT_TRUE(on_screen("HISTORY.DB")); });
    // The leading space closes the message left by the choice before; the digit is then read by
    // the menu.
    feed.type(" 3").check([] { EXPECT_TRUE(on_screen("No form model is chosen: fit one, or choose a model file.")); });
    feed.type(" 4").check([] { EXPECT_TRUE(on_screen("No model file here: fit the model and save it first.")); });
    feed.type(" 5").check([] { EXPECT_TRUE(on_screen("No form model is chosen.")); });
    // The way back, by its number and by ESC from the results menu.
    feed.type(" 6").check([] { EXPECT_TRUE(on_screen("RESULTS AND RECORD")); });
    feed.key(ESC).check([] { EXPECT_TRUE(handicap_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
    // Being refused must not create an empty database as a side effect.
    EXPECT_FALSE(file_exists("HISTORY.DB"));
}

TEST_F(FormModelScreens, TheModelIsFittedSavedChosenShownAndCleared) {
    make_history();
    feed.type("1681").check([] {
        EXPECT_TRUE(on_screen("THE FORM MODEL FITTED TO THE RUN HISTORY"));
        EXPECT_TRUE(on_screen("Form model"));
        EXPECT_TRUE(on_screen("Pseudo R2"));
        EXPECT_TRUE(on_screen("Most worth (test log-likelihood lost without it):"));
        EXPECT_TRUE(on_screen("Save this model? (Y/N)"));
    });
    feed.type("Y").check([] { EXPECT_TRUE(on_screen("SAVE THE FORM MODEL")); });
    feed.type("MINE").key(ENTER).check([] { EXPECT_TRUE(on_screen("Use MINE.CSV as the Form Model? (Y/N)")); });
    feed.type("Y").check([] { EXPECT_TRUE(on_screen(" 3  Feature Table")); });
    feed.type("3").check([] {
        EXPECT_TRUE(on_screen("MINE.CSV: THE FORM MODEL'S FEATURES"));
        EXPECT_TRUE(on_screen("speed_mean"));
        EXPECT_TRUE(on_screen("no_form"));
    });
    feed.type(" 2").check([] {
        EXPECT_TRUE(on_screen("THE FORM MODEL'S RECORD OVER THE RUN HISTORY"));
        EXPECT_TRUE(on_screen("Each race rated by MINE.CSV."));
        EXPECT_TRUE(on_screen("Log-likelihood (model)"));
    });
    feed.type(" 5").check([] { EXPECT_TRUE(on_screen("Clear the form model MINE.CSV? The file is kept. (Y/N)")); });
    // Y clears the choice and 2 opens the record at once. With no model chosen, the races are
    // rated by monthly refits, not by MINE.CSV.
    feed.type("Y2").check([] {
        EXPECT_TRUE(on_screen("Each race rated by a model refitted at the start of its month"));
    });
    feed.type(" 4").check([] {
        EXPECT_TRUE(on_screen("CHOOSE THE FORM MODEL"));
        EXPECT_TRUE(on_screen("MINE.CSV"));
    });
    // Clearing kept the file, so the list still offers it and ENTER chooses it again; the check of
    // the chosen file after run() relies on this.
    feed.key(ENTER).check([] { EXPECT_TRUE(on_screen(" 4  Choose a Model")); });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(fitting::chosen_model_file("."), "MINE.CSV");
    EXPECT_TRUE(fitting::read_model_file("MINE.CSV"));
}

TEST_F(FormModelScreens, EscapeOnTheProgressBarStops) {
    make_history();
    script.typeahead = true;
    for (void (*screen)() : {fit_form_model_screen, form_model_record_screen}) {
        // Reset on each pass, so that one screen's count can't carry over to the next.
        script.reads = 0;
        // The key must be waiting before the call, since screen() returns only once it has ended.
        script_key(ESC);
        screen();
        EXPECT_EQ(script.reads, 0);
        EXPECT_TRUE(script.keys.empty());
    }
    EXPECT_EQ(fitting::chosen_model_file("."), "");
    // A stopped fit must leave no FORM.CSV behind, nor a chosen model.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().filename(), "FORM.CSV") << e.path();
}
