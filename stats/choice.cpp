/*
 * Fits choice models in which one alternative of a set is chosen with chance exp(u) over the set's
 * sum of exp(u). ChoiceSets keeps the alternatives as sparse rows; begin_set opens a set and must
 * come before the add calls that fill it. evaluate turns the sets and a parameter vector into the
 * log-likelihood, its slope and the information matrix. fit climbs on these by Newton steps within
 * bounds and under a ridge penalty, then judges from the information how well each parameter is
 * known. Exponentials are taken relative to a set's largest utility, which keeps them from
 * overflowing.
 */
#include "choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace stats {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Lets the bounds, ridge and centre of a Problem be shorter than the parameter count: missing
// entries take the default.
double at(const std::vector<double>& v, std::size_t i, double otherwise) {
    return i < v.size() ? v[i] : otherwise;
}

// The Cholesky factor of the symmetric m x m matrix a (full, row-major) in
// place as a lower triangle; false when it is not positive definite.
bool cholesky(std::vector<double>& a, std::size_t m) {
    // Column j needs the finished columns before it. Rows (4 2) and (2 5) give 2, then 2/2 = 1,
    // then sqrt(5 - 1) = 2. The entries above the diagonal keep their old values and must not be
    // read as part of the factor.
    for (std::size_t j = 0; j < m; ++j) {
        double d = a[j * m + j];
        for (std::size_t k = 0; k < j; ++k) d -= a[j * m + k] * a[j * m + k];
        // Written as a negation so that a NaN fails too. By then the matrix is partly overwritten,
        // which is why factored builds a new one for each try.
        if (!(d > 0) || !std::isfinite(d)) return false;
        d = std::sqrt(d);
        a[j * m + j] = d;
        for (std::size_t i = j + 1; i < m; ++i) {
            double v = a[i * m + j];
            for (std::size_t k = 0; k < j; ++k) v -= a[i * m + k] * a[j * m + k];
            a[i * m + j] = v / d;
        }
    }
    return true;
}

// b := (L L')^-1 b.
void solve(const std::vector<double>& l, std::size_t m, std::vector<double>& b) {
    // Solves L y = b from the top. With the factor 2, 1, 2 and b = (2, 5), y is (1, 2).
    for (std::size_t i = 0; i < m; ++i) {
        double v = b[i];
        for (std::size_t k = 0; k < i; ++k) v -= l[i * m + k] * b[k];
        b[i] = v / l[i * m + i];
    }
    // Solves L' x = y from the bottom, reading L by columns; the example ends at x = (0, 1). The
    // test i-- > 0 lets the unsigned index reach 0 without wrapping inside the loop.
    for (std::size_t i = m; i-- > 0;) {
        double v = b[i];
        for (std::size_t k = i + 1; k < m; ++k) v -= l[k * m + i] * b[k];
        b[i] = v / l[i * m + i];
    }
}

// The penalised information of the parameters `which`, factored.  A matrix
// that is not positive definite (a direction the data and the ridge say
// nothing about) gets a growing multiple of its largest diagonal added, at
// most max_dampings times; empty when even that fails (a NaN).
std::vector<double> factored(const Evaluation& e, const std::vector<double>& ridge, std::size_t n,
                             const std::vector<std::size_t>& which, const Settings& settings, bool damp) {
    const std::size_t m = which.size();
    double scale = 0;
    // Damping is measured against the largest penalised diagonal, so it follows the units of the
    // data.
    for (std::size_t a = 0; a < m; ++a) scale = std::max(scale, e.information[which[a] * n + which[a]] + ridge[which[a]]);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    double damping = 0;
    // The first try is undamped, so a matrix that is already positive definite is factored as it
    // is. Later tries add 1e-12, 1e-11, 1e-10 and so on times the scale.
    for (int tries = 0; tries <= (damp ? settings.max_dampings : 0); ++tries) {
        std::vector<double> h(m * m);
        for (std::size_t a = 0; a < m; ++a)
            for (std::size_t b = 0; b < m; ++b) h[a * m + b] = e.information[which[a] * n + which[b]];
        for (std::size_t a = 0; a < m; ++a) h[a * m + a] += ridge[which[a]] + damping;
        if (cholesky(h, m)) return h;
        damping = damping > 0 ? damping * 10 : 1e-12 * scale;
    }
    return {};
}

