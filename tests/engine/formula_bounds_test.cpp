// Formula files with texts longer than their captions or numbers no member
// holds: captions are cut as they are read, such a number is a damaged line,
// and the message quotes no more than the start of the item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formula.h"
#include "platform/fatal.h"
#include "test_support.h"

namespace {

std::vector<std::string> default_with(int line, const std::string& text) {
    std::vector<std::string> lines = WRITEDEF();
    lines[static_cast<std::size_t>(line - 1)] = text;
    return lines;
}

const std::string long_item(100000, 'X');

}  // namespace

TEST(FormulaFileBounds, CaptionsAreCutToTheirFieldsAsTheyAreRead) {
    struct Case {
        int line;
        std::string text;
        std::string (FormulaSet::*names)[4];
        int k;
        std::string expected;
    } cases[] = {
        {221, long_item, &FormulaSet::yesno_name, 1, std::string(21, 'X')},
        {225, "A Caption Of Exactly 21", &FormulaSet::yesno_name, 3, "A Caption Of Exactly "},
        {223, "Short", &FormulaSet::yesno_name, 2, "Short"},
        {228, long_item, &FormulaSet::numeric_name, 1, std::string(18, 'X')},
        {248, "Eighteen and more text", &FormulaSet::numeric_name, 3, "Eighteen and more "},
    };
    for (const Case& c : cases) {
        const FormulaSet f = parse_formula(default_with(c.line, c.text), "LONG.DML", FormulaSet{});
        EXPECT_EQ((f.*c.names)[c.k], c.expected) << c.line;
    }
}

TEST(FormulaFileBounds, LongItemsAndNumbersNoMemberHoldsAreDamagedLines) {
    const std::string forty(40, 'X');
    struct Case {
        int line;
        std::string text, message;  // message empty: the file is taken
    } cases[] = {
        // A 100,000-character item where a number is due.
        {14, long_item, "BAD.DML: line 14: a number is due, found \"" + forty + "...\""},
        {14, forty, "BAD.DML: line 14: a number is due, found \"" + forty + "\""},
        {222, " 0, 0, " + long_item + ", 0", "BAD.DML: line 222: a number is due, found \"" + forty + "...\""},
        // Whole-number members hold -32768 to 32767; reals stay finite.
        {14, " 32767 ", ""},
        {14, "-32768", ""},
        {14, " 32768 ", "BAD.DML: line 14: a number from -32768 to 32767 is due, found \"32768\""},
        {14, "1e9", "BAD.DML: line 14: a number from -32768 to 32767 is due, found \"1e9\""},
        {85, "-1e400", "BAD.DML: line 85: a number from -32768 to 32767 is due, found \"-1e400\""},
        {10, "1e38", ""},
        {10, "1e39", "BAD.DML: line 10: the number is too large, found \"1e39\""},
        {39, "1e400", "BAD.DML: line 39: the number is too large, found \"1e400\""},
        {222, " 0, 0, 1e400, 0", "BAD.DML: line 222: the number is too large, found \"1e400\""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = default_with(c.line, c.text);
        const std::string message = fatal_message([&] { parse_formula(lines, "BAD.DML", FormulaSet{}); });
        EXPECT_EQ(message, c.message.empty() ? "(no error)" : c.message) << c.line << " " << c.text.substr(0, 50);
        EXPECT_LT(message.size(), 200u);
    }
}
