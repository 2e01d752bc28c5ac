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
    BlendFit blend;
    PowerFit power;
    HarvilleFit harville;
};

// The fits over the races; rating_beta is the line the rating-only figures use.
MarketFits fit_market(const std::vector<RaceOutcome>& races, double rating_beta);

// A race's win line as the screens show it: the blend when it is in use and
// the race is fully priced, else the rating-only line.
std::vector<double> win_line(const RaceOutcome& race, const MarketFits& fits);

// The races of the list whose first three are known, with their win lines.
std::vector<PlacedField> placed_fields(const std::vector<RaceOutcome>& races, const MarketFits& fits);

struct MarketFigures {
    int priced_races = 0;
    int unpriced_races = 0;  // counted races left out of the blend: a dog not scratched has no price
    double null_log_likelihood = 0, market_log_likelihood = 0, blend_log_likelihood = 0, power_log_likelihood = 0;
    double brier = 0;
    int place_races = 0;
    int place_dead_heats = 0;  // races left out of the places: two dogs share one of the first three positions
    double place_log_likelihood = 0, plain_place_log_likelihood = 0;
};

MarketFigures market_figures(const std::vector<RaceOutcome>& races, const MarketFits& fits);

// "key: value" lines, in this order: priced_races, unpriced_races, then
// with a priced race market_log_likelihood, market_pseudo_r2, blend_beta,
// blend_beta_se, blend_gamma, blend_gamma_se, blend_log_likelihood,
// blend_pseudo_r2, lr_formula_vs_market, brier; then place_races,
// place_dead_heats, harville_source (fitted or default), harville_l2,
// harville_l2_se and harville_l3, harville_l3_se (the se with a fit), and
// with a placed race place_log_likelihood and place_log_likelihood_plain.
std::vector<std::string> market_lines(const MarketFits& fits, const MarketFigures& figures);

// Number formats of the report (engine/fair_odds.h): "%.Nf" and "%.Ng",
// never "-0"; inf as "inf".
using ::fixed_figure;
using ::significant_figure;

}  // namespace market
