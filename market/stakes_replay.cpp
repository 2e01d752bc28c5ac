/*
 * Replays staking over past races in date order, betting each day on lines fitted only to the
 * races of earlier days. replay_stakes drives it: it feeds the fits at the start of a day,
 * bet_race stakes one race as shares of the bank, and book moves the bank of the line and of the
 * market-only baseline. Money is kept as logarithms of multiples of the starting bank, with minus
 * infinity for nothing, so long runs cannot overflow; replay_lines turns them back into amounts
 * for the report. roi_interval resamples whole days for the spread of the return. The last part
 * checks, reads and writes the settings.
 */
#include "stakes_replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <cstdio>

#include "blend.h"
#include "logit.h"
#include "market_record.h"

namespace market {

namespace {

// The lines are fitted again at the start of a day once the races before
// it are this many times those of the last fit (so every day in a small
// folder, and about 200 times over 20,000 races).
constexpr double refit_growth = 1.05;

// bet_race divides by the number of winners, so a race without one must not get past this test.
bool replayed(const RaceOutcome& race) {
    return race.day > 0 && winners(race) > 0 && runners_left(race) >= 2 && fully_priced(race);
}

}  // namespace

namespace {

// ln(e^a + e^b), either side -inf for nothing.
double log_add(double a, double b) {
    // Nothing plus something is the something. These returns also keep two minus infinities from
    // being subtracted below, which would give a NaN.
    if (a == -INFINITY) return b;
    if (b == -INFINITY) return a;
    const double top = std::max(a, b);
    // The exponent is never above 0, so exp cannot overflow. Twice ln 50 gives ln 50 + ln 2 = ln
    // 100.
    return top + std::log1p(std::exp(std::min(a, b) - top));
}

// One race bet on a line: the stakes as shares of the bank, the commission
// on the race's net winnings; the bank's logarithm moves by the race's
// multiple.  The day's money goes to day_staked and day_returned.
struct RaceBet {
    int bets = 0;
    double staked = 0, returned = 0, commission = 0;  // shares of the bank before the race
};

// Settles one race without touching the bank. The result is in shares of the bank before the race,
// and book applies it.
RaceBet bet_race(const RaceOutcome& race, const std::vector<double>& p, const StakeSettings& settings) {
    RaceBet out;
    std::vector<double> prices;
    // A scratched runner keeps its place with a price of 0, so that prices, chances, stakes and
    // runners share one index.
    for (const RunnerOutcome& r : race.runners) prices.push_back(r.scratched ? 0 : r.price);
    StakeSettings unit = settings;
    // With a bank of 1 the stakes come out as shares of the bank, whatever its real size.
    unit.bank = 1;
    const std::vector<double> stakes = kelly_stakes(p, prices, unit);
    const int dead_heat = winners(race);
    double back = 0;
    for (std::size_t i = 0; i < stakes.size(); ++i) {
        if (!(stakes[i] > 0)) continue;
        ++out.bets;
        out.staked += stakes[i];
        // A dead heat splits the payout: a stake of 0.02 at a price of 5 returns 0.1 alone and
        // 0.05 when two dogs share the win.
        if (!race.runners[i].scratched && race.runners[i].finish == 1)
            back += stakes[i] * race.runners[i].price / dead_heat;
    }
    // Commission is due on the race's net winnings, not on each bet. Staked 0.03 with 0.10 back at
    // a commission of 0.05 costs 0.0035 and returns 0.0965; a losing race pays none.
    out.commission = back > out.staked ? settings.commission * (back - out.staked) : 0;
    out.returned = back - out.commission;
    return out;
}

// Applies a race to one line. The sums use the bank as it was before the race, so log_bank may
// move only after them.
void book(ReplayBets& line, const RaceBet& bet, double& peak) {
    line.bets += bet.bets;
    if (bet.staked > 0) {
        line.log_staked = log_add(line.log_staked, line.log_bank + std::log(bet.staked));
        if (bet.returned > 0) line.log_returned = log_add(line.log_returned, line.log_bank + std::log(bet.returned));
        // The stakes are below the whole bank (the Kelly shares sum under 1),
        // so the multiple is above 0.
        line.log_bank += std::log1p(bet.returned - bet.staked);
    }
    // The caller starts the peak at 0, the starting bank, so a loss in the first race already
    // counts. A bank of 150 after a peak of 200 is a drawdown of 0.25.
    peak = std::max(peak, line.log_bank);
    line.max_drawdown = std::max(line.max_drawdown, -std::expm1(line.log_bank - peak));
    // A race without a bet adds a point too, so an index in the curve is a race's number and both
    // lines' curves have the same length.
    line.bank_curve.push_back(line.log_bank);
}

}  // namespace

// Draws as many days as there are, with repeats, many times over, and takes the middle 95 percent
// of the returns. Whole days are drawn so that the races of a day stay together. Both inputs are
// logarithms, paired by index.
RoiInterval roi_interval(const std::vector<double>& day_staked, const std::vector<double>& day_returned) {
    RoiInterval out;
    const std::size_t days = std::min(day_staked.size(), day_returned.size());
    if (days == 0) return out;
    // Each day's money against the largest day's, so the sums stay finite.
    double top = -INFINITY;
    for (std::size_t d = 0; d < days; ++d) top = std::max({top, day_staked[d], day_returned[d]});
    std::vector<double> staked(days), returned(days);
    for (std::size_t d = 0; d < days; ++d) {
        staked[d] = std::exp(day_staked[d] - top);
        returned[d] = std::exp(day_returned[d] - top);
    }
    // The fixed seed gives the same interval on every run. The remainder is used because the
    // standard fixes this generator's numbers but not those of its distributions.
    std::mt19937_64 gen(20240101);
    std::vector<double> rois;
    rois.reserve(replay_resamples);
    for (int k = 0; k < replay_resamples; ++k) {
        double s = 0, r = 0;
        for (std::size_t d = 0; d < days; ++d) {
            const std::size_t pick = static_cast<std::size_t>(gen() % days);
            s += staked[pick];
            r += returned[pick];
        }
        // The return is the ratio of the sums, so a day with more money weighs more. A draw with
        // nothing staked has no ratio and is left out.
        if (s > 0) rois.push_back(r / s - 1);
    }
    if (rois.empty()) return out;
    std::sort(rois.begin(), rois.end());
    const auto at = [&rois](double share) {
        // With 1000 returns the share 0.025 picks index 25 and 0.975 index 975.
        return rois[std::min(rois.size() - 1, static_cast<std::size_t>(share * static_cast<double>(rois.size())))];
    };
    out.known = true;
    out.low = at(0.025);
    out.high = at(0.975);
    return out;
}

ReplayFigures replay_stakes(const std::vector<RaceOutcome>& races, const StakeSettings& settings,
                            int32_t first_bet_day, const StakeRules& rules) {
    ReplayFigures out;
    std::vector<std::size_t> order;
    // Races without a day cannot be placed in time, so they are neither bet on nor learned from.
    for (std::size_t i = 0; i < races.size(); ++i)
        if (races[i].day > 0) order.push_back(i);
    // The sort is stable so that races of one day keep the caller's order. That order matters, as
    // each race moves the bank the next one stakes from.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return races[a].day < races[b].day; });

    // The races of the days before the one being bet, as the three fits see
    // them: each fit starts from the last one, which it is close to.
    ChoiceSets rated, priced, board;
    rated.dims = 1, priced.dims = 2, board.dims = 1;
    int counted_earlier = 0;
    // next_earlier is the place in order of the first race not yet in the sets, and fitted_on is
    // its value at the last fit.
    std::size_t next_earlier = 0, fitted_on = 0;
    bool fitted = false;
    MarketFits fits;
    double beta_from = 0;
    auto fit_again = [&] {
        const LogitFit beta = fit_logit(rated, {beta_from, 0}, beta_cap);
        BetaFit as_beta;
        as_beta.status = beta.status;
        as_beta.beta = beta.theta[0];
        fits.rating_beta = line_beta(counted_earlier, as_beta);
        fits.counted_races = counted_earlier;
        // The starting point moves only on a converged fit, so a failed one does not spoil the
        // start of the next.
        if (beta.status == FitStatus::converged) beta_from = beta.theta[0];
        // Whether the last fit is a fit start is asked before it is overwritten; if not, the
        // search begins at beta 0 and gamma 1.
        const bool warm = blend_in_use(fits.blend);
        fits.blend = fit_blend_sets(priced, warm ? fits.blend.beta : 0, warm ? fits.blend.gamma : 1);
        const bool power_warm = fits.power.status == FitStatus::converged;
        fits.power = fit_power_sets(board, power_warm ? fits.power.g : 1);
        fitted = true;
        fitted_on = next_earlier;
        ++out.refits;
    };
    double peak = 0, baseline_peak = 0, log_commission = -INFINITY;
    std::vector<double> day_staked, day_returned;  // ln of each day's money, days with a stake
    int32_t money_day = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const RaceOutcome& race = races[order[k]];
        // The races of one day are neighbours in order, so a change of day from the race before
        // marks its first race.
        if (k == 0 || race.day != races[order[k - 1]].day) {
            // A new day: what happened before it is all the lines may know.
            for (; next_earlier < k; ++next_earlier) {
                const RaceOutcome& done = races[order[next_earlier]];
                // These two sets are offered every earlier race; only the rating's set and
                // counted_earlier are limited to counted races.
                add_priced_race(priced, done);
                add_power_race(board, done);
                if (!counted(done)) continue;
                ++counted_earlier;
                rated.begin_set();
                for (const RunnerOutcome& r : done.runners)
                    if (!r.scratched) rated.add(r.rating, 0, r.finish == 1);
            }
            // After a fit on 1000 races the next comes at the first day with at least 1050 before
            // it. On the first day nothing is fitted yet, so the fit runs even on empty sets.
            if (!fitted || static_cast<double>(next_earlier) >= refit_growth * static_cast<double>(fitted_on))
                fit_again();
        }
        // This skip comes after the day's update on purpose: a race that is not bet on can still
        // be the first of its day, and the races before first_bet_day still teach the fits.
        if (!replayed(race) || race.day < first_bet_day) continue;
        ++out.races;
        const LineInForce line = line_in_force(race, fits);
        // Stays empty when there is a reason not to bet. The race is then counted as held and
        // still booked below, as a step that leaves the bank where it was.
        RaceBet bet;
        if (no_bet_reason(fits, line.blend, rules).empty())
            bet = bet_race(race, line.p, settings);
        else
            ++out.held_races;
        // Taken before book moves the bank, because the shares in bet are of the bank before the
        // race.
        const double log_bank = out.line.log_bank;
        if (bet.staked > 0) {
            // A day gets its entry at its first stake, and both vectors grow together so that they
            // stay paired. A day on which every bet loses keeps minus infinity as its return.
            if (day_staked.empty() || money_day != race.day) {
                day_staked.push_back(-INFINITY);
                day_returned.push_back(-INFINITY);
                money_day = race.day;
            }
            day_staked.back() = log_add(day_staked.back(), log_bank + std::log(bet.staked));
            if (bet.returned > 0) day_returned.back() = log_add(day_returned.back(), log_bank + std::log(bet.returned));
            if (bet.commission > 0) log_commission = log_add(log_commission, log_bank + std::log(bet.commission));
        }
        book(out.line, bet, peak);
        // The baseline: the board's own line with the fitted power, under
        // the same rule of counted races (the likelihood ratio is the
        // rating's, which it has none of).
        RaceBet plain;
        if (counted_earlier >= rules.min_races) {
            // Without a converged fit the power is 1.
            const double g = fits.power.status == FitStatus::converged ? fits.power.g : 1;
            plain = bet_race(race, market_probabilities(race, g), settings);
        }
        book(out.baseline, plain, baseline_peak);
    }
    out.bets = out.line.bets;
    // The logarithms are of multiples of the starting bank, so money amounts are scaled by it
    // here, while final_bank stays a multiple. replay_lines prints from the logarithms, which hold
    // sums too large for these doubles.
    out.staked = settings.bank * std::exp(out.line.log_staked);
    out.returned = settings.bank * std::exp(out.line.log_returned);
    out.final_bank = std::exp(out.line.log_bank);
    out.max_drawdown = out.line.max_drawdown;
    out.log_commission = log_commission;
    // Has to run before the two vectors are moved into the result.
    const RoiInterval interval = roi_interval(day_staked, day_returned);
    out.has_interval = interval.known;
    out.roi_low = interval.low, out.roi_high = interval.high;
    out.day_log_staked = std::move(day_staked);
    out.day_log_returned = std::move(day_returned);
    return out;
}