// The half makes the derivative ridge * (x - centre), the term fit takes off the slope, and the
// second derivative plain ridge, which factored adds to the diagonal. Ridge 4, centre 1 and x 3
// give 4 * 4 / 2 = 8.
double penalty(const std::vector<double>& ridge, const std::vector<double>& centre, const std::vector<double>& x) {
    double sum = 0;
    for (std::size_t c = 0; c < x.size(); ++c)
        if (ridge[c] != 0) sum += ridge[c] * (x[c] - centre[c]) * (x[c] - centre[c]);
    return sum / 2;
}

// The utility of alternative a, and its score (the scaled form's s_a;
// the utility itself for the linear form).
double score_of(const ChoiceSets& sets, Form form, const std::vector<double>& theta, std::size_t a) {
    // The offset enters with a fixed coefficient of 1. In the scaled form column 0 is the
    // multiplier of the whole score, so it is left out here and evaluate applies it.
    double s = sets.offset[a];
    for (uint32_t e = sets.row_first[a]; e < sets.row_first[a + 1]; ++e) {
        const uint32_t c = sets.column[e];
        if (form == Form::scaled && c == 0) continue;
        s += theta[c] * sets.value[e];
    }
    return s;
}

// A column absent from the row reads as 0, because add does not store zeros.
double value_in(const ChoiceSets& sets, std::size_t a, uint32_t column) {
    for (uint32_t e = sets.row_first[a]; e < sets.row_first[a + 1]; ++e)
        if (sets.column[e] == column) return sets.value[e];
    return 0;
}

// Whether the chosen alternatives are separated along column c: in every
// set the chosen one has the highest value of the column (`up`) or the
// lowest, and in some set strictly.  Then the likelihood never falls as
// theta_c runs that way, and rises unless every set ties: no finite maximum.
bool separated(const ChoiceSets& sets, uint32_t c, bool up) {
    // A chosen value of 3 against 1 and 2 is strict upwards, and a set where all tie does not undo
    // that. If every set ties the answer is false: such a column is flat, not separated.
    bool strict = false;
    for (std::size_t s = 0; s < sets.sets(); ++s) {
        const double mine = value_in(sets, sets.chosen[s], c);
        for (std::size_t a = sets.set_first[s]; a < sets.set_end(s); ++a) {
            const double v = value_in(sets, a, c);
            if (up ? v > mine : v < mine) return false;
            if (v != mine) strict = true;
        }
    }
    return strict;
}

// The log-likelihood's limit as theta_c runs to the separating side: each
// set's chosen alternative shares its chance with those at the same extreme
// of the column, the others at theta.
double separated_limit(const ChoiceSets& sets, const std::vector<double>& theta, uint32_t c) {
    // Alternatives off the extreme lose all their chance in the limit and are dropped. The term
    // theta_c * v is equal for those left, so it cancels and is taken out. Two left with equal
    // utilities add -log 2, about -0.693.
    double ll = 0;
    std::vector<double> u;
    for (std::size_t s = 0; s < sets.sets(); ++s) {
        const double extreme = value_in(sets, sets.chosen[s], c);
        u.clear();
        double mine = 0;
        for (std::size_t a = sets.set_first[s]; a < sets.set_end(s); ++a) {
            const double v = value_in(sets, a, c);
            if (v != extreme) continue;
            const double w = score_of(sets, Form::linear, theta, a) - theta[c] * v;
            if (a == sets.chosen[s]) mine = w;
            u.push_back(w);
        }
        ll += mine - log_sum_exp(u);
    }
    return ll;
}

}  // namespace

// Two entries of 1000 would overflow exp, but shifted by the top they give 1000 + log 2. An empty
// list gives minus infinity.
double log_sum_exp(const double* u, std::size_t n) {
    double top = -infinity;
    for (std::size_t i = 0; i < n; ++i) top = std::max(top, u[i]);
    if (!std::isfinite(top)) return top;
    double z = 0;
    for (std::size_t i = 0; i < n; ++i) z += std::exp(u[i] - top);
    return top + std::log(z);
}

