// The conditional logit of the formula's points: in each race the winner is
// dog i with probability exp(beta * s_i) / sum_j exp(beta * s_j), where s_i
// is the dog's rating before rounding (rating_points.h).  beta and the
// points are fitted by maximum likelihood with each parameter kept inside
// its bounds and a ridge penalty pulling the points towards a centre:
//
//   maximise  sum over races ln p(winner)  -  1/2 sum_j ridge_j (x_j - centre_j)^2
//
// by the solver of stats/ in its scaled form (beta the scale, the points
// the score's coefficients): projected Newton steps on the information
// matrix, halved when they would lower the objective.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "../stats/choice.h"
#include "rating_points.h"

namespace fitting {

// The races of a fit, flattened: race r's dogs are dogs[first[r]] up to
// dogs[first[r + 1]], its winner is dogs[winner[r]].
struct FieldSet {
    std::vector<DogFeatures> dogs;
    std::vector<uint32_t> first{0};
    std::vector<uint32_t> winner;
    std::size_t races() const { return winner.size(); }
};

// Adds a race of at least two dogs; `winner` indexes `runners`.
void add_race(FieldSet& fields, const std::vector<DogFeatures>& runners, std::size_t winner);

// The parameters of a fit: x[0] is beta, x[1 + p] is point p.
constexpr int parameter_count = 1 + point_count;

struct LogitProblem {
    std::vector<double> low, high;  // bounds; low == high holds a parameter fixed
    std::vector<double> centre;     // the ridge's centre
    std::vector<double> ridge;      // the ridge's weight of each parameter (0: none)
};

// A problem whose bounds are the formula editor's ranges (the turn weight
// held at 1, beta from 0 to beta_cap), its ridge `weight` on every point
// towards `centre` (a points vector).
LogitProblem formula_problem(const std::vector<double>& centre, double weight);

struct LogitFit {
    std::vector<double> x;   // beta, then the points
    std::vector<double> se;  // from the inverse of the penalised information; 0 for a fixed parameter
    double log_likelihood = 0;
    double objective = 0;  // log_likelihood less the penalty
    int iterations = 0;
    bool converged = false;
    bool stopped = false;  // the progress callback asked to stop
    stats::Status status = stats::Status::no_data;  // how the fit ended
    std::vector<stats::Estimate> estimate;           // per parameter: at bound, no information, ...
};

// The largest size a point or beta may take in any fit: one that runs there
// is diverging, one whose standard error spans twice it has no information.
inline constexpr double point_limit = 1e4;

// The races as the solver's choice sets (stats/choice.h, the scaled form:
// a dog's fixed points its offset, each feature's value in column 1 + point).
stats::ChoiceSets choice_sets(const FieldSet& fields);

// The log-likelihood at x; no penalty.
double log_likelihood(const FieldSet& fields, const std::vector<double>& x);
double log_likelihood(const stats::ChoiceSets& sets, const std::vector<double>& x);

// Called between iterations with the iteration number; returning false stops the fit.
using FitProgress = std::function<bool(int iteration)>;

// The fit from `start` (moved into the bounds), at most max_iterations Newton steps.
LogitFit fit_logit(const FieldSet& fields, const LogitProblem& problem, std::vector<double> start,
                   const FitProgress& progress = {}, int max_iterations = 100);
LogitFit fit_logit(const stats::ChoiceSets& sets, const LogitProblem& problem, std::vector<double> start,
                   const FitProgress& progress = {}, int max_iterations = 100);

}  // namespace fitting
