// The form model's record over the history: each race rated by the model's
// chance, either a model given or, as the person would have had it, a model
// refitted at the start of each month on every earlier race (walk-forward).
// The record is the one of the formula's record over the history with the
// model's chance in place of the rating's line (a runner's "rating" is
// ln p_model and the line's beta is held at 1), the market's figures with
// the blend on ln p_model, the places and the stakes replayed.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../market/market_record.h"
#include "../market/market_report.h"
#include "form_model.h"

namespace fitting {

struct ModelReportOptions {
    std::optional<FormModel> model;  // none: the monthly walk-forward
    int32_t first_day = 0, last_day = 0;
    std::function<bool(double)> progress;
};

struct ModelReport {
    std::vector<RaceOutcome> races;  // the races rated, in date order; rating = ln p_model
    int unclassed = 0;               // races of the dates whose grade has no class
    int unrated = 0;                 // races of the dates before any month had enough earlier races to fit on
    int refits = 0;                  // the walk-forward's monthly fits
    int not_converged = 0;           // of them, fits that ended otherwise than converged
    int no_form_dogs = 0;            // runners of counted races without an earlier run
    bool stopped = false;
};

// The races of `races` (model_races over the whole history up to last_day)
// from first_day to last_day rated by the model.
ModelReport model_report(std::span<const ModelRace> races, int unclassed, const ModelReportOptions& options);

// The record (the model's chance as the line), the market's fits and
// figures of the rated races, split as the options say.
struct ModelFigures {
    RecordReport record;
    market::MarketFits fits;
    market::MarketFigures figures;
    int before = 0, after = 0;  // races each side of a split
};
ModelFigures model_figures(const ModelReport& report, const market::ReportOptions& options);

// The lines of `racecard --model-report`: "key: value", the market's keys,
// with options.stakes the stakes, the bins, no_form_dogs.
std::vector<std::string> model_report_lines(const ModelReport& report, const market::ReportOptions& options);

}  // namespace fitting
