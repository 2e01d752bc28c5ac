/*
 * Replays Kelly betting over dated races to show how the bank would have fared, and reads, checks
 * and writes the settings it bets with. replay_stakes walks the races by day: at a new day the
 * earlier races join the two fitting sets, the lines are refitted if enough have joined, and then
 * each eligible race is staked and settled on a running bank. parse_stake_settings reads the text
 * that stake_settings_text writes, and holds it to the ranges of stake_setting_fault.
 */
#include "stakes_replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "blend.h"
#include "logit.h"
#include "market_record.h"

namespace market {

namespace {

// The lines are fitted again at the start of a day once the races before
// it are this many times those of the last fit (so every day in a small
// folder, and about 200 times over 20,000 races).
constexpr double refit_growth = 1.05;

// A race is bet only if it can be dated, settled and staked: a day, a winner, two runners left and
// a price for them all.
bool replayed(const RaceOutcome& race) {
    return race.day > 0 && winners(race) > 0 && runners_left(race) >= 2 && fully_priced(race);
}

}  // namespace

ReplayFigures replay_stakes(const std::vector<RaceOutcome>& races, const StakeSettings& settings,
                            int32_t first_bet_day) {
    ReplayFigures out;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < races.size(); ++i)
        if (races[i].day > 0) order.push_back(i);
    // Sorting indices leaves the caller's races alone, and a stable sort keeps races of one day in
    // the order given, which matters because the bank carries from race to race.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return races[a].day < races[b].day; });

    // The races of the days before the one being bet, as the two fits see
    // them: each fit starts from the last one, which it is close to.
    ChoiceSets rated, priced;
    rated.dims = 1, priced.dims = 2;
    int counted_earlier = 0;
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
        // A fit that did not converge leaves the old starting point, so one bad fit cannot spoil
        // the next start.
        if (beta.status == FitStatus::converged) beta_from = beta.theta[0];
        const bool warm = blend_in_use(fits.blend);
        fits.blend = fit_blend_sets(priced, warm ? fits.blend.beta : 0, warm ? fits.blend.gamma : 1);
        fitted = true;
        fitted_on = next_earlier;
        ++out.refits;
    };
    double bank = settings.bank, peak = bank;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const RaceOutcome& race = races[order[k]];
        if (k == 0 || race.day != races[order[k - 1]].day) {
            // A new day: what happened before it is all the lines may know.
            for (; next_earlier < k; ++next_earlier) {
                const RaceOutcome& done = races[order[next_earlier]];
                add_priced_race(priced, done);
                if (!counted(done)) continue;
                ++counted_earlier;
                rated.begin_set();
                for (const RunnerOutcome& r : done.runners)
                    if (!r.scratched) rated.add(r.rating, 0, r.finish == 1);
            }
            // The first day fits with empty sets so that fits is filled. After a fit on 10 races
            // the next waits for 11, as 1.05 * 10 is 10.5.
            if (!fitted || static_cast<double>(next_earlier) >= refit_growth * static_cast<double>(fitted_on))
                fit_again();
        }
        // This comes after the refit step, so races that are not bet still join the sets.
        if (!replayed(race) || race.day < first_bet_day) continue;
        ++out.races;
        const std::vector<double> p = win_line(race, fits);
        std::vector<double> prices;
        // A scratched dog keeps its place with price 0, so index i means the same dog in prices,
        // stakes and runners.
        for (const RunnerOutcome& r : race.runners) prices.push_back(r.scratched ? 0 : r.price);
        StakeSettings now = settings;
        now.bank = bank;
        // All stakes of a race are sized on the bank before it; the bank then carries over, so
        // stakes compound.
        const std::vector<double> stakes = kelly_stakes(p, prices, now);
        const int dead_heat = winners(race);
        for (std::size_t i = 0; i < stakes.size(); ++i) {
            if (!(stakes[i] > 0)) continue;
            ++out.bets;
            out.staked += stakes[i];
            bank -= stakes[i];
            if (!race.runners[i].scratched && race.runners[i].finish == 1) {
                // The price includes the stake: 10 at 4.0 in a dead heat of two brings back 20,
                // and a bank of 100 goes to 90, then 110.
                const double back = stakes[i] * race.runners[i].price / dead_heat;
                out.returned += back;
                bank += back;
            }
        }
        // Taken after the whole race is settled, so a dip between its stakes and its return does
        // not count. A peak of 120 and a bank of 90 give 0.25.
        peak = std::max(peak, bank);
        out.max_drawdown = std::max(out.max_drawdown, peak > 0 ? (peak - bank) / peak : 0);
    }
    out.final_bank = settings.bank > 0 ? bank / settings.bank : 1;
    return out;
}