// Works in place with the same shift: 1000 and 1000 become 0.5 and 0.5. When every entry is minus
// infinity the results are all 0 and do not sum to 1.
void softmax(double* u, std::size_t n) {
    double top = -infinity;
    for (std::size_t i = 0; i < n; ++i) top = std::max(top, u[i]);
    if (!std::isfinite(top)) {
        // +inf entries share the whole; every entry -inf: no chance anywhere.
        std::size_t at_top = 0;
        for (std::size_t i = 0; i < n; ++i) at_top += u[i] == infinity;
        for (std::size_t i = 0; i < n; ++i) u[i] = at_top > 0 && u[i] == infinity ? 1.0 / double(at_top) : 0.0;
        return;
    }
    double z = 0;
    for (std::size_t i = 0; i < n; ++i) z += u[i] = std::exp(u[i] - top);
    for (std::size_t i = 0; i < n; ++i) u[i] /= z;
}

const char* status_text(Status status) {
    switch (status) {
        case Status::no_data: return "no data";
        case Status::converged: return "converged";
        case Status::stalled: return "stalled";
        case Status::iteration_limit: return "iteration limit";
        case Status::diverging: return "diverging";
        case Status::flat: return "no information";
        case Status::stopped: return "stopped";
    }
    return "?";
}

const char* estimate_text(Estimate estimate) {
    switch (estimate) {
        case Estimate::estimated: return "estimated";
        case Estimate::at_bound: return "at bound";
        case Estimate::no_information: return "no information";
        case Estimate::fixed: return "fixed";
    }
    return "?";
}

// Until add marks another, the set's first alternative counts as the chosen one; if several are
// marked, the last one stands.
void ChoiceSets::begin_set() {
    set_first.push_back(static_cast<uint32_t>(alternatives()));
    chosen.push_back(static_cast<uint32_t>(alternatives()));
}

// The chosen index is taken before the row is appended, while alternatives() is still this row's
// own index. Columns must lie below sets.parameters, since evaluate uses them as indexes
// unchecked.
void ChoiceSets::add(const Entry* row, std::size_t n, double off, bool is_chosen) {
    if (is_chosen) chosen.back() = static_cast<uint32_t>(alternatives());
    for (std::size_t i = 0; i < n; ++i)
        if (row[i].value != 0) column.push_back(row[i].column), value.push_back(row[i].value);
    row_first.push_back(static_cast<uint32_t>(column.size()));
    offset.push_back(off);
}

void ChoiceSets::add(std::initializer_list<Entry> row, double off, bool is_chosen) {
    add(row.begin(), row.size(), off, is_chosen);
}

// A value's position is its column number, so {0, 2.5} stores 2.5 in column 1 only. Values past
// the sixteenth are not taken.
void ChoiceSets::add_dense(std::initializer_list<double> x, double off, bool is_chosen) {
    Entry row[16];
    std::size_t n = 0;
    for (double v : x) {
        row[n] = {static_cast<uint32_t>(n), v};
        if (++n == 16) break;
    }
    add(row, n, off, is_chosen);
}

// Breaks a finishing order into one choice per place, among the rows not placed earlier. With
// three rows, order {2, 0, 1} and places 1 to 2, the first set holds rows 0, 1, 2 with 2 chosen,
// the second rows 0, 1 with 0 chosen. Places outside the order are cut off.
void add_places(ChoiceSets& sets, const std::vector<Row>& rows, const std::vector<std::size_t>& order,
                int first_place, int last_place) {
    for (int place = std::max(1, first_place); place <= last_place && place <= static_cast<int>(order.size()); ++place) {
        sets.begin_set();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            bool placed = false;
            for (int k = 0; k + 1 < place; ++k) placed |= order[static_cast<std::size_t>(k)] == i;
            if (placed) continue;
            sets.add(rows[i].entries.data(), rows[i].entries.size(), rows[i].offset,
                     i == order[static_cast<std::size_t>(place - 1)]);
        }
    }
}