namespace {

// A multiple or a sum of money by its logarithm: fixed decimals below a
// billion, 6 significant digits from there on, and past what a double
// holds the mantissa and exponent worked out from the logarithm.
std::string amount_of_log(double log_v, int decimals) {
    if (log_v == -INFINITY) return fixed_figure(0, decimals);
    const double v = std::exp(log_v);
    if (v < 1e9) return fixed_figure(v, decimals);
    if (v < 1e300) return significant_figure(v, 6);
    // Splits the logarithm into a power of ten and a rest: 1000 is 434.294 tens, which gives
    // "1.97007e+434".
    const double tens = log_v / std::log(10.0);
    double exponent = std::floor(tens);
    double mantissa = std::pow(10.0, tens - exponent);
    // From 9.999995 on, five decimals would round to 10.00000, so the mantissa is brought to about
    // 1 and the exponent raised.
    if (mantissa >= 9.999995) mantissa /= 10, exponent += 1;
    char text[64];
    std::snprintf(text, sizeof text, "%.5fe+%.0f", mantissa, exponent);
    std::string s = text;
    // As %g writes it: no trailing zeros in the mantissa.
    const std::size_t e = s.find('e');
    std::size_t end = e;
    while (end > 0 && s[end - 1] == '0') --end;
    if (end > 0 && s[end - 1] == '.') --end;
    return s.substr(0, end) + s.substr(e);
}

// A return as a gain on the stake: 110 back on 100 gives 0.1. With nothing returned the difference
// is minus infinity and the result -1. log_b must be finite.
std::string ratio_of_logs(double log_a, double log_b) {
    return fixed_figure(std::expm1(log_a - log_b), 4);
}

}  // namespace

