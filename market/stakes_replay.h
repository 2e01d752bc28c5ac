// The stakes replayed over a folder's races in date order: each race is bet
// by the Kelly rule on the line fitted on the races of earlier days only
// (the blend once min_blend_races such races are priced and its fit
// converges, else the rating-only line of those races), so no race sees its
// own result or a later one.  The lines are fitted again at the start of a
// day when the races before it have grown by a twentieth since the last fit.  And the stake settings as the text of their
// file.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "kelly.h"

namespace market {

struct ReplayFigures {
    int races = 0;   // races replayed: a winner known and every dog not scratched priced
    int bets = 0;    // stakes placed (a race may have several)
    double staked = 0, returned = 0;
    double final_bank = 1;    // the bank at the end as a multiple of the bank at the start
    double max_drawdown = 0;  // the largest fall from a high point of the bank, as a share of that high
    int refits = 0;           // how many times the lines were fitted
};

// Races with a day of 0 (no date) are left out.  A dead heat for first pays
// each winner's price divided by the number of dogs that dead-heated.
// Races before first_bet_day are only fitted on, never bet.
ReplayFigures replay_stakes(const std::vector<RaceOutcome>& races, const StakeSettings& settings,
                            int32_t first_bet_day = 0);

// "key: value" lines: stakes_bank, stakes_fraction, stakes_cap, stakes_races,
// stakes_bets, stakes_staked, stakes_returned, stakes_roi (with a stake),
// stakes_final_bank, stakes_max_drawdown, stakes_log_growth (per race, with
// a race replayed).  Sums of money and the final bank have fixed decimals
// below a billion, 6 significant digits from there on.
std::vector<std::string> replay_lines(const StakeSettings& settings, const ReplayFigures& figures);

// The settings file: lines "bank: 100", "fraction: 0.25", "cap: 0.05" (any
// order, any may be missing: the default then).  A line that is not one of
// these, or a value out of range (bank 1-10000000, fraction above 0 up to 1,
// cap above 0 up to 1), is refused: the error tells the line and why.
std::optional<StakeSettings> parse_stake_settings(const std::string& text, std::string& error);
std::string stake_settings_text(const StakeSettings& settings);
// The rule of each value, as the settings form shows it on a fault.
std::string stake_setting_fault(const StakeSettings& settings);

}  // namespace market
