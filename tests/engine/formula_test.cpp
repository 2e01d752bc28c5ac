/*
 * Checks how the lines of a formula file become a FormulaSet, by two routes: parse_formula on
 * lines in memory, and READFORM or load_default_formula, which fill the global formula. Many cases
 * take the built-in lines from WRITEDEF and replace a few by number, so that a changed result can
 * be traced to those lines. expect_defaults holds the expected default values and serves both the
 * start-up load and the read of the fixture. Tests that load the global set assign it first,
 * because it keeps its value from one test to the next. A failed load ends in a fatal error, whose
 * text fatal_message hands back for comparison.
 */
#include "engine/formula.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/dosfile.h"
#include "platform/fatal.h"
#include "test_support.h"

namespace {

// The path starts at the source folder, so fixtures are found from inside a scratch folder too.
std::string fixture(const std::string& name) {
    return read_file(std::string(SOURCE_DIR) + "/tests/engine/fixtures/" + name);
}

// The last line gets its CR LF as well, as the byte comparison with the fixture requires.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The default formula set, member by member, as the formula file's table lists it.
void expect_defaults(const FormulaSet& f) {
    EXPECT_EQ(f.formula_stamp, "10-05-199323:36:48");
    // Element 0 of these arrays is not checked here or below; the file's values start at index 1.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(f.yesno_in_use[k], 0);
        EXPECT_EQ(f.numeric_in_use[k], 0);
    }
    EXPECT_EQ(f.kennel_yes_add, 5);
    EXPECT_EQ(f.kennel_yes_mult, 1);
    EXPECT_EQ(f.kennel_no_sub, 0);
    EXPECT_EQ(f.kennel_no_mult, 1);
    EXPECT_EQ(f.base_points, 50);
    EXPECT_EQ(f.beaten_fav_add, 5);
    EXPECT_EQ(f.beaten_fav_mult, 1);
    // The leading 0 is filler, so that a box number indexes the table directly.
    const int box_add[9] = {0, 5, 5, 0, 0, 0, 0, 3, 3};
    for (int b = 1; b <= 8; ++b) {
        EXPECT_EQ(f.box_mult[b], 1) << b;
        EXPECT_EQ(f.box_add[b], box_add[b]) << b;
    }
    EXPECT_EQ(f.speed_baseline, 46);
    // One half is exact in binary, so plain equality needs no tolerance.
    EXPECT_EQ(f.speed_mult, .5f);
    const int points[8] = {0, 50, 40, 35, 30, 25, 20, 30};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(f.class_race_points[c], points[c]) << c;
        EXPECT_EQ(f.class_high_points[c], points[c]) << c;
    }
    EXPECT_EQ(f.class_down_gt[1], 4);
    EXPECT_EQ(f.class_down_add[1], 10);
    EXPECT_EQ(f.class_down_gt[2], 5);
    EXPECT_EQ(f.class_down_add[2], 25);
    EXPECT_EQ(f.class_up_gt[1], 0);
    EXPECT_EQ(f.class_up_sub[1], 10);
    EXPECT_EQ(f.class_up_gt[2], 1);
    EXPECT_EQ(f.class_up_sub[2], 10);
    EXPECT_EQ(f.time_weighting, "N");
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(f.time_weight[k], 1);
    EXPECT_EQ(f.male_add, 4);
    EXPECT_EQ(f.female_add, 0);
    EXPECT_EQ(f.male_heavy_gt, 60);
    EXPECT_EQ(f.male_heavy_add, 4);
    EXPECT_EQ(f.male_light_lt, 55);
    EXPECT_EQ(f.male_light_sub, 2);
    EXPECT_EQ(f.female_heavy_gt, 60);
    EXPECT_EQ(f.female_heavy_add, 2);
    EXPECT_EQ(f.female_light_lt, 52);
    EXPECT_EQ(f.female_light_sub, 2);
    EXPECT_EQ(f.turn_baseline, 24);
    // Each row is a 4 by 4 table laid flat, with [o][i] at o * 4 + i: box 1, o = 1, i = 0 is
    // element 4, which is -6. Row 0 is filler. Where o equals i the value is 0 in every box. Rows
    // 7 and 8 differ only at element 11 (o = 2, i = 3), so one cannot stand in for the other.
    const int grid[9][16] = {
        {},
        {0, 12, 20, 20, -6, 0, 6, 6, -12, -12, 0, 6, -12, -12, -6, 0},
        {0, 12, 20, 20, -6, 0, 6, 6, -12, -12, 0, 6, -12, -12, -6, 0},
        {0, 12, 15, 15, -4, 0, 4, 12, -10, -4, 0, 4, -10, -10, -4, 0},
        {0, 8, 12, 12, -4, 0, 4, 8, -8, -4, 0, 4, -12, -8, -4, 0},
        {0, -4, -8, -12, 4, 0, -4, -8, 12, 4, 0, -4, 12, 12, 8, 0},
        {0, 0, -10, -10, 10, 0, -5, -8, 15, 5, 0, 0, 15, 15, 8, 0},
        {0, -8, 0, -18, 10, 0, 0, -18, 18, 18, 0, -18, 18, 18, 18, 0},
        {0, -8, 0, -18, 10, 0, 0, -18, 18, 18, 0, 18, 18, 18, 18, 0},
    };
    // The three indexes are printed without separators: "123" means box 1, o = 2, i = 3.
    for (int b = 1; b <= 8; ++b)
        for (int o = 0; o <= 3; ++o)
            for (int i = 0; i <= 3; ++i) EXPECT_EQ(f.inside_outside[b][o][i], grid[b][o * 4 + i]) << b << o << i;
    for (int k = 1; k <= 3; ++k) {
        // The default captions are padded with blanks to their full width, and reading must not
        // trim them.
        EXPECT_EQ(f.yesno_name[k], "NOT USED             ");
        EXPECT_EQ(f.yesno_name[k].size(), 21u);
        EXPECT_EQ(f.numeric_name[k], "NOT USED          ");
        EXPECT_EQ(f.numeric_name[k].size(), 18u);
        EXPECT_EQ(f.yesno_add[k], 0);
        EXPECT_EQ(f.yesno_sub[k], 0);
        EXPECT_EQ(f.yesno_mult_yes[k], 0);
        EXPECT_EQ(f.yesno_mult_no[k], 0);
        for (int r = 1; r <= 3; ++r)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(f.numeric_range[k][r][j], 0);
    }
    EXPECT_EQ(f.custom_total, 0);
}

