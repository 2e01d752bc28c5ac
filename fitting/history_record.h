// The formula's record over the run history: every race of the dates whose
// grade has a class, each runner's form as it stood on the race's morning
// (history_walk.h), rated with the formula set, then the record of
// racecard --report over those races (the price the history's, as decimal
// odds).  A race counts when at least 2 dogs ran and exactly one won; the
// others, and the races whose grade has no class, are skipped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "../history/history.h"
#include "../market/market_report.h"
#include "../model/formula_set.h"
#include "set_fit.h"

namespace fitting {

// A counted race as the CSV rows show it.
struct RecordRace {
    int32_t day = 0;
    std::string track, race_key;
    int race_no = 0;
    std::string top_pick;  // the dog's name
    RaceOutcome outcome;   // runners in box order
};

struct HistoryRecord {
    std::vector<RaceOutcome> races;   // every race walked, its day set, in date order
    int unclassed = 0;                // races of the dates whose grade has no class
    int partial = 0;                  // races of the dates held in part (form guides' rows only), left out
    RecordReport report;              // record_report of the races (the unclassed ones skipped)
    int64_t no_form_dogs = 0;         // runners of the counted races with no earlier run
    std::vector<RecordRace> counted;  // the counted races, when asked for
    bool stopped = false;
};

HistoryRecord history_record(history::Database& db, const history::Tables& tables, const FormulaSet& formula_set,
                             int32_t first_day, int32_t last_day, bool keep_races,
                             const std::function<bool(double)>& progress = {});

// Every race of the history whose grade has a class, as the fit keeps it
// (features under the starting set's thresholds, ratings under the set).
// `partial`, when given, is told the races held in part left out.
std::vector<FitRace> history_fit_races(history::Database& db, const history::Tables& tables, const FormulaSet& start,
                                       bool& stopped, const std::function<bool(double)>& progress = {},
                                       int64_t* partial = nullptr);

// The report's lines: those racecard --report prints for race files
// (market::report_lines, the record against the market included), then
// "no_form_dogs: N", and "partial_races_left_out: N" when there were any.
std::vector<std::string> history_record_lines(const HistoryRecord& record, const market::ReportOptions& options = {});
// The same lines with the data of the report's pictures (market::report_with_pictures).
market::ReportWithPictures history_record_report(const HistoryRecord& record, const market::ReportOptions& options,
                                                 bool pictures);

// The CSV of the counted races: date,track,race,race_no,top_pick,
// top_pick_finish,top_pick_price,winner_probability (on the report's line).
std::string history_record_csv(const HistoryRecord& record);

}  // namespace fitting
