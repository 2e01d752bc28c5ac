// The one choice-model solver: conditional logits over sets of choices, as
// races are.  In each set one alternative was chosen (the winner of a race,
// the second of the dogs left, ...); alternative j has a sparse row of
// features x_j and an offset o_j, and
//
//   P(j) = exp(u_j) / sum over the set's k of exp(u_k),
//
// with u_j = o_j + theta . x_j (the linear form), or u_j = theta_0 (o_j +
// sum_{c >= 1} theta_c x_jc) (the scaled form: one scale times a score that
// is linear in the other parameters, as beta times a rating of points).
//
// The fit maximises the log-likelihood less a ridge toward a centre,
//   sum over sets ln P(chosen)  -  1/2 sum_c ridge_c (theta_c - centre_c)^2,
// by Newton's method on the information matrix (for the linear form the
// Hessian itself; for the scaled form its expectation, Fisher scoring),
// projected onto box bounds (a parameter at a bound that the slope pushes
// outward is held there), a step that would lower the objective halved.
// Every sum over a set is taken by log_sum_exp, so nothing overflows, and
// every loop has its cap (settings), so a NaN ends a fit instead of
// looping.  The fit says how it ended (Status) and, per parameter, whether
// the data place it (Estimate).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace stats {

// ln sum exp(u_i), from the largest u (so nothing overflows); -inf for an
// empty list or one of -inf alone.
double log_sum_exp(const double* u, std::size_t n);
inline double log_sum_exp(const std::vector<double>& u) {
    return log_sum_exp(u.data(), u.size());
}
// u_i replaced by exp(u_i) / sum_k exp(u_k), one exponent each (entries
// of +inf share the whole; with every entry -inf each gets 0).
void softmax(double* u, std::size_t n);
inline void softmax(std::vector<double>& u) {
    softmax(u.data(), u.size());
}

// How a fit ended.
enum class Status {
    no_data,          // no choice set: there is nothing to fit
    converged,        // the maximum was found: no step promises more than the gain tolerance
    stalled,          // no step uphill could be found although the slope says there is one
    iteration_limit,  // the iteration cap was reached first
    diverging,        // the likelihood rises without limit: a parameter ran to the limit,
                      // or the chosen alternatives are separated along a feature
    flat,             // the information is flat along a parameter without a ridge: the data
                      // cannot place it (the others may be fitted)
    stopped,          // the progress callback asked to stop
    // The names the callers used before.
    no_races = no_data,
    not_converged = iteration_limit,
};
// "converged", "stalled", "iteration limit", "diverging", "no information", "no data", "stopped".
const char* status_text(Status status);

// What the fit says of one parameter.
enum class Estimate {
    estimated,       // placed by the data; its standard error holds
    at_bound,        // held at a bound the slope pushes against: no standard error
    no_information,  // the information is flat along it (or its standard error spans more
                     // than its range): the data do not place it
    fixed,           // low == high: not fitted
};
const char* estimate_text(Estimate estimate);  // "estimated", "at bound", "no information", "fixed"

// The choice sets, flattened.  Set s holds alternatives set_first[s] up to
// set_first[s + 1] (or alternatives() for the last); alternative a has
// entries row_first[a] up to row_first[a + 1] of column and value, and offset[a].
struct Entry {
    uint32_t column = 0;
    double value = 0;
};
struct ChoiceSets {
    int parameters = 0;
    std::vector<uint32_t> set_first;
    std::vector<uint32_t> chosen;  // per set, the alternative chosen (an index of the alternatives)
    std::vector<uint32_t> row_first{0};
    std::vector<uint32_t> column;
    std::vector<double> value;
    std::vector<double> offset;

    std::size_t sets() const { return chosen.size(); }
    std::size_t alternatives() const { return offset.size(); }
    std::size_t set_end(std::size_t s) const { return s + 1 < sets() ? set_first[s + 1] : alternatives(); }

