// The formula editor through its real pages under the scripted keyboard:
// editing each kind of value, saving and reading the file back, ranges,
// the name rules, paging, leaving without saving and a failed save.
#include <sys/stat.h>

#include <ctime>

#include "race/formula_editor.h"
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

    // EDITFORMULA on `set` with the keys queued; "(keys ran out)" when the
    // editor was still waiting.
    void run_editor() {
        try {
            saved = EDITFORMULA(set);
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
    script_type("60");  // page 1, base points (an integer)
    enter(8);           // on to the speed multiplier
    script_type("125");  // a real: 12.50
    pgdn(3);             // page 4: the grids of boxes 1 and 2
    script_type("-7");   // box 1, outside 0, inside 0 (a grid cell)
    pgdn(4);             // page 8: custom variables
    script_type("Y");    // yes/no variable 1 in use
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
