// The rankings view: the list screen, the dog menu, changing and deleting.
#include "race_fixture.h"

namespace {

class RankView : public RaceFlow {
  protected:
    void SetUp() override {
        RaceFlow::SetUp();
        race_header();
    }
    // Sorted and built as every caller leaves the table before the view.
    static void ready(int count) {
        race.dog_count = static_cast<int16_t>(count);
        SORTDOGS();
        BUILDRNK();
    }
    static std::string name_on_row(const Snapshot& s, int item) { return rtrim(list_row(s, item).substr(3, 29)); }
    // The first wait that shows the list, from `from` on.
    int list_wait(int from = 0) const { return wait_showing(rank_header, from); }
};

TEST(RankViewTables, DogMenuItems) {
    EXPECT_STREQ(dog_menu_text[1], "View/Update Entry");
    EXPECT_STREQ(dog_menu_text[2], "Delete Entry");
    EXPECT_STREQ(dog_menu_text[3], "Return to Menu");
}

TEST_F(RankView, ScreenTitleHintsAndListWindow) {
    put_dog(1, "A", 40, 30);
    put_dog(2, "B", 55, 45);
    put_dog(3, "C", 55, 44);
    ready(3);
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(menu.menu_choice, 4);
    EXPECT_EQ(rank_sel, 0);

    ASSERT_EQ(waits.size(), 1u);
    const Snapshot& s = waits[0];
    const std::string title = "Dog Rankings for TRACK ONE 10/31/93 No. 5";
    EXPECT_EQ(s.text(2, (80 - static_cast<int>(title.size())) / 2, static_cast<int>(title.size())), title);
    EXPECT_EQ(s.text(23, 12, 55), "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    EXPECT_EQ(s.text(24, 12, 55), "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu.");
    EXPECT_EQ(s.attr(1, 1), make_attr(display.prompt_bg, display.prompt_fg));
    EXPECT_EQ(console.border, 0);

    // Window 2: rows 3 to 3 + 3 + 3, the header line in the title bar.
    EXPECT_EQ(s.text(4, 2, 73), rank_header);
    EXPECT_EQ(s.attr(4, 2), 15);
    EXPECT_EQ(s.text(3, 1, 1), "\xDA");
    EXPECT_EQ(s.text(9, 1, 1), "\xC0");
    EXPECT_EQ(s.text(10, 1, 1), " ");

    // Equal first ratings keep their entry order: 55 (B), 55 (C), 40 (A).
    EXPECT_EQ(name_on_row(s, 1), "B");
    EXPECT_EQ(name_on_row(s, 2), "C");
    EXPECT_EQ(name_on_row(s, 3), "A");
    EXPECT_EQ(list_row(s, 1).substr(33, 7), " 55- 45");
    EXPECT_EQ(list_row(s, 3).substr(33, 7), " 40- 30");
    // The highlight bar on the first dog, the marker in front of it.
    EXPECT_EQ(s.attr(6, 3), 112);
    EXPECT_EQ(s.attr(7, 3), 15);
    EXPECT_EQ(s.text(6, 2, 1), "\xAF");
}

TEST_F(RankView, ColourMonitorListColour) {
    set_display(true);
    put_dog(1, "A", 40);
    ready(1);
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(waits[0].attr(4, 2), 31);
    EXPECT_EQ(waits[0].attr(1, 1), make_attr(15, 1));
}

TEST_F(RankView, NoDogsGoesStraightBackToTheMenu) {
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(menu.menu_choice, 4);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RankView, OddsByTheGapBetweenTheFirstTwo) {
    struct Case {
        float r1, r2, r3;
        const char *first, *second, *third;
    };
    const Case cases[] = {
        {100, 91, 80, " 2-1", " 5-2", " 3-1"},
        {100, 90, 80, " 2-1", " 3-1", " 4-1"},
        {100, 80, 70, " 7-5", " 5-2", " 3-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r1 - c.r2);
        SetUp();
        put_dog(1, "ONE", c.r1);
        put_dog(2, "TWO", c.r2);
        put_dog(3, "THREE", c.r3);
        ready(3);
        script_key(ESC);
        EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
        // The odds under "ODDS": line columns 60-63.
        EXPECT_EQ(list_row(waits[0], 1).substr(59, 4), c.first);
        EXPECT_EQ(list_row(waits[0], 2).substr(59, 4), c.second);
        EXPECT_EQ(list_row(waits[0], 3).substr(59, 4), c.third);
    }
}

TEST_F(RankView, LayoffOfMoreThanTwentyDaysIsMarked) {
    put_dog(1, "TWENTY", 60, 0, "10/11/93");
    put_dog(2, "TWENTY ONE", 50, 0, "10/10/93");
    ready(2);
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(list_row(waits[0], 1).substr(52, 5), "  20 ");
    EXPECT_EQ(list_row(waits[0], 2).substr(52, 5), "  21*");
}

TEST_F(RankView, DeletingTheFirstOfThree) {
    put_dog(1, "A", 60);
    put_dog(2, "B", 50);
    put_dog(3, "C", 40);
    ready(3);
    script_key(ENTER);  // the first dog
    script_type("D");   // "Delete Entry" by its letter
    script_type("Y");
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);

    int ask = wait_showing("Delete A (Y/N)");
    ASSERT_GE(ask, 0);
    EXPECT_NE(waits[ask].row(19).find("Delete A (Y/N)"), std::string::npos);
    // The dog menu over the list: title bar with the name, the three entries.
    const Snapshot& m = waits[1];
    EXPECT_EQ(m.text(9, 41, 28), std::string(13, ' ') + "A" + std::string(14, ' '));
    EXPECT_EQ(m.text(11, 42, 17), "View/Update Entry");
    EXPECT_EQ(m.text(12, 42, 12), "Delete Entry");
    EXPECT_EQ(m.text(13, 42, 14), "Return to Menu");
    EXPECT_EQ(m.attr(8, 40), 112);
    EXPECT_EQ(m.text(8, 40, 1), "\xC9");

    EXPECT_EQ(race.dog_count, 2);
    EXPECT_EQ(rtrim(dog_table[1].dog_name), "B");
    EXPECT_EQ(rtrim(dog_table[2].dog_name), "C");
    EXPECT_EQ(rtrim(dog_table[3].dog_name), "A");  // left behind past the last dog
    const Snapshot& after = waits.back();
    EXPECT_EQ(name_on_row(after, 1), "B");
    EXPECT_EQ(name_on_row(after, 2), "C");
    EXPECT_EQ(after.text(8, 1, 1), "\xC0");  // two dogs: the window ends on row 8
}

TEST_F(RankView, DeleteAnsweredNoAndEscInTheDogMenuKeepTheSameDog) {
    put_dog(1, "A", 60);
    put_dog(2, "B", 50);
    put_dog(3, "C", 40);
    ready(3);
    script_ext(scan::DOWN);
    script_key(ENTER);  // B
    script_key(ESC);    // dog menu left
    script_key(ENTER);  // B again
    script_ext(scan::DOWN);
    script_key(ENTER);  // "Delete Entry"
    script_type("N");
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(race.dog_count, 3);
    // After ESC in the dog menu the list comes back with the bar on B.
    int back = list_wait(3);
    ASSERT_GE(back, 0);
    EXPECT_EQ(waits[back].attr(7, 3), 112);
    EXPECT_EQ(waits[back].attr(6, 3), 15);
    EXPECT_FALSE(waits[back].shows("View/Update Entry"));
    EXPECT_EQ(waits.back().attr(7, 3), 112);
}

TEST_F(RankView, ReturnToMenuFromTheDogMenu) {
    put_dog(1, "A", 60);
    ready(1);
    script_key(ENTER);
    script_type("R");
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(rank_sel, 1);
    EXPECT_EQ(race.dog_count, 1);
}

TEST_F(RankView, TabOnASingleDogChoosesThatDog) {
    put_dog(1, "ONLY", 60);
    ready(1);
    script_key(9);
    script_type("R");
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    int menu_wait = wait_showing("View/Update Entry");
    ASSERT_GE(menu_wait, 0);
    EXPECT_NE(waits[menu_wait].row(9).find("ONLY"), std::string::npos);
}

TEST_F(RankView, DeletingTheLastDogLeavesForTheMenu) {
    put_dog(1, "A", 60);
    ready(1);
    script_key(ENTER);
    script_type("DY");
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_TRUE(script.keys.empty());
}

// The worked dog's facts at a table position, with a stale rating.
void put_worked_facts(int pos, const std::string& name, float stale, int16_t scored) {
    DogRecord& d = dog_table[pos];
    d.dog_name = fixed_text(name, 29);
    d.sex = "M";
    d.weight = 62;
    d.times[1] = 30.5f;
    d.times[2] = 30.8f;
    d.times[3] = 31.0f;
    d.times[4] = 30.9f;
    d.high_class = 3;
    d.race_class = 4;
    d.box = 1;
    d.inside_count = 2;
    d.outside_count = 0;
    d.turns[1] = 2;
    d.turns[2] = 3;
    d.turns[3] = 1;
    d.turns[4] = 5;
    d.beaten_fav = "Y";
    d.top_kennel = "N";
    d.last_raced = "10/25/93";
    d.shipper = "N";
    d.rating1 = stale;
    d.rating2 = stale;
    for (int k = 1; k <= 3; ++k) d.custom_yn[k] = "N";
    d.scored_flag = scored;
}

TEST_F(RankView, ChangingADogReScoresAndReSortsIt) {
    put_dog(1, "LEADER", 100, 90);
    put_worked_facts(2, "WORKED", 10, 1);
    ready(2);
    script_ext(scan::DOWN);
    script_key(ENTER);  // WORKED
    script_key(ENTER);  // "View/Update Entry"
    script_key(ESC);    // the form as it was
    script_type("YY");
    script_type("k");  // "Hit Any Key to Continue"
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::RankView), Step::HandicapMenu);