namespace {

// A sum of money or a multiple: fixed decimals, or 6 significant digits
// from a billion on (a bank that compounds over thousands of races).
std::string amount(double v, int decimals) {
    return std::fabs(v) < 1e9 ? fixed_figure(v, decimals) : significant_figure(v, 6);
}

}  // namespace

std::vector<std::string> replay_lines(const StakeSettings& s, const ReplayFigures& f) {
    std::vector<std::string> out;
    auto put = [&out](const char* key, const std::string& value) { out.push_back(std::string(key) + ": " + value); };
    put("stakes_bank", significant_figure(s.bank, 10));
    put("stakes_fraction", significant_figure(s.fraction, 6));
    put("stakes_cap", significant_figure(s.cap, 6));
    put("stakes_races", std::to_string(f.races));
    put("stakes_bets", std::to_string(f.bets));
    put("stakes_staked", amount(f.staked, 2));
    put("stakes_returned", amount(f.returned, 2));
    if (f.staked > 0) put("stakes_roi", fixed_figure(f.returned / f.staked - 1, 4));
    put("stakes_final_bank", amount(f.final_bank, 4));
    put("stakes_max_drawdown", fixed_figure(f.max_drawdown, 4));
    if (f.races > 0)
        put("stakes_log_growth", f.final_bank > 0 ? significant_figure(std::log(f.final_bank) / f.races, 4) : "-inf");
    return out;
}

std::string stake_setting_fault(const StakeSettings& s) {
    // Written as negated ranges so that a NaN is refused too.
    if (!(s.bank >= 1 && s.bank <= 10000000)) return "The bank is from 1 to 10000000.";
    if (!(s.fraction > 0 && s.fraction <= 1)) return "The Kelly fraction is above 0 and at most 1.";
    if (!(s.cap > 0 && s.cap <= 1)) return "The cap is a share of the bank above 0 and at most 1.";
    return "";
}

std::optional<StakeSettings> parse_stake_settings(const std::string& text, std::string& error) {
    StakeSettings s;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        std::size_t stop = text.find('\n', at);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(at, stop - at);
        at = stop + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        const std::size_t colon = line.find(':');
        const std::string key = colon == std::string::npos ? line : line.substr(0, colon);
        double* slot = key == "bank" ? &s.bank : key == "fraction" ? &s.fraction : key == "cap" ? &s.cap : nullptr;
        // A line without a colon is its own key, so a bare "bank" finds a slot and needs the
        // second test.
        if (!slot || colon == std::string::npos) {
            error = "line " + std::to_string(number) + ": not bank, fraction or cap";
            return std::nullopt;
        }
        const std::string value = line.substr(colon + 1);
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // Refuses an empty value, text after the number such as "100x", and the inf or nan that
        // strtod accepts; trailing blanks pass.
        if (end == value.c_str() || std::string(end).find_first_not_of(' ') != std::string::npos || !std::isfinite(v)) {
            error = "line " + std::to_string(number) + ": " + key + " is not a number";
            return std::nullopt;
        }
        *slot = v;
    }
    // The ranges are checked on the finished set, so a repeated key counts with its last value.
    const std::string fault = stake_setting_fault(s);
    if (!fault.empty()) {
        error = fault;
        return std::nullopt;
    }
    return s;
}

std::string stake_settings_text(const StakeSettings& s) {
    return "bank: " + significant_figure(s.bank, 10) + "\nfraction: " + significant_figure(s.fraction, 6) +
           "\ncap: " + significant_figure(s.cap, 6) + "\n";
}

}  // namespace market
