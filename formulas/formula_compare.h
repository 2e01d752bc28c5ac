// Two formula sets side by side: the formula's record of each over the same
// races (races, top-pick win rate, ROI, beta, pseudo-R2).
#pragma once
#include <string>
#include <vector>

#include "../engine/fair_odds.h"

// One side of the comparison: the set's file name and its record.
struct ComparedSet {
    std::string name;
    RecordReport report;
    std::vector<std::string> market;  // the record against the market (market::market_lines); may be none
};

// The lines of the comparison table, 60 characters wide: a heading with the
// two names, then one row per figure, each value as `racecard --report`
// writes it, "-" where the figure is undefined (no counted race, no bet);
// with market lines also the blend's beta and pseudo-R2, the likelihood
// ratio against the market and the Brier score.
std::vector<std::string> comparison_lines(const ComparedSet& a, const ComparedSet& b);

// The comparison on one screen: the table, what the folder held (race files,
// damaged ones), then a key.  Over the run history, `history` is the line
// that says what it held ("History 2021-01-01 to 2021-12-30"; at most 36
// characters, the window's footer adds the priced races) in place of
// the folder's.
void show_compare(const ComparedSet& a, const ComparedSet& b, int files, int damaged,
                  const std::string& history = "");
