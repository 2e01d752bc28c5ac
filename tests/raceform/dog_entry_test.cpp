// Dog entry through the real dog form: defaults, checks, scoring, adding,
// the 16-dog limit and the moves of the after-field step.
#include "race_fixture.h"
#include "raceform/ratewin.h"

namespace {

class DogEntry : public RaceFlow {
  protected:
    void SetUp() override {
        RaceFlow::SetUp();
        race_header();
    }
};

TEST_F(DogEntry, NewDogFormShowsTheDefaultsAndTheCustomCaptions) {
    formula.yesno_name[1] = "SHORT";
    formula.yesno_name[2] = std::string("TWENTY ONE CHARACTERS");          // exactly 21
    formula.yesno_name[3] = std::string("A NAME LONGER THAN TWENTY-ONE");  // cut to 21
    formula.numeric_name[1] = "SPEED RATING";
    script_key(ESC);
    script_type("N");  // not finished: back to the form, values kept
    script_key(ESC);
    script_type("YY");
    script_type("N");  // not added
    script_type("N");  // no further dog
    EXPECT_EQ(run_steps(Step::NewDog), Step::HandicapMenu);

    ASSERT_FALSE(waits.empty());
    const Snapshot& f = waits[0];
    EXPECT_EQ(f.text(2, 50, 29), std::string(29, ' '));
    EXPECT_EQ(f.text(4, 7, 1), "M");
    EXPECT_EQ(f.text(4, 19, 2), " 0");
    for (int col : {38, 49, 60, 71}) EXPECT_EQ(f.text(4, col, 5), "30.00") << col;
    EXPECT_EQ(f.text(6, 52, 1), "1");
    EXPECT_EQ(f.text(8, 23, 1), "1");
    EXPECT_EQ(f.text(8, 65, 1), "1");
    EXPECT_EQ(f.text(10, 69, 1), "0");
    EXPECT_EQ(f.text(12, 69, 1), "0");
    for (int col : {31, 45, 59, 73}) EXPECT_EQ(f.text(14, col, 1), "1") << col;
    EXPECT_EQ(f.text(16, 18, 1), "N");
    EXPECT_EQ(f.text(16, 39, 1), "N");
    EXPECT_EQ(f.text(16, 52, 8), "10/01/93");
    EXPECT_EQ(f.text(16, 77, 1), "N");
    for (int r : {19, 20, 21}) {
        EXPECT_EQ(f.text(r, 25, 1), "N");
        EXPECT_EQ(f.text(r, 47, 3), "  0");
    }
    EXPECT_EQ(f.attr(4, 7), make_attr(0, 7));

    // Captions right-aligned, yes/no names in 14 on 1 ending in column 23,
    // numeric names in 11 on 1 ending in column 45.
    EXPECT_EQ(f.text(19, 3, 21), std::string(16, ' ') + "SHORT");
    EXPECT_EQ(f.text(20, 3, 21), "TWENTY ONE CHARACTERS");
    EXPECT_EQ(f.text(21, 3, 21), "A NAME LONGER THAN TW");
    EXPECT_EQ(f.text(19, 28, 18), std::string(6, ' ') + "SPEED RATING");
    EXPECT_EQ(f.text(20, 28, 18), "NOT USED" + std::string(10, ' '));
    for (int r : {19, 20, 21}) {
        for (int c = 3; c <= 23; ++c) EXPECT_EQ(f.attr(r, c), make_attr(14, 1));
        for (int c = 28; c <= 45; ++c) EXPECT_EQ(f.attr(r, c), make_attr(11, 1));
    }

    // A valid last-race date: straight to the first question, on row 12.
    EXPECT_FALSE(sounded({1200, 5}));
    int finished = wait_showing("Are You Finished Handicapping This Dog? (Y/N)");
    ASSERT_EQ(finished, 1);
    EXPECT_NE(waits[1].row(13).find("Are You Finished Handicapping This Dog? (Y/N)"), std::string::npos);
    EXPECT_FALSE(waits[2].shows("Are You Finished"));  // the form again
    int correct = wait_showing("Is This Information Correct? (Y/N)");
    ASSERT_GT(correct, 2);
    EXPECT_NE(waits[correct].row(13).find("Is This Information Correct? (Y/N)"), std::string::npos);

    // Declining the dog still offers another, on row 19; the count stays.
    int add = wait_showing(" Add This Dog to the list? (Y/N)");
    int another = wait_showing("   Handicap Another Dog? (Y/N)   ");
    ASSERT_GT(another, add);
    EXPECT_NE(waits[another].row(20).find("   Handicap Another Dog? (Y/N)   "), std::string::npos);
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_TRUE(script.keys.empty());
}

TEST_F(DogEntry, WorkedDogTypedThroughTheFormScores124And116) {
    formula.time_weighting = "Y";  // all four times are visited and typed
    type_worked_dog();
    script_type("YY");  // finished, correct
    script_type("Y");   // add
    script_type("N");   // no further dog
    script_key(ESC);    // leave the rankings
    EXPECT_EQ(run_steps(Step::NewDog), Step::HandicapMenu);

    int ratings = wait_showing("The Ratings of This Dog Are");
    ASSERT_GE(ratings, 0);
    const Snapshot& w = waits[ratings];
    EXPECT_EQ(w.text(11, 13, 37), " The Ratings of This Dog Are  124-116");
    EXPECT_EQ(w.text(12, 13, 46), " First Rating Includes Sex and Weight Factors.");
    EXPECT_EQ(w.text(15, 13, 32), " Add This Dog to the list? (Y/N)");
    EXPECT_EQ(w.attr(11, 13), 112);

    const DogRecord& d = dog_table[1];
    EXPECT_EQ(race.dog_count, 1);
    EXPECT_EQ(d.dog_name, fixed_text("1 WORKED DOG", 29));
    EXPECT_EQ(d.weight, 62);
    EXPECT_FLOAT_EQ(d.times[1], 30.5f);
    EXPECT_FLOAT_EQ(d.times[2], 30.8f);
    EXPECT_FLOAT_EQ(d.times[3], 31.0f);
    EXPECT_FLOAT_EQ(d.times[4], 30.9f);
    EXPECT_EQ(d.high_class, 3);
    EXPECT_EQ(d.race_class, 4);
    EXPECT_EQ(d.inside_count, 2);
    EXPECT_EQ(d.outside_count, 0);
    EXPECT_EQ(d.turns[4], 5);
    EXPECT_EQ(d.beaten_fav, "Y");
    EXPECT_EQ(d.top_kennel, "N");
    EXPECT_EQ(d.rating1, 124);
    EXPECT_EQ(d.rating2, 116);
    EXPECT_EQ(d.scored_flag, 1);
    EXPECT_EQ(race.race_label, "10/31/93 5 TRACK ONE");

    // The rankings line of the dog, on the list's first row.
    int list = wait_showing(rank_header);
    ASSERT_GT(list, ratings);
    EXPECT_EQ(list_row(waits[list], 1).substr(0, 40), " 1 1 WORKED DOG                  124-116");
    EXPECT_EQ(rank_line[1].substr(33, 7), "124-116");
}

TEST_F(DogEntry, LatestTimeOnlyPassesOverTheOlderTimes) {
    // Time weighting "N" (the default): the same dog types only its latest time.
    ASSERT_EQ(formula.time_weighting, "N");
    type_worked_dog("2 SHORT WAY");
    script_type("YYYN");
    EXPECT_EQ(run_steps(Step::NewDog), Step::Quit);
    EXPECT_EQ(dog_table[1].rating1, 124);
    EXPECT_FLOAT_EQ(dog_table[1].times[2], 30.0f);
    EXPECT_EQ(dog_table[1].high_class, 3);
    EXPECT_EQ(dog_table[1].turns[1], 2);
}

TEST_F(DogEntry, AfterFieldStepSkipsAndWraps) {
    struct Case {
        const char* weighting;
        std::vector<int16_t> fields;  // the current field at each wait
    };
    // Enter from 1 to 4, Down, Up, then Up from field 1 and Enter on field 26... 20.
    for (const Case& c : {Case{"N", {1, 2, 3, 4, 8, 4, 3, 2, 1, 26, 25, 24, 23, 22, 21, 20, 1}},
                          Case{"Y", {1, 2, 3, 4, 5, 4, 3, 2, 1, 26, 25, 24, 23, 22, 21, 20, 1}}}) {
        SCOPED_TRACE(c.weighting);
        SetUp();
        formula.time_weighting = c.weighting;
        for (int i = 0; i < 3; ++i) script_key(ENTER);
        script_ext(scan::DOWN);
        script_ext(scan::UP);
        for (int i = 0; i < 10; ++i) script_ext(scan::UP);  // 4 3 2 1 -> 26 ... 20
        script_key(ENTER);                                  // 20 goes on to 1
        EXPECT_EQ(run_steps(Step::NewDog), Step::Quit);
        std::vector<int16_t> seen;
        for (const auto& w : waits) seen.push_back(w.cur_field);
        EXPECT_EQ(seen, c.fields);
        // The help of the field moved to is up: field 1 after the wrap.
        EXPECT_EQ(waits.back().text(18, 53, 27), fixed_text("Enter the Dog's Box Number", 27));
        int at8 = -1;
        for (int i = 0; i < static_cast<int>(waits.size()); ++i)
            if (waits[i].cur_field == 8) at8 = i;
        if (c.weighting == std::string("N")) {
            ASSERT_GE(at8, 0);
            EXPECT_EQ(waits[at8].text(18, 53, 27), fixed_text("Enter the number for high-", 27));
        }
    }
}

TEST_F(DogEntry, LastRaceNotEnteredAsksWithATone) {
    struct Case {
        const char* date;  // six digits or blanks typed into the last-race field
        bool asks;
    };
    for (Case c : {Case{"      ", true}, Case{"100187", true}, Case{"100287", false}}) {
        SCOPED_TRACE(std::string("'") + c.date + "'");
        SetUp();
        script_type("3 DATE DOG");
        for (int i = 0; i < 8; ++i) script_ext(scan::UP);  // 1 -> 26 ... 19
        script_type(c.date);
        script_key(ESC);
        if (c.asks) {
            script_type("Y");  // back to the form, values kept
            script_key(ESC);
            script_type("N");  // now go on without the date
        }
        script_type("YYYN");
        EXPECT_EQ(run_steps(Step::NewDog), Step::Quit);
        EXPECT_EQ(sounded({1200, 5}), c.asks);
        int ask = wait_showing("You haven't entered date of last race. Do it now? (Y/N) ");
        EXPECT_EQ(ask >= 0, c.asks);
        if (c.asks) {
            EXPECT_EQ(waits[ask].attr(25, 2), make_attr(display.screen_bg, display.screen_fg));
            const Snapshot& again = waits[ask + 1];
            EXPECT_EQ(again.text(2, 50, 10), "3 DATE DOG");
            EXPECT_EQ(again.text(16, 52, 8), std::string(c.date).substr(0, 2) + "/" + std::string(c.date).substr(2, 2) +
                                                 "/" + std::string(c.date).substr(4, 2));
        }
        EXPECT_EQ(race.dog_count, 1);
        EXPECT_EQ(rtrim(dog_table[1].dog_name), "3 DATE DOG");
    }
}

// Answered N, the last-race question leaves row 25 before the next question.
TEST_F(DogEntry, TheLastRaceQuestionIsClearedWhenAnswered) {
    script_type("3 DATE DOG");
    for (int i = 0; i < 8; ++i) script_ext(scan::UP);
    script_type("      ");
    script_key(ESC);
    script_type("N");
    script_type("YYYN");
    EXPECT_EQ(run_steps(Step::NewDog), Step::Quit);
    const int ask = wait_showing("You haven't entered date of last race. Do it now? (Y/N) ");
    ASSERT_GE(ask, 0);
    const int finished = wait_showing("Are You Finished Handicapping This Dog? (Y/N)");
    ASSERT_GT(finished, ask);
    EXPECT_EQ(waits[finished].text(25, 1, 79), std::string(79, ' '));
}

TEST_F(DogEntry, SixteenthDogEndsTheEntryAndASeventeenthIsRefused) {
    for (int i = 1; i <= 15; ++i) put_dog(i, "DOG " + std::to_string(i), 100.0f - i);
    race.dog_count = 15;
    script_type("16 LAST DOG");
    script_key(ESC);
    script_type("YYY");  // finished, correct, add
    script_type("k");    // the notice's key
    script_key(ESC);     // leave the rankings
    EXPECT_EQ(run_steps(Step::NewDog), Step::HandicapMenu);
    EXPECT_EQ(race.dog_count, 16);
    EXPECT_TRUE(script.keys.empty());
    int notice = wait_showing("16 Dogs Entered. Strike Any Key.");
    ASSERT_GE(notice, 0);
    // The notice window: rows 12-14 from column 20, the text centred on row 13.
    EXPECT_EQ(waits[notice].text(13, 21, 34), " 16 Dogs Entered. Strike Any Key. ");
    EXPECT_EQ(waits[notice].attr(12, 20), 112);
    EXPECT_EQ(wait_showing("Handicap Another Dog?"), -1);
    EXPECT_GT(wait_showing(rank_header), notice);

    // "Add A Dog" on a full table: the notice and the tone, back to the menu.
    waits.clear();
    speaker.log.clear();
    script_type("k");
    EXPECT_EQ(NEWDOG(), Step::HandicapMenu);
    EXPECT_EQ(race.dog_count, 16);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(waits[0].shows("16 Dogs Entered. Strike Any Key."));
    EXPECT_FALSE(waits[0].shows("Enter the Dog's"));
    EXPECT_TRUE(sounded({800, 2}));
    EXPECT_EQ(rtrim(dog_table[17].dog_name), "");
}

TEST_F(DogEntry, RaceCaptionIsSetOnceAndKeptAfterwards) {
    race.track_name = fixed_text("TRACK ONE", 34);
    race.race_no = 12;
    script_type("A");
    script_key(ESC);
    script_type("YYYN");
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::NewDog), Step::HandicapMenu);
    EXPECT_EQ(race.race_label, "10/31/93 12 TRACK ONE");

    race.race_no = 3;
    menu.menu_choice = 2;  // "Add A Dog"
    script_type("B");
    script_key(ESC);
    script_type("YYYN");
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::NewDog), Step::HandicapMenu);
    EXPECT_EQ(race.race_label, "10/31/93 12 TRACK ONE");
    EXPECT_EQ(race.dog_count, 2);
}

TEST_F(DogEntry, AnotherDogStartsFromTheDefaultsAgain) {
    script_type("FIRST");
    script_key(ENTER);
    script_type("F");  // sex
    script_key(ESC);
    script_type("YYY");
    script_type("Y");  // another dog
    script_key(ESC);
    script_type("YYYN");
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::NewDog), Step::HandicapMenu);
    EXPECT_EQ(race.dog_count, 2);
    int another = wait_showing("   Handicap Another Dog? (Y/N)   ");
    ASSERT_GE(another, 0);
    const Snapshot& second = waits[another + 1];
    EXPECT_EQ(second.text(2, 50, 29), std::string(29, ' '));
    EXPECT_EQ(second.text(4, 7, 1), "M");
    EXPECT_FALSE(second.shows("The Ratings of This Dog Are"));
}

}  // namespace
