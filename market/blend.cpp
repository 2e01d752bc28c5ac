/*
 * Turns board prices into implied chances, lays races out as choice sets for fit_logit, and builds
 * and scores the lines the fitted coefficients give. Fits and scores pass over a race that fails
 * priced_race, so no logarithm is taken of a missing price. line_of builds both the blended line
 * and the market-only line, the second with beta at 0. The covariate order in add_race has to
 * match the order in which the fit functions read theta back.
 */
#include "blend.h"

#include <cmath>

#include "logit.h"

namespace market {

namespace {

// The race's choice set for a fit: one alternative per dog not scratched,
// the winner chosen; covariates (rating, ln q) or ln q alone.
void add_race(ChoiceSets& sets, const RaceOutcome& race, bool with_rating) {
    const std::vector<double> q = implied_chances(race);
    sets.begin_set();
    for (std::size_t i = 0; i < race.runners.size(); ++i) {
        const RunnerOutcome& r = race.runners[i];
        // A scratched dog's q is only the no_probability marker, so it must be skipped before the
        // logarithm.
        if (r.scratched) continue;
        const bool won = r.finish == 1;
        if (with_rating)
            sets.add(r.rating, std::log(q[i]), won);
        else
            sets.add(std::log(q[i]), 0, won);
    }
}

ChoiceSets priced_sets(const std::vector<RaceOutcome>& races, bool with_rating) {
    ChoiceSets sets;
    // Set before any race is added, because ChoiceSets::add keeps only the first dims covariates
    // of a row.
    sets.dims = with_rating ? 2 : 1;
    for (const RaceOutcome& race : races)
        if (priced_race(race)) add_race(sets, race, with_rating);
    return sets;
}

// softmax of a + b ln q over the dogs not scratched.
std::vector<double> line_of(const RaceOutcome& race, double beta, double gamma) {
    // An unpriced race gives an empty q here, and the empty vector is passed straight on to the
    // caller.
    std::vector<double> q = implied_chances(race);
    if (q.empty()) return q;
    std::vector<double> u;
    for (std::size_t i = 0; i < q.size(); ++i)
        if (!race.runners[i].scratched) u.push_back(beta * race.runners[i].rating + gamma * std::log(q[i]));
    stats::softmax(u);
    // u holds the runners only, so k walks it separately from i: with dog 1 of three scratched,
    // u[0] goes to q[0] and u[1] to q[2].
    std::size_t k = 0;
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = race.runners[i].scratched ? no_probability : u[k++];
    return q;
}

}  // namespace

bool fully_priced(const RaceOutcome& race) {
    int running = 0;
    for (const RunnerOutcome& r : race.runners) {
        if (r.scratched) continue;
        // Written as a negation so that a NaN price is refused as well.
        if (!(r.price > 0)) return false;
        ++running;
    }
    // A race with every dog scratched is not priced, which keeps the sum in implied_chances above
    // 0.
    return running > 0;
}

std::vector<double> implied_chances(const RaceOutcome& race) {
    if (!fully_priced(race)) return {};
    std::vector<double> q(race.runners.size(), no_probability);
    double sum = 0;
    for (const RunnerOutcome& r : race.runners)
        if (!r.scratched) sum += 1 / r.price;
    // Prices 2, 3 and 4 sum to 1/2 + 1/3 + 1/4 = 13/12, so q is 6/13, 4/13 and 3/13, about 0.46,
    // 0.31 and 0.23.
    for (std::size_t i = 0; i < q.size(); ++i)
        if (!race.runners[i].scratched) q[i] = (1 / race.runners[i].price) / sum;
    return q;
}

std::vector<double> blend_probabilities(const RaceOutcome& race, double beta, double gamma) {
    return line_of(race, beta, gamma);
}

std::vector<double> market_probabilities(const RaceOutcome& race, double g) {
    return line_of(race, 0, g);
}

bool priced_race(const RaceOutcome& race) {
    return counted(race) && fully_priced(race);
}

BlendFit fit_blend(const std::vector<RaceOutcome>& races) {
    return fit_blend_sets(priced_sets(races, true), 0, 1);
}

// The caller's sets need dims = 2; at the default of 1, add would keep the rating and drop ln q.
void add_priced_race(ChoiceSets& sets, const RaceOutcome& race) {
    if (priced_race(race)) add_race(sets, race, true);
}

BlendFit fit_blend_sets(const ChoiceSets& sets, double beta_from, double gamma_from) {
    const LogitFit f = fit_logit(sets, {beta_from, gamma_from});
    BlendFit out;
    out.status = f.status;
    // Each race was added as one set, so the set count is the race count.
    out.races = static_cast<int>(sets.sets());
    out.beta = f.theta[0], out.gamma = f.theta[1];
    out.beta_se = f.se[0], out.gamma_se = f.se[1];
    out.log_likelihood = f.log_likelihood;
    out.estimate = f.estimate;
    return out;
}

std::string blend_fault(const BlendFit& fit) {
    if (fit.races < min_blend_races || blend_in_use(fit)) return "";
    return stats::status_text(fit.status);
}

bool blend_in_use(const BlendFit& fit) {
    return fit.races >= min_blend_races && fit.status == FitStatus::converged;
}

PowerFit fit_market_power(const std::vector<RaceOutcome>& races) {
    return fit_power_sets(priced_sets(races, false), 1);
}

void add_power_race(ChoiceSets& sets, const RaceOutcome& race) {
    if (priced_race(race)) add_race(sets, race, false);
}

PowerFit fit_power_sets(const ChoiceSets& sets, double g_from) {
    // With dims = 1 only g_from reaches the solver; the 0 merely fills the second place.
    const LogitFit f = fit_logit(sets, {g_from, 0});
    PowerFit out;
    out.status = f.status;
    out.races = static_cast<int>(sets.sets());
    out.g = f.theta[0], out.g_se = f.se[0];
    out.log_likelihood = f.log_likelihood;
    return out;
}

double blend_log_likelihood(const std::vector<RaceOutcome>& races, double beta, double gamma) {
    double ll = 0;
    for (const RaceOutcome& race : races)
        if (priced_race(race)) ll += std::log(line_of(race, beta, gamma)[static_cast<std::size_t>(winner_of(race))]);
    return ll;
}

double market_log_likelihood(const std::vector<RaceOutcome>& races, double g) {
    return blend_log_likelihood(races, 0, g);
}

double priced_null_log_likelihood(const std::vector<RaceOutcome>& races) {
    double ll = 0;
    // A race with six runners adds ln(1/6), about -1.79.
    for (const RaceOutcome& race : races)
        if (priced_race(race)) ll += std::log(1.0 / runners_left(race));
    return ll;
}

double blend_brier(const std::vector<RaceOutcome>& races, double beta, double gamma) {
    double sum = 0;
    int n = 0;
    for (const RaceOutcome& race : races) {
        if (!priced_race(race)) continue;
        const std::vector<double> p = line_of(race, beta, gamma);
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (race.runners[i].scratched) continue;
            const double won = race.runners[i].finish == 1 ? 1 : 0;
            sum += (p[i] - won) * (p[i] - won);
        }
        ++n;
    }
    // The sum is divided by races, not dogs: chances 0.5, 0.3 and 0.2 with the first dog winning
    // score 0.25 + 0.09 + 0.04 = 0.38. Without a priced race the result is 0.
    return n > 0 ? sum / n : 0;
}

}  // namespace market