    // The form showed the dog's stored values.
    int ratings = wait_showing("The Ratings of This Dog Are");
    ASSERT_GE(ratings, 0);
    const Snapshot& f = waits[ratings - 3];
    EXPECT_EQ(f.text(2, 50, 6), "WORKED");
    EXPECT_EQ(f.text(4, 19, 2), "62");
    EXPECT_EQ(waits[ratings].text(11, 13, 37), " The Ratings of This Dog Are  124-116");
    EXPECT_EQ(waits[ratings].text(15, 13, 34), "           Hit Any Key to Continue");
    EXPECT_EQ(wait_showing("Add This Dog"), -1);

    EXPECT_EQ(race.dog_count, 2);
    EXPECT_EQ(rtrim(dog_table[1].dog_name), "WORKED");
    EXPECT_EQ(dog_table[1].rating1, 124);
    EXPECT_EQ(dog_table[1].rating2, 116);
    EXPECT_EQ(rtrim(dog_table[2].dog_name), "LEADER");
    const Snapshot& list = waits.back();
    EXPECT_EQ(name_on_row(list, 1), "WORKED");
    EXPECT_EQ(name_on_row(list, 2), "LEADER");
}

TEST_F(RankView, OnlyTheDogsScoredAgainLoseTheirMark) {
    // A race loaded with another formula stamp: no dog scored with this one.
    put_dog(1, "FIRST", 90, 80, "10/25/93", 0);
    put_dog(2, "SECOND", 80, 70, "10/25/93", 0);
    put_worked_facts(3, "THIRD", 70, 0);
    ready(3);
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(list_row(waits[0], i).substr(40, 1), "x") << i;

    // Change THIRD: scored again it moves to the top without its "x".
    waits.clear();
    script_ext(scan::DOWN);
    script_ext(scan::DOWN);
    script_key(ENTER);  // THIRD
    script_key(ENTER);  // "View/Update Entry"
    script_key(ESC);
    script_type("YYk");
    // Then delete FIRST, now second in the list; the bar is still on position 3.
    script_ext(scan::UP);
    script_key(ENTER);
    script_type("DY");
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::RankView), Step::HandicapMenu);

    int changed = wait_showing("Delete FIRST (Y/N)");
    ASSERT_GE(changed, 0);
    int before_delete = list_wait(wait_showing("Hit Any Key to Continue"));
    ASSERT_GE(before_delete, 0);
    const Snapshot& b = waits[before_delete];
    EXPECT_EQ(name_on_row(b, 1), "THIRD");
    EXPECT_EQ(list_row(b, 1).substr(40, 1), " ");
    EXPECT_EQ(name_on_row(b, 2), "FIRST");
    EXPECT_EQ(list_row(b, 2).substr(40, 1), "x");
    EXPECT_EQ(name_on_row(b, 3), "SECOND");
    EXPECT_EQ(list_row(b, 3).substr(40, 1), "x");

    const Snapshot& a = waits.back();
    EXPECT_EQ(race.dog_count, 2);
    EXPECT_EQ(name_on_row(a, 1), "THIRD");
    EXPECT_EQ(list_row(a, 1).substr(40, 1), " ");
    EXPECT_EQ(name_on_row(a, 2), "SECOND");
    EXPECT_EQ(list_row(a, 2).substr(40, 1), "x");
    EXPECT_EQ(dog_table[1].scored_flag, 1);
    EXPECT_EQ(dog_table[2].scored_flag, 0);
}

}  // namespace

