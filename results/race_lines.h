// The lines the screens of the race in memory use (the Fair Odds Line, the
// forecasts and tricasts): learnt from the run history HISTORY.DB of the
// working folder, on its races before the race's day, when there is one
// (fitting/history_line.h; the first reading shows a progress bar on row 25
// and stops on ESC, a second one of the same history, set and day is kept);
// else fitted on the folder's race files with the active formula set.
// With a form model chosen (model.cfg) and the history, the lines are the
// model's (fitting/model_line.h): each dog's chance under the model, and the
// blend, the market-only power and the discounts fitted on the history's
// races before the day rated by it.
#pragma once
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "../market/market_record.h"

struct RaceLines {
    market::MarketFits fits;
    RecordReport folder_report;  // the folder's record, when the lines are the folder's
    std::string source;          // "fitted on 1,816 races of the run history to 01/07/25"; "" for the folder's
    bool stopped = false;        // ESC during the reading: nothing to show
    // With the form model's lines: each dog's chance under the model, the
    // race in memory ranked (no_probability for a scratched dog), and the
    // model file's name as the screens show it (cut to fit row 2); empty
    // with the formula's.
    std::vector<double> model;
    std::string model_file;
};

// A history that cannot be read is said on a notice with its reason, and
// the folder's lines are used.  A chosen model that cannot be read, or a
// model chosen without a history, is said on a notice and the formula's
// lines are used.
// For the Fair Odds Line the model's fits are read only when every dog not
// scratched has a price (the layout of an unpriced field shows the model's
// chance alone); the forecasts always need them (the places' discounts).
enum class LinesFor { fair_odds, exotics };
RaceLines race_lines(LinesFor use);

// The history's file name in the working folder.
inline constexpr const char* history_file = "HISTORY.DB";
