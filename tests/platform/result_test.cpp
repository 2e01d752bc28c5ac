/*
 * Checks, through two small helpers, that a Result carries either a value or the reason for a
 * failure.
 */
#include "platform/result.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Result<int> halve(int n) {
    if (n % 2 != 0) return fail(std::to_string(n) + " is odd");
    return n / 2;
}

Result<> check(bool sound) {
    if (!sound) return fail("unsound");
    // Empty braces give success where there is no value to hand back.
    return {};
}

}  // namespace

TEST(ResultTest, HoldsTheValueOrTheReasonNeverBoth) {
    Result<int> even = halve(8);
    ASSERT_TRUE(even);
    EXPECT_EQ(*even, 4);
    EXPECT_TRUE(even.error.empty());

    Result<int> odd = halve(7);
    EXPECT_FALSE(odd);
    EXPECT_FALSE(odd.value.has_value());
    EXPECT_EQ(odd.error, "7 is odd");

    EXPECT_TRUE(check(true).ok());
    EXPECT_EQ(check(false).error, "unsound");

    Result<std::vector<int>> list = std::vector<int>{1, 2};
    // The arrow reaches the held vector's own members.
    EXPECT_EQ(list->size(), 2u);
}
