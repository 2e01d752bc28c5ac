/*
 * Checks writing numbers as text, reading them back, rounding, and the helpers that pad, cut and
 * trim strings. Each conversion is held against a table of literal results, and its edge cases
 * against the C library: strtod for reading, snprintf for writing, nearbyint for rounding. Where
 * the sign of a zero matters it is compared separately, since -0.0 == 0.0 holds.
 */
#include "runtime/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Seven significant digits are kept: 9999999 is still written out, while 1e7 takes an exponent and
// 1.0000001 becomes " 1". A blank stands where the minus would be.
TEST(NumberText, SignPositionAndSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, " 0"},         {7, " 7"},   {-5, "-5"},    {28.5, " 28.5"}, {.5, " .5"},           {-0.25, "-.25"},
        {59.99, " 59.99"}, {99, " 99"}, {124, " 124"}, {1e7, " 1E+07"}, {1234567, " 1234567"}, {870101, " 870101"},
        {-99, "-99"},      {9999999, " 9999999"}, {-9999999, "-9999999"}, {-1e7, "-1E+07"}, {16777217, " 1.677722E+07"},
        {100, " 100"},     {-0.0, " 0"},          {2.5e-7, " 2.5E-07"},     {1.0000001, " 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(num_text(c.value), c.text) << c.value;
}

// Reading stops at the first character that cannot continue the number, so "1 5" gives 1; text
// that does not begin with a number gives 0.
TEST(NumberText, NumericValueOfText) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 12abc", 12}, {"-3.5x", -3.5}, {".5", .5}, {"", 0}, {"abc", 0}, {"  /  /  ", 0}, {" 3.00", 3}, {"1 5", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(num_value(c.text), c.value) << c.text;
}

// The edges of reading a number: signed zeros, halves and ties in the last
// bit, more digits than a double holds, the largest and smallest values and
// beyond them, the D exponent; the value must be strtod's to the last bit.
TEST(NumberText, EdgesReadAsStrtodReadsThem) {
    const char* cases[] = {
        "0", "-0", "+0.0", "-.0", ".5", "0.5", "1.5", "2.5", "-2.5", "0.1", "0.3", "00012", "  -12.5x", "1.5.5",
        "123456789012345678901234567890", "9007199254740993", "9007199254740995", "0.000000000000000000000000000001",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e309",
        "2.2250738585072011e-308", "4.9e-324", "2.4703282292062328e-324", "2e-324", "1e-400", "-1e-400",
        "1D3", "1d-2", "1E", "1E+", "2e+0", "1e99999999999999999999", "1e-99999999999999999999", "7e-1x",
    };
    for (const char* t : cases) {
        std::string c(t);
        // strtod does not know the D exponent and would read "1D3" as 1; with the letter changed
        // to e it gives the expected 1000.
        for (auto& ch : c)
            if (ch == 'D' || ch == 'd') ch = 'e';
        // strtod reads "1.5.5" as 1.5 and "1E" as 1, as the run-time does.
        const double expected = std::strtod(c.c_str(), nullptr);
        const double got = num_value(t);
        // "-1e-400" underflows to -0.0, which the value comparison below cannot tell from 0.0.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t;
        EXPECT_EQ(got, expected) << t;
    }
}

// The edges of writing a number, against printf's %.7G under the same
// rules (sign position, no leading zero, two exponent digits).
TEST(NumberText, EdgesWrittenAsPrintfWritesThem) {
    auto by_printf = [](double value) {
        // Narrowing to float comes first, so the digits printed are those of the single-precision
        // value.
        const float v = static_cast<float>(value);
        if (v == 0.0f) return std::string(" 0");
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.7G", std::fabs(static_cast<double>(v)));
        std::string s = buf, expo;
        // Splits "1.677722E+07" into "1.677722" and "+07". The exponent must be copied before the
        // resize cuts it off.
        if (auto e = s.find('E'); e != std::string::npos) expo = s.substr(e + 1), s.resize(e);
        if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
        return (v < 0 ? "-" : " ") + s + (expo.empty() ? "" : "E" + expo);
    };
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, " 0"},           {-0.0, " 0"},          {0.5, " .5"},
        {-0.5, "-.5"},         {2.5, " 2.5"},         {1234567.5, " 1234568"},     // a tie at the seventh digit: even
        {1234568.5, " 1234568"}, {123456.75, " 123456.8"}, {9999999.0, " 9999999"},
        {9999999.5, " 1E+07"}, {0.0001, " .0001"},   {0.00001, " 1E-05"},
        {3.4028234663852886e38, " 3.402823E+38"},     {-3.4028234663852886e38, "-3.402823E+38"},
        {1.401298464324817e-45, " 1.401298E-45"},     {1.17549435e-38, " 1.175494E-38"},
        {0.1, " .1"},          {1.0 / 3, " .3333333"}, {-2.0 / 3, "-.6666667"},
        {16777216.0, " 1.677722E+07"}, {100.0, " 100"},
    };
    // The literal and by_printf must both agree, so a mistake in the table or in the helper shows
    // up too.
    for (const auto& c : cases) {
        EXPECT_EQ(num_text(c.value), c.text) << c.value;
        EXPECT_EQ(num_text(c.value), by_printf(c.value)) << c.value;
    }
}

// Values outside 16 bits stop at the nearest limit: 40000 gives 32767, where plain wrapping would
// give -25536.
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

// Rounding agrees with nearbyint (halves to even), signs of zero included.
TEST(NumberText, RoundHalfToEvenAgreesWithNearbyint) {
    // 0.49999999999999994 is the largest double below one half; adding 0.5 and taking the floor
    // would wrongly give 1. From 2^52 (4503599627370496) upwards a double has no fraction, so
    // 4503599627370497 must come back unchanged.
    const double cases[] = {0.5,       1.5,     2.5,      -0.5,    -1.5,   -2.5,    0.49999999999999994, -0.3,
                            -0.0,      0.0,     32767.5,  -32768.5, 1e15 + 0.5, 4503599627370495.5, 4503599627370497.0,
                            1e300,     -1e300,  5e-324,   123.5,   122.5};
    for (double v : cases) {
        EXPECT_EQ(round_half_even(v), std::nearbyint(v)) << v;
        EXPECT_EQ(std::signbit(round_half_even(v)), std::signbit(std::nearbyint(v))) << v;
    }
    // NaN is unequal even to itself, so it needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(round_half_even(std::nan(""))));
    EXPECT_EQ(round_half_even(INFINITY), INFINITY);
}

TEST(NumberText, FixedWidthAndTrims) {
    EXPECT_EQ(fixed_text("ABC", 5), "ABC  ");
    EXPECT_EQ(fixed_text("ABCDEFG", 3), "ABC");
    EXPECT_EQ(rtrim("  a b  "), "  a b");
    EXPECT_EQ(trim("  a b  "), "a b");
    // '{' is the code right after 'z' and catches a letter range that is one too wide; the bytes
    // of ñ stay as they are.
    EXPECT_EQ(upper("abz{ñ"), "ABZ{ñ");
}