std::string log_amount(double log_v, int decimals) {
    return amount_of_log(log_v, decimals);
}

std::vector<std::string> replay_lines(const StakeSettings& s, const ReplayFigures& f) {
    std::vector<std::string> out;
    auto put = [&out](const char* key, const std::string& value) { out.push_back(std::string(key) + ": " + value); };
    // Added to a logarithm, it turns a multiple of the start into money. The final banks are
    // printed without it, as multiples.
    const double log_start = std::log(s.bank);
    put("stakes_bank", significant_figure(s.bank, 10));
    put("stakes_fraction", significant_figure(s.fraction, 6));
    put("stakes_cap", significant_figure(s.cap, 6));
    put("stakes_commission", significant_figure(s.commission, 6));
    put("stakes_races", std::to_string(f.races));
    put("stakes_held_races", std::to_string(f.held_races));
    put("stakes_bets", std::to_string(f.bets));
    put("stakes_staked", amount_of_log(log_start + f.line.log_staked, 2));
    put("stakes_returned", amount_of_log(log_start + f.line.log_returned, 2));
    put("stakes_commission_paid", amount_of_log(log_start + f.log_commission, 2));
    // With nothing staked there is no return to state, so the lines are left out and not printed
    // as 0.
    if (f.line.log_staked > -INFINITY) {
        put("stakes_roi", ratio_of_logs(f.line.log_returned, f.line.log_staked));
        if (f.has_interval) {
            put("stakes_roi_low", fixed_figure(f.roi_low, 4));
            put("stakes_roi_high", fixed_figure(f.roi_high, 4));
        }
    }
    put("stakes_final_bank", amount_of_log(f.line.log_bank, 4));
    put("stakes_max_drawdown", fixed_figure(f.line.max_drawdown, 4));
    put("baseline_bets", std::to_string(f.baseline.bets));
    if (f.baseline.log_staked > -INFINITY)
        put("baseline_roi", ratio_of_logs(f.baseline.log_returned, f.baseline.log_staked));
    put("baseline_final_bank", amount_of_log(f.baseline.log_bank, 4));
    put("baseline_max_drawdown", fixed_figure(f.baseline.max_drawdown, 4));
    // The mean growth per replayed race, the held ones included. A bank that doubles over 100
    // races gives 0.006931.
    if (f.races > 0) put("stakes_log_growth", significant_figure(f.line.log_bank / f.races, 4));
    return out;
}

