// The conditional logit of one or two coefficients over sets of choices:
// in each set one alternative was chosen (the winner of a race, the second
// of the dogs left, ...), each alternative j has covariates x_j, and
// P(j) = exp(theta . x_j) / sum_k exp(theta . x_k).  The sets are laid out
// for the solver of stats/, which fits them (Newton's method with step
// halving, standard errors from the information matrix).
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "../engine/fair_odds.h"
#include "../stats/choice.h"

namespace market {

using Coefficients = std::array<double, 2>;  // the second is unused with one covariate

struct ChoiceSets {
    int dims = 1;                // 1 or 2 covariates per alternative
    stats::ChoiceSets layout;    // the sets as the solver reads them

    std::size_t sets() const { return layout.sets(); }
    std::size_t alternatives() const { return layout.alternatives(); }
    // A new set; the alternatives added next belong to it.
    void begin_set() {
        layout.parameters = dims;
        layout.begin_set();
    }
    void add(double x0, double x1 = 0, bool is_chosen = false) {
        layout.parameters = dims;
        const stats::Entry row[2] = {{0, x0}, {1, x1}};
        layout.add(row, static_cast<std::size_t>(dims), 0, is_chosen);
    }
};

struct LogitFit {
    FitStatus status = FitStatus::no_races;
    Coefficients theta{};
    Coefficients se{};  // infinite where the information is singular
    std::array<stats::Estimate, 2> estimate{};
    double log_likelihood = 0;
    int iterations = 0;
};

// The maximum from `start`, each coefficient held within +-cap (reaching it
// is diverging).  No set: no_races; a coefficient the information is flat
// along (every set's alternatives alike in it, or the covariates in
// proportion): flat; out of Newton steps: not_converged.
LogitFit fit_logit(const ChoiceSets& sets, const Coefficients& start, double cap = 100);

}  // namespace market
