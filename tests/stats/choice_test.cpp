// The choice-model solver: answers worked by hand, a design solved
// independently, the ways a fit ends (separated, flat, collinear, near
// singular, at a bound, out of iterations, a NaN), known coefficients found
// again in generated sets, and the scaled form against the linear one.
#include "stats/choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

using namespace stats;

namespace {

// Two-alternative sets with one feature, 1 for the first alternative and 0
// for the second; the first is chosen in `wins` of `sets` sets.
ChoiceSets marked(int wins, int count) {
    ChoiceSets s;
    s.parameters = 1;
    for (int k = 0; k < count; ++k) {
        s.begin_set();
        s.add_dense({1}, 0, k < wins);
        s.add_dense({0}, 0, k >= wins);
    }
    return s;
}

Problem bounded(double low, double high) {
    Problem p;
    p.low = {low};
    p.high = {high};
    return p;
}

double sigma(double t) {
    return 1 / (1 + std::exp(-t));
}

// A uniform draw from a fixed generator, the same on every platform.
struct Draw {
    std::mt19937 gen;
    explicit Draw(unsigned seed) : gen(seed) {}
    double operator()() { return (static_cast<double>(gen()) + 0.5) / 4294967296.0; }
};

}  // namespace

TEST(LogSumExp, NeitherOverflowsNorUnderflows) {
    EXPECT_NEAR(log_sum_exp({1000, 1000}), 1000 + std::log(2.0), 1e-12);
    EXPECT_NEAR(log_sum_exp({-1000, -1000 + std::log(3.0)}), -1000 + std::log(4.0), 1e-12);
    EXPECT_EQ(log_sum_exp(std::vector<double>{}), -INFINITY);
    EXPECT_EQ(log_sum_exp({-INFINITY, -INFINITY}), -INFINITY);
    std::vector<double> u = {800, 800 + std::log(3.0), -INFINITY};
    softmax(u);
    EXPECT_NEAR(u[0], 0.25, 1e-12);
    EXPECT_NEAR(u[1], 0.75, 1e-12);
    EXPECT_EQ(u[2], 0);
}

// The first wins 3 of 4: p = 3/4 at the maximum, theta = ln 3, the
// information 4 p (1 - p) = 3/4 and the se sqrt(4/3).
TEST(ChoiceFit, OneFeatureByHand) {
    const Fit f = fit(marked(3, 4), {}, {0});
    ASSERT_EQ(f.status, Status::converged);
    EXPECT_NEAR(f.theta[0], std::log(3.0), 1e-9);
    EXPECT_NEAR(f.se[0], std::sqrt(4.0 / 3), 1e-9);
    EXPECT_NEAR(f.log_likelihood, 3 * std::log(0.75) + std::log(0.25), 1e-12);
    EXPECT_EQ(f.estimate[0], Estimate::estimated);
    EXPECT_EQ(se_text(f, 0), "1.15");
}

// A ridge of weight 2 toward 0: the maximum solves 3 - 4 sigma(t) - 2 t = 0,
// and the se comes from the penalised information 4 sigma (1 - sigma) + 2.
TEST(ChoiceFit, TheRidgePullsTowardItsCentre) {
    Problem p;
    p.ridge = {2};
    p.centre = {0};
    const Fit f = fit(marked(3, 4), p, {0});
    ASSERT_EQ(f.status, Status::converged);
    const double t = f.theta[0];
    EXPECT_NEAR(3 - 4 * sigma(t) - 2 * t, 0, 1e-10);
    EXPECT_NEAR(f.se[0], 1 / std::sqrt(4 * sigma(t) * (1 - sigma(t)) + 2), 1e-10);
    EXPECT_NEAR(f.objective, f.log_likelihood - t * t, 1e-12);
}