// A dog built from the run history keeps a sprint time under the form's
// least (28.00): opened again, the form shows it, and when it is left
// untouched the person may keep the dog unchanged; a value typed is checked
// as always.  A dog with no form is marked NF in the list.
TEST_F(RankView, AnUntouchedValueOutsideTheFormsRangeMayBeKept) {
    put_worked_facts(1, "SPRINTER", 10, 1);
    dog_table[1].times[1] = 16.2f;
    dog_table[1].no_form = true;
    ready(1);
    script_key(ENTER);  // SPRINTER
    script_key(ENTER);  // "View/Update Entry"
    script_key(ESC);    // untouched
    script_type("Y");   // kept as it is
    script_type("YYk");
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::RankView), Step::HandicapMenu);
    const int asked = wait_showing("Values Outside the Form's Ranges Came With This Dog. Keep It Unchanged? (Y/N)");
    ASSERT_GE(asked, 0);
    EXPECT_TRUE(waits[asked].shows("16.20"));
    EXPECT_EQ(dog_table[1].times[1], 16.2f);
    EXPECT_TRUE(dog_table[1].no_form);
    EXPECT_NE(list_row(waits[0], 1).find("  NF"), std::string::npos) << list_row(waits[0], 1);
    EXPECT_GE(wait_showing("No Form: No Earlier Run in the Run History."), 0);

    // N: the form's own check refuses the time (the keys typed ahead are
    // flushed with its message, so the script ends there) and nothing is stored.
    waits.clear();
    script_key(ENTER);
    script_key(ENTER);
    script_key(ESC);
    script_type("N");
    EXPECT_EQ(run_steps(Step::RankView), Step::Quit);
    EXPECT_GE(wait_showing("The minimum value allowed in this field is  28"), 0);
    EXPECT_EQ(dog_table[1].times[1], 16.2f);
}

