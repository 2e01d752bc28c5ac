/*
 * Fits a conditional logit of one or two coefficients by climbing its log-likelihood. evaluate
 * makes one pass over the choice sets and returns the value, slope and information together, which
 * fit_logit asks for again at every trial point. The information matrix gives the Newton step,
 * decides whether that step can be trusted, and at the end yields the standard errors.
 */
#include "logit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace market {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

double determinant(const std::array<Coefficients, 2>& m, int dims) {
    return dims == 1 ? m[0][0] : m[0][0] * m[1][1] - m[0][1] * m[1][0];
}

// The Newton step: information^-1 slope.
Coefficients newton_step(const Curvature& c, int dims) {
    const auto& m = c.information;
    if (dims == 1) return {c.slope[0] / m[0][0], 0};
    const double det = determinant(m, 2);
    return {(m[1][1] * c.slope[0] - m[0][1] * c.slope[1]) / det, (m[0][0] * c.slope[1] - m[1][0] * c.slope[0]) / det};
}

// Singular for the fit: the determinant is lost against the diagonal.
bool singular(const std::array<Coefficients, 2>& m, int dims) {
    // The test is relative, so rescaling a covariate does not change the verdict. With a unit
    // diagonal and off-diagonal r the determinant is 1 - r * r, and the matrix counts as singular
    // once that is 1e-10 or less. The negated comparisons make a NaN singular too. With one
    // covariate only the sign of the entry matters.
    const double scale = dims == 1 ? m[0][0] : m[0][0] * m[1][1];
    return !(scale > 0) || !(determinant(m, dims) > 1e-10 * scale);
}

}  // namespace

Curvature evaluate(const ChoiceSets& sets, const Coefficients& theta) {
    Curvature c;
    const std::size_t d = static_cast<std::size_t>(sets.dims);
    std::vector<double> u;
    for (std::size_t s = 0; s < sets.sets(); ++s) {
        const std::size_t begin = sets.start[s];
        const std::size_t end = s + 1 < sets.sets() ? sets.start[s + 1] : sets.alternatives();
        u.resize(end - begin);
        double top = -infinity;
        for (std::size_t j = begin; j < end; ++j) {
            double v = theta[0] * sets.x[j * d];
            if (d == 2) v += theta[1] * sets.x[j * d + 1];
            u[j - begin] = v;
            top = std::max(top, v);
        }
        double z = 0;
        // Subtracting top keeps exp from overflowing, and the best alternative contributes exactly
        // 1. Utilities 1000 and 999 become 1 and 0.368, so z is 1.368. Each u now holds an
        // unnormalised weight, which the two loops below divide by z.
        for (double& v : u) z += v = std::exp(v - top);
        double m0 = 0, m1 = 0;
        for (std::size_t j = begin; j < end; ++j) {
            const double w = u[j - begin] / z;
            m0 += w * sets.x[j * d];
            if (d == 2) m1 += w * sets.x[j * d + 1];
        }
        double v00 = 0, v01 = 0, v11 = 0;
        // Second pass, because the spread is taken about the weighted means m0 and m1, which must
        // be complete first.
        for (std::size_t j = begin; j < end; ++j) {
            const double w = u[j - begin] / z;
            const double a = sets.x[j * d] - m0;
            v00 += w * a * a;
            if (d == 2) {
                const double b = sets.x[j * d + 1] - m1;
                v01 += w * a * b;
                v11 += w * b * b;
            }
        }
        // chosen indexes the whole list of alternatives, not the set, so begin is not added. The
        // utility is computed again because u was overwritten with weights.
        const std::size_t w = sets.chosen[s];
        double uw = theta[0] * sets.x[w * d];
        if (d == 2) uw += theta[1] * sets.x[w * d + 1];
        c.log_likelihood += uw - top - std::log(z);
        c.slope[0] += sets.x[w * d] - m0;
        c.information[0][0] += v00;
        if (d == 2) {
            c.slope[1] += sets.x[w * d + 1] - m1;
            c.information[0][1] += v01;
            c.information[1][1] += v11;
        }
    }
    // The loop fills just the upper off-diagonal entry; newton_step and determinant read both.
    c.information[1][0] = c.information[0][1];
    return c;
}

