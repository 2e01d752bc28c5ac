/*
 * Fits one number, beta, to past races, turns ratings into win chances with it, and sums up how
 * well the ratings have done. Races that count go to the solver as choice sets; the fit that comes
 * back is then needed by the report, for its pseudo R2 and for the line its bins are worked out
 * on. The report can use a fit of its own races or one made elsewhere, and both ways share the
 * same tally. The text lines are made last, from the finished report alone. What makes a race
 * count is decided in one place, winner_of, so the fit, the rates and the bins agree on it.
 */
#include "fair_odds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The counted races as choice sets of one feature, the rating: one
// alternative per dog not scratched, the winner chosen.
stats::ChoiceSets counted_sets(const std::vector<RaceOutcome>& races) {
    stats::ChoiceSets sets;
    sets.parameters = 1;
    for (const RaceOutcome& race : races) {
        if (!counted(race)) continue;
        // A set must be opened before its dogs are added. The counted() test above ensures that
        // exactly one of them is marked as chosen.
        sets.begin_set();
        for (const RunnerOutcome& r : race.runners)
            if (!r.scratched) sets.add({{0, r.rating}}, 0, r.finish == 1);
    }
    return sets;
}

}  // namespace

std::string fixed_figure(double v, int decimals) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // The sign goes only when no digit but zero is left: -0.004 at 2 decimals gives "-0.00" and
    // becomes "0.00", while "-0.01" keeps its sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string significant_figure(double v, int digits) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    std::string s = buf;
    // An exact match is enough, as %g drops trailing zeros and writes small values with an
    // exponent instead of rounding them to zero.
    if (s == "-0") s = "0";
    return s;
}

std::vector<double> fair_probabilities(const std::vector<double>& ratings, const std::vector<bool>& scratched,
                                       double beta) {
    std::vector<double> p(ratings.size(), no_probability);
    bool any = false;
    double base = 0;
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        // A dog beyond the end of `scratched` is taken as running.
        if (i < scratched.size() && scratched[i]) continue;
        // The base is the rating with the largest beta * rating: the highest for a beta of 0 or
        // more, the lowest for a negative one.
        if (!any || (beta >= 0 ? ratings[i] > base : ratings[i] < base)) base = ratings[i];
        any = true;
    }
    if (!any) return p;
    // At an infinite beta only the dogs at the extreme keep a share.
    std::vector<double> u;
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        if (i < scratched.size() && scratched[i]) continue;
        // Only rating gaps matter to the shares, so taking off the base changes nothing but keeps
        // each exponent at 0 or below, where exp cannot overflow. Ratings 126 and 116 at beta 0.02
        // give 0 and -0.2, hence shares of about 0.55 and 0.45. Infinite beta has its own case
        // because infinity times a gap of 0 is not a number.
        u.push_back(std::isinf(beta) ? (ratings[i] == base ? 0.0 : -infinity) : beta * (ratings[i] - base));
    }
    stats::softmax(u);
    // u holds the running dogs only, so k moves on just for those, in the order u was filled.
    std::size_t k = 0;
    for (std::size_t i = 0; i < ratings.size(); ++i)
        if (!(i < scratched.size() && scratched[i])) p[i] = u[k++];
    return p;
}

std::vector<double> fair_probabilities(const RaceOutcome& race, double beta) {
    std::vector<double> ratings;
    std::vector<bool> scratched;
    for (const RunnerOutcome& r : race.runners) {
        ratings.push_back(r.rating);
        scratched.push_back(r.scratched);
    }
    return fair_probabilities(ratings, scratched, beta);
}

double fair_price(double p) {
    return p > 0 ? 1.0 / p : 0.0;
}

std::optional<double> overlay_edge(double price, double p) {
    // Written as "not above 0" so that a value that is not a number is turned away too.
    if (!(price > 0) || !(p > 0)) return std::nullopt;
    return price * p - 1.0;
}

int runners_left(const RaceOutcome& race) {
    int n = 0;
    for (const RunnerOutcome& r : race.runners) n += !r.scratched;
    return n;
}