// Six sets of two to four alternatives and two features; the maximum, the
// log-likelihood and the standard errors were worked out once apart from
// this code (finite-difference Newton in plain Python).
TEST(ChoiceFit, ADesignSolvedIndependently) {
    ChoiceSets s;
    s.parameters = 2;
    struct Alt {
        double a, b;
    };
    const std::vector<std::pair<std::vector<Alt>, int>> design = {
        {{{1, 0.5}, {0, 1}, {2, -1}}, 0},       {{{0.5, 0}, {1.5, 2}, {0, 0}, {1, 1}}, 1},
        {{{2, 1}, {0, 0.5}}, 1},                {{{1, -0.5}, {0, 0}, {3, 1}}, 2},
        {{{0, 2}, {1, 0}, {2, 2}}, 0},          {{{1, 1}, {2, 0}, {0, 1.5}}, 2},
    };
    for (const auto& [alts, chosen] : design) {
        s.begin_set();
        for (std::size_t j = 0; j < alts.size(); ++j) s.add_dense({alts[j].a, alts[j].b}, 0, int(j) == chosen);
    }
    const Fit f = fit(s, {}, {0, 0});
    ASSERT_EQ(f.status, Status::converged);
    EXPECT_NEAR(f.theta[0], -0.44613399, 1e-6);
    EXPECT_NEAR(f.theta[1], 2.19284152, 1e-6);
    EXPECT_NEAR(f.log_likelihood, -3.68097267, 1e-7);
    EXPECT_NEAR(f.se[0], 0.573140, 1e-4);
    EXPECT_NEAR(f.se[1], 1.379606, 1e-4);
    EXPECT_LE(f.iterations, 10);
}

// A bound below ln 3 holds the parameter there: "at bound", with the
// information's number kept beside it; a start beyond the bound is moved
// into it; a start at a bound the slope pulls away from leaves it.
TEST(ChoiceFit, BoundsHoldAndStartsAtABound) {
    const Fit held = fit(marked(3, 4), bounded(-5, 0.5), {0});
    ASSERT_EQ(held.status, Status::converged);
    EXPECT_EQ(held.theta[0], 0.5);
    EXPECT_EQ(held.estimate[0], Estimate::at_bound);
    EXPECT_EQ(se_text(held, 0), "at bound");
    EXPECT_NEAR(held.se[0], 1 / std::sqrt(4 * sigma(0.5) * (1 - sigma(0.5))), 1e-9);

    const Fit from_outside = fit(marked(3, 4), bounded(-5, 0.5), {7});
    EXPECT_EQ(from_outside.theta[0], 0.5);
    EXPECT_EQ(from_outside.estimate[0], Estimate::at_bound);

    const Fit leaves = fit(marked(3, 4), bounded(0, 5), {0});
    ASSERT_EQ(leaves.status, Status::converged);
    EXPECT_NEAR(leaves.theta[0], std::log(3.0), 1e-9);
    EXPECT_EQ(leaves.estimate[0], Estimate::estimated);

    // Held fixed (low == high): not fitted, se 0.
    ChoiceSets two;
    two.parameters = 2;
    for (int k = 0; k < 4; ++k) {
        two.begin_set();
        two.add_dense({1, 1}, 0, k < 3);
        two.add_dense({0, 0}, 0, k >= 3);
    }
    Problem p;
    p.low = {-9, 0.25};
    p.high = {9, 0.25};
    const Fit one_free = fit(two, p, {0, 0});
    ASSERT_EQ(one_free.status, Status::converged);
    EXPECT_EQ(one_free.theta[1], 0.25);
    EXPECT_EQ(one_free.estimate[1], Estimate::fixed);
    EXPECT_EQ(one_free.se[1], 0);
    EXPECT_NEAR(one_free.theta[0] + 0.25, std::log(3.0), 1e-9);
}

