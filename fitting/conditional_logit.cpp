#include "conditional_logit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "../engine/fair_odds.h"

namespace fitting {

namespace {

constexpr int n = parameter_count;

// The log-likelihood, its slope and the information matrix (the covariance,
// under the fitted probabilities, of each field's slopes of beta * s_i).
struct Evaluation {
    double ll = 0;
    std::vector<double> slope = std::vector<double>(n);
    std::vector<double> information = std::vector<double>(n * n);  // upper triangle filled
};

// The dogs' slopes of beta * s_i: s_i for beta, beta * value for a point.
struct Slopes {
    int count = 0;
    int index[10];
    double value[10];
};

Slopes slopes(const DogFeatures& d, double beta, double s) {
    Slopes out;
    out.index[0] = 0;
    out.value[0] = s;
    out.count = 1;
    for (int k = 0; k < d.count; ++k) {
        out.index[out.count] = 1 + d.index[k];
        out.value[out.count] = beta * d.value[k];
        ++out.count;
    }
    return out;
}

// One pass over the races: with `full` the slope and the information too.
void evaluate(const FieldSet& fields, const std::vector<double>& x, bool full, Evaluation& e) {
    const double beta = x[0];
    const double* points = x.data() + 1;
    e.ll = 0;
    if (full) {
        std::fill(e.slope.begin(), e.slope.end(), 0.0);
        std::fill(e.information.begin(), e.information.end(), 0.0);
    }
    std::vector<double> s, p, mean(n, 0.0);
    std::vector<int> touched;
    std::vector<char> seen(n, 0);
    for (std::size_t r = 0; r < fields.races(); ++r) {
        const std::size_t lo = fields.first[r], hi = fields.first[r + 1];
        s.resize(hi - lo);
        p.resize(hi - lo);
        double top = -std::numeric_limits<double>::infinity();
        for (std::size_t i = lo; i < hi; ++i) {
            s[i - lo] = score(fields.dogs[i], points);
            top = std::max(top, beta * s[i - lo]);
        }
        double z = 0;
        for (std::size_t i = 0; i < s.size(); ++i) z += p[i] = std::exp(beta * s[i] - top);
        const std::size_t w = fields.winner[r] - lo;
        e.ll += beta * s[w] - top - std::log(z);
        if (!full) continue;
        touched.clear();
        for (std::size_t i = lo; i < hi; ++i) {
            const double pi = p[i - lo] / z;
            const Slopes d = slopes(fields.dogs[i], beta, s[i - lo]);
            for (int a = 0; a < d.count; ++a) {
                const int ia = d.index[a];
                if (!seen[ia]) seen[ia] = 1, touched.push_back(ia);
                mean[ia] += pi * d.value[a];
                if (i - lo == w) e.slope[ia] += d.value[a];
                for (int b = 0; b < d.count; ++b) {
                    const int ib = d.index[b];
                    if (ib >= ia) e.information[ia * n + ib] += pi * d.value[a] * d.value[b];
                }
            }
        }
        for (int ia : touched) {
            e.slope[ia] -= mean[ia];
            for (int ib : touched)
                if (ib >= ia) e.information[ia * n + ib] -= mean[ia] * mean[ib];
        }
        for (int ia : touched) mean[ia] = 0, seen[ia] = 0;
    }
}

double penalty(const LogitProblem& pr, const std::vector<double>& x) {
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += pr.ridge[j] * (x[j] - pr.centre[j]) * (x[j] - pr.centre[j]);
    return sum / 2;
}

// The Cholesky factor of the symmetric matrix a (m x m, upper triangle
// read) in place as a lower triangle; false when it is not positive definite.
bool cholesky(std::vector<double>& a, int m) {
    for (int j = 0; j < m; ++j) {
        double d = a[j * m + j];
        for (int k = 0; k < j; ++k) d -= a[j * m + k] * a[j * m + k];
        if (!(d > 0)) return false;
        d = std::sqrt(d);
        a[j * m + j] = d;
        for (int i = j + 1; i < m; ++i) {
            double v = a[j * m + i];  // the upper triangle's (j, i)
            for (int k = 0; k < j; ++k) v -= a[i * m + k] * a[j * m + k];
            a[i * m + j] = v / d;
        }
    }
    return true;
}

void solve(const std::vector<double>& l, int m, std::vector<double>& b) {
    for (int i = 0; i < m; ++i) {
        double v = b[i];
        for (int k = 0; k < i; ++k) v -= l[i * m + k] * b[k];
        b[i] = v / l[i * m + i];
    }
    for (int i = m - 1; i >= 0; --i) {
        double v = b[i];
        for (int k = i + 1; k < m; ++k) v -= l[k * m + i] * b[k];
        b[i] = v / l[i * m + i];
    }
}

// The matrix of the free parameters, penalised, factored; a matrix that is
// not positive definite (a parameter the data and the ridge say nothing
// about) gets a growing multiple of its diagonal added until it is.
std::vector<double> factored(const Evaluation& e, const LogitProblem& pr, const std::vector<int>& free) {
    const int m = static_cast<int>(free.size());
    double scale = 0;
    for (int a = 0; a < m; ++a) scale = std::max(scale, e.information[free[a] * n + free[a]] + pr.ridge[free[a]]);
    if (!(scale > 0)) scale = 1;
    for (double damping = 0;; damping = damping ? damping * 10 : 1e-12 * scale) {
        std::vector<double> h(m * m);
        for (int a = 0; a < m; ++a)
            for (int b = a; b < m; ++b) {
                const int ia = free[a], ib = free[b];
                h[a * m + b] = e.information[std::min(ia, ib) * n + std::max(ia, ib)];
            }
        for (int a = 0; a < m; ++a) h[a * m + a] += pr.ridge[free[a]] + damping;
        if (cholesky(h, m)) return h;
    }
}

}  // namespace

void add_race(FieldSet& fields, const std::vector<DogFeatures>& runners, std::size_t winner) {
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
        pr.ridge[1 + p] = p == turn_weight ? 0 : weight;
    }
    return pr;
}

