// "Start a New Race" through the real race header form.
#include "race_fixture.h"

namespace {

class NewRace : public RaceFlow {};

// Cells of the race form's fields: track, date, race number.
std::string track_cell(const Snapshot& s) {
    return s.text(9, 21, 34);
}
std::string date_cell(const Snapshot& s) {
    return s.text(11, 21, 8);
}
std::string number_cell(const Snapshot& s) {
    return s.text(11, 41, 2);
}

TEST_F(NewRace, ConfirmedHeaderStartsTheFirstDogAndResetsTheRaceState) {
    put_dog(1, "OLD DOG", 50);
    race.dog_count = 1;
    race.race_label = "OLD LABEL";
    race.race_file_name = "OLDFILE";
    script_type("TRACK ONE");
    script_key(ENTER);
    script_key(ENTER);
    script_type("5");
    script_key(ESC);
    script_type("YY");
    EXPECT_EQ(NEWRACE(), Step::NewDog);

    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(date_cell(waits[0]), "10/31/93");  // the defaults of a new header
    EXPECT_EQ(number_cell(waits[0]), " 1");
    EXPECT_EQ(track_cell(waits[0]), std::string(34, ' '));
    EXPECT_EQ(console.border, display.screen_border);

    EXPECT_EQ(race.track_name, fixed_text("TRACK ONE", 34));
    EXPECT_EQ(race.race_date, "10/31/93");
    EXPECT_EQ(race.race_no, 5);
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_EQ(race.race_day, DAYNUM("103193"));
    EXPECT_EQ(race.race_label, "None");
    EXPECT_EQ(race.race_file_name, "Not Saved");

    // The two questions on row 15: their windows' text row is 16.
    int correct = wait_showing("Is This Information Correct? (Y/N)");
    ASSERT_GE(correct, 0);
    EXPECT_NE(waits[correct].row(16).find("Is This Information Correct? (Y/N)"), std::string::npos);
    int begin = wait_showing("Begin Handicapping This Race? (Y/N)");
    ASSERT_GT(begin, correct);
    EXPECT_NE(waits[begin].row(16).find("Begin Handicapping This Race? (Y/N)"), std::string::npos);
}

TEST_F(NewRace, EmptyTrackBeepsWaitsAndBringsTheFormBackWithItsDefaults) {
    for (const char* typed : {"", " TRACK"}) {
        SCOPED_TRACE(std::string("track typed: '") + typed + "'");
        SetUp();
        script_type(typed);
        script_ext(scan::DOWN);
        script_type("010193");  // fills the date and moves on to the race number
        script_type("7");
        script_key(ESC);
        script_type("x");  // the key the message waits for
        script_type("TRACK ONE");
        script_key(ESC);
        script_type("YN");
        EXPECT_EQ(run_steps(Step::NewRace), Step::HandicapMenu);

        EXPECT_TRUE(sounded({1200, 2}));
        int msg = wait_showing("You Must Enter a Track Name. Strike Any Key to Continue.");
        ASSERT_GE(msg, 0);
        const Snapshot& m = waits[msg];
        EXPECT_EQ(m.text(25, 12, 56), "You Must Enter a Track Name. Strike Any Key to Continue.");
        EXPECT_EQ(m.attr(25, 1), make_attr(15, 0));
        EXPECT_EQ(m.attr(25, 78), make_attr(15, 0));

        // The next wait is the form again, with the defaults, whatever was typed.
        ASSERT_GT(static_cast<int>(waits.size()), msg + 1);
        const Snapshot& again = waits[msg + 1];
        EXPECT_FALSE(again.shows("You Must Enter a Track Name"));
        EXPECT_EQ(date_cell(again), "10/31/93");
        EXPECT_EQ(number_cell(again), " 1");
        EXPECT_EQ(track_cell(again), std::string(34, ' '));
        EXPECT_EQ(race.race_no, 1);
        EXPECT_EQ(race.track_name, fixed_text("TRACK ONE", 34));
    }
}

TEST_F(NewRace, BlankRaceDateAsksWithATone) {
    // "Y": back to the form with the values kept, then a date is typed.
    script_type("TRACK ONE");
    script_key(ENTER);
    script_type("      ");  // six blanks: no date
    script_key(ESC);
    script_type("y");
    script_ext(scan::DOWN);
    script_type("110193");
    script_key(ESC);
    script_type("YY");
    EXPECT_EQ(NEWRACE(), Step::NewDog);

    EXPECT_TRUE(sounded({800, 5}));
    int ask = wait_showing(" You haven't entered a race date. Do it now? (Y/N) ");
    ASSERT_GE(ask, 0);
    EXPECT_EQ(waits[ask].attr(25, 1), make_attr(display.screen_bg, display.screen_fg));
    EXPECT_EQ(waits[ask].attr(25, 40), make_attr(display.screen_bg, display.screen_fg));
    const Snapshot& again = waits[ask + 1];
    EXPECT_EQ(track_cell(again), fixed_text("TRACK ONE", 34));
    EXPECT_EQ(date_cell(again), "  /  /  ");
    EXPECT_EQ(again.text(25, 1, 78), std::string(78, ' '));
    EXPECT_EQ(race.race_date, "11/01/93");
    EXPECT_EQ(race.race_day, DAYNUM("110193"));

    // "N": the blank date is accepted and the confirmation follows.
    SetUp();
    script_type("TRACK ONE");
    script_key(ENTER);
    script_type("      ");
    script_key(ESC);
    script_type("NYY");
    EXPECT_EQ(NEWRACE(), Step::NewDog);
    EXPECT_EQ(race.race_date, "  /  /  ");
    EXPECT_GE(wait_showing("Is This Information Correct? (Y/N)"), 0);
}

TEST_F(NewRace, DateOnOrBeforeTheFirstOfOctober87CountsAsNotEntered) {
    struct Case {
        const char* digits;
        bool asks;
    };
    for (Case c : {Case{"100187", true}, Case{"100287", false}, Case{"010105", false}}) {
        SCOPED_TRACE(c.digits);
        SetUp();
        script_type("T");
        script_key(ENTER);
        script_type(c.digits);
        script_key(ESC);
        if (c.asks) script_type("N");
        script_type("YN");
        EXPECT_EQ(NEWRACE(), Step::HandicapMenu);
        EXPECT_EQ(sounded({800, 5}), c.asks);
        EXPECT_TRUE(script.keys.empty());
    }
}

TEST_F(NewRace, AfterNoToCorrectTheChecksAreNotRepeated) {
    script_type("TRACK ONE");
    script_key(ESC);
    script_key(ESC);           // ESC to the question counts as no
    script_type("         ");  // the track typed over with blanks
    script_key(ESC);
    script_type("N");
    script_key(ESC);  // no change this time
    script_type("YY");
    EXPECT_EQ(NEWRACE(), Step::NewDog);
    EXPECT_FALSE(sounded({1200, 2}));
    EXPECT_EQ(race.track_name, std::string(34, ' '));
    EXPECT_TRUE(script.keys.empty());
    // Each "no" clears row 25 in the form colours and shows the form again.
    int first = wait_showing("Is This Information Correct? (Y/N)");
    ASSERT_GE(first, 0);
    EXPECT_FALSE(waits[first + 1].shows("Is This Information Correct?"));
}

TEST_F(NewRace, DecliningToBeginLeavesAHeaderWithNoDogs) {
    race_header("OLD TRACK");
    put_dog(1, "A", 50);
    put_dog(2, "B", 40);
    put_dog(3, "C", 30);
    race.dog_count = 3;
    race.demo_loaded = 1;
    race.race_label = "Test Race - Your Track 8/23/93 No. 5";
    race.race_file_name = "y930823e";
    script_type("NEW TRACK");
    script_key(ESC);
    script_type("YN");
    EXPECT_EQ(NEWRACE(), Step::HandicapMenu);
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_EQ(race.demo_loaded, 0);
    EXPECT_EQ(race.race_label, "None");
    EXPECT_EQ(race.race_file_name, "Not Saved");
    EXPECT_EQ(race.track_name, fixed_text("NEW TRACK", 34));
    // The dogs of the previous race stay behind in the table, uncounted.
    EXPECT_EQ(rtrim(dog_table[2].dog_name), "B");
}

TEST_F(NewRace, BeginningAfterTheDemoKeepsItMarkedAsLoaded) {
    race.demo_loaded = 1;
    race.race_label = "Test Race - Your Track 8/23/93 No. 5";
    race.race_file_name = "y930823e";
    race.dog_count = 6;
    script_type("NEW TRACK");
    script_key(ESC);
    script_type("YY");
    EXPECT_EQ(NEWRACE(), Step::NewDog);
    EXPECT_EQ(race.demo_loaded, 1);
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_EQ(race.race_label, "None");
    EXPECT_EQ(race.race_file_name, "Not Saved");
}

TEST_F(NewRace, RaceFormHasNoFieldHelpAndNoSkips) {
    // A mark in the dog form's help area at the first key wait must survive
    // every move on the race form.
    bool marked = false;
    std::vector<int16_t> fields;
    script.on_wait = [&] {
        if (!marked) cell_at(18, 53) = Cell{'Q', 0x4E};
        marked = true;
        fields.push_back(editor.cur_field);
        waits.push_back(snapshot());
    };
    for (int i = 0; i < 4; ++i) script_key(ENTER);    // 1 2 3 4 then 1 again
    script_ext(scan::UP);                             // 1 -> 4
    EXPECT_EQ(run_steps(Step::NewRace), Step::Quit);  // the keys ran out on the form
    EXPECT_EQ(fields, (std::vector<int16_t>{1, 2, 3, 4, 1, 4}));
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back().text(18, 53, 1), "Q");
    EXPECT_EQ(waits.back().attr(18, 53), 0x4E);
}

TEST_F(NewRace, ColourMonitorFormColoursAndBorder) {
    set_display(true);
    script_type("T");
    script_key(ESC);
    script_type("YN");
    EXPECT_EQ(NEWRACE(), Step::HandicapMenu);
    EXPECT_EQ(form.screen_name, "RCDATEC");
    EXPECT_EQ(console.border, 1);
}

}  // namespace
