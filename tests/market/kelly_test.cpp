#include "market/kelly.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/fair_odds.h"

namespace {

TEST(Kelly, TheSetOfRunnersAndTheirShares) {
    struct Case {
        const char* what;
        std::vector<double> p, prices, shares;
    } cases[] = {
        {"no value: every p x price below 1", {0.5, 0.3, 0.2}, {1.8, 3, 4.5}, {0, 0, 0}},
        // One overlay: the single-runner rule (p o - 1) / (o - 1) = .25 / 1.5.
        {"one overlay", {0.5, 0.3, 0.2}, {2.5, 2.5, 4}, {0.5 - (0.5 / 0.6) / 2.5, 0, 0}},
        // Two overlays, dog 2 first (1.225 against 1.2): R = .25 / (1 - 1/3.5 - 1/3) = 21/32;
        // dog 3 (.5) stays out.
        {"two overlays", {0.4, 0.35, 0.25}, {3, 3.5, 2}, {0.4 - 21.0 / 32 / 3, 0.35 - 21.0 / 32 / 3.5, 0}},
        // Dog 2 (.84) is no overlay but beats what is kept back with dog 1
        // alone (5/6), so it joins: R = .2 / (1 - .4 - 1/2.8).
        {"a runner under evens joins the set",
         {0.5, 0.3, 0.2},
         {2.5, 2.8, 4},
         {0.5 - 0.2 / (0.6 - 1 / 2.8) / 2.5, 0.3 - 0.2 / (0.6 - 1 / 2.8) / 2.8, 0}},
        {"a scratched dog and a dog without a price are never staked",
         {0.6, no_probability, 0.4},
         {0, 5, 3},
         {0, 0, 0.4 - 0.6 / (1 - 1.0 / 3) / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> s = market::kelly_shares(c.p, c.prices);
        ASSERT_EQ(s.size(), c.shares.size());
        for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], c.shares[i], 1e-12) << i;
    }
}

TEST(Kelly, StakesAreTheFractionOfTheSharesUpToTheCap) {
    const std::vector<double> p{0.4, 0.35, 0.25}, prices{3, 3.5, 2};
    // Shares .18125 and .1625; a quarter is .0453125 and .040625 of the bank.
    market::StakeSettings s{1000, 0.25, 0.05};
    std::vector<double> stakes = market::kelly_stakes(p, prices, s);
    EXPECT_NEAR(stakes[0], 45.3125, 1e-9);
    EXPECT_NEAR(stakes[1], 40.625, 1e-9);
    EXPECT_EQ(stakes[2], 0);
    s.cap = 0.042;
    stakes = market::kelly_stakes(p, prices, s);
    EXPECT_NEAR(stakes[0], 42, 1e-9);
    EXPECT_NEAR(stakes[1], 40.625, 1e-9);
    s = {200, 1, 1};  // full Kelly, no cap
    stakes = market::kelly_stakes(p, prices, s);
    EXPECT_NEAR(stakes[0], 200 * 0.18125, 1e-9);
}

TEST(Kelly, ABookUnderOneIsBetAsTheLineSays) {
    // 1/2 + 1/2.2 < 1: with both dogs in the set nothing is kept back (R = 0)
    // and each gets its own chance; the second (.88) joins because it beats
    // R = .8 of the first alone.
    const std::vector<double> s = market::kelly_shares({0.6, 0.4}, {2, 2.2});
    EXPECT_NEAR(s[0], 0.6, 1e-12);
    EXPECT_NEAR(s[1], 0.4, 1e-12);
    // An even-money chance at evens is no bet at all.
    EXPECT_EQ(market::kelly_shares({0.5, 0.5}, {2, 1.5}), (std::vector<double>{0, 0}));
}

}  // namespace