// The slope is the chosen row minus the mean row under the fitted chances, and the information is
// the covariance of the rows. Values 1 and 0 at theta 0, the first chosen, give slope 1 - 0.5 =
// 0.5, information 0.5 - 0.25 = 0.25 and moment 0.5. Without full, only the log-likelihood is
// worked out.
Evaluation evaluate(const ChoiceSets& sets, Form form, const std::vector<double>& theta, bool full) {
    const std::size_t n = static_cast<std::size_t>(sets.parameters);
    Evaluation e;
    if (full) {
        e.slope.assign(n, 0.0);
        e.information.assign(n * n, 0.0);
        e.moment.assign(n, 0.0);
    }
    const double scale = form == Form::scaled && n > 0 ? theta[0] : 1;
    std::vector<double> s, u, mean(n, 0.0);
    std::vector<uint32_t> touched;
    std::vector<char> seen(n, 0);
    // The slope row of an alternative: (column, value) pairs.
    std::vector<Entry> g;
    // In the scaled form u = theta_0 * s, so the derivative by theta_0 is the score s and by
    // theta_c it is theta_0 times the value. Second derivatives of u are left out, so the
    // information stays a covariance.
    auto slopes = [&](std::size_t a, double score) {
        g.clear();
        if (form == Form::scaled) g.push_back({0, score});
        for (uint32_t k = sets.row_first[a]; k < sets.row_first[a + 1]; ++k) {
            const uint32_t c = sets.column[k];
            if (form == Form::scaled && c == 0) continue;
            g.push_back({c, form == Form::scaled ? scale * sets.value[k] : sets.value[k]});
        }
    };
    for (std::size_t set = 0; set < sets.sets(); ++set) {
        const std::size_t lo = sets.set_first[set], hi = sets.set_end(set);
        s.resize(hi - lo);
        u.resize(hi - lo);
        for (std::size_t a = lo; a < hi; ++a) {
            s[a - lo] = score_of(sets, form, theta, a);
            u[a - lo] = form == Form::scaled ? scale * s[a - lo] : s[a - lo];
        }
        // log-sum-exp, each exponent taken once: u becomes the weights.
        double top = -infinity;
        for (double v : u) top = std::max(top, v);
        // The chosen alternative must lie inside its set, so a set needs at least one alternative.
        const std::size_t w = sets.chosen[set];
        // Kept now because the next loop overwrites u with the weights.
        const double chosen_u = u[w - lo];
        double z = 0;
        for (double& v : u) z += v = std::exp(v - top);
        e.log_likelihood += chosen_u - top - std::log(z);
        if (!full) continue;
        touched.clear();
        for (std::size_t a = lo; a < hi; ++a) {
            const double p = u[a - lo] / z;
            slopes(a, s[a - lo]);
            for (std::size_t i = 0; i < g.size(); ++i) {
                const uint32_t ci = g[i].column;
                if (!seen[ci]) seen[ci] = 1, touched.push_back(ci);
                mean[ci] += p * g[i].value;
                e.moment[ci] += p * g[i].value * g[i].value;
                if (a == w) e.slope[ci] += g[i].value;
                for (std::size_t j = 0; j < g.size(); ++j) {
                    const uint32_t cj = g[j].column;
                    // Only the upper half is summed; it is mirrored after the last set, as
                    // factored reads both halves.
                    if (cj >= ci) e.information[ci * n + cj] += p * g[i].value * g[j].value;
                }
            }
        }
        // The means are complete only after all alternatives of the set, so they are subtracted
        // here.
        for (uint32_t ci : touched) {
            e.slope[ci] -= mean[ci];
            for (uint32_t cj : touched)
                if (cj >= ci) e.information[ci * n + cj] -= mean[ci] * mean[cj];
        }
        // Clearing just the touched columns keeps the work per set small. Without it the next set
        // would start from this one's means.
        for (uint32_t ci : touched) mean[ci] = 0, seen[ci] = 0;
    }
    if (full)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j) e.information[i * n + j] = e.information[j * n + i];
    return e;
}

double log_likelihood(const ChoiceSets& sets, Form form, const std::vector<double>& theta) {
    return evaluate(sets, form, theta, false).log_likelihood;
}

