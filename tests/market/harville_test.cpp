/*
 * Checks the chances of finishing orders that are worked out from win chances, with exponents that
 * flatten the second and third places. Small fields are compared with hand-worked fractions, and
 * larger ones through sums that hold for complete lists. Recorded results are then sorted into a
 * known first three, a dead heat or unknown. The last test joins the parts: generated races give
 * placed indices and win chances, these fill the fields, and the fit over them must come back near
 * the discounts that generated them.
 */
#include "market/harville.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "tools/market_races.h"

namespace {

// Runners are named by index from 0, so the dog 3 of the comments is index 2. The chances sum to
// 1, which the hand-worked fractions below rely on.
const std::vector<double> three{0.5, 0.3, 0.2};

TEST(Harville, PlainRuleOnAThreeDogField) {
    const market::Discounts plain{1, 1};
    // P(1 then 2) = .5 x .3 / .5; the third is then certain.
    EXPECT_NEAR(market::forecast_chance(three, 0, 1, 1), 0.3, 1e-15);
    EXPECT_NEAR(market::tricast_chance(three, 0, 1, 2, plain), 0.3, 1e-15);
    EXPECT_NEAR(market::forecast_chance(three, 1, 0, 1), 0.3 * 0.5 / 0.7, 1e-15);
    // Dog 3 in the first two: .2 + .5 x .2/.5 + .3 x .2/.7.
    const market::PlaceChances c = market::place_chances(three, plain);
    EXPECT_NEAR(c.top_two[2], 0.2 + 0.2 + 0.3 * 0.2 / 0.7, 1e-15);
    // With three runners every dog is in the first three, whatever its win chance.
    EXPECT_NEAR(c.top_three[2], 1, 1e-15);
    EXPECT_EQ(market::forecast_chance(three, 1, 1, 1), 0);  // a dog cannot follow itself
}

TEST(Harville, DiscountsEvenOutThePlaces) {
    // l2 = .5: P(1 then 2) = .5 x sqrt(.3) / (sqrt(.3) + sqrt(.2)).
    const double s3 = std::sqrt(0.3), s2 = std::sqrt(0.2);
    // About .275 against .3 under the plain rule: an exponent below 1 moves chance from the
    // stronger dog to the weaker.
    EXPECT_NEAR(market::forecast_chance(three, 0, 1, 0.5), 0.5 * s3 / (s3 + s2), 1e-15);
    // Four dogs, l3 = .5: the third among the two left goes by square roots.
    const std::vector<double> four{0.4, 0.3, 0.2, 0.1};
    const market::Discounts d{0.8, 0.5};
    // The winner's .4 is left out of the sum and l2 applies to this place alone: .382 / .816 =
    // .468. With third = .586 the order comes to about .110.
    const double second = std::pow(0.3, 0.8) / (std::pow(0.3, 0.8) + std::pow(0.2, 0.8) + std::pow(0.1, 0.8));
    const double third = std::sqrt(0.2) / (std::sqrt(0.2) + std::sqrt(0.1));
    EXPECT_NEAR(market::tricast_chance(four, 0, 1, 2, d), 0.4 * second * third, 1e-15);
    // Every order of every field sums to 1; each dog's top-two and
    // top-three chances sum to 2 and 3; a scratched dog is no part of it.
    for (const std::vector<double>& p : {four, std::vector<double>{0.25, no_probability, 0.5, 0.15, 0.1}}) {
        double forecasts = 0, tricasts = 0;
        // The limit of 1000 is far above the 12 forecasts and 24 tricasts of four runners, so no
        // order is cut off and the sums can reach 1.
        for (const market::Exotic& e : market::likeliest_forecasts(p, d.l2, 1000)) forecasts += e.chance;
        for (const market::Exotic& e : market::likeliest_tricasts(p, d, 1000)) tricasts += e.chance;
        EXPECT_NEAR(forecasts, 1, 1e-12);
        EXPECT_NEAR(tricasts, 1, 1e-12);
        const market::PlaceChances c = market::place_chances(p, d);
        double two = 0, three_sum = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i] >= 0) two += c.top_two[i], three_sum += c.top_three[i];
        EXPECT_NEAR(two, 2, 1e-12);
        EXPECT_NEAR(three_sum, 3, 1e-12);
    }
    // The scratched dog keeps its slot and its marker in the result, so indices still match the
    // input.
    EXPECT_EQ(market::place_chances({0.6, no_probability, 0.4}, d).top_two[1], no_probability);
}