// The conditions are written as "not in range" so that a NaN, which fails each comparison, is
// refused as well. An empty text means no fault.
std::string stake_setting_fault(const StakeSettings& s) {
    if (!(s.bank >= 1 && s.bank <= 10000000)) return "The bank is from 1 to 10000000.";
    if (!(s.fraction > 0 && s.fraction <= 1)) return "The Kelly fraction is above 0 and at most 1.";
    if (!(s.cap > 0 && s.cap <= 1)) return "The cap is a share of the bank above 0 and at most 1.";
    if (!(s.commission >= 0 && s.commission <= max_commission))
        return "The commission is a share of the net winnings from 0 to 0.2.";
    return "";
}

// Starts from the defaults, so a key that is left out keeps its default, and a key given twice
// takes its last value. The ranges are checked once all lines are read, so a range fault carries
// no line number.
std::optional<StakeSettings> parse_stake_settings(const std::string& text, std::string& error) {
    StakeSettings s;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        std::size_t stop = text.find('\n', at);
        // The last line may lack its newline; at then passes the end of the text and the loop
        // stops.
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(at, stop - at);
        at = stop + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but still numbered, so that an error names the line an editor
        // shows.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        const std::size_t colon = line.find(':');
        const std::string key = colon == std::string::npos ? line : line.substr(0, colon);
        // The key must match exactly: a space before it or before the colon makes it unknown.
        double* slot = key == "bank"         ? &s.bank
                       : key == "fraction"   ? &s.fraction
                       : key == "cap"        ? &s.cap
                       : key == "commission" ? &s.commission
                                             : nullptr;
        // A line "bank" without a colon does find its slot, so the colon is tested as well.
        if (!slot || colon == std::string::npos) {
            error = "line " + std::to_string(number) + ": not bank, fraction, cap or commission";
            return std::nullopt;
        }
        const std::string value = line.substr(colon + 1);
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // strtod skips the space after the colon itself. Refused are a value with no number, one
        // with more than spaces after it, such as "100x", and the words inf and nan, which strtod
        // reads as numbers.
        if (end == value.c_str() || std::string(end).find_first_not_of(' ') != std::string::npos || !std::isfinite(v)) {
            error = "line " + std::to_string(number) + ": " + key + " is not a number";
            return std::nullopt;
        }
        *slot = v;
    }
    const std::string fault = stake_setting_fault(s);
    if (!fault.empty()) {
        error = fault;
        return std::nullopt;
    }
    return s;
}

// Writes the lines that parse_stake_settings reads. A commission of 0 gets no line and is left to
// the default when the text is read back.
std::string stake_settings_text(const StakeSettings& s) {
    return "bank: " + significant_figure(s.bank, 10) + "\nfraction: " + significant_figure(s.fraction, 6) +
           "\ncap: " + significant_figure(s.cap, 6) + "\n" +
           (s.commission > 0 ? "commission: " + significant_figure(s.commission, 6) + "\n" : "");
}

}  // namespace market