// The default file with some lines replaced (1-based line numbers).
std::vector<std::string> default_with(std::initializer_list<std::pair<int, std::string>> changes) {
    std::vector<std::string> lines = WRITEDEF();
    // n must lie between 1 and the number of lines, as nothing checks it here. If a line is given
    // twice, the later text wins.
    for (const auto& [n, text] : changes) lines[n - 1] = text;
    return lines;
}

FormulaSet parsed(const std::vector<std::string>& lines) {
    return parse_formula(lines, "TEST.DML", FormulaSet{});
}

}  // namespace

TEST(FormulaFile, DefaultFileIsByteExact) {
    std::vector<std::string> lines = WRITEDEF();
    ASSERT_EQ(lines.size(), 257u);
    // The 46 bytes are a 27-byte description, byte 129 and the 18-byte stamp.
    EXPECT_EQ(lines[0].size(), 46u);
    std::string expected = fixture("default.dml");
    ASSERT_FALSE(expected.empty());
    std::string got = joined(lines);
    // Compare line by line first, for a readable report.
    std::size_t from = 0;
    // from is the start of the current fixture line, and to + 2 steps over its CR LF. The
    // assertion on npos has to stop the test, because npos + 2 wraps round to 1 and the search
    // would start again near the top.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::size_t to = expected.find("\r\n", from);
        ASSERT_NE(to, std::string::npos) << "fixture too short at line " << n + 1;
        EXPECT_EQ(lines[n], expected.substr(from, to - from)) << "line " << n + 1;
        from = to + 2;
    }
    // Catches what the loop cannot see: extra bytes after the fixture's last expected line.
    EXPECT_EQ(got, expected);
}

// The start-up's set file is written, read and deleted in the program's
// spelling only; the first start in a folder clears away other spellings
// (tests/shell/startup_menu_test.cpp).
TEST(FormulaFile, StartUpLoadsTheDefaultsAndLeavesNoFile) {
    ScratchFolder here;
    // The lower-case file is a different file where names are case-sensitive, and its text is no
    // formula file. Reading it by mistake would fail, and deleting it would show in the check
    // below.
    write_file("sharware.dml", "an older file of that name\r\n");
    formula = FormulaSet{};
    load_default_formula();
    expect_defaults(formula);
    // The name stays set although the file itself is gone after loading.
    EXPECT_EQ(formula_file, "SHARWARE.DML");
    EXPECT_EQ(read_file("sharware.dml"), "an older file of that name\r\n");
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
}

TEST(FormulaFile, ReadingTheFixtureAndTheInMemoryDefaultsAgree) {
    ScratchFolder here;
    write_file("DEFAULT.DML", fixture("default.dml"));
    formula = FormulaSet{};
    // The file was written as DEFAULT.DML and is asked for in lower case, so the load has to find
    // it under the other spelling.
    READFORM("default.dml");
    expect_defaults(formula);
    // Comparing whole sets also covers what expect_defaults passes over, such as element 0 of the
    // arrays.
    EXPECT_TRUE(formula == default_formula_set());
}

