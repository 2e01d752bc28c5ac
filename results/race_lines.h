// The lines the screens of the race in memory use (the Fair Odds Line, the
// forecasts and tricasts): learnt from the run history HISTORY.DB of the
// working folder, on its races before the race's day, when there is one
// (fitting/history_line.h; the first reading shows a progress bar on row 25
// and stops on ESC, a second one of the same history, set and day is kept);
// else fitted on the folder's race files with the active formula set.
#pragma once
#include <string>

#include "../engine/fair_odds.h"
#include "../market/market_record.h"

struct RaceLines {
    market::MarketFits fits;
    RecordReport folder_report;  // the folder's record, when the lines are the folder's
    std::string source;          // "fitted on 1,816 races of the run history to 01/07/25"; "" for the folder's
    bool stopped = false;        // ESC during the reading: nothing to show
};

// A history that cannot be read is said on a notice with its reason, and
// the folder's lines are used.
RaceLines race_lines();

// The history's file name in the working folder.
inline constexpr const char* history_file = "HISTORY.DB";
