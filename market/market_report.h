// The whole record of a folder's races as `racecard --report` prints it:
// the formula's record, then the record against the market, the stakes
// replayed when asked, then the bins; all of it fitted on the races before
// a split day and reported on the races from it on when a split is given.
// And the texts that name the lines' sources on the screens.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "market_record.h"
#include "pictures.h"
#include "stakes_replay.h"

namespace market {

struct ReportOptions {
    std::optional<int32_t> split_day;  // the day number of the split
    std::string split_date;            // the split as given, YYYY-MM-DD
    bool stakes = false;
    StakeSettings settings;
    std::string races_are = "race files";  // what the split's line calls the races ("races of the history")
};

struct FolderFigures {
    RecordReport record;  // of the races reported on (all, or those from the split on)
    MarketFits fits;      // fitted on all the races, or on those before the split
    MarketFigures figures;
    int fitted_races = 0, reported_races = 0;  // race files on each side of a split
};

// The fits and figures of the races; unread_files (damaged files) count as
// skipped among the races reported on.
FolderFigures folder_figures(const std::vector<RaceOutcome>& races, int unread_files,
                             const std::optional<int32_t>& split_day = std::nullopt);

// With a split, first "split: YYYY-MM-DD (coefficients fitted on the N race
// files before it; figures over the M race files from it on)"; then the
// lines of record_lines up to the bins, market_lines, with options.stakes
// replay_lines (of the races from the split on), and the bins.
std::vector<std::string> report_lines(const std::vector<RaceOutcome>& races, int unread_files,
                                      const ReportOptions& options);

// The report's lines with, when asked, the data of its pictures: the
// calibration of the races reported on (on the fits of folder_figures) and
// the stakes replayed (with options.settings, even without options.stakes).
struct ReportWithPictures {
    std::vector<std::string> lines;
    std::vector<CalibrationBin> calibration;
    ReplayFigures replay;
};
ReportWithPictures report_with_pictures(const std::vector<RaceOutcome>& races, int unread_files,
                                        const ReportOptions& options, bool pictures);

// "Blend: beta 0.0301 +- 0.0012, gamma 0.853 +- 0.021 (1204 priced races)" when the blend is in use, else why not: "Rating only: 12
// priced races here, 30 needed for a blend." (or the fit's fault; "Model
// only" on a form model's fits).  The sign +- is given (a CP437 character on
// the screens).
std::string blend_source(const MarketFits& fits, const std::string& plus_minus = "+-");

// "l2 0.754 +- 0.021, l3 0.61 +- 0.03 fitted over 1204 races" or "l2 0.81, l3
// 0.65, the defaults (12 races with a first three, 30 needed)".
std::string discount_source(const MarketFits& fits, const std::string& plus_minus = "+-");

// A day number from "YYYY-MM-DD" (a real date of 1980-2079), else none.
std::optional<int32_t> split_day_of(const std::string& date);

}  // namespace market