int winners(const RaceOutcome& race) {
    int n = 0;
    for (const RunnerOutcome& r : race.runners) n += !r.scratched && r.finish == 1;
    return n;
}

bool dead_heat_for_first(const RaceOutcome& race) {
    return winners(race) > 1 && runners_left(race) >= 2;
}

int winner_of(const RaceOutcome& race) {
    int winner = -1, winners = 0;
    for (std::size_t i = 0; i < race.runners.size(); ++i) {
        if (race.runners[i].scratched || race.runners[i].finish != 1) continue;
        winner = int(i);
        ++winners;
    }
    // With several winners the index kept is merely the last one, so it is given out only when the
    // count is exactly one. A lone dog left in the race gives -1 even if it finished first.
    return winners == 1 && runners_left(race) >= 2 ? winner : -1;
}

bool counted(const RaceOutcome& race) {
    return winner_of(race) >= 0;
}

int top_pick(const RaceOutcome& race) {
    int best = -1;
    for (std::size_t i = 0; i < race.runners.size(); ++i) {
        if (race.runners[i].scratched) continue;
        // The strict comparison is what leaves a tie with the earlier dog.
        if (best < 0 || race.runners[i].rating > race.runners[best].rating) best = int(i);
    }
    return best;
}

BetaFit fit_beta(const std::vector<RaceOutcome>& races) {
    BetaFit fit;
    const stats::ChoiceSets sets = counted_sets(races);
    // The untouched BetaFit already says no_races with beta 0.
    if (sets.sets() == 0) return fit;
    stats::Settings settings;
    settings.max_iterations = 200;
    settings.limit = beta_cap;
    const stats::Fit f = stats::fit(sets, {}, {0}, settings);
    fit.status = f.status;
    fit.beta = f.theta[0];
    fit.beta_se = f.se[0];
    fit.log_likelihood = f.log_likelihood;
    fit.iterations = f.iterations;
    // Run to the cap: the maximum lies beyond it.
    if (f.status == FitStatus::diverging && std::isfinite(fit.beta)) fit.beta = fit.beta > 0 ? infinity : -infinity;
    return fit;
}

double line_beta(int races, const BetaFit& fit) {
    // Both conditions must hold: a converged fit on 29 races still gives default_beta.
    return races >= min_fit_races && fit.status == FitStatus::converged ? fit.beta : default_beta;
}

namespace {

RecordReport report_of(const std::vector<RaceOutcome>& races, int unread_files, const BetaFit& fit,
                       const int* fit_races) {
    RecordReport rep;
    rep.skipped = unread_files;
    rep.fit = fit;
    double price_sum = 0, chance_sum = 0;
    for (const RaceOutcome& race : races) {
        // Tested before counted(), which also refuses a dead heat and would skip the race without
        // settling its bet.
        if (dead_heat_for_first(race)) {
            // Out of the fit and the rates; the top pick's bet still settles.
            ++rep.skipped;
            ++rep.dead_heats;
            const RunnerOutcome& pick = race.runners[top_pick(race)];
            if (pick.price > 1) {
                ++rep.roi_bets;
                // Two winners at a price of 6 return 3 for the stake of 1.
                if (pick.finish == 1) price_sum += pick.price / winners(race);
            }
            continue;
        }
        if (!counted(race)) {
            ++rep.skipped;
            continue;
        }
        ++rep.races;
        int n = runners_left(race);
        // The yardstick is a blind pick: a field of 8 adds 0.125 here and ln(1/8), about -2.08,
        // below.
        chance_sum += 1.0 / n;
        rep.null_log_likelihood += std::log(1.0 / n);
        const RunnerOutcome& pick = race.runners[top_pick(race)];
        bool won = pick.finish == 1;
        rep.top_pick_wins += won;
        if (pick.price > 1) {
            ++rep.roi_bets;
            if (won) price_sum += pick.price;
        }
    }
    if (rep.races > 0) {
        rep.top_pick_win_rate = double(rep.top_pick_wins) / rep.races;
        rep.chance_win_rate = chance_sum / rep.races;
        // The divisor is never 0, since a counted race has at least 2 dogs and adds ln(1/2) or
        // less. Log-likelihoods of -180 against -200 give 0.1.
        rep.pseudo_r2 = 1.0 - rep.fit.log_likelihood / rep.null_log_likelihood;
    }
    // Each bet stakes 1: 10 bets returning 12 in all give 0.2.
    if (rep.roi_bets > 0) rep.top_pick_roi = price_sum / rep.roi_bets - 1.0;

    static const double edges[7] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 1};
    for (std::size_t b = 0; b < rep.bins.size(); ++b) rep.bins[b].low = edges[b], rep.bins[b].high = edges[b + 1];
    // The number of races behind the fit decides, not the number reported on, when the fit came
    // from elsewhere.
    rep.bin_beta = line_beta(fit_races ? *fit_races : rep.races, rep.fit);
    for (const RaceOutcome& race : races) {
        if (!counted(race)) continue;
        std::vector<double> p = fair_probabilities(race, rep.bin_beta);
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (race.runners[i].scratched) continue;
            // A chance on an edge goes to the upper bin, and the loop's stop at the last bin keeps
            // p = 1 in it. For example, 0.25 passes 0.1 and 0.2 and ends in bin 2.
            std::size_t b = 0;
            while (b + 1 < rep.bins.size() && p[i] >= edges[b + 1]) ++b;
            rep.bins[b].dogs += 1;
            rep.bins[b].expected += p[i];
            rep.bins[b].wins += race.runners[i].finish == 1;
        }
    }
    return rep;
}

}  // namespace

