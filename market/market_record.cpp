#include "market_record.h"

#include <cmath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace market {

MarketFits fit_market(const std::vector<RaceOutcome>& races, double rating_beta) {
    MarketFits fits;
    fits.rating_beta = rating_beta;
    for (const RaceOutcome& race : races) fits.counted_races += counted(race);
    fits.blend = fit_blend(races);
    fits.power = fit_market_power(races);
    fits.harville = fit_discounts(placed_fields(races, fits));
    return fits;
}

bool blend_in_force(const RaceOutcome& race, const MarketFits& fits) {
    return blend_in_use(fits.blend) && fully_priced(race);
}

LineInForce line_in_force(const RaceOutcome& race, const MarketFits& fits) {
    LineInForce line;
    line.blend = blend_in_force(race, fits);
    line.p = line.blend ? blend_probabilities(race, fits.blend.beta, fits.blend.gamma)
                        : fair_probabilities(race, fits.rating_beta);
    return line;
}

std::vector<double> win_line(const RaceOutcome& race, const MarketFits& fits) {
    return line_in_force(race, fits).p;
}

double fitted_lr(const MarketFits& fits) {
    if (fits.power.status != FitStatus::converged) return 0;
    return std::max(0.0, 2 * (fits.blend.log_likelihood - fits.power.log_likelihood));
}

std::string count_text(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (n < 0 ? "-" : "") + out;
}

std::string no_bet_reason(const MarketFits& fits, bool blend, const StakeRules& rules) {
    if (fits.counted_races < rules.min_races)
        return "the line is not fitted: " + count_text(fits.counted_races) +
               (fits.counted_races == 1 ? " race, " : " races, ") + std::to_string(rules.min_races) + " needed";
    const double lr = fitted_lr(fits);
    if (blend && !(lr >= rules.min_lr))
        return std::string(fits.form_model ? "the model" : "the rating") + " adds nothing to the board: LR " +
               fixed_figure(lr, 1) + " on " +
               count_text(fits.blend.races) + " races";
    return "";
}

std::vector<PlacedField> placed_fields(const std::vector<RaceOutcome>& races, const MarketFits& fits) {
    std::vector<PlacedField> fields;
    for (const RaceOutcome& race : races) {
        PlacedField f;
        // The call also fills f.placed, whose indexes must match the order of the win line set
        // below.
        if (first_three_of(race, f.placed) != FirstThree::known) continue;
        f.p = win_line(race, fits);
        fields.push_back(std::move(f));
    }
    return fields;
}

MarketFigures market_figures(const std::vector<RaceOutcome>& races, const MarketFits& fits) {
    MarketFigures out;
    for (const RaceOutcome& race : races) {
        std::array<int, 3> placed;
        out.place_dead_heats += first_three_of(race, placed) == FirstThree::dead_heat;
        if (!counted(race)) continue;
        if (fully_priced(race))
            ++out.priced_races;
        else
            ++out.unpriced_races;
    }
    const BlendFit& b = fits.blend;
    out.null_log_likelihood = priced_null_log_likelihood(races);
    out.market_log_likelihood = market_log_likelihood(races, 1);
    out.blend_log_likelihood = blend_log_likelihood(races, b.beta, b.gamma);
    out.power_log_likelihood = market_log_likelihood(races, fits.power.g);
    out.brier = blend_brier(races, b.beta, b.gamma);
    std::vector<double> gains;
    for (const RaceOutcome& race : races) {
        if (!priced_race(race)) continue;
        const std::size_t w = static_cast<std::size_t>(winner_of(race));
        gains.push_back(std::log(blend_probabilities(race, b.beta, b.gamma)[w]) -
                        std::log(market_probabilities(race, fits.power.g)[w]));
    }
    out.lr_se = bootstrap_sum_se(gains);
    const std::vector<PlacedField> fields = placed_fields(races, fits);
    for (const PlacedField& f : fields) out.place_races += usable_field(f);
    out.place_log_likelihood = place_log_likelihood(fields, discounts_in_use(fits.harville));
    out.plain_place_log_likelihood = place_log_likelihood(fields, Discounts{1, 1});
    return out;
}

