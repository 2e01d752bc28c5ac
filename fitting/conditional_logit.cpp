/*
 * Adapts the races and the formula's points to the solver in stats/ and copies its answer back.
 * add_race fills a FieldSet, choice_sets turns it into the solver's rows, and formula_problem
 * supplies the bounds and the ridge. fit_logit and log_likelihood accept either form of the races,
 * so a caller that uses the same races repeatedly can convert them once. Parameter 0 is beta in
 * all of them, which puts point p at 1 + p.
 */
#include "conditional_logit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "../engine/fair_odds.h"

namespace fitting {

namespace {

constexpr int n = parameter_count;

stats::Problem problem_of(const LogitProblem& pr) {
    stats::Problem p;
    p.form = stats::Form::scaled;
    p.low = pr.low;
    p.high = pr.high;
    p.centre = pr.centre;
    p.ridge = pr.ridge;
    return p;
}

}  // namespace

// `row` is reused from dog to dog and has ten places, so a dog's count must not exceed 10. The
// reserve of five entries per dog only saves reallocations.
stats::ChoiceSets choice_sets(const FieldSet& fields) {
    stats::ChoiceSets sets;
    sets.parameters = n;
    sets.column.reserve(fields.dogs.size() * 5);
    sets.value.reserve(fields.dogs.size() * 5);
    stats::Entry row[10];
    for (std::size_t r = 0; r < fields.races(); ++r) {
        sets.begin_set();
        for (std::size_t i = fields.first[r]; i < fields.first[r + 1]; ++i) {
            const DogFeatures& d = fields.dogs[i];
            for (int k = 0; k < d.count; ++k) row[k] = {static_cast<uint32_t>(1 + d.index[k]), d.value[k]};
            sets.add(row, d.count, d.fixed, i == fields.winner[r]);
        }
    }
    return sets;
}

void add_race(FieldSet& fields, const std::vector<DogFeatures>& runners, std::size_t winner) {
    // Taken before the insert, while the size is still the index of this race's first dog: with 8
    // dogs stored, winner 2 of 6 runners is kept as 10, and `first` then gains 14.
    fields.winner.push_back(static_cast<uint32_t>(fields.dogs.size() + winner));
    fields.dogs.insert(fields.dogs.end(), runners.begin(), runners.end());
    fields.first.push_back(static_cast<uint32_t>(fields.dogs.size()));
}

LogitProblem formula_problem(const std::vector<double>& centre, double weight) {
    LogitProblem pr;
    pr.low.assign(n, 0);
    pr.high.assign(n, 0);
    pr.centre.assign(n, 0);
    pr.ridge.assign(n, 0);
    pr.low[0] = 0;
    pr.high[0] = beta_cap;
    for (int p = 0; p < point_count; ++p) {
        const PointRange r = point_range(p);
        pr.low[1 + p] = r.low;
        pr.high[1 + p] = r.high;
        pr.centre[1 + p] = centre[p];
        // The turn weight is held by its bounds, so a ridge on it could only shift the objective
        // by a constant. Beta keeps the 0 assigned above.
        pr.ridge[1 + p] = p == turn_weight ? 0 : weight;
    }
    return pr;
}

double log_likelihood(const FieldSet& fields, const std::vector<double>& x) {
    return log_likelihood(choice_sets(fields), x);
}

double log_likelihood(const stats::ChoiceSets& sets, const std::vector<double>& x) {
    return stats::log_likelihood(sets, stats::Form::scaled, x);
}

LogitFit fit_logit(const FieldSet& fields, const LogitProblem& pr, std::vector<double> x, const FitProgress& progress,
                   int max_iterations) {
    return fit_logit(choice_sets(fields), pr, std::move(x), progress, max_iterations);
}

LogitFit fit_logit(const stats::ChoiceSets& sets, const LogitProblem& pr, std::vector<double> x,
                   const FitProgress& progress, int max_iterations) {
    stats::Settings settings;
    settings.max_iterations = max_iterations;
    settings.limit = point_limit;
    const stats::Fit f = stats::fit(sets, problem_of(pr), std::move(x), settings, progress);
    LogitFit fit;
    fit.x = f.theta;
    fit.se = f.se;
    fit.log_likelihood = f.log_likelihood;
    fit.objective = f.objective;
    fit.iterations = f.iterations;
    fit.status = f.status;
    // converged and stopped restate status; any other ending leaves both false.
    fit.converged = f.status == stats::Status::converged;
    fit.stopped = f.status == stats::Status::stopped;
    fit.estimate = f.estimate;
    return fit;
}

}  // namespace fitting
