/*
 * Carries market's fixed pair of coefficients to the stats solver and its result back.
 */
#include "logit.h"

namespace market {

LogitFit fit_logit(const ChoiceSets& sets, const Coefficients& start, double cap) {
    LogitFit out;
    out.theta = start;
    // Without sets the start comes back as theta, with status no_races.
    if (sets.sets() == 0) return out;
    stats::Settings settings;
    settings.max_iterations = 200;
    settings.limit = cap;
    stats::ChoiceSets const& layout = sets.layout;
    // Only the first dims values are passed, so with one covariate theta[1] keeps its start value.
    std::vector<double> from(start.begin(), start.begin() + sets.dims);
    const stats::Fit f = stats::fit(layout, {}, from, settings);
    out.status = f.status;
    out.log_likelihood = f.log_likelihood;
    out.iterations = f.iterations;
    for (std::size_t k = 0; k < f.theta.size() && k < 2; ++k) {
        out.theta[k] = f.theta[k];
        out.se[k] = f.se[k];
        out.estimate[k] = f.estimate[k];
    }
    return out;
}

}  // namespace market