double bootstrap_sum_se(std::vector<double> d) {
    if (d.empty()) return 0;
    // In order of size: the resamples, and so the figure, do not hang on
    // the order the races came in.
    std::sort(d.begin(), d.end());
    std::mt19937_64 gen(19730401);
    double sum = 0, square = 0;
    for (int k = 0; k < figure_resamples; ++k) {
        double total = 0;
        for (std::size_t i = 0; i < d.size(); ++i) total += d[static_cast<std::size_t>(gen() % d.size())];
        sum += 2 * total;
        square += 4 * total * total;
    }
    const double mean = sum / figure_resamples;
    return std::sqrt(std::max(0.0, (square / figure_resamples - mean * mean) * figure_resamples / (figure_resamples - 1)));
}

std::vector<std::string> market_lines(const MarketFits& fits, const MarketFigures& f) {
    std::vector<std::string> out;
    auto put = [&out](const char* key, const std::string& value) { out.push_back(std::string(key) + ": " + value); };
    put("priced_races", std::to_string(f.priced_races));
    put("unpriced_races", std::to_string(f.unpriced_races));
    if (f.priced_races > 0) {
        const BlendFit& b = fits.blend;
        put("market_log_likelihood", fixed_figure(f.market_log_likelihood, 1));
        put("market_pseudo_r2", fixed_figure(1 - f.market_log_likelihood / f.null_log_likelihood, 4));
        // A fit on enough races that is not used says why, and a
        // coefficient the data do not place shows no standard error.
        const std::string fault = blend_fault(b);
        if (!fault.empty()) put("blend_fit", "not fitted (" + fault + ")");
        auto se_of = [&](double se, stats::Estimate e) {
            return e == stats::Estimate::no_information || e == stats::Estimate::at_bound ? std::string(stats::estimate_text(e))
                                                                                        : significant_figure(se, 3);
        };
        put("blend_beta", significant_figure(b.beta, 6));
        put("blend_beta_se", se_of(b.beta_se, b.estimate[0]));
        put("blend_gamma", significant_figure(b.gamma, 6));
        put("blend_gamma_se", se_of(b.gamma_se, b.estimate[1]));
        put("blend_log_likelihood", fixed_figure(f.blend_log_likelihood, 1));
        put("blend_pseudo_r2", fixed_figure(1 - f.blend_log_likelihood / f.null_log_likelihood, 4));
        put("lr_formula_vs_market", fixed_figure(2 * (f.blend_log_likelihood - f.power_log_likelihood), 2));
        put("lr_formula_vs_market_se", fixed_figure(f.lr_se, 2));
        put("brier", fixed_figure(f.brier, 4));
    }
    put("place_races", std::to_string(f.place_races));
    put("place_dead_heats", std::to_string(f.place_dead_heats));
    const bool fitted = discounts_fitted(fits.harville);
    const Discounts d = discounts_in_use(fits.harville);
    put("harville_source", fitted ? "fitted" : "default");
    const std::string fault = discounts_fault(fits.harville);
    if (!fault.empty()) put("harville_fit", "not fitted (" + fault + ")");
    put("harville_l2", significant_figure(d.l2, 4));
    if (fitted) put("harville_l2_se", significant_figure(fits.harville.l2_se, 3));
    put("harville_l3", significant_figure(d.l3, 4));
    if (fitted) put("harville_l3_se", significant_figure(fits.harville.l3_se, 3));
    if (f.place_races > 0) {
        put("place_log_likelihood", fixed_figure(f.place_log_likelihood, 1));
        put("place_log_likelihood_plain", fixed_figure(f.plain_place_log_likelihood, 1));
    }
    return out;
}

}  // namespace market
