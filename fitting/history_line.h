// The line learnt from the run history: for a race of a given day, the
// lines of the record against the market (the rating-only beta, the blend,
// the market-only power and the Harville discounts) fitted on the history's
// races dated before that day, each runner rated with the formula set on
// its form as it stood on the race's morning (history_record), exactly as
// `racecard --history-report --split DAY` fits them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "../history/history.h"
#include "../market/market_record.h"
#include "../model/formula_set.h"

namespace fitting {

struct HistoryLine {
    market::MarketFits fits;
    int races = 0;         // counted races of the history before the day
    int32_t last_day = 0;  // the day of the last of them (0 with none)
    int32_t day = 0;       // the race's day
    bool stopped = false;  // the progress asked to stop
};

// The fits on the history's races before `day`.  `progress` hears the share
// of the walk done and may stop it.
HistoryLine history_line(history::Database& db, const history::Tables& tables, const FormulaSet& formula_set,
                         int32_t day, const std::function<bool(double)>& progress = {});

// The same, kept for the file at `path` (its size and time of change), the
// set and the day: a second call with all of them alike gives the first
// one's line without reading the history again.  error says why the history
// cannot be read (and the line is then the folder's to give).
HistoryLine cached_history_line(const std::string& path, const history::Tables& tables, const FormulaSet& formula_set,
                                int32_t day, std::string& error, const std::function<bool(double)>& progress = {});
void forget_history_lines();

// The line's source in one line: "fitted on 1,816 races of the run history
// to 01/07/25", or "not fitted: the run history holds no counted race before
// 01/08/25" (a screen writes "Lines " before it).
std::string history_line_source(const HistoryLine& line);

}  // namespace fitting
