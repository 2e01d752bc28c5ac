// The formula sets menu: edit (with a stand-in editor), choose from the
// pick list, remember across starts, re-rate the race in memory.
#include "shell/formula_menu.h"

#include "engine/folder_record.h"
#include "market/market_record.h"
#include "engine/rating.h"
#include "formulas/formula_compare.h"
#include "formulas/formula_editor.h"
#include "formulas/formula_sets.h"
#include "racefile/racefile.h"
#include "runtime/numtext.h"
#include "shell_fixture.h"

namespace {

// A set with one custom yes/no variable named and given points.
FormulaSet early_speed_set() {
    FormulaSet f = default_formula_set();
    f.formula_stamp = "05-16-202409:30:00";
    f.yesno_in_use[1] = 1;
    f.custom_total = 1;
    f.yesno_name[1] = "EARLY SPEED";
    f.yesno_add[1] = 7;
    f.yesno_sub[1] = 2;
    return f;
}

void save(const std::string& name, const FormulaSet& f) {
    std::string error;
    ASSERT_TRUE(write_formula_file(name, f, formula_description(name), error)) << error;
}

// What the editor does for the flow: one value of each kind changed, saved
// under MINE.DML with a new stamp.
FormulaSet edited(FormulaSet f) {
    f.base_points = 57;              // a whole number
    f.speed_mult = 0.75f;            // a real
    f.yesno_name[2] = "SHORT REST";  // a text
    f.inside_outside[2][1][3] = 11;  // a cell of a grid
    f.yesno_in_use[2] = 1;
    f.custom_total = f.custom_total + 1;
    f.yesno_add[2] = 4;
    f.formula_stamp = "05-16-202411:00:00";
    return f;
}

std::string stand_in_editor(FormulaSet& set) {
    FormulaSet f = edited(set);
    std::string error;
    if (!write_formula_file("MINE.DML", f, formula_description("MINE.DML"), error)) return "";
    set = f;
    return "MINE.DML";
}

std::string editor_not_saving(FormulaSet& set) {
    set.base_points = 1;  // changed, then not saved
    return "";
}

struct FormulaMenuTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        copy_data_file("Y930823E.RA2");
        seams.edit_formula = nullptr;
    }
    void TearDown() override {
        seams.edit_formula = nullptr;
        ShellTest::TearDown();
    }
    // From the main menu to the formula sets menu.
    Feed& to_menu() { return feed.type("17"); }

    // Every dog in memory carries the ratings the rating gives it with `f`.
    static void expect_rated_with(const FormulaSet& f) {
        ASSERT_GT(race.dog_count, 0);
        for (int i = 1; i <= race.dog_count; ++i) {
            const DogRatings r = rate_dog(working_copy(dog_table[i]), f);
            EXPECT_EQ(dog_table[i].rating1, r.rating1) << i;
            EXPECT_EQ(dog_table[i].rating2, r.rating2) << i;
        }
    }
};

bool formula_menu_up() {
    return row_with("FORMULA SETS") == 5 && on_screen(" 1  Edit Active Set") && on_screen(" 2  Choose Active Set") &&
           on_screen(" 3  Re-rate This Race") && on_screen(" 4  Compare Two Sets") &&
           on_screen(" 5  Fit a Set to History") && on_screen(" 6  Handicapping Menu");
}

}  // namespace