// Each round takes a step, halves it until the likelihood does not fall, then tests for the end.
// theta and at move together, so at always describes the current theta. Without sets the result
// keeps the start, zero errors and no_races.
LogitFit fit_logit(const ChoiceSets& sets, const Coefficients& start, double cap) {
    LogitFit fit;
    fit.theta = start;
    if (sets.sets() == 0) return fit;
    const int dims = sets.dims;
    Curvature at = evaluate(sets, start);
    fit.log_likelihood = at.log_likelihood;
    if (singular(at.information, dims)) {
        fit.status = FitStatus::flat;
        fit.se = {infinity, infinity};
        return fit;
    }
    Coefficients theta = start;
    fit.status = FitStatus::not_converged;
    for (fit.iterations = 1; fit.iterations <= 200; ++fit.iterations) {
        // Where the information is singular there is no inverse to use, so the climb follows the
        // raw slope and leaves its length to the halving below.
        Coefficients step = singular(at.information, dims) ? at.slope : newton_step(at, dims);
        // Half the Newton decrement is what the step would gain: when it is
        // nothing, theta is the maximum already.
        if (!singular(at.information, dims) && (step[0] * at.slope[0] + step[1] * at.slope[1]) / 2 < 1e-12) {
            fit.status = FitStatus::converged;
            break;
        }
        Coefficients next = theta;
        Curvature there = at;
        bool uphill = false;
        for (int halvings = 0; halvings < 60; ++halvings) {
            // The trial point is clamped, not the step, so halving still shrinks the distance from
            // theta. An equal likelihood is accepted, and a NaN one fails the comparison and
            // halves again.
            for (int k = 0; k < dims; ++k) next[k] = std::clamp(theta[k] + step[k], -cap, cap);
            there = evaluate(sets, next);
            if (there.log_likelihood >= at.log_likelihood) {
                uphill = true;
                break;
            }
            step[0] /= 2, step[1] /= 2;
        }
        if (!uphill) {  // no step uphill is left: theta is the maximum
            fit.status = FitStatus::converged;
            break;
        }
        double moved = 0;
        // The move is relative for coefficients above 1 in size and absolute below, so one near
        // zero does not keep the loop running.
        for (int k = 0; k < dims; ++k) moved = std::max(moved, std::fabs(next[k] - theta[k]) / std::max(1.0, std::fabs(theta[k])));
        theta = next;
        at = there;
        bool at_cap = false;
        // Being at the cap is not enough: the slope must still point outwards. At theta 100 a
        // slope of 0.3 means diverging, while -0.3 lets the next step come back inside.
        for (int k = 0; k < dims; ++k) at_cap |= std::fabs(theta[k]) >= cap && at.slope[k] * theta[k] > 0;
        if (at_cap) {
            fit.status = FitStatus::diverging;
            break;
        }
        if (moved <= 1e-10) {
            fit.status = FitStatus::converged;
            break;
        }
    }
    fit.theta = theta;
    fit.log_likelihood = at.log_likelihood;
    if (fit.status == FitStatus::diverging || singular(at.information, dims)) {
        fit.se = {infinity, infinity};
    } else {
        const auto& m = at.information;
        const double det = determinant(m, dims);
        // The variances are the diagonal of the inverse matrix, hence the swapped entries m[1][1]
        // and m[0][0] over the determinant.
        fit.se = dims == 1 ? Coefficients{1 / std::sqrt(m[0][0]), 0}
                           : Coefficients{std::sqrt(m[1][1] / det), std::sqrt(m[0][0] / det)};
    }
    return fit;
}

}  // namespace market