RecordReport record_report(const std::vector<RaceOutcome>& races, int unread_files) {
    return report_of(races, unread_files, fit_beta(races), nullptr);
}

RecordReport record_report_on(const std::vector<RaceOutcome>& races, const BetaFit& fit, int fit_races,
                              int unread_files) {
    BetaFit here = fit;
    // The fit's own figure belongs to other races, so the sum starts afresh. It uses fit.beta even
    // where the bins fall back to default_beta; at an infinite beta, a winner given no chance
    // makes it -inf.
    here.log_likelihood = 0;
    for (const RaceOutcome& race : races)
        if (counted(race)) here.log_likelihood += std::log(fair_probabilities(race, fit.beta)[winner_of(race)]);
    return report_of(races, unread_files, here, &fit_races);
}

std::vector<std::string> record_lines(const RecordReport& rep) {
    std::vector<std::string> out;
    out.push_back("races: " + std::to_string(rep.races));
    out.push_back("skipped: " + std::to_string(rep.skipped));
    out.push_back("dead_heats: " + std::to_string(rep.dead_heats));
    out.push_back("top_pick_wins: " + std::to_string(rep.top_pick_wins));
    if (rep.races > 0) {
        out.push_back("top_pick_win_rate: " + fixed_figure(rep.top_pick_win_rate, 4));
        out.push_back("chance_win_rate: " + fixed_figure(rep.chance_win_rate, 4));
    }
    out.push_back("roi_bets: " + std::to_string(rep.roi_bets));
    if (rep.roi_bets > 0) out.push_back("top_pick_roi: " + fixed_figure(rep.top_pick_roi, 4));
    if (rep.races > 0) {
        out.push_back("beta: " + significant_figure(rep.fit.beta, 6));
        out.push_back("beta_se: " + significant_figure(rep.fit.beta_se, 3));
        out.push_back("log_likelihood: " + fixed_figure(rep.fit.log_likelihood, 1));
        out.push_back("pseudo_r2: " + fixed_figure(rep.pseudo_r2, 4));
        if (rep.fit.status != FitStatus::converged)
            out.push_back(std::string("fit_status: ") + stats::status_text(rep.fit.status));
    }
    // The bins are printed even with no counted race, then all zeros.
    out.push_back("bin,dogs,expected,actual");
    for (const ProbabilityBin& b : rep.bins) {
        out.push_back(fixed_figure(b.low, 1) + "-" + fixed_figure(b.high, 1) + "," + std::to_string(b.dogs) + "," +
                      fixed_figure(b.expected, 2) + "," + std::to_string(b.wins));
    }
    return out;
}