// The chosen alternative always has the highest value: the likelihood rises
// for ever.  Diverging, theta +inf, the log-likelihood its limit (a tie at
// the top keeps the chosen one's share of it); the lowest always chosen
// diverges the other way; a bound in the way makes it an answer at the bound.
TEST(ChoiceFit, ASeparatedFieldDiverges) {
    ChoiceSets s;
    s.parameters = 1;
    for (int k = 0; k < 10; ++k) {
        s.begin_set();
        s.add_dense({double(k + 1)}, 0, true);
        s.add_dense({0}, 0, false);
        s.add_dense({-1}, 0, false);
    }
    Fit f = fit(s, {}, {0});
    EXPECT_EQ(f.status, Status::diverging);
    EXPECT_EQ(f.theta[0], INFINITY);
    EXPECT_EQ(f.log_likelihood, 0);
    EXPECT_EQ(f.se[0], INFINITY);
    EXPECT_STREQ(status_text(f.status), "diverging");

    s.begin_set();
    s.add_dense({3}, 0, true);
    s.add_dense({3}, 0, false);
    f = fit(s, {}, {0});
    EXPECT_EQ(f.status, Status::diverging);
    EXPECT_NEAR(f.log_likelihood, std::log(0.5), 1e-12);

    const Fit capped = fit(s, bounded(0, 2), {0});
    EXPECT_EQ(capped.status, Status::converged);
    EXPECT_EQ(capped.theta[0], 2);
    EXPECT_EQ(capped.estimate[0], Estimate::at_bound);

    ChoiceSets low;
    low.parameters = 1;
    for (int k = 0; k < 3; ++k) {
        low.begin_set();
        low.add_dense({-1}, 0, true);
        low.add_dense({double(k)}, 0, false);
    }
    EXPECT_EQ(fit(low, {}, {0}).theta[0], -INFINITY);
}

// A feature that is the same for every alternative of each set, and one
// that is twice another: the information is flat along it.  Without a ridge
// the fit is flat and the parameter reads "no information" (se inf); a
// ridge places it at its centre, still marked.
TEST(ChoiceFit, FlatAndCollinearDesigns) {
    ChoiceSets same;
    same.parameters = 2;
    for (int k = 0; k < 6; ++k) {
        same.begin_set();
        same.add_dense({1, double(k)}, 0, k % 3 != 0);
        same.add_dense({0, double(k)}, 0, k % 3 == 0);
    }
    Fit f = fit(same, {}, {0, 0});
    EXPECT_EQ(f.status, Status::flat);
    EXPECT_NEAR(f.theta[0], std::log(2.0), 1e-9);  // the other is fitted all the same
    EXPECT_EQ(f.estimate[0], Estimate::estimated);
    EXPECT_EQ(f.estimate[1], Estimate::no_information);
    EXPECT_EQ(f.se[1], INFINITY);
    EXPECT_EQ(se_text(f, 1), "no information");
    EXPECT_STREQ(status_text(f.status), "no information");

    Problem ridged;
    ridged.ridge = {0, 0.5};
    ridged.centre = {0, 7};
    f = fit(same, ridged, {0, 0});
    EXPECT_EQ(f.status, Status::converged);
    EXPECT_NEAR(f.theta[1], 7, 1e-9);
    EXPECT_NEAR(f.se[1], 1 / std::sqrt(0.5), 1e-9);
    EXPECT_EQ(f.estimate[1], Estimate::no_information);

    ChoiceSets twice;
    twice.parameters = 2;
    const double xs[][3] = {{1, 0, 2}, {0, 2, 1}, {3, 1, 0}, {1, 2, 0}, {0, 1, 3}};
    const int chosen[] = {0, 1, 0, 2, 2};
    for (int k = 0; k < 5; ++k) {
        twice.begin_set();
        for (int j = 0; j < 3; ++j) twice.add_dense({xs[k][j], 2 * xs[k][j]}, 0, j == chosen[k]);
    }
    f = fit(twice, {}, {0, 0});
    EXPECT_EQ(f.status, Status::flat);
    EXPECT_EQ(f.estimate[0], Estimate::estimated);
    EXPECT_EQ(f.estimate[1], Estimate::no_information);
    // The likelihood is that of the one feature's maximum.
    ChoiceSets one;
    one.parameters = 1;
    for (int k = 0; k < 5; ++k) {
        one.begin_set();
        for (int j = 0; j < 3; ++j) one.add_dense({xs[k][j]}, 0, j == chosen[k]);
    }
    EXPECT_NEAR(f.log_likelihood, fit(one, {}, {0}).log_likelihood, 1e-9);
}

