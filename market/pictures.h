// The two pictures of a record: the calibration of the line in force
// (predicted against observed win rate in 20 bins of 0.05, with the count
// of dogs in each) and the bank's curve in the stakes replay beside the
// market-only baseline's; as screen rows of CP437 block characters and as
// one SVG picture.
#pragma once
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "market_record.h"
#include "stakes_replay.h"

namespace market {

struct CalibrationBin {
    double low = 0, high = 0;  // [low, high); the last is [0.95, 1]
    int dogs = 0;              // dogs not scratched of the counted races whose chance falls here
    double expected = 0;       // the sum of their chances
    int wins = 0;
};
inline constexpr int calibration_bins = 20;

// Each counted race's dogs on its line in force (line_in_force).
std::vector<CalibrationBin> calibration(const std::vector<RaceOutcome>& races, const MarketFits& fits);

// The screen's rows of the calibration, one per bin, `width` columns: the
// bin, its dogs, the observed win rate as a bar of full blocks with the
// predicted one marked by a shade where it passes the bar (or a bar of
// light shade past it), and both rates.
std::vector<std::string> calibration_rows(const std::vector<CalibrationBin>& bins, int width);

// The screen's rows of the bank's curve, `height` rows of `width` columns
// plus an axis row: the line's bank (full blocks) and the baseline's
// (medium shade) after each race, the races taken in `width` columns and
// the bank on a scale of its logarithm, labelled at the left.
std::vector<std::string> bank_rows(const ReplayFigures& replay, int width, int height);

// Both pictures in one SVG document (800 x 760): the title, the calibration
// with its axes, the diagonal, a bar per bin and its count, then the curve
// of each line's bank with a legend, on a logarithmic axis.
std::string pictures_svg(const std::string& title, const std::vector<CalibrationBin>& bins,
                         const ReplayFigures& replay);

}  // namespace market