TEST(Harville, TheLikeliestOrdersComeFirst) {
    const std::vector<market::Exotic> f = market::likeliest_forecasts(three, 1, 10);
    ASSERT_EQ(f.size(), 6u);  // 3 x 2 orders
    EXPECT_EQ(f[0].order, (std::vector<int>{0, 1}));  // .3; then 1-0 (.214) before 0-2 (.2)
    EXPECT_EQ(f[1].order, (std::vector<int>{1, 0}));
    for (std::size_t k = 1; k < f.size(); ++k) EXPECT_GE(f[k - 1].chance, f[k].chance);
    // Here the limit does cut: two of the six orders come back. Each has the chance of its first
    // two dogs, since the third is certain: .3 and .214.
    const std::vector<market::Exotic> t = market::likeliest_tricasts(three, {1, 1}, 2);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t[1].order, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(market::likeliest_tricasts({0.5, 0.5}, {1, 1}, 10).empty());
}

// Rating and price are fixed because only the finish and the scratching matter to these cases.
RunnerOutcome placed(int finish, bool scratched = false) {
    return RunnerOutcome{80, finish, 3, scratched};
}

TEST(Harville, WhatAResultSaysOfTheFirstThree) {
    struct Case {
        const char* what;
        RaceOutcome race;
        market::FirstThree expected;
    } cases[] = {
        {"all known", {{placed(3), placed(1), placed(4), placed(2)}}, market::FirstThree::known},
        {"dead heat for first", {{placed(1), placed(1), placed(3), placed(4)}}, market::FirstThree::dead_heat},
        {"dead heat for third", {{placed(1), placed(2), placed(3), placed(3)}}, market::FirstThree::dead_heat},
        {"no third given", {{placed(1), placed(2), placed(0), placed(0)}}, market::FirstThree::unknown},
        {"a scratched dog's place does not count", {{placed(1), placed(2), placed(3, true), placed(0)}},
         market::FirstThree::unknown},
        {"two runners", {{placed(1), placed(2), placed(0, true)}}, market::FirstThree::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<int, 3> at;
        EXPECT_EQ(market::first_three_of(c.race, at), c.expected);
        if (c.expected == market::FirstThree::known) {
            // Holds runner indices in finishing order, not finishes: the winner stands at index 1,
            // the second at 3, the third at 0. The array is compared only for a known result, as
            // it starts without values.
            EXPECT_EQ(at, (std::array<int, 3>{1, 3, 0}));
        }
    }
}

TEST(Harville, GeneratedPlacesGiveBackTheirDiscounts) {
    const market_races::TrueLine truth;
    std::vector<market::PlacedField> fields;
    for (const RaceOutcome& race : market_races::generated_races(truth, 3000, 99)) {
        market::PlacedField f;
        ASSERT_EQ(market::first_three_of(race, f.placed), market::FirstThree::known);
        // The true coefficients are used, so the discounts are all that is left to estimate.
        f.p = market::blend_probabilities(race, truth.beta, truth.gamma);
        fields.push_back(f);
    }
    const market::HarvilleFit fit = market::fit_discounts(fields);
    ASSERT_TRUE(market::discounts_fitted(fit));
    EXPECT_EQ(fit.races, 3000);
    EXPECT_LT(std::fabs(fit.l2 - truth.l2), 2 * fit.l2_se) << fit.l2 << " +- " << fit.l2_se;
    EXPECT_LT(std::fabs(fit.l3 - truth.l3), 2 * fit.l3_se) << fit.l3 << " +- " << fit.l3_se;
    // The fitted rule explains the places better than the plain one.
    EXPECT_GT(market::place_log_likelihood(fields, {fit.l2, fit.l3}), market::place_log_likelihood(fields, {1, 1}));
    // Fewer than 30 races: the defaults.
    fields.resize(29);
    // 29 fields are one short of the minimum, so the fit's own values are passed over.
    const market::Discounts d = market::discounts_in_use(market::fit_discounts(fields));
    EXPECT_EQ(d.l2, 0.81);
    EXPECT_EQ(d.l3, 0.65);
}

}  // namespace