// Two features nearly in proportion: still a maximum, found, with standard
// errors far larger than either feature alone would give, and their sum
// placed where the chances were drawn from.
TEST(ChoiceFit, ANearlySingularDesign) {
    ChoiceSets s;
    s.parameters = 2;
    Draw u(7);
    for (int k = 0; k < 400; ++k) {
        double x[3], z = 0;
        for (double& v : x) z += std::exp(v = u() * 4);
        double pick = u() * z;
        int win = 0;
        while (win < 2 && (pick -= std::exp(x[win])) > 0) ++win;
        s.begin_set();
        for (int j = 0; j < 3; ++j) s.add_dense({x[j], x[j] + 0.01 * (u() - 0.5)}, 0, j == win);
    }
    const Fit f = fit(s, {}, {0, 0});
    ASSERT_EQ(f.status, Status::converged);
    EXPECT_EQ(f.estimate[0], Estimate::estimated);
    EXPECT_GT(f.se[0], 5);
    EXPECT_TRUE(std::isfinite(f.se[1]));
    EXPECT_NEAR(f.theta[0] + f.theta[1], 1, 0.3);
    for (double d : {-1e-3, 1e-3})
        for (int k = 0; k < 2; ++k) {
            std::vector<double> t = f.theta;
            t[k] += d;
            EXPECT_LT(log_likelihood(s, Form::linear, t), f.log_likelihood);
        }
}

// Separated along a direction no single feature shows: the chosen one's
// first feature less its second is always the largest.  The fit runs to
// the limit and says it diverges.
TEST(ChoiceFit, SeparatedAlongADirectionRunsToTheLimit) {
    ChoiceSets s;
    s.parameters = 2;
    Draw u(5);
    for (int k = 0; k < 50; ++k) {
        s.begin_set();
        const int win = int(u() * 3);
        for (int j = 0; j < 3; ++j) {
            const double x = u() * 4;
            s.add_dense({x + (j == win ? 0.3 : 0), x + 0.01 * (u() - 0.5)}, 0, j == win);
        }
    }
    const Fit f = fit(s, {}, {0, 0});
    EXPECT_EQ(f.status, Status::diverging);
    EXPECT_EQ(f.se[0], INFINITY);
}

// Out of iterations, and a NaN: each ends with its own status.
TEST(ChoiceFit, IterationLimitAndANaNEnd) {
    Settings one_step;
    one_step.max_iterations = 1;
    const Fit f = fit(marked(3, 4), {}, {0}, one_step);
    EXPECT_EQ(f.status, Status::iteration_limit);
    EXPECT_EQ(f.iterations, 1);
    EXPECT_STREQ(status_text(f.status), "iteration limit");
    EXPECT_EQ(Status::not_converged, Status::iteration_limit);

    ChoiceSets bad = marked(3, 4);
    bad.value[0] = NAN;
    const Fit nan = fit(bad, {}, {0});
    EXPECT_NE(nan.status, Status::converged);

    int calls = 0;
    const Fit stopped = fit(marked(3, 4), {}, {0}, {}, [&](int) { return ++calls < 2; });
    EXPECT_EQ(stopped.status, Status::stopped);
    EXPECT_EQ(calls, 2);

    EXPECT_EQ(fit(ChoiceSets{}, {}, {}).status, Status::no_data);
}

