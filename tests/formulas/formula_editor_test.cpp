// The formula editor through its real pages under the scripted keyboard:
// editing each kind of value, saving and reading the file back, ranges,
// the name rules, paging, leaving without saving and a failed save.
#include "formulas/formula_editor.h"

#include <sys/stat.h>

#include <ctime>

#include "race_fixture.h"

namespace {

class FormulaEditor : public RaceFlow {
  protected:
    FormulaSet set;
    std::string saved;

    void SetUp() override {
        RaceFlow::SetUp();
        set_display(true);
        set = default_formula_set();
    }

    // run_formula_editor on `set` with the keys queued; "(keys ran out)" when the
    // editor was still waiting.
    void run_editor() {
        try {
            saved = run_formula_editor(set);
        } catch (const ScriptEnd&) {
            saved = "(keys ran out)";
        }
    }

    static void pgdn(int n = 1) {
        for (int i = 0; i < n; ++i) script_ext(scan::PGDN);
    }
    static void pgup(int n = 1) {
        for (int i = 0; i < n; ++i) script_ext(scan::PGUP);
    }
    static void enter(int n = 1) {
        for (int i = 0; i < n; ++i) script_key(ENTER);
    }
    // ESC, Y to the question, the name and ENTER.
    static void save_as(const std::string& name) {
        script_key(ESC);
        script_type("Y");
        script_type(name);
        script_key(ENTER);
    }

    const Snapshot& last() const { return waits.back(); }
    std::string message_row(const Snapshot& s) const { return trim(s.row(25)); }
};

TEST_F(FormulaEditor, EditsEachKindOfValueAndSavesTheFileWithANewStamp) {
    script_type("60");            // page 1, base points (an integer)
    enter(8);                     // on to the speed multiplier
    script_type("125");           // a real: 12.50
    pgdn(3);                      // page 4: the grids of boxes 1 and 2
    script_type("-7");            // box 1, outside 0, inside 0 (a grid cell)
    pgdn(4);                      // page 8: custom variables
    script_type("Y");             // yes/no variable 1 in use
    script_type("Fast starter");  // its caption (a text)
    enter();
    script_type("7");  // its points when Y
    const std::time_t before = std::time(nullptr);
    save_as("myset");
    run_editor();
    const std::time_t after = std::time(nullptr);

    ASSERT_EQ(saved, "MYSET.DML");
    ASSERT_TRUE(file_exists("MYSET.DML"));
    FormulaSet expected = default_formula_set();
    expected.base_points = 60;
    expected.speed_mult = 12.5f;
    expected.inside_outside[1][0][0] = -7;
    expected.yesno_in_use[1] = 1;
    expected.yesno_name[1] = "Fast starter" + std::string(9, ' ');
    expected.yesno_add[1] = 7;
    expected.custom_total = 1;

    FormulaSet back = read_formula_file("MYSET.DML");
    bool stamp_of_the_save = false;
    for (std::time_t t = before; t <= after; ++t) stamp_of_the_save |= back.formula_stamp == formula_stamp_text(t);
    EXPECT_TRUE(stamp_of_the_save) << back.formula_stamp;
    expected.formula_stamp = back.formula_stamp;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(set, back);  // the caller's set is the saved one
    EXPECT_EQ(read_text_lines("MYSET.DML").size(), 257u);
}

}  // namespace

namespace {

// The page a screen shows, from "Page n of 9" on the top frame; 0 for none.
int page_of(const Snapshot& s) {
    const std::string top = s.row(1);
    auto p = top.find(" Page ");
    return p == std::string::npos ? 0 : std::atoi(top.c_str() + p + 6);
}

TEST_F(FormulaEditor, PgUpAndPgDnMoveBetweenThePagesAndStopAtBothEnds) {
    script_type("60");  // page 1: base points
    pgup();             // already the first page
    pgdn(9);            // the ninth PgDn finds the last page
    pgup(7);            // back to page 2
    pgup();             // page 1, still holding the edit
    script_key(ESC);
    script_type("N");
    run_editor();

    std::vector<int> pages;
    for (const Snapshot& s : waits) pages.push_back(page_of(s));
    // The first wait of each page, then the question (drawn over page 1).
    const std::vector<int> expected = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1};
    EXPECT_EQ(std::vector<int>(pages.begin() + 1, pages.end()), expected) << "after the first key";
    const Snapshot& back = waits[waits.size() - 2];
    EXPECT_EQ(back.text(4, 40, 3), " 60");
    EXPECT_EQ(back.text(1, 21, 14), "GENERAL POINTS");
    EXPECT_EQ(saved, "");
}

