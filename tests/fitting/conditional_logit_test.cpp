// The conditional logit on small fields worked by hand: the maximum, its
// standard error from the information, a bound that holds it, the ridge's
// pull, and fields whose exponents would overflow without log-sum-exp.
#include "fitting/conditional_logit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fitting;

namespace {

// A dog scoring `fixed` points and, when `marked`, the beaten favourite's.
DogFeatures dog(double fixed, bool marked) {
    DogFeatures d;
    d.fixed = fixed;
    if (marked) {
        d.index[0] = beaten_fav_add;
        d.value[0] = 1;
        d.count = 1;
    }
    return d;
}

// Two-dog races, one dog marked: the marked dog wins `wins` of `races`.
FieldSet marked_races(int wins, int races) {
    FieldSet f;
    for (int r = 0; r < races; ++r) add_race(f, {dog(0, true), dog(0, false)}, r < wins ? 0 : 1);
    return f;
}

// Only the beaten favourite's point free (from `low` to `high`), beta held at 1.
LogitProblem one_point(double low, double high, double ridge = 0, double centre = 0) {
    LogitProblem pr;
    pr.low.assign(parameter_count, 0);
    pr.high.assign(parameter_count, 0);
    pr.centre.assign(parameter_count, 0);
    pr.ridge.assign(parameter_count, 0);
    pr.low[0] = pr.high[0] = 1;
    pr.low[1 + beaten_fav_add] = low, pr.high[1 + beaten_fav_add] = high;
    pr.ridge[1 + beaten_fav_add] = ridge, pr.centre[1 + beaten_fav_add] = centre;
    return pr;
}

std::vector<double> start() {
    return std::vector<double>(parameter_count, 0.0);
}

}  // namespace

// The marked dog wins 3 of 4 two-dog races: p = 3/4 at the maximum, so the
// point is ln 3, the information 4 p (1 - p) = 3/4 and its se sqrt(4/3).
TEST(ConditionalLogit, OneBinaryPointByHand) {
    const LogitFit fit = fit_logit(marked_races(3, 4), one_point(-99, 99), start());
    EXPECT_TRUE(fit.converged);
    EXPECT_NEAR(fit.x[1 + beaten_fav_add], std::log(3.0), 1e-8);
    EXPECT_NEAR(fit.se[1 + beaten_fav_add], std::sqrt(4.0 / 3), 1e-8);
    EXPECT_NEAR(fit.log_likelihood, 3 * std::log(0.75) + std::log(0.25), 1e-8);
    EXPECT_EQ(fit.x[0], 1);  // held where it was put
    EXPECT_EQ(fit.se[0], 0);
}

// A range that ends below ln 3 holds the point at its end; the se is that
// of the information there, 4 p (1 - p) with p = sigma(0.5).
TEST(ConditionalLogit, ABoundHoldsThePoint) {
    const LogitFit fit = fit_logit(marked_races(3, 4), one_point(-99, 0.5), start());
    EXPECT_TRUE(fit.converged);
    EXPECT_EQ(fit.x[1 + beaten_fav_add], 0.5);
    const double p = 1 / (1 + std::exp(-0.5));
    EXPECT_NEAR(fit.se[1 + beaten_fav_add], 1 / std::sqrt(4 * p * (1 - p)), 1e-8);
}

// A ridge of weight 2 towards 0: the maximum solves 3 - 4 sigma(t) - 2 t = 0,
// between 0 and ln 3, and the se comes from the penalised information.
TEST(ConditionalLogit, TheRidgePullsTowardsItsCentre) {
    const LogitFit fit = fit_logit(marked_races(3, 4), one_point(-99, 99, 2), start());
    EXPECT_TRUE(fit.converged);
    const double t = fit.x[1 + beaten_fav_add];
    const double sigma = 1 / (1 + std::exp(-t));
    EXPECT_NEAR(3 - 4 * sigma - 2 * t, 0, 1e-8);
    EXPECT_GT(t, 0);
    EXPECT_LT(t, std::log(3.0));
    EXPECT_NEAR(fit.se[1 + beaten_fav_add], 1 / std::sqrt(4 * sigma * (1 - sigma) + 2), 1e-8);
    EXPECT_NEAR(fit.objective, fit.log_likelihood - t * t, 1e-12);
}

TEST(ConditionalLogit, BetaByHandWithThePointsHeld) {
    // Three-dog fields scoring 0, 1 and 2 points; the 2-point dog wins 2
    // races, the 1-point dog one.  The slope in beta is sum (s_w - mean_s):
    // zero where 3 * mean_s(beta) = 5.
    FieldSet f;
    for (int w : {2, 2, 1}) add_race(f, {dog(0, false), dog(1, false), dog(2, false)}, static_cast<std::size_t>(w));
    LogitProblem pr = one_point(0, 0);
    pr.low[0] = 0, pr.high[0] = 100;
    const LogitFit fit = fit_logit(f, pr, start());
    ASSERT_TRUE(fit.converged);
    const double b = fit.x[0];
    const double z = 1 + std::exp(b) + std::exp(2 * b);
    const double mean = (std::exp(b) + 2 * std::exp(2 * b)) / z;
    EXPECT_NEAR(3 * mean, 5, 1e-8);
    const double var = (std::exp(b) + 4 * std::exp(2 * b)) / z - mean * mean;
    EXPECT_NEAR(fit.se[0], 1 / std::sqrt(3 * var), 1e-8);
    EXPECT_NEAR(log_likelihood(f, fit.x), fit.log_likelihood, 1e-12);
}

TEST(ConditionalLogit, HugeScoresNeitherOverflowNorLoseTheAnswer) {
    // The same races as the hand case, every dog 1e6 points up.
    FieldSet f;
    for (int r = 0; r < 4; ++r) add_race(f, {dog(1e6, true), dog(1e6, false)}, r < 3 ? 0 : 1);
    const LogitFit fit = fit_logit(f, one_point(-99, 99), start());
    EXPECT_NEAR(fit.x[1 + beaten_fav_add], std::log(3.0), 1e-8);
    EXPECT_TRUE(std::isfinite(fit.log_likelihood));
}

TEST(ConditionalLogit, APointTheDataCannotSeeStaysAtTheRidgesCentre) {
    // Both dogs marked in every race: the point cancels out.
    FieldSet f;
    for (int r = 0; r < 4; ++r) add_race(f, {dog(1, true), dog(0, true)}, r % 2);
    const LogitFit fit = fit_logit(f, one_point(-99, 99, 0.5, 7), start());
    EXPECT_TRUE(fit.converged);
    EXPECT_NEAR(fit.x[1 + beaten_fav_add], 7, 1e-8);
    EXPECT_NEAR(fit.se[1 + beaten_fav_add], 1 / std::sqrt(0.5), 1e-8);
}

TEST(ConditionalLogit, ProgressCanStopTheFit) {
    int calls = 0;
    const LogitFit fit = fit_logit(marked_races(3, 4), one_point(-99, 99), start(), [&](int) { return ++calls < 2; });
    EXPECT_TRUE(fit.stopped);
    EXPECT_EQ(calls, 2);
}
