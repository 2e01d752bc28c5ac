/*
 * Checks the conversions between numbers and text, the rounding to 16-bit integers and the string
 * padding and trimming, mostly through tables of inputs and results.
 */
#include "platform/numtext.h"

#include <gtest/gtest.h>

TEST(NumberText, SignPositionAndSignificantDigits) {
    // The first position holds a minus sign or a space, and a zero before the point is dropped, so
    // -0.25 becomes "-.25".
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, " 0"},         {7, " 7"},   {-5, "-5"},    {28.5, " 28.5"}, {.5, " .5"},           {-0.25, "-.25"},
        {59.99, " 59.99"}, {99, " 99"}, {124, " 124"}, {1e7, " 1E+07"}, {1234567, " 1234567"}, {870101, " 870101"},
        {-99, "-99"},
    };
    for (const auto& c : cases) EXPECT_EQ(num_text(c.value), c.text) << c.value;
}

TEST(NumberText, NumericValueOfText) {
    // Reading stops at the first character that cannot continue the number, so "1 5" gives 1; text
    // with no number at its start gives 0.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 12abc", 12}, {"-3.5x", -3.5}, {".5", .5}, {"", 0}, {"abc", 0}, {"  /  /  ", 0}, {" 3.00", 3}, {"1 5", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(num_value(c.text), c.value) << c.text;
}

TEST(NumberText, RoundHalfToEvenAndClampTo16Bits) {
    struct Case {
        double value;
        int result;
    } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {123.5, 124}, {122.5, 122}, {0.49, 0}, {40000, 32767}, {-40000, -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(cint(c.value), c.result) << c.value;
    EXPECT_EQ(clamp16(70000), 32767);
    EXPECT_EQ(clamp16(-70000), -32768);
}

TEST(NumberText, FixedWidthAndTrims) {
    EXPECT_EQ(fixed_text("ABC", 5), "ABC  ");
    EXPECT_EQ(fixed_text("ABCDEFG", 3), "ABC");
    EXPECT_EQ(rtrim("  a b  "), "  a b");
    EXPECT_EQ(trim("  a b  "), "a b");
    // Only a to z change; the bytes of other characters pass through.
    EXPECT_EQ(upper("abz{ñ"), "ABZ{ñ");
}