// A dog built from the run history with no earlier run has no last race to
// ask for: after "Keep It Unchanged? Y" the next keys answer the next
// questions (none goes into a field), and the answered question leaves row 25.
TEST_F(RankView, ADogWithNoEarlierRunIsNotAskedForItsLastRace) {
    put_worked_facts(1, "PHANTOM DOG", 10, 1);
    dog_table[1].times[1] = 16.2f;
    dog_table[1].last_raced = "  /  /  ";
    dog_table[1].no_form = true;
    ready(1);
    script_key(ENTER);  // PHANTOM DOG
    script_key(ENTER);  // "View/Update Entry"
    script_key(ESC);    // untouched
    script_type("Y");   // kept as it is
    script_type("YYk"); // finished, correct, the key after the ratings
    script_key(ESC);
    EXPECT_EQ(run_steps(Step::RankView), Step::HandicapMenu);
    EXPECT_TRUE(script.keys.empty());
    EXPECT_EQ(wait_showing("You haven't entered date of last race."), -1);
    const int finished = wait_showing("Are You Finished Handicapping This Dog? (Y/N)");
    ASSERT_GE(finished, 0);
    EXPECT_EQ(waits[finished].text(25, 1, 79), std::string(79, ' '));
    EXPECT_EQ(rtrim(dog_table[1].dog_name), "PHANTOM DOG");
    EXPECT_EQ(dog_table[1].times[1], 16.2f);
}