double log_likelihood(const FieldSet& fields, const std::vector<double>& x) {
    Evaluation e;
    evaluate(fields, x, false, e);
    return e.ll;
}

LogitFit fit_logit(const FieldSet& fields, const LogitProblem& pr, std::vector<double> x, const FitProgress& progress) {
    LogitFit fit;
    for (int j = 0; j < n; ++j) x[j] = std::clamp(x[j], pr.low[j], pr.high[j]);
    Evaluation e;
    evaluate(fields, x, true, e);
    double objective = e.ll - penalty(pr, x);
    std::vector<int> free;
    for (fit.iterations = 1; fit.iterations <= 100; ++fit.iterations) {
        if (progress && !progress(fit.iterations)) {
            fit.stopped = true;
            break;
        }
        std::vector<double> g(n);
        for (int j = 0; j < n; ++j) g[j] = e.slope[j] - pr.ridge[j] * (x[j] - pr.centre[j]);
        // Held: fixed parameters, and those at a bound the slope pushes against.
        free.clear();
        for (int j = 0; j < n; ++j) {
            const double near = 1e-9 * std::max(1.0, pr.high[j] - pr.low[j]);
            const bool at_low = x[j] <= pr.low[j] + near && g[j] <= 0;
            const bool at_high = x[j] >= pr.high[j] - near && g[j] >= 0;
            if (pr.low[j] < pr.high[j] && !at_low && !at_high) free.push_back(j);
        }
        if (free.empty()) {
            fit.converged = true;
            break;
        }
        const int m = static_cast<int>(free.size());
        std::vector<double> l = factored(e, pr, free);
        std::vector<double> step(m);
        for (int a = 0; a < m; ++a) step[a] = g[free[a]];
        solve(l, m, step);
        double decrement = 0;  // the rise a full Newton step promises, twice over
        for (int a = 0; a < m; ++a) decrement += step[a] * g[free[a]];
        // Close enough: this step is the last (near the maximum Newton's
        // error is about the square of the last one's).
        const bool last = decrement < 1e-12 * (1 + std::fabs(objective));
        if (decrement <= 0) {
            fit.converged = true;
            break;
        }
        bool moved = false;
        std::vector<double> next = x;
        for (double t = 1; t > 1e-12; t /= 2) {
            for (int a = 0; a < m; ++a) {
                const int j = free[a];
                next[j] = std::clamp(x[j] + t * step[a], pr.low[j], pr.high[j]);
            }
            const double there = log_likelihood(fields, next) - penalty(pr, next);
            // The last step is taken when it loses no more than rounding:
            // its rise is below what the sums can tell.
            if (there > objective || (last && t == 1 && there >= objective - 1e-12 * (1 + std::fabs(objective)))) {
                moved = true;
                x = next;
                objective = there;
                break;
            }
        }
        if (!moved) {
            fit.converged = true;  // no step uphill is left
            break;
        }
        evaluate(fields, x, true, e);
        if (last) {
            fit.converged = true;
            break;
        }
    }
    if (fit.iterations > 100) fit.iterations = 100;

    fit.se.assign(n, 0);
    std::vector<int> varying;
    for (int j = 0; j < n; ++j)
        if (pr.low[j] < pr.high[j]) varying.push_back(j);
    if (!varying.empty()) {
        const int m = static_cast<int>(varying.size());
        std::vector<double> l = factored(e, pr, varying);
        for (int a = 0; a < m; ++a) {
            std::vector<double> unit(m, 0.0);
            unit[a] = 1;
            solve(l, m, unit);
            fit.se[varying[a]] = std::sqrt(unit[a]);
        }
    }
    fit.x = std::move(x);
    fit.log_likelihood = e.ll;
    fit.objective = objective;
    return fit;
}

}  // namespace fitting