TEST_F(FormulaEditor, TheHelpFollowsTheFieldAndNamesItsRange) {
    enter();           // base points -> kennel Y points
    enter();           // -> kennel Y multiplier
    pgdn(7);           // page 8
    script_type("N");  // yes/no 1 in use: N, on to its caption
    script_key(ESC);
    script_type("N");
    run_editor();

    const Snapshot& first = waits[0];
    EXPECT_EQ(trim(first.text(18, 4, 74)), "The points every dog starts with,");
    EXPECT_EQ(trim(first.text(20, 4, 74)), "Range: 0 to 999.");
    EXPECT_EQ(trim(waits[1].text(18, 4, 74)), "Points added when the dog's kennel is");
    EXPECT_EQ(trim(waits[1].text(20, 4, 74)), "Range: -99 to 99.");
    EXPECT_EQ(trim(waits[2].text(20, 4, 74)), "Range: 0.01 to 9.99.");
    ASSERT_GE(waits.size(), 11u);
    const Snapshot& caption = waits[10];  // page 8, the caption of yes/no variable 1
    EXPECT_EQ(trim(caption.text(18, 4, 74)), "The caption of custom yes/no variable 1");
    EXPECT_EQ(trim(caption.text(20, 4, 74)), "Up to 21 characters.");
    EXPECT_EQ(caption.attr(18, 4), make_attr(15, 1));
    // The hint lines and the message row.
    EXPECT_TRUE(first.shows("PgDn next page    PgUp previous page    ESC finished with the formula set"));
    EXPECT_EQ(first.row(25), std::string(80, ' '));
}

// Values out of their ranges are refused with the forms' message, leaving a
// field and leaving the page alike; the editor stays on the page.
TEST_F(FormulaEditor, ValuesOutsideTheirRangesAreRefused) {
    struct Case {
        const char* what;
        std::function<void()> keys;
        std::string message;
        int page;
    } cases[] = {
        {"base points below 0",
         [] {
             script_ext(scan::LEFT);
             script_type("-5");
             enter();
         },
         "The minimum value allowed in this field is  0", 1},
        {"kennel multiplier 0",
         [] {
             enter(2);
             script_type("0");
             enter();
         },
         "The minimum value allowed in this field is  .01", 1},
        {"speed baseline 15",
         [] {
             enter(7);
             script_type("15");
             enter();
         },
         "The minimum value allowed in this field is  20", 1},
        {"a grid cell over 99",
         [] {
             pgdn(3);
             script_type("120");
         },
         "The maximum value allowed in this field is  99", 4},
        {"box multiplier 0, then PgDn",
         [] {
             pgdn();
             enter(8);
             script_type("0");
             pgdn();
         },
         "The minimum value allowed in this field is  .01", 2},
        {"a time weight 0 is allowed, below 0 is not",
         [] {
             pgdn();
             enter(17);
             script_type("0");
             enter();
             script_type("-5");
             enter();
         },
         "The minimum value allowed in this field is  0", 2},
        {"ESC and Y with a value out of range",
         [] {
             script_ext(scan::LEFT);
             script_type("-1");
             script_key(ESC);
             script_type("Y");
         },
         "The minimum value allowed in this field is  0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.keys();
        run_editor();
        EXPECT_EQ(saved, "(keys ran out)");
        if (!c.message.empty()) {
            EXPECT_EQ(message_row(last()), c.message);
        }
        EXPECT_EQ(page_of(last()), c.page);
        EXPECT_EQ(set, default_formula_set());
    }
}

}  // namespace

