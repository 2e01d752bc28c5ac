// The conditional logit of one or two coefficients over sets of choices:
// in each set one alternative was chosen (the winner of a race, the second
// of the dogs left, ...), each alternative j has covariates x_j, and
// P(j) = exp(theta . x_j) / sum_k exp(theta . x_k).  The fit is Newton's
// method on the log-likelihood with step halving; the standard errors come
// from the inverse of the information matrix at the maximum.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "../engine/fair_odds.h"

namespace market {

using Coefficients = std::array<double, 2>;  // the second is unused with one covariate

struct ChoiceSets {
    int dims = 1;                    // 1 or 2 covariates per alternative
    std::vector<double> x;           // dims values per alternative, set after set
    std::vector<std::size_t> start;  // first alternative of each set
    std::vector<std::size_t> chosen; // the alternative chosen in each set (an index into the alternatives)

    std::size_t sets() const { return start.size(); }
    std::size_t alternatives() const { return x.size() / static_cast<std::size_t>(dims); }
    // A new set; the alternatives added next belong to it.
    void begin_set() { start.push_back(alternatives()); chosen.push_back(alternatives()); }
    void add(double x0, double x1 = 0, bool is_chosen = false) {
        if (is_chosen) chosen.back() = alternatives();
        x.push_back(x0);
        if (dims == 2) x.push_back(x1);
    }
};

// The log-likelihood, its slope and the information (minus the second
// derivative) at theta.  Each set's sum is taken by log-sum-exp.
struct Curvature {
    double log_likelihood = 0;
    Coefficients slope{};
    std::array<Coefficients, 2> information{};
};
Curvature evaluate(const ChoiceSets& sets, const Coefficients& theta);

struct LogitFit {
    FitStatus status = FitStatus::no_races;
    Coefficients theta{};
    Coefficients se{};  // infinite when the information is singular
    double log_likelihood = 0;
    int iterations = 0;
};

// The maximum from `start`.  No set: no_races.  An information matrix that
// is singular at the start (every set's alternatives alike in some
// covariate, or the covariates in proportion): flat.  A coefficient pushed
// to +-cap: diverging.  200 Newton steps without converging: not_converged.
LogitFit fit_logit(const ChoiceSets& sets, const Coefficients& start, double cap = 100);

}  // namespace market
