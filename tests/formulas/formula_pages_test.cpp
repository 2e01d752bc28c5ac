// The pages of the formula editor as data: every member of the formula set
// on exactly one field, every field and text inside its page without
// overlapping another, every range shown whole by its field.
#include "formulas/formula_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "engine/formula.h"
#include "forms/fields.h"
#include "runtime/numtext.h"

namespace {

int width(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

const void* member_of(const PageField& f) {
    if (f.whole) return f.whole;
    if (f.real) return f.real;
    return f.text;
}

TEST(FormulaPages, EveryMemberIsOnExactlyOneField) {
    FormulaSet set;
    const std::vector<FormulaPage> pages = formula_pages(set);
    ASSERT_EQ(pages.size(), 9u);
    std::set<const void*> members;
    int fields = 0;
    const auto* begin = reinterpret_cast<const unsigned char*>(&set);
    for (const FormulaPage& p : pages)
        for (const PageField& f : p.fields) {
            ++fields;
            const void* m = member_of(f);
            ASSERT_NE(m, nullptr);
            const auto* at = static_cast<const unsigned char*>(m);
            EXPECT_TRUE(at >= begin && at < begin + sizeof set) << f.help[0];
            EXPECT_NE(m, static_cast<const void*>(&set.formula_stamp));
            EXPECT_NE(m, static_cast<const void*>(&set.custom_total));
            EXPECT_TRUE(members.insert(m).second) << "bound twice: " << f.help[0];
        }
    // The members of the formula file's layout: 6 in-use values, 4 kennel,
    // base, 2 favourite, 16 box, 2 speed, 14 class points, 8 class steps,
    // the time weighting and 4 weights, 2 sex, 8 weight, the turn baseline,
    // 128 grid cells, 3 x 5 yes/no and 3 x 10 numeric members.
    EXPECT_EQ(fields, 6 + 4 + 1 + 2 + 16 + 2 + 14 + 8 + 1 + 4 + 2 + 8 + 1 + 128 + 15 + 30);
}

// Each member takes a value through its field and the file keeps it: every
// field given a value of its own, the file written and read back.
TEST(FormulaPages, AValueStoredThroughEachFieldReachesTheFile) {
    FormulaSet set = default_formula_set();
    const std::vector<FormulaPage> pages = formula_pages(set);
    int n = 0;
    std::vector<std::pair<const PageField*, std::string>> typed;
    for (const FormulaPage& p : pages)
        for (const PageField& f : p.fields) {
            ++n;
            std::string text;
            switch (f.kind) {
                case ValueKind::Whole:
                    text = std::to_string(static_cast<int>(f.minimum) + n % 50);
                    break;
                case ValueKind::Real:
                    text = num_text(f.minimum + 0.01 * (n % 90));
                    break;
                case ValueKind::Text:
                    text = fixed_text("NAME " + std::to_string(n), static_cast<std::size_t>(f.len));
                    break;
                case ValueKind::Flag:
                case ValueKind::Letter:
                    text = "Y";
                    break;
            }
            store_field(f, text);
            typed.emplace_back(&f, text);
        }
    FormulaSet back = parse_formula(formula_file_lines(set, "T"), "T.DML", FormulaSet{});
    const std::vector<FormulaPage> read_pages = formula_pages(back);
    std::size_t k = 0;
    for (const FormulaPage& p : read_pages)
        for (const PageField& f : p.fields) {
            const auto& [original, text] = typed[k++];
            EXPECT_EQ(field_text(f), field_text(*original)) << f.help[0];
            if (f.kind == ValueKind::Whole) {
                EXPECT_EQ(*f.whole, cint(num_value(text))) << f.help[0];
            }
        }
}

TEST(FormulaPages, FieldsAndTextsFitTheirPageWithoutOverlapping) {
    FormulaSet set;
    for (const FormulaPage& p : formula_pages(set)) {
        SCOPED_TRACE(p.title);
        EXPECT_LE(p.fields.size(), static_cast<std::size_t>(MAX_FORM_FIELDS));
        EXPECT_LE(width(p.title), 52);
        EXPECT_LE(width(p.subtitle), 78);
        char cells[26][81] = {};
        auto claim = [&](int row, int col, int len, const std::string& what) {
            EXPECT_GE(row, 3) << what;
            EXPECT_LE(row, 16) << what;
            EXPECT_GE(col, 2) << what;
            EXPECT_LE(col + len - 1, 79) << what;
            for (int c = col; c < col + len && c <= 80 && c >= 1 && row >= 1 && row <= 25; ++c) {
                EXPECT_EQ(cells[row][c], 0) << what << " overlaps at row " << row << ", column " << c;
                cells[row][c] = 1;
            }
        };
        for (const PageText& t : p.texts) claim(t.row, t.col, t.live ? t.width : width(t.text), t.text);
        for (const PageField& f : p.fields) {
            claim(f.row, f.col, f.len, f.help[0]);
            EXPECT_FALSE(f.help[0].empty());
            for (const std::string& line : field_help(f)) EXPECT_LE(line.size(), 74u) << line;
        }
    }
}

// The box numbers of page 2 stand over the units digits of the points.
TEST(FormulaPages, ColumnHeadingsStandOverTheUnitsDigits) {
    FormulaSet set;
    const FormulaPage boxes = formula_pages(set)[1];
    std::vector<int> heads, units;
    for (const PageText& t : boxes.texts)
        if (t.role == 'h' && t.row == 4) heads.push_back(t.col);
    for (const PageField& f : boxes.fields)
        if (f.row == 5) units.push_back(f.col + f.len - 1);
    ASSERT_EQ(heads.size(), 8u);
    EXPECT_EQ(heads, units);
}

// A number field can show both ends of its range: the integer positions of
// its picture hold the digits and the sign of the bounds.
TEST(FormulaPages, EveryRangeFitsItsField) {
    FormulaSet set;
    for (const FormulaPage& p : formula_pages(set))
        for (const PageField& f : p.fields) {
            if (f.kind != ValueKind::Whole && f.kind != ValueKind::Real) continue;
            SCOPED_TRACE(f.help[0]);
            EXPECT_LT(f.minimum, f.maximum);
            const auto point = f.picture.find('.');
            const int whole_width = static_cast<int>(point == std::string::npos ? f.picture.size() : point);
            for (double bound : {f.minimum, f.maximum}) {
                const std::string whole = std::to_string(static_cast<long>(bound));
                EXPECT_LE(static_cast<int>(whole.size()), whole_width) << bound;
            }
            if (f.kind == ValueKind::Whole) {
                EXPECT_EQ(point, std::string::npos);
            }
            EXPECT_FALSE(field_record(f).empty());
        }
}

}  // namespace