// Coefficients drawn into 4,000 sets of 6 alternatives are found again
// within three standard errors, and the standard errors are about right.
TEST(ChoiceFit, RecoversKnownCoefficients) {
    const double truth[3] = {0.8, -1.2, 0.4};
    ChoiceSets s;
    s.parameters = 3;
    Draw u(11);
    for (int k = 0; k < 4000; ++k) {
        double x[6][3], w[6], z = 0;
        for (int j = 0; j < 6; ++j) {
            for (int c = 0; c < 3; ++c) x[j][c] = c == 2 ? (u() < 0.3 ? 1 : 0) : u() * 2 - 1;
            z += w[j] = std::exp(truth[0] * x[j][0] + truth[1] * x[j][1] + truth[2] * x[j][2]);
        }
        double pick = u() * z;
        int win = 0;
        while (win < 5 && (pick -= w[win]) > 0) ++win;
        s.begin_set();
        for (int j = 0; j < 6; ++j) s.add_dense({x[j][0], x[j][1], x[j][2]}, 0, j == win);
    }
    const Fit f = fit(s, {}, {0, 0, 0});
    ASSERT_EQ(f.status, Status::converged);
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(std::fabs(f.theta[c] - truth[c]), 3 * f.se[c]) << c;
        EXPECT_GT(f.se[c], 0.01);
        EXPECT_LT(f.se[c], 0.2);
    }
}

// The scaled form u = b (o + t x) is the linear form u = c0 o + c1 x with
// c0 = b, c1 = b t: the same maximum.
TEST(ChoiceFit, TheScaledFormIsTheLinearOneReparameterised) {
    ChoiceSets linear, scaled;
    linear.parameters = scaled.parameters = 2;
    Draw u(3);
    for (int k = 0; k < 300; ++k) {
        linear.begin_set();
        scaled.begin_set();
        const int win = int(u() * 4);
        for (int j = 0; j < 4; ++j) {
            const double o = 10 * u() + (j == win ? 3 : 0), x = u() < 0.5 ? 1 : 0;
            const double xx = j == win && k % 3 == 0 ? 1 : x;
            linear.add_dense({o, xx}, 0, j == win);
            scaled.add({{1, xx}}, o, j == win);
        }
    }
    const Fit a = fit(linear, {}, {0, 0});
    Problem p;
    p.form = Form::scaled;
    p.low = {0.01, -50};
    const Fit b = fit(scaled, p, {0.1, 0});
    ASSERT_EQ(a.status, Status::converged);
    ASSERT_EQ(b.status, Status::converged);
    EXPECT_NEAR(b.log_likelihood, a.log_likelihood, 1e-8);
    EXPECT_NEAR(b.theta[0], a.theta[0], 1e-6);
    EXPECT_NEAR(b.theta[0] * b.theta[1], a.theta[1], 1e-6);
}

// A finishing order as the sets of its places: place k among those not
// placed before it.
TEST(ChoiceSets, PlacesOfAFinishingOrder) {
    ChoiceSets s;
    s.parameters = 1;
    std::vector<Row> rows;
    for (int j = 0; j < 4; ++j) rows.push_back({{{0, double(j + 1)}}, 0});
    add_places(s, rows, {2, 0, 3}, 2, 3);
    ASSERT_EQ(s.sets(), 2u);
    EXPECT_EQ(s.set_end(0) - s.set_first[0], 3u);  // the winner (row 2) is out
    EXPECT_EQ(s.set_end(1) - s.set_first[1], 2u);  // and then row 0
    EXPECT_EQ(s.value[s.row_first[s.chosen[0]]], 1);
    EXPECT_EQ(s.value[s.row_first[s.chosen[1]]], 4);
    // ln P at theta = 0: 1/3 then 1/2.
    EXPECT_NEAR(log_likelihood(s, Form::linear, {0}), std::log(1.0 / 6), 1e-12);
}