    // A new set; the alternatives added next belong to it.
    void begin_set();
    // An alternative of the current set: its entries (zeros are left out).
    void add(std::initializer_list<Entry> row, double offset = 0, bool is_chosen = false);
    void add(const Entry* row, std::size_t n, double offset = 0, bool is_chosen = false);
    // An alternative whose features are x_0, x_1, ... in columns 0, 1, ...
    void add_dense(std::initializer_list<double> x, double offset = 0, bool is_chosen = false);
};

// A field of runners, each a row, and its finishing order (indexes of the
// rows, first past the post first), added as the sets of places
// first_place to last_place (1-based): place k is a choice among the runners
// not placed before it.  add_places(sets, rows, {winner}, 1, 1) is the
// winner's choice alone; places 2 to 3 of a known first three are the
// Harville fits' sets.
struct Row {
    std::vector<Entry> entries;
    double offset = 0;
};
void add_places(ChoiceSets& sets, const std::vector<Row>& rows, const std::vector<std::size_t>& order,
                int first_place, int last_place);

enum class Form { linear, scaled };

struct Problem {
    Form form = Form::linear;
    std::vector<double> low, high;     // bounds per parameter (empty: none); low == high holds it
    std::vector<double> centre, ridge;  // the ridge's centre and weight per parameter (empty: none)
};

// Every tolerance and cap of the solver, named once.
struct Settings {
    int max_iterations = 100;  // Newton steps
    int max_halvings = 60;     // halvings of one step
    int max_dampings = 40;     // tries at making a singular matrix positive definite
    // Converged when the full step promises a rise of no more than this
    // times (1 + |objective|), or moves no parameter by more than
    // step_tolerance times max(1, |theta|).
    double gain_tolerance = 1e-12;
    double step_tolerance = 1e-10;
    // When no step uphill is found: a promised rise below this relative
    // size is rounding (converged); above it the fit has stalled.
    double rounding_tolerance = 1e-8;
    // A parameter has no information when its information is at most
    // zero_information times its second moment under the fitted chances
    // (zero but for rounding), or its information given the others is at
    // most flat_tolerance times its own (it lies along them).
    double zero_information = 1e-12;
    double flat_tolerance = 1e-9;
    // |theta| is held within this; one that reaches it with the slope
    // pushing on is diverging (a bound inside it is a bound, not divergence).
    double limit = 100;
    // A parameter this close to a bound (relative to its range) is at it.
    double bound_slack = 1e-9;
};

struct Fit {
    Status status = Status::no_data;
    std::vector<double> theta;  // +-inf for a parameter separated data push to infinity
    // From the inverse of the penalised information over the parameters not
    // fixed; 0 for a fixed one, inf where the information is singular or the
    // fit diverges.  Read with `estimate`: at a bound or with no information
    // the number is not a standard error.
    std::vector<double> se;
    std::vector<Estimate> estimate;
    double log_likelihood = 0;  // at theta (its limit when diverging by separation)
    double objective = 0;       // log_likelihood less the ridge's penalty
    int iterations = 0;

    bool converged() const { return status == Status::converged; }
};

// The log-likelihood at theta, and with `full` its slope and information
// matrix (n x n, symmetric) and each parameter's second moment (the
// diagonal of sum p g g', the scale of its information).
struct Evaluation {
    double log_likelihood = 0;
    std::vector<double> slope, information, moment;
};
Evaluation evaluate(const ChoiceSets& sets, Form form, const std::vector<double>& theta, bool full = true);
double log_likelihood(const ChoiceSets& sets, Form form, const std::vector<double>& theta);

// Called before each Newton step with its number; false stops the fit.
using Progress = std::function<bool(int iteration)>;

// The fit from `start` (moved into the bounds and the limit).
Fit fit(const ChoiceSets& sets, const Problem& problem, std::vector<double> start, const Settings& settings = {},
        const Progress& progress = {});

// A standard error as a report shows it: the number ("%.3g"), or "at bound",
// "no information", "fixed" when the estimate says there is none.
std::string se_text(const Fit& fit, std::size_t parameter);

}  // namespace stats
