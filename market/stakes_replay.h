// The stakes replayed over a folder's races in date order: each race is bet
// by the Kelly rule on the line fitted on the races of earlier days only
// (the blend once min_blend_races such races are priced and its fit
// converges, else the rating-only line of those races), so no race sees its
// own result or a later one.  The lines are fitted again at the start of a
// day when the races before it have grown by a twentieth since the last fit.
// Beside it the market-only line q^g (its g fitted alike) is bet by the same
// settings, the baseline that shows whether the rating adds anything.  And
// the stake settings as the text of their file.
#pragma once
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "kelly.h"
#include "market_record.h"

namespace market {

// One line's bets over the replay.  Money is carried by its logarithm (of
// the multiple of the bank at the start), so no figure overflows however the
// bank compounds.
struct ReplayBets {
    int bets = 0;
    double log_staked = -INFINITY, log_returned = -INFINITY;  // ln of the sums, as multiples of the start
    double log_bank = 0;                                     // ln of the bank at the end, as a multiple
    double max_drawdown = 0;
    std::vector<double> bank_curve;  // ln of the bank after each race replayed
};

struct ReplayFigures {
    int races = 0;   // races replayed: a winner known and every dog not scratched priced
    int bets = 0;    // stakes placed (a race may have several)
    double staked = 0, returned = 0;  // in money (returned after commission); inf past the doubles
    double final_bank = 1;    // the bank at the end as a multiple of the bank at the start
    double max_drawdown = 0;  // the largest fall from a high point of the bank, as a share of that high
    int refits = 0;           // how many times the lines were fitted
    int held_races = 0;       // races replayed the rule kept from a bet (the line not fitted, or no LR)
    double log_commission = -INFINITY;  // ln of the commission paid, as a multiple of the start
    ReplayBets line;      // the line in force
    ReplayBets baseline;  // the market-only line q^g under the same settings
    // The 95% interval of the line's return on stakes, bootstrapped over
    // race days (replay_resamples resamples, a fixed seed); none without a stake.
    bool has_interval = false;
    double roi_low = 0, roi_high = 0;
    std::vector<double> day_log_staked, day_log_returned;  // ln of each day's money with a stake, as multiples
};

// The 2.5% and 97.5% points of the return on stakes over resamples of the
// days (ln of each day's staked and returned money), replay_resamples of
// them with a fixed seed; none without a stake.
struct RoiInterval {
    bool known = false;
    double low = 0, high = 0;
};
RoiInterval roi_interval(const std::vector<double>& day_log_staked, const std::vector<double>& day_log_returned);
inline constexpr int replay_resamples = 1000;

// Races with a day of 0 (no date) are left out.  A dead heat for first pays
// each winner's price divided by the number of dogs that dead-heated; the
// commission is charged on each race's net winnings (what its winning
// stakes return less all it staked, when above 0).  Races before
// first_bet_day are only fitted on, never bet.  A race whose line the rules
// do not allow is not bet (held_races).
ReplayFigures replay_stakes(const std::vector<RaceOutcome>& races, const StakeSettings& settings,
                            int32_t first_bet_day = 0, const StakeRules& rules = {});

// "key: value" lines: stakes_bank, stakes_fraction, stakes_cap,
// stakes_commission, stakes_races, stakes_held_races, stakes_bets,
// stakes_staked, stakes_returned, stakes_commission_paid, stakes_roi,
// stakes_roi_low and stakes_roi_high (with a stake), stakes_final_bank,
// stakes_max_drawdown, baseline_bets, baseline_roi (with a stake),
// baseline_final_bank, baseline_max_drawdown, stakes_log_growth (per race,
// with a race replayed).  Sums of money and the final banks have fixed
// decimals below a billion, 6 significant digits from there on, in
// exponent form past 1e15 (whatever their size).
std::vector<std::string> replay_lines(const StakeSettings& settings, const ReplayFigures& figures);

// A positive amount given by its logarithm, as replay_lines writes it.
std::string log_amount(double log_v, int decimals);

// The settings file: lines "bank: 100", "fraction: 0.25", "cap: 0.05",
// "commission: 0.05" (any order, any may be missing: the default then; the
// commission is written only when above 0).  A line that is not one of
// these, or a value out of range (bank 1-10000000, fraction above 0 up to 1,
// cap above 0 up to 1, commission 0 to 0.2), is refused: the error tells the
// line and why.
std::optional<StakeSettings> parse_stake_settings(const std::string& text, std::string& error);
std::string stake_settings_text(const StakeSettings& settings);
inline constexpr double max_commission = 0.2;
// The rule of each value, as the settings form shows it on a fault.
std::string stake_setting_fault(const StakeSettings& settings);

}  // namespace market
