#include "runtime/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <random>
#include <string>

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

TEST(NumberText, NumericValueOfText) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 12abc", 12}, {"-3.5x", -3.5}, {".5", .5}, {"", 0}, {"abc", 0}, {"  /  /  ", 0}, {" 3.00", 3}, {"1 5", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(num_value(c.text), c.value) << c.text;
}

// Plain decimals are read without strtod; the value must be strtod's to the
// last bit, also where the digits no longer fit a double exactly.
TEST(NumberText, PlainDecimalsReadExactlyAsStrtodReadsThem) {
    std::mt19937 rng(1979);
    for (int i = 0; i < 200000; ++i) {
        std::string t = (rng() % 3 == 0) ? "-" : (rng() % 5 == 0) ? "+" : "";
        int before = static_cast<int>(rng() % 19), after = static_cast<int>(rng() % 24);
        if (rng() % 4 == 0) t += "000";
        for (int k = 0; k < before; ++k) t += static_cast<char>('0' + rng() % 10);
        if (after || before == 0) {
            t += '.';
            for (int k = 0; k < std::max(after, 1); ++k) t += static_cast<char>('0' + rng() % 10);
        }
        const double expected = std::strtod(t.c_str(), nullptr);
        const double got = num_value(t);
        ASSERT_EQ(std::signbit(got), std::signbit(expected)) << t;
        ASSERT_EQ(got, expected) << t;
    }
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

// Rounding is worked out without the maths library: it must agree with
// nearbyint (halves to even) everywhere, signs of zero included.
TEST(NumberText, RoundHalfToEvenAgreesWithNearbyint) {
    const double cases[] = {0.5,       1.5,     2.5,      -0.5,    -1.5,   -2.5,    0.49999999999999994, -0.3,
                            -0.0,      0.0,     32767.5,  -32768.5, 1e15 + 0.5, 4503599627370495.5, 4503599627370497.0,
                            1e300,     -1e300,  5e-324,   123.5,   122.5};
    for (double v : cases) {
        EXPECT_EQ(round_half_even(v), std::nearbyint(v)) << v;
        EXPECT_EQ(std::signbit(round_half_even(v)), std::signbit(std::nearbyint(v))) << v;
    }
    EXPECT_TRUE(std::isnan(round_half_even(std::nan(""))));
    EXPECT_EQ(round_half_even(INFINITY), INFINITY);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 100000; ++i) {
        const double v = (i % 2) ? wide(rng) : std::floor(wide(rng)) + 0.5;
        ASSERT_EQ(round_half_even(v), std::nearbyint(v)) << v;
    }
}

TEST(NumberText, FixedWidthAndTrims) {
    EXPECT_EQ(fixed_text("ABC", 5), "ABC  ");
    EXPECT_EQ(fixed_text("ABCDEFG", 3), "ABC");
    EXPECT_EQ(rtrim("  a b  "), "  a b");
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(upper("abz{ñ"), "ABZ{ñ");
}