namespace {

// Only 1-8 letters or digits make a name, and never SHARWARE, the start-up's
// own file: another key is refused as it is typed, SHARWARE at ENTER; each
// refusal gives its reason in the name window, which stays up.
TEST_F(FormulaEditor, NamesThatCannotBeSavedAreRefused) {
    const std::string NAME_RULE = "A name is 1-8 letters or digits.";
    const std::string START_UP_FILE = "SHARWARE.DML is the start-up's own file.";
    for (const char* typed : {"SHARWARE", "sharware"}) {  // the window shows capitals
        SCOPED_TRACE(typed);
        SetUp();
        save_as(typed);
        run_editor();
        EXPECT_EQ(saved, "(keys ran out)");
        EXPECT_TRUE(last().shows(START_UP_FILE));
        EXPECT_TRUE(last().shows("SAVE THE FORMULA SET"));
        EXPECT_FALSE(file_exists("SHARWARE.DML"));
    }
    // A key that is no letter or digit is refused when typed, the rest kept.
    struct Case {
        std::string typed, file;
    } cases[] = {{"BAD-NAME", "BADNAME.DML"}, {"TWO WORD", "TWOWORD.DML"}, {" LEADING", "LEADING.DML"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        script_key(ESC);
        script_type("Y");
        script_type(c.typed);
        run_editor();
        EXPECT_EQ(saved, "(keys ran out)");
        EXPECT_GE(wait_showing(NAME_RULE), 0);
        SetUp();
        save_as(c.typed);
        run_editor();
        EXPECT_EQ(saved, c.file);
    }

    // After a refusal another name saves: its first letter replaces the refused one.
    SetUp();
    save_as("SHARWARE");
    script_type("OTHER");
    script_key(ENTER);
    run_editor();
    EXPECT_EQ(saved, "OTHER.DML");
    EXPECT_TRUE(file_exists("OTHER.DML"));
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
}

// A set that could rate a dog beyond the ranked line's three digits is not
// saved: the page check says the bound and the pages stay.
TEST_F(FormulaEditor, ASetRatingBeyondTheRankingsColumnsIsRefused) {
    set.base_points = 400;
    set.box_mult[1] = 9.99f;  // both inside the editor's ranges
    const double highest = highest_rating(set);
    ASSERT_GT(highest, ranked_rating_limit);
    script_key(ESC);
    script_type("Y");
    run_editor();
    EXPECT_EQ(saved, "(keys ran out)");
    EXPECT_EQ(message_row(last()),
              "This set can rate a dog " + ltrim(num_text(highest)) + "; the rankings show at most 999.");
    EXPECT_FALSE(last().shows("SAVE THE FORMULA SET"));
    EXPECT_TRUE(last().shows("Page 1 of 9"));

    // Brought back inside (box 1's multiplier 1.00 on page 2), it saves.
    SetUp();
    set.base_points = 400;
    set.box_mult[1] = 9.99f;
    pgdn();
    enter(8);
    script_type("100");  // box 1's multiplier: 1.00
    save_as("MIDSET");
    run_editor();
    EXPECT_EQ(saved, "MIDSET.DML");
    EXPECT_LE(highest_rating(read_formula_file("MIDSET.DML")), ranked_rating_limit);
}

TEST_F(FormulaEditor, AnExistingFileIsReplacedOnlyWhenConfirmed) {
    write_file("OLD.DML", "keep me\r\n");
    save_as("OLD");
    script_type("N");  // not replaced: the name window again, the name kept
    script_key(ESC);   // ESC in the name window: back to the pages
    script_key(ESC);
    script_type("N");
    run_editor();
    EXPECT_EQ(saved, "");
    EXPECT_EQ(read_file("OLD.DML"), "keep me\r\n");
    EXPECT_GE(wait_showing("OLD.DML is already in this folder. Replace it? (Y/N)"), 0);

    SetUp();
    script_type("40");
    save_as("OLD");
    script_type("Y");
    run_editor();
    EXPECT_EQ(saved, "OLD.DML");
    EXPECT_EQ(read_formula_file("OLD.DML").base_points, 40);
}

TEST_F(FormulaEditor, EscAndNoLeavesTheSetAsItWas) {
    script_type("60");
    pgdn(7);
    script_type("Y");
    script_key(ESC);
    script_key(ESC);  // ESC at the question: back to the pages, the edits kept
    script_key(ESC);
    script_type("N");
    run_editor();
    EXPECT_EQ(saved, "");
    EXPECT_EQ(set, default_formula_set());
    const int question = wait_showing("Save this formula set? (Y/N)");
    ASSERT_GE(question, 0);
    EXPECT_EQ(page_of(waits[question + 1]), 8);
    EXPECT_EQ(waits[question + 1].text(5, 14, 1), "Y");
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
}

TEST_F(FormulaEditor, AFailedSaveShowsItsReasonAndKeepsTheSet) {
    ASSERT_EQ(::mkdir("BUSY.DML", 0777), 0);  // the name is taken by a folder
    script_type("60");
    save_as("BUSY");
    script_type("Y");  // replace it
    script_type(" ");  // the failure's key
    script_key(ESC);
    script_type("N");
    run_editor();
    EXPECT_EQ(saved, "");
    EXPECT_EQ(set, default_formula_set());
    const int failure = wait_showing("NOT SAVED");
    ASSERT_GE(failure, 0);
    EXPECT_TRUE(waits[failure].shows("BUSY.DML: cannot write: the name is"));
    EXPECT_TRUE(waits[failure].shows("taken by a folder"));
    EXPECT_EQ(page_of(waits[failure + 1]), 1);
    EXPECT_EQ(waits[failure + 1].text(4, 40, 3), " 60");  // the edit is still there
}

// A value whose field is not changed keeps its exact value, also when the
// field cannot show it all: decimals beyond the picture, in-use values other
// than 1 and 0, a time weighting other than Y or N.
TEST_F(FormulaEditor, UntouchedValuesAreSavedExactly) {
    set.kennel_yes_mult = 1.125f;
    set.speed_mult = 0.333f;
    set.yesno_in_use[2] = -1;
    set.numeric_in_use[1] = 2;
    set.custom_total = 1;
    set.time_weighting = "X";
    set.numeric_range[1][1][0] = 2.5f;
    const FormulaSet before = set;
    for (int page = 1; page < 9; ++page) pgdn();  // every page shown and left
    save_as("KEEP");
    run_editor();
    ASSERT_EQ(saved, "KEEP.DML");
    FormulaSet back = read_formula_file("KEEP.DML");
    FormulaSet expected = before;
    expected.formula_stamp = back.formula_stamp;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(set, back);
}

}  // namespace

namespace {

// A set holding a value outside its field's range (a file made elsewhere):
// ESC and N still leave at once and keep the set; saving needs the value
// brought into its range first.
TEST_F(FormulaEditor, AValueOutOfRangeBlocksSavingButNotLeaving) {
    set.base_points = 1500;
    const FormulaSet before = set;
    script_key(ESC);
    script_type("N");
    run_editor();
    EXPECT_EQ(saved, "");
    EXPECT_EQ(set, before);

    SetUp();
    set.base_points = 1500;
    script_key(ESC);
    script_type("Y");  // refused: the check finds the base points too high
    script_type("55");
    save_as("FIXED");
    run_editor();
    EXPECT_EQ(saved, "FIXED.DML");
    EXPECT_GE(wait_showing("The maximum value allowed in this field is  999"), 0);
    EXPECT_EQ(read_formula_file("FIXED.DML").base_points, 55);

    // The refused field is the current one again, its help in the panel.
    SetUp();
    set.base_points = 1500;
    enter(3);
    script_key(ESC);
    script_type("Y");
    run_editor();
    EXPECT_EQ(saved, "(keys ran out)");
    EXPECT_EQ(message_row(last()), "The maximum value allowed in this field is  999");
    EXPECT_NE(last().row(20).find("Range: 0 to 999."), std::string::npos) << last().row(20);

    // Leaving a page by PgDn is refused the same way; the field shows -10.
    SetUp();
    set.inside_outside[1][0][0] = -1000;
    pgdn(4);
    run_editor();
    EXPECT_EQ(page_of(last()), 4);
    EXPECT_EQ(last().text(5, 36, 3), "-10");
    EXPECT_EQ(message_row(last()), "The minimum value allowed in this field is -99");
}

}  // namespace