TEST_F(FormulaMenuTest, TheMenuNamesTheActiveSetAndGoesBack) {
    to_menu().check([] {
        EXPECT_TRUE(formula_menu_up());
        EXPECT_TRUE(on_screen("Active Set: (built-in)"));
        EXPECT_EQ(text_at(17, 31, 18), "Current Race: None");
    });
    feed.type("6").check([] { EXPECT_TRUE(handicap_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(FormulaMenuTest, ThePickListShowsEachFileAndRefusesADamagedOne) {
    save("EARLY.DML", early_speed_set());
    save("PLAIN.DML", default_formula_set());
    std::vector<std::string> bad = WRITEDEF();
    bad[13] = "fifty";
    write_text_lines("BAD.DML", bad);
    write_file("SHARWARE.DML", "the start-up's own name is never listed\r\n");
    const FormulaSet before = default_formula_set();
    to_menu()
        .type("2")
        .check([] {
            EXPECT_TRUE(on_screen("Choose the Active Formula Set"));
            // The built-in set first, then the files.
            EXPECT_EQ(rtrim(text_at(6, 3, 76)),
                      "(built-in)    10-05-199323:36:48  the program's own set");
            EXPECT_EQ(rtrim(text_at(7, 3, 76)), "BAD.DML       * DAMAGED: line 14: a number is due, found \"fifty\"");
            EXPECT_EQ(rtrim(text_at(8, 3, 76)), "EARLY.DML     05-16-202409:30:00  EARLY SPEED");
            EXPECT_EQ(rtrim(text_at(9, 3, 76)), "PLAIN.DML     10-05-199323:36:48  (no custom variables)");
            EXPECT_FALSE(on_screen("SHARWARE"));
        })
        .ext(scan::DOWN)
        .key(ENTER)
        .check([] {
            EXPECT_TRUE(on_screen("DAMAGED FORMULA FILE"));
            EXPECT_TRUE(on_screen("BAD.DML: line 14: a number is due, found \"fifty\""));
        })
        .type(" ")
        .check([] { EXPECT_TRUE(on_screen("Choose the Active Formula Set")); })
        .key(ESC)
        .check([&] {
            EXPECT_TRUE(formula_menu_up());
            EXPECT_TRUE(formula == before);
            EXPECT_FALSE(file_exists("formula.cfg"));
        });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// An empty folder lists the built-in set alone; choosing it when it is
// active already changes nothing.
TEST_F(FormulaMenuTest, AnEmptyFolderListsTheBuiltInSetAlone) {
    to_menu().type("2").check([] {
        EXPECT_TRUE(on_screen("Choose the Active Formula Set"));
        EXPECT_EQ(rtrim(text_at(6, 3, 76)),
                  "(built-in)    10-05-199323:36:48  the program's own set");
        EXPECT_EQ(text_at(7, 3, 1), "\xC4");  // the list's bottom frame
    });
    feed.key(ENTER).check([] { EXPECT_TRUE(on_screen("The Built-in Set is the Active Formula Set. Hit Any Key.")); });
    feed.type(" ").check([] {
        EXPECT_TRUE(formula_menu_up());
        EXPECT_TRUE(on_screen("Active Set: (built-in)"));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_FALSE(file_exists("formula.cfg"));
}

// Back to the built-in set from a chosen one: active at once, the dogs
// marked, and formula.cfg gone so the next start keeps it.
TEST_F(FormulaMenuTest, TheBuiltInSetCanBeChosenAgain) {
    save("EARLY.DML", early_speed_set());
    write_file("formula.cfg", "EARLY.DML\r\n");
    feed.check([] { EXPECT_EQ(formula_file, "EARLY.DML"); });
    to_menu().type("2").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("The Built-in Set is the Active Formula Set. Hit Any Key."));
    });
    feed.type(" ").check([] {
        EXPECT_TRUE(formula_menu_up());
        EXPECT_TRUE(on_screen("Active Set: (built-in)"));
        EXPECT_TRUE(formula == default_formula_set());
        EXPECT_FALSE(file_exists("formula.cfg"));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    feed = Feed{};
    feed.check([] {
        EXPECT_EQ(formula_file, "SHARWARE.DML");
        EXPECT_TRUE(formula == default_formula_set());
    });
    rerun();
}

// Choose, restart: the set is active again, and the dog form's captions and
// a dog's ratings follow it.
TEST_F(FormulaMenuTest, TheChosenSetIsRememberedAndActiveAfterARestart) {
    const FormulaSet early = early_speed_set();
    save("EARLY.DML", early);
    write_file("cap.cfg", "M\r\n");
    to_menu().type("2").ext(scan::DOWN);
    feed.key(ENTER).check([] { EXPECT_TRUE(on_screen("EARLY.DML is the Active Formula Set. Hit Any Key.")); });
    feed.type(" ").check([&] {
        EXPECT_TRUE(formula_menu_up());
        EXPECT_TRUE(on_screen("Active Set: EARLY.DML"));
        EXPECT_TRUE(formula == early);
        EXPECT_EQ(formula_file, "EARLY.DML");
    });
    run();
    EXPECT_EQ(read_file("formula.cfg"), "EARLY.DML\r\n");
    EXPECT_EQ(read_file("cap.cfg"), "M\r\n");

    // The next start: load the demo race, re-rate it, open a dog.
    feed = Feed{};
    feed.check([&] {
            EXPECT_TRUE(main_menu_up());
            EXPECT_TRUE(formula == early);
        })
        .type("14 ")  // the demo race, scored with the default set: the stamp warning
        .type(" ");
    feed.type("73").check([] { EXPECT_TRUE(on_screen("All 8 Dogs Scored Again with EARLY.DML. Hit Any Key.")); });
    feed.type(" 63").key(ENTER).key(ENTER).check([] {
        // The dog form of the top dog: the first custom caption is the set's.
        EXPECT_EQ(text_at(19, 3, 21), "          EARLY SPEED");
        EXPECT_EQ(text_at(20, 3, 21), "NOT USED             ");
    });
    feed.key(ESC).type("YY").check([&] {
        const DogRatings r = rate_dog(working_copy(dog_table[race.current_dog]), early);
        EXPECT_TRUE(on_screen("The Ratings of This Dog Are " + num_text(r.rating1) + "-" + ltrim(num_text(r.rating2))))
            << row_text(row_with("Ratings of"));
    });
    rerun();
    expect_rated_with(early);
    EXPECT_EQ(race.race_stamp, early.formula_stamp);
}

TEST_F(FormulaMenuTest, AnEditedAndSavedSetBecomesActiveAndStaysSoAfterARestart) {
    seams.edit_formula = stand_in_editor;
    const FormulaSet mine = edited(default_formula_set());
    to_menu().type("1").check([] { EXPECT_TRUE(on_screen("Make MINE.DML the Active Formula Set? (Y/N)")); });
    feed.type("Y").check([] { EXPECT_TRUE(on_screen("MINE.DML is the Active Formula Set. Hit Any Key.")); });
    feed.type(" ").check([&] {
        EXPECT_TRUE(formula_menu_up());
        EXPECT_TRUE(formula == mine);
    });
    run();
    EXPECT_EQ(read_file("formula.cfg"), "MINE.DML\r\n");

    feed = Feed{};
    feed.check([&] { EXPECT_TRUE(formula == mine); }).type("14  73 ");
    rerun();
    expect_rated_with(mine);
    EXPECT_FALSE(formula == default_formula_set());
}

TEST_F(FormulaMenuTest, ASavedSetLeftInactiveOrAnEditorNotSavingChangesNothing) {
    struct Case {
        std::string (*editor)(FormulaSet&);
        std::string keys;
    } cases[] = {{stand_in_editor, "1N"}, {editor_not_saving, "1"}};
    for (const auto& c : cases) {
        seams.edit_formula = c.editor;
        feed = Feed{};
        to_menu().type(c.keys).check([] {
            EXPECT_TRUE(formula_menu_up());
            EXPECT_TRUE(on_screen("Active Set: (built-in)"));
            EXPECT_TRUE(formula == default_formula_set());
            EXPECT_FALSE(file_exists("formula.cfg"));
        });
        rerun();
        EXPECT_TRUE(feed.items.empty()) << c.keys;
    }
}

TEST_F(FormulaMenuTest, AMissingOrDamagedRememberedSetGivesItsReasonAndTheDefaultsStay) {
    std::vector<std::string> bad = WRITEDEF();
    bad.resize(40);
    write_text_lines("SHORT.DML", bad);
    struct Case {
        std::string remembered;
        std::string reason;
    } cases[] = {
        {"GONE.DML", "GONE.DML: cannot open for reading: No such file or"},
        {"SHORT.DML", "SHORT.DML: line 41: the file ends early (a formula file"},
        {"SHARWARE.DML", "SHARWARE.DML: the start-up's own file, not a saved set"},
    };
    for (const auto& c : cases) {
        write_file("formula.cfg", c.remembered + "\r\n");
        feed = Feed{};
        feed.check([&] {
                EXPECT_TRUE(on_screen("FORMULA SET NOT LOADED")) << c.remembered;
                EXPECT_TRUE(on_screen("The remembered formula set " + c.remembered + " cannot be used:"));
                EXPECT_TRUE(on_screen(c.reason)) << c.remembered;
                EXPECT_TRUE(on_screen("The default formula set stays."));
            })
            .type(" ")
            .check([] {
                EXPECT_TRUE(main_menu_up());
                EXPECT_TRUE(formula == default_formula_set());
                EXPECT_EQ(formula_file, "SHARWARE.DML");
            });
        rerun();
        EXPECT_TRUE(feed.items.empty()) << c.remembered;
        EXPECT_EQ(read_file("formula.cfg"), c.remembered + "\r\n");
    }
}

TEST_F(FormulaMenuTest, ChoosingAnotherSetMarksTheDogsAndReRatingClearsTheMarks) {
    const FormulaSet early = early_speed_set();
    save("EARLY.DML", early);
    auto marks = [] {
        int n = 0;
        for (int i = 1; i <= race.dog_count; ++i) n += dog_table[i].scored_flag == 0;
        return n;
    };
    feed.type("14 ").check([&] { EXPECT_EQ(marks(), 0); });
    feed.type("72").ext(scan::DOWN).key(ENTER).type(" ").check([&] {
        EXPECT_EQ(marks(), 8);
        for (int i = 1; i <= race.dog_count; ++i) EXPECT_EQ(rank_line[i].substr(40, 2), "x ") << rank_line[i];
    });
    feed.type("3 ").check([&] {
        EXPECT_EQ(marks(), 0);
        EXPECT_EQ(race.race_stamp, early.formula_stamp);
        for (int i = 1; i <= race.dog_count; ++i) EXPECT_EQ(rank_line[i].substr(40, 2), "  ") << rank_line[i];
        // Ranked again: the ratings fall from the top.
        for (int i = 2; i <= race.dog_count; ++i) EXPECT_GE(dog_table[i - 1].rating1, dog_table[i].rating1);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    expect_rated_with(early);
}

TEST_F(FormulaMenuTest, ReRatingWithoutARaceIsRefused) {
    to_menu().type("3").check([] {
        EXPECT_TRUE(on_screen("You Must Start or Load a Race First. Hit Any Key."));
        EXPECT_EQ(speaker.log.size(), 1u);
    });
    feed.type(" ").check([] { EXPECT_TRUE(formula_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(FormulaMenuTest, ALongFileNameIsCutOnTheScreensNeverFatal) {
    const std::string name = "a-formula-set-with-a-name-far-longer-than-eight-letters.dml";
    save(name, early_speed_set());
    to_menu().type("2").check([] { EXPECT_TRUE(on_screen("a-formula-se  05-16-202409:30:00  EARLY SPEED")); });
    feed.ext(scan::DOWN).key(ENTER).check([&] {
        EXPECT_TRUE(on_screen("FORMULA SETS"));
        EXPECT_TRUE(on_screen(name.substr(0, 40)));
    });
    feed.type(" ").check([&] {
        EXPECT_TRUE(formula_menu_up());
        EXPECT_TRUE(on_screen("Active Set: " + name.substr(0, 28) + " "));
        EXPECT_EQ(formula_file, name);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(read_file("formula.cfg"), name + "\r\n");
}

// Compare: the record of the active set and of a set from the pick list over
// the folder's races with a result, side by side as the record gives them.
TEST_F(FormulaMenuTest, CompareShowsBothRecordsSideBySide) {
    // Box 8 gets 200 points: its dog is always that set's top pick.
    FormulaSet box8 = default_formula_set();
    box8.formula_stamp = "05-16-202412:00:00";
    box8.box_add[8] = 200;
    save("BOX8.DML", box8);
    const RaceData demo = read_race_file("Y930823E.RA2");
    for (int n = 1; n <= 4; ++n) {
        RaceData r = demo;
        r.has_result = true;
        // Races 1 to 3 won by the dog in box 8, race 4 by the dog in box 1.
        const int16_t winner_box = n <= 3 ? 8 : 1;
        int16_t place = 2;
        for (DogRecord& d : r.dogs) {
            d.result.price = 2.0 + d.box;
            d.result.finish = d.box == winner_box ? 1 : place++;
        }
        write_file("R" + std::to_string(n) + ".RA2", race_file_text(r));
    }
    write_file("BROKEN.RA2", "not a race\r\n");
    std::vector<std::string> expected;
    to_menu().type("4").check([] { EXPECT_TRUE(on_screen("Compare a Set with the Active Set")); });
    feed.ext(scan::DOWN).key(ENTER).check([&] {
        const FolderRecord a = folder_record(".", default_formula_set(), false);
        const FolderRecord b = folder_record(".", box8, false);
        EXPECT_EQ(a.files, 6);  // the demo race (no result), four with one, one damaged
        EXPECT_EQ(a.report.races, 4);
        EXPECT_EQ(a.report.top_pick_wins, 1);
        EXPECT_EQ(b.report.top_pick_wins, 3);
        expected = comparison_lines({"(built-in)", a.report, {}}, {"BOX8.DML", b.report, {}});
        for (const std::string& l : expected) EXPECT_TRUE(on_screen(l)) << l;
        EXPECT_TRUE(on_screen("Race files: 6   damaged (not read): 1   priced: 4"));
        // The record against the market of each set: all four races are priced.
        auto market = [](const FolderRecord& r) {
            const market::MarketFits fits = market::fit_market(r.races, folder_line_beta(r));
            return market::market_lines(fits, market::market_figures(r.races, fits));
        };
        for (const std::string& l :
             comparison_lines({"(built-in)", a.report, market(a)}, {"BOX8.DML", b.report, market(b)}))
            EXPECT_TRUE(on_screen(l)) << l;
        EXPECT_TRUE(on_screen("LR vs market"));
        EXPECT_TRUE(formula == default_formula_set());  // the active set stays
    });
    feed.type(" ").check([] { EXPECT_TRUE(formula_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_FALSE(expected.empty());
}

// The built-in set is on either side of Compare; a set is never compared
// with itself.
TEST_F(FormulaMenuTest, CompareTakesTheBuiltInSetAndRefusesASetWithItself) {
    save("EARLY.DML", early_speed_set());
    struct Case {
        const char* remembered;  // the active set's file, "" for the built-in set
        int downs;               // moves down the pick list: 0 the built-in set, 1 EARLY.DML
        const char* first;       // what the screen then shows: a refusal, or the two
        const char* second;      // names heading the compared columns
    } cases[] = {
        {"", 0, "SAME SET", "The built-in set is the active set."},
        {"EARLY.DML", 1, "SAME SET", "EARLY.DML is the active set."},
        {"EARLY.DML", 0, "EARLY.DML         (built-in)", "Compare Two Sets"},
        {"", 1, "(built-in)          EARLY.DML", "Compare Two Sets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remembered) + " " + std::to_string(c.downs));
        if (*c.remembered)
            write_file("formula.cfg", std::string(c.remembered) + "\r\n");
        else
            std::remove("formula.cfg");
        to_menu().type("4");
        for (int i = 0; i < c.downs; ++i) feed.ext(scan::DOWN);
        feed.key(ENTER).check([&] {
            EXPECT_TRUE(on_screen(c.first)) << row_text(5);
            EXPECT_TRUE(on_screen(c.second));
        });
        feed.type(" ").check([] { EXPECT_TRUE(formula_menu_up()); });
        rerun();
        EXPECT_TRUE(feed.items.empty());
        feed = Feed{};
    }
}