// Maximises log-likelihood minus penalty. Each pass takes the gradient, picks the free parameters,
// solves for the Newton step and halves it until the objective rises. x is the starting point, cut
// or filled with zeros to the parameter count; progress may be empty, and a false from it stops
// the fit.
Fit fit(const ChoiceSets& sets, const Problem& problem, std::vector<double> x, const Settings& settings,
        const Progress& progress) {
    const std::size_t n = static_cast<std::size_t>(sets.parameters);
    x.resize(n, 0.0);
    std::vector<double> low(n), high(n), lo(n), hi(n), ridge(n), centre(n);
    for (std::size_t c = 0; c < n; ++c) {
        low[c] = at(problem.low, c, -infinity);
        high[c] = at(problem.high, c, infinity);
        // lo and hi steer the search, while low and high keep the problem's own bounds, so that
        // stopping at the general limit can later be told from reaching a real bound.
        lo[c] = std::max(low[c], -settings.limit);  // the bounds with the limit
        hi[c] = std::min(high[c], settings.limit);
        ridge[c] = at(problem.ridge, c, 0);
        centre[c] = at(problem.centre, c, 0);
        // std::clamp needs ordered bounds. If they cross, say 2 and 1, x is set to 2 and is_fixed
        // holds it there.
        x[c] = std::clamp(x[c], lo[c], std::max(lo[c], hi[c]));
    }
    auto slack = [&](std::size_t c) { return settings.bound_slack * std::max(1.0, hi[c] - lo[c]); };
    auto is_fixed = [&](std::size_t c) { return !(lo[c] < hi[c]); };

    Fit f;
    f.theta = x;
    f.se.assign(n, 0.0);
    f.estimate.assign(n, Estimate::estimated);
    for (std::size_t c = 0; c < n; ++c)
        if (is_fixed(c)) f.estimate[c] = Estimate::fixed;
    // With no sets the clamped start is returned with standard errors of 0.
    if (sets.sets() == 0) return f;

    Evaluation e = evaluate(sets, problem.form, x);
    double objective = e.log_likelihood - penalty(ridge, centre, x);

    // Separated data: no finite maximum along a feature the limit alone bounds.
    if (problem.form == Form::linear) {
        for (std::size_t c = 0; c < n; ++c) {
            // A ridge grows with the square of the distance while the log-likelihood cannot exceed
            // 0, so a penalised parameter has a finite maximum. A bound inside the limit on the
            // side tested rules that side out too.
            if (is_fixed(c) || ridge[c] != 0) continue;
            for (bool up : {true, false}) {
                if ((up ? high[c] < settings.limit : low[c] > -settings.limit) || !separated(sets, uint32_t(c), up))
                    continue;
                f.status = Status::diverging;
                f.log_likelihood = f.objective = separated_limit(sets, x, uint32_t(c));
                // Callers must be ready for an infinite theta. The other parameters keep their
                // starting values, as no step has been taken.
                f.theta[c] = up ? infinity : -infinity;
                for (std::size_t k = 0; k < n; ++k)
                    if (!is_fixed(k)) f.se[k] = infinity;
                f.estimate[c] = Estimate::no_information;
                return f;
            }
        }
    }

    std::vector<double> g(n), next;
    std::vector<std::size_t> free;
    // Reads e and x by reference, so it must be called again after they change, and the two must
    // belong together.
    auto gradient = [&] {
        for (std::size_t c = 0; c < n; ++c) g[c] = e.slope[c] - ridge[c] * (x[c] - centre[c]);
    };
    f.status = Status::iteration_limit;
    for (f.iterations = 1; f.iterations <= settings.max_iterations; ++f.iterations) {
        if (progress && !progress(f.iterations)) {
            f.status = Status::stopped;
            break;
        }
        gradient();
        // Held: fixed parameters, and those at a bound the slope pushes against.
        free.clear();
        // At a lower bound a slope of -2 holds the parameter, while +2 frees it to move inwards.
        // The choice is made anew on each pass.
        for (std::size_t c = 0; c < n; ++c) {
            if (is_fixed(c)) continue;
            if (x[c] <= lo[c] + slack(c) && g[c] <= 0) continue;
            if (x[c] >= hi[c] - slack(c) && g[c] >= 0) continue;
            free.push_back(c);
        }
        if (free.empty()) {
            f.status = Status::converged;
            break;
        }
        const std::size_t m = free.size();
        const std::vector<double> l = factored(e, ridge, n, free, settings, true);
        if (l.empty()) {
            f.status = Status::stalled;
            break;
        }
        std::vector<double> step(m);
        for (std::size_t a = 0; a < m; ++a) step[a] = g[free[a]];
        solve(l, m, step);
        double decrement = 0;  // twice the rise the full step promises
        for (std::size_t a = 0; a < m; ++a) decrement += step[a] * g[free[a]];
        // A NaN would fail the comparisons below without notice, so the fit ends here at the last
        // accepted point.
        if (!std::isfinite(decrement) || !std::isfinite(objective)) {
            f.status = Status::stalled;
            break;
        }
        const double size = 1 + std::fabs(objective);
        // When the promised gain is tiny against the objective, one full step is tried without
        // halving, and the fit ends whether or not it is taken.
        const bool last = decrement <= settings.gain_tolerance * size;
        bool moved = false;
        double there = objective;
        next = x;
        double t = 1;
        Evaluation trial;
        for (int halving = 0; halving <= settings.max_halvings; ++halving, t /= 2) {
            for (std::size_t a = 0; a < m; ++a) {
                const std::size_t c = free[a];
                // Clamping can shorten the step in single coordinates, so the real rise may differ
                // from the promise. Held parameters keep their value from x.
                next[c] = std::clamp(x[c] + t * step[a], lo[c], hi[c]);
            }
            // Evaluated in full: the step taken is the next one's start.
            trial = evaluate(sets, problem.form, next);
            there = trial.log_likelihood - penalty(ridge, centre, next);
            // The last step is trusted to rounding: the rise it promises is
            // below what the sums can tell, so a loss that small is noise.
            if (there > objective || (last && there >= objective - settings.rounding_tolerance * size)) {
                moved = true;
                break;
            }
            if (last) break;
        }
        if (!moved) {
            // No step was accepted. That counts as converged only if the promised rise was within
            // rounding; x stays where it was.
            f.status = decrement <= settings.rounding_tolerance * size ? Status::converged : Status::stalled;
            break;
        }
        double change = 0;
        for (std::size_t a = 0; a < m; ++a) {
            const std::size_t c = free[a];
            // Relative for large values and absolute for small ones: 10 to 10.5 counts as 0.05,
            // 0.1 to 0.6 as 0.5.
            change = std::max(change, std::fabs(next[c] - x[c]) / std::max(1.0, std::fabs(x[c])));
        }
        x = next;
        objective = there;
        e = std::move(trial);
        gradient();
        bool runaway = false;
        for (std::size_t a = 0; a < m; ++a) {
            const std::size_t c = free[a];
            // Applies only where the problem's own bound lies beyond the limit: the parameter has
            // reached the limit and the slope still pushes outwards.
            runaway |= (high[c] > settings.limit && x[c] >= hi[c] - slack(c) && g[c] > 0) ||
                       (low[c] < -settings.limit && x[c] <= lo[c] + slack(c) && g[c] < 0);
        }
        if (runaway) {
            f.status = Status::diverging;
            break;
        }
        if (last || change <= settings.step_tolerance) {
            f.status = Status::converged;
            break;
        }
    }
    // A loop that runs out leaves the counter one above the maximum.
    if (f.iterations > settings.max_iterations) f.iterations = settings.max_iterations;
    // Needed if progress stopped the first pass, before any gradient was taken.
    gradient();

    // What the data say of each parameter.  No information: the column does
    // not vary within any set under the fitted chances (its information is
    // 0 to rounding), or it lies along the others (its information given
    // theirs, the Cholesky pivot, is a flat_tolerance share of its own).
    std::vector<std::size_t> varying, placed;
    for (std::size_t c = 0; c < n; ++c) {
        if (is_fixed(c)) continue;
        varying.push_back(c);
        // Tested against the problem's own bounds, so a parameter resting at the general limit is
        // not reported as at bound.
        if ((x[c] <= low[c] + slack(c) && g[c] <= 0) || (x[c] >= high[c] - slack(c) && g[c] >= 0))
            f.estimate[c] = Estimate::at_bound;
    }
    {
        // A Cholesky of the information without the ridge that passes over flat columns instead of
        // failing. Order matters: for rows (1 1) and (1 1) the first column is kept and the second
        // has 1 - 1 = 0 left, so the later one is flagged.
        const std::size_t m = varying.size();
        std::vector<double> a(m * m);
        std::vector<char> kept(m, 0);
        for (std::size_t i = 0; i < m; ++i)
            for (std::size_t j = 0; j < m; ++j) a[i * m + j] = e.information[varying[i] * n + varying[j]];
        for (std::size_t j = 0; j < m; ++j) {
            const double own = a[j * m + j];
            double d = own;
            for (std::size_t k = 0; k < j; ++k)
                if (kept[k]) d -= a[j * m + k] * a[j * m + k];
            const std::size_t c = varying[j];
            // A column that is 5 for every alternative has moment 25 per set but variance 25 - 25
            // = 0, so it is flat. The negated tests count a NaN as flat as well.
            const bool flat = !(own > settings.zero_information * e.moment[c]) || !(d > settings.flat_tolerance * own);
            if (flat) {
                if (f.estimate[c] == Estimate::estimated) f.estimate[c] = Estimate::no_information;
                for (std::size_t i = j; i < m; ++i) a[i * m + j] = 0;
                continue;
            }
            kept[j] = 1;
            d = std::sqrt(d);
            a[j * m + j] = d;
            for (std::size_t i = j + 1; i < m; ++i) {
                double v = a[i * m + j];
                for (std::size_t k = 0; k < j; ++k)
                    if (kept[k]) v -= a[i * m + k] * a[j * m + k];
                a[i * m + j] = v / d;
            }
        }
    }
    // The standard errors: the penalised information inverted over the
    // parameters that have some (from the data or the ridge).
    for (std::size_t c : varying) {
        // Left in, such a parameter could make the matrix singular and cost the others their
        // standard errors.
        if (f.estimate[c] == Estimate::no_information && ridge[c] == 0)
            f.se[c] = infinity;
        else
            placed.push_back(c);
    }
    if (f.status == Status::diverging) {
        for (std::size_t c : varying) f.se[c] = infinity;
    } else if (!placed.empty()) {
        // No damping here: it would add information that neither the data nor the ridge gave and
        // make the errors too small.
        const std::vector<double> l = factored(e, ridge, n, placed, settings, false);
        for (std::size_t a = 0; a < placed.size(); ++a) {
            const std::size_t c = placed[a];
            if (l.empty()) {
                f.se[c] = infinity;
                continue;
            }
            // Solving for a unit vector gives one column of the inverse, whose own entry is the
            // variance. An information of 4 gives 1/4 and a standard error of 0.5.
            std::vector<double> unit(placed.size(), 0.0);
            unit[a] = 1;
            solve(l, placed.size(), unit);
            f.se[c] = std::sqrt(unit[a]);
        }
    }
    // A standard error wider than the range the parameter may take says the
    // data do not place it either.
    for (std::size_t c : varying) {
        if (f.estimate[c] != Estimate::estimated) continue;
        // With bounds 0 and 1, an error of 3 says nothing of the place within them. The negation
        // also catches a NaN.
        if (!(f.se[c] <= hi[c] - lo[c])) f.estimate[c] = Estimate::no_information;
    }
    // A parameter placed by its ridge still has a definite maximum, so it does not turn the status
    // to flat.
    if (f.status == Status::converged)
        for (std::size_t c : varying)
            if (f.estimate[c] == Estimate::no_information && ridge[c] == 0) f.status = Status::flat;

    // After a runaway the loop leaves theta at the limit, unlike the early return for separated
    // data, which sets it infinite.
    f.theta = x;
    f.log_likelihood = e.log_likelihood;
    f.objective = objective;
    return f;
}

// Gives the verdict in words unless the parameter was estimated; otherwise three significant
// digits, so 0.012345 reads 0.0123. An index past the fit's vectors reads as 0.
std::string se_text(const Fit& fit, std::size_t parameter) {
    const Estimate e = parameter < fit.estimate.size() ? fit.estimate[parameter] : Estimate::estimated;
    if (e != Estimate::estimated) return estimate_text(e);
    const double se = parameter < fit.se.size() ? fit.se[parameter] : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", se);
    return buf;
}

}  // namespace stats