TEST(FormulaFile, StampOfLineOne) {
    FormulaSet before;
    before.formula_stamp = "old stamp";
    struct Case {
        std::string line1;
        std::string stamp;
    } cases[] = {
        {"ABC\x81"
         "01-02-199412:30:00",
         "01-02-199412:30:00"},
        {"no stamp on this line", "old stamp"},
        {"\x81", ""},
        {"X\x81 stamp with blanks  \x81more", " stamp with blanks  \x81more"},
    };
    for (const auto& c : cases) {
        FormulaSet f = parse_formula(default_with({{1, c.line1}}), "TEST.DML", before);
        EXPECT_EQ(f.formula_stamp, c.stamp) << c.line1;
    }
}

TEST(FormulaFile, SeparatorsAndNumberForms) {
    FormulaSet f = parsed(default_with({{39, ".5"},
                                        {57, "7,8"},
                                        {58, " 9 ,  11 "},
                                        {60, " 0             10 "},
                                        {61, "2 3"},
                                        {222, " 1, 2, 0, 1.5"},
                                        {224, "4 5 6 7"},
                                        {14, " 50.5 "},
                                        {16, "5.5"},
                                        {85, "-7"}}));
    EXPECT_EQ(f.speed_mult, .5f);
    EXPECT_EQ(f.class_down_gt[1], 7);
    EXPECT_EQ(f.class_down_add[1], 8);
    EXPECT_EQ(f.class_down_gt[2], 9);
    EXPECT_EQ(f.class_down_add[2], 11);
    EXPECT_EQ(f.class_up_gt[1], 0);
    EXPECT_EQ(f.class_up_sub[1], 10);
    EXPECT_EQ(f.class_up_gt[2], 2);
    EXPECT_EQ(f.class_up_sub[2], 3);
    EXPECT_EQ(f.yesno_add[1], 1);
    EXPECT_EQ(f.yesno_sub[1], 2);
    EXPECT_EQ(f.yesno_mult_yes[1], 0);
    EXPECT_EQ(f.yesno_mult_no[1], 1.5f);
    EXPECT_EQ(f.yesno_add[2], 4);
    EXPECT_EQ(f.yesno_mult_no[2], 7);
    EXPECT_EQ(f.base_points, 50);  // integer members round halves to even
    EXPECT_EQ(f.beaten_fav_add, 6);
    EXPECT_EQ(f.inside_outside[1][0][0], -7);
    // Surplus numbers on a value line are ignored.
    EXPECT_EQ(parsed(default_with({{14, " 60 70 "}})).base_points, 60);
    // Text lines are kept whole, blanks included.
    EXPECT_EQ(parsed(default_with({{63, "Y "}, {221, " Early speed? "}})).time_weighting, "Y ");
    // The caption has 14 characters, fewer than its field of 21, and is neither trimmed nor
    // padded.
    EXPECT_EQ(parsed(default_with({{221, " Early speed? "}})).yesno_name[1], " Early speed? ");
}

TEST(FormulaFile, CustomTotalSumsTheInUseValues) {
    struct Case {
        const char *y1, *n1;
        float total;
    } cases[] = {{" 1 ", " 0 ", 1}, {"-1 ", " 1 ", 0}, {" .5 ", " 2 ", 2.5f}};
    for (const auto& c : cases) EXPECT_EQ(parsed(default_with({{2, c.y1}, {5, c.n1}})).custom_total, c.total) << c.y1;
}

TEST(FormulaFile, ADamagedFileNamesFileAndLineAndChangesNothing) {
    ScratchFolder here;
    // The global set is given values that match neither a blank set nor the defaults, so a partial
    // load or a reset would show in the comparison.
    formula = default_formula_set();
    formula.formula_stamp = "loaded before";
    formula.base_points = 77;
    const FormulaSet before = formula;

    std::vector<std::string> short_file = WRITEDEF();
    short_file.resize(200);
    std::vector<std::string> without_82 = WRITEDEF();
    without_82.erase(without_82.begin() + 81);  // the empty label line: every later value shifts
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {short_file, "BAD.DML: line 201: the file ends early (a formula file has 257 lines)"},
        {{}, "BAD.DML: line 1: the file ends early (a formula file has 257 lines)"},
        {default_with({{14, "fifty"}}), "BAD.DML: line 14: a number is due, found \"fifty\""},
        {default_with({{57, " 4"}}), "BAD.DML: line 57: 2 numbers are due, found 1"},
        {default_with({{222, " 0, 0, x, 0"}}), "BAD.DML: line 222: a number is due, found \"x\""},
        {default_with({{37, ""}}), "BAD.DML: line 37: a number is due, the line is empty"},
        {without_82, "BAD.DML: line 83: a number is due, found \"Box\""},
    };
    for (const auto& c : cases) {
        write_text_lines("BAD.DML", c.lines);
        EXPECT_EQ(fatal_message([] { READFORM("BAD.DML"); }), c.message);
        EXPECT_TRUE(formula == before) << c.message;
    }
    // rfind with position 0 tries only the start of the text, so this is a prefix test. The
    // system's reason after it is left open.
    EXPECT_EQ(fatal_message([] { READFORM("MISSING.DML"); }).rfind("MISSING.DML: cannot open", 0), 0u);
    EXPECT_TRUE(formula == before);
}
