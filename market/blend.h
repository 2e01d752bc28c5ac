// The line that blends the formula with the board.  For a field whose every
// dog not scratched has a price, the board's implied chances with the
// over-round taken out are q_i = (1 / price_i) / sum_j (1 / price_j), and the
// blended line is p_i = exp(beta r_i + gamma ln q_i) / sum_j (same), r the
// rating.  beta and gamma are fitted together by maximum likelihood over a
// folder's counted races in which every runner has a price; the market-only
// line p_i = q_i^g / sum_j q_j^g has g alone.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "logit.h"

namespace market {

// Every dog not scratched has a price above 0 (and at least one dog runs).
bool fully_priced(const RaceOutcome& race);

// q per dog in the race's order (no_probability for a scratched dog); empty
// when the race is not fully priced.
std::vector<double> implied_chances(const RaceOutcome& race);

// The blended line for the race, in its order; empty when not fully priced.
std::vector<double> blend_probabilities(const RaceOutcome& race, double beta, double gamma);

// The market-only line q^g / sum q^g; empty when not fully priced.
std::vector<double> market_probabilities(const RaceOutcome& race, double g);

// A race the blend is fitted on and scored by: counted and fully priced.
bool priced_race(const RaceOutcome& race);

struct BlendFit {
    FitStatus status = FitStatus::no_races;
    int races = 0;  // priced races fitted
    double beta = 0, beta_se = 0, gamma = 0, gamma_se = 0;
    double log_likelihood = 0;  // sum of ln p(winner) at the maximum
    std::array<stats::Estimate, 2> estimate{};  // of beta and gamma
};

// Fitted from beta = 0, gamma = 1 (the board as it stands).
BlendFit fit_blend(const std::vector<RaceOutcome>& races);

// The same fit over races gathered one at a time: add_priced_race adds a
// priced race (others are passed over) to sets with 2 covariates, and
// fit_blend_sets fits from `from` (e.g. the last fit, when races are added
// to those already fitted).
void add_priced_race(ChoiceSets& sets, const RaceOutcome& race);
BlendFit fit_blend_sets(const ChoiceSets& sets, double beta_from, double gamma_from);

// The line shown uses the blend only from this many priced races on, and
// only a converged fit.
inline constexpr int min_blend_races = 30;
bool blend_in_use(const BlendFit& fit);
// Why a blend fitted on enough races is not used ("no information",
// "diverging", ...); "" when it is used or the races are too few.
std::string blend_fault(const BlendFit& fit);

struct PowerFit {
    FitStatus status = FitStatus::no_races;
    int races = 0;
    double g = 1, g_se = 0;
    double log_likelihood = 0;
};

// The market-only line's g, fitted from g = 1.
PowerFit fit_market_power(const std::vector<RaceOutcome>& races);

// The market-only fit over races gathered one at a time, as for the blend:
// sets with 1 covariate (ln q), fitted from g_from.
void add_power_race(ChoiceSets& sets, const RaceOutcome& race);
PowerFit fit_power_sets(const ChoiceSets& sets, double g_from);

// Sum over the priced races of ln p(winner) on each line, and of the
// chance line's ln(1 / runners).
double blend_log_likelihood(const std::vector<RaceOutcome>& races, double beta, double gamma);
double market_log_likelihood(const std::vector<RaceOutcome>& races, double g);
double priced_null_log_likelihood(const std::vector<RaceOutcome>& races);

// The mean over the priced races of sum_i (p_i - won_i)^2 on the blend.
double blend_brier(const std::vector<RaceOutcome>& races, double beta, double gamma);

}  // namespace market
