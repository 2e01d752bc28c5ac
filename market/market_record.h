// The record against the market: the coefficients of the blended line, of
// the market-only line and of the place rule fitted over a list of races,
// and the figures of a list of races (the same one, or the races after a
// split) on those coefficients, as the lines of `racecard --report`.
#pragma once
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "blend.h"
#include "harville.h"

namespace market {

struct MarketFits {
    double rating_beta = default_beta;  // the rating-only line's beta (line_beta of the record)
    int counted_races = 0;              // the counted races the lines were fitted on
    BlendFit blend;
    PowerFit power;
    HarvilleFit harville;
    // The races were rated by the form model (fitting/model_line): each
    // runner's rating ln p_model, rating_beta 1, so the rating-only line is
    // the model's chance and the blend is on ln p_model.  The texts say
    // "model" where they say "rating".
    bool form_model = false;
};

// The fits over the races; rating_beta is the line the rating-only figures use.
MarketFits fit_market(const std::vector<RaceOutcome>& races, double rating_beta);

// The line in force for a race, the one rule the record, the card, the Fair
// Odds Line, the exotics and the replay share: the blend when it is in use
// (blend_in_use) and every dog of the race not scratched has a price, else
// the rating-only line of rating_beta.
bool blend_in_force(const RaceOutcome& race, const MarketFits& fits);
struct LineInForce {
    bool blend = false;
    std::vector<double> p;  // per dog in the race's order; no_probability for a scratched dog
};
LineInForce line_in_force(const RaceOutcome& race, const MarketFits& fits);
// Its chances alone.
std::vector<double> win_line(const RaceOutcome& race, const MarketFits& fits);

// Whether the line may be staked on.  Not with fewer than min_fit_races
// counted races under it ("the line is not fitted: 0 races, 30 needed"),
// nor on a blend whose likelihood ratio against the market-only line, on
// the races it was fitted on, is under min_stake_lr (the 5% point of a
// chi-square of one degree: "the rating adds nothing to the board: LR 0.2
// on 1,816 races"; "the model adds" on a form model's fits).  The reason,
// or "" when the line may be staked on.
inline constexpr double min_stake_lr = 3.84;
double fitted_lr(const MarketFits& fits);  // 2 (blend - market-only) log-likelihood on the fitted races
// When a line may be staked on : from this
// many counted races under it, and on a blend whose likelihood ratio
// against the market-only line is at least min_lr.  every_line stakes
// whatever the line says.
struct StakeRules {
    int min_races = min_fit_races;
    double min_lr = min_stake_lr;
};
inline constexpr StakeRules every_line{0, -1};

std::string no_bet_reason(const MarketFits& fits, bool blend, const StakeRules& rules = {});

// A count with its thousands marked: "1,816".
std::string count_text(long long n);

// The races of the list whose first three are known, with their win lines.
std::vector<PlacedField> placed_fields(const std::vector<RaceOutcome>& races, const MarketFits& fits);

struct MarketFigures {
    int priced_races = 0;
    int unpriced_races = 0;  // counted races left out of the blend: a dog not scratched has no price
    double null_log_likelihood = 0, market_log_likelihood = 0, blend_log_likelihood = 0, power_log_likelihood = 0;
    double brier = 0;
    // The standard error of 2 (blend - market-only) log-likelihood, the
    // races resampled (figure_resamples times, a fixed seed) with the fits held.
    double lr_se = 0;
    int place_races = 0;
    int place_dead_heats = 0;  // races left out of the places: two dogs share one of the first three positions
    double place_log_likelihood = 0, plain_place_log_likelihood = 0;
};

inline constexpr int figure_resamples = 1000;
MarketFigures market_figures(const std::vector<RaceOutcome>& races, const MarketFits& fits);

// The standard deviation of 2 sum(d) over resamples of the terms d with
// replacement (figure_resamples of them, the seed fixed); 0 with none.
double bootstrap_sum_se(std::vector<double> d);

// "key: value" lines, in this order: priced_races, unpriced_races, then
// with a priced race market_log_likelihood, market_pseudo_r2, blend_beta,
// blend_beta_se, blend_gamma, blend_gamma_se, blend_log_likelihood,
// blend_pseudo_r2, lr_formula_vs_market, lr_formula_vs_market_se, brier; then place_races,
// place_dead_heats, harville_source (fitted or default), harville_l2,
// harville_l2_se and harville_l3, harville_l3_se (the se with a fit), and
// with a placed race place_log_likelihood and place_log_likelihood_plain.
std::vector<std::string> market_lines(const MarketFits& fits, const MarketFigures& figures);

// Number formats of the report (engine/fair_odds.h): "%.Nf" and "%.Ng",
// never "-0"; inf as "inf".
using ::fixed_figure;
using ::significant_figure;

}  // namespace market
