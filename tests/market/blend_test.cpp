#include "market/blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "market/logit.h"
#include "tools/market_races.h"

namespace {

RunnerOutcome dog(double rating, int finish, double price, bool scratched = false) {
    return RunnerOutcome{rating, finish, price, scratched};
}

TEST(Blend, ImpliedChancesTakeTheOverRoundOut) {
    struct Case {
        const char* what;
        RaceOutcome race;
        std::vector<double> q;
    } cases[] = {
        {"a fair book", {{dog(0, 1, 2), dog(0, 2, 4), dog(0, 3, 4)}}, {0.5, 0.25, 0.25}},
        // 1/1.5 + 1/3 + 1/3 = 4/3: every chance shrinks by 3/4.
        {"a third over-round", {{dog(0, 1, 1.5), dog(0, 2, 3), dog(0, 3, 3)}}, {0.5, 0.25, 0.25}},
        {"a scratched dog has no price and no chance",
         {{dog(0, 1, 2), dog(0, 0, 0, true), dog(0, 2, 2)}},
         {0.5, no_probability, 0.5}},
        {"a dog without a price: no line", {{dog(0, 1, 2), dog(0, 2, 0), dog(0, 3, 4)}}, {}},
        {"every dog scratched: no line", {{dog(0, 0, 2, true)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> q = market::implied_chances(c.race);
        ASSERT_EQ(q.size(), c.q.size());
        for (std::size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(q[i], c.q[i], 1e-15);
        EXPECT_EQ(market::fully_priced(c.race), !c.q.empty());
    }
}

TEST(Blend, TheLineOnASmallField) {
    // Ratings 10, 0, 0 and q = .5, .25, .25.  beta .1, gamma .5:
    //   e^(1) .5^.5 = 1.922116, .25^.5 = .5 twice; sum 2.922116.
    const RaceOutcome race{{dog(10, 1, 1.5), dog(0, 2, 3), dog(0, 3, 3)}};
    const std::vector<double> p = market::blend_probabilities(race, 0.1, 0.5);
    EXPECT_NEAR(p[0], 1.922116 / 2.922116, 1e-6);
    EXPECT_NEAR(p[1], 0.5 / 2.922116, 1e-6);
    EXPECT_NEAR(p[2], p[1], 1e-15);
    // beta 0 and gamma 1 is the board; gamma 0 the rating-only line.
    const std::vector<double> board = market::blend_probabilities(race, 0, 1);
    EXPECT_NEAR(board[0], 0.5, 1e-15);
    EXPECT_NEAR(market::blend_probabilities(race, 0.1, 0)[0], fair_probabilities(race, 0.1)[0], 1e-15);
    // The market-only line q^g: g 2 gives .25, .0625, .0625 over .375.
    EXPECT_NEAR(market::market_probabilities(race, 2)[0], 0.25 / 0.375, 1e-15);
    // Ratings and prices far out neither overflow nor lose the order.
    const RaceOutcome steep{{dog(30000, 1, 1.01), dog(29000, 2, 9999)}};
    const std::vector<double> s = market::blend_probabilities(steep, 2, 3);
    EXPECT_NEAR(s[0], 1, 1e-12);
    EXPECT_GE(s[1], 0);
}

TEST(Blend, OnlyCountedRacesWithEveryPriceAreFitted) {
    std::vector<RaceOutcome> races = market_races::generated_races({}, 200, 7);
    const market::BlendFit all = market::fit_blend(races);
    EXPECT_EQ(all.races, 200);
    // A missing price, a dead heat for first and a race without a winner
    // leave the fit exactly as if those races were not there.
    std::vector<RaceOutcome> more = races;
    RaceOutcome unpriced = races[0];
    unpriced.runners[2].price = 0;
    RaceOutcome dead_heat = races[1];
    for (RunnerOutcome& r : dead_heat.runners)
        if (r.finish == 2) r.finish = 1;
    RaceOutcome no_result = races[2];
    for (RunnerOutcome& r : no_result.runners) r.finish = 0;
    more.insert(more.end(), {unpriced, dead_heat, no_result});
    const market::BlendFit same = market::fit_blend(more);
    EXPECT_EQ(same.races, 200);
    EXPECT_EQ(same.beta, all.beta);
    EXPECT_EQ(same.gamma, all.gamma);
    EXPECT_NEAR(market::priced_null_log_likelihood(more), market::priced_null_log_likelihood(races), 1e-9);
}

TEST(Blend, TheFitIsTheMaximumAndItsErrorsTheCurvature) {
    const std::vector<RaceOutcome> races = market_races::generated_races({}, 400, 11);
    const market::BlendFit f = market::fit_blend(races);
    ASSERT_EQ(f.status, FitStatus::converged);
    EXPECT_NEAR(f.log_likelihood, market::blend_log_likelihood(races, f.beta, f.gamma), 1e-8);
    // Any step away lowers the likelihood.
    const double h = 1e-3;
    for (auto [db, dg] : {std::pair{h, 0.0}, {-h, 0.0}, {0.0, h}, {0.0, -h}, {h, h}, {-h, h}})
        EXPECT_LT(market::blend_log_likelihood(races, f.beta + db * 0.01, f.gamma + dg), f.log_likelihood);
    // The standard errors against the inverse of a finite-difference Hessian.
    auto ll = [&](double b, double g) { return market::blend_log_likelihood(races, b, g); };
    const double hb = 1e-4, hg = 1e-3;
    const double bb = -(ll(f.beta + hb, f.gamma) - 2 * f.log_likelihood + ll(f.beta - hb, f.gamma)) / (hb * hb);
    const double gg = -(ll(f.beta, f.gamma + hg) - 2 * f.log_likelihood + ll(f.beta, f.gamma - hg)) / (hg * hg);
    const double bg = -(ll(f.beta + hb, f.gamma + hg) - ll(f.beta + hb, f.gamma - hg) - ll(f.beta - hb, f.gamma + hg) +
                        ll(f.beta - hb, f.gamma - hg)) /
                      (4 * hb * hg);
    const double det = bb * gg - bg * bg;
    EXPECT_NEAR(f.beta_se, std::sqrt(gg / det), 1e-3 * f.beta_se);
    EXPECT_NEAR(f.gamma_se, std::sqrt(bb / det), 1e-3 * f.gamma_se);
}

TEST(Blend, GeneratedRacesGiveBackTheirCoefficients) {
    const market_races::TrueLine truth;
    const std::vector<RaceOutcome> races = market_races::generated_races(truth, 3000, 2027);
    const market::BlendFit f = market::fit_blend(races);
    ASSERT_EQ(f.status, FitStatus::converged);
    EXPECT_LT(std::fabs(f.beta - truth.beta), 2 * f.beta_se) << f.beta << " +- " << f.beta_se;
    EXPECT_LT(std::fabs(f.gamma - truth.gamma), 2 * f.gamma_se) << f.gamma << " +- " << f.gamma_se;
    EXPECT_TRUE(market::blend_in_use(f));
    // The market alone fits worse than the blend that knows the rating.
    const market::PowerFit m = market::fit_market_power(races);
    ASSERT_EQ(m.status, FitStatus::converged);
    EXPECT_GT(f.log_likelihood - m.log_likelihood, 10);
    EXPECT_NEAR(m.log_likelihood, market::market_log_likelihood(races, m.g), 1e-8);
}

TEST(Blend, FitsThatCannotBeMade) {
    EXPECT_EQ(market::fit_blend({}).status, FitStatus::no_races);
    // Every dog alike in rating and price: nothing to fit.
    std::vector<RaceOutcome> flat(40, RaceOutcome{{dog(80, 1, 3), dog(80, 2, 3), dog(80, 3, 3)}});
    EXPECT_EQ(market::fit_blend(flat).status, FitStatus::flat);
    EXPECT_FALSE(market::blend_in_use(market::fit_blend(flat)));
    // A good fit on fewer than 30 races is not used for the line.
    market::BlendFit few = market::fit_blend(market_races::generated_races({}, 29, 3));
    EXPECT_EQ(few.races, 29);
    EXPECT_FALSE(market::blend_in_use(few));
}

TEST(Logit, OneCovariateMatchesTheRatingFit) {
    // The rating-only line's fit of engine/ and the general fit agree.
    const std::vector<RaceOutcome> races = market_races::generated_races({}, 300, 5);
    market::ChoiceSets sets;
    for (const RaceOutcome& race : races) {
        sets.begin_set();
        for (const RunnerOutcome& r : race.runners) sets.add(r.rating, 0, r.finish == 1);
    }
    const market::LogitFit f = market::fit_logit(sets, {0, 0});
    const BetaFit b = fit_beta(races);
    EXPECT_NEAR(f.theta[0], b.beta, 1e-9);
    EXPECT_NEAR(f.se[0], b.beta_se, 1e-9);
    EXPECT_NEAR(f.log_likelihood, b.log_likelihood, 1e-8);
}

}  // namespace
