// The form model's line for a race of a given day: the history's races
// dated before that day rated by the model (each runner's rating ln p_model,
// the line's beta held at 1), and on them the blend with the market (on
// ln p_model and the board's ln chance), the market-only power and the
// Harville discounts, exactly as `racecard --model-report --model M --split
// DAY` rates and fits them.  The rating-only line of such fits is the
// model's own chance.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../history/history.h"
#include "../history/snapshot.h"
#include "../market/market_record.h"
#include "../model/race.h"
#include "../platform/result.h"
#include "form_model.h"

namespace fitting {

struct ModelLine {
    market::MarketFits fits;  // rating_beta 1 and form_model: a runner's rating is ln p_model
    int races = 0;            // counted races of the history before the day
    int32_t last_day = 0;     // the day of the last of them (0 with none)
    int32_t day = 0;          // the race's day
    bool stopped = false;     // the progress asked to stop: no fits
};

// The fits on the races of a snapshot dated before `day` (the snapshot may
// hold later ones; they are not looked at).  `progress` hears the share done
// and may stop it.
ModelLine model_line(const history::RunsSnapshot& h, const FormModel& model, int32_t day,
                     const std::function<bool(double)>& progress = {});

// The same from the history file at `path`, kept for the file (its size and
// time of change), the model's figures and the day: a second call with all
// of them alike gives the first one's line without reading the history
// again.  A history that cannot be read is told.  `progress` hears the
// share of the whole (the reading and the rating) done.
Result<ModelLine> cached_model_line(const std::string& path, const history::Tables& tables, const FormModel& model,
                                    int32_t day, const std::function<bool(double)>& progress = {});
void forget_model_lines();

// The model's line of a race's day (`with_fits`; else no fits, only the
// chances) and each of its dogs' chance under the model in rank_race's
// order, what the card, the Fair Odds Line and the exotics take, from the
// history at `path`; both kept as cached_model_line and race_model_chances
// keep them; one progress over both readings.
struct ModelRaceLine {
    ModelLine line;
    std::vector<double> chances;
    bool stopped = false;
};
Result<ModelRaceLine> model_race_line(const std::string& path, const history::Tables& tables, const FormModel& model,
                                      const RaceView& race, bool with_fits = true,
                                      const std::function<bool(double)>& progress = {});

// The line's source in one line, naming the model as its file is called:
// "of the form model FORM.CSV, fitted on 1,816 history races to 01/07/25",
// or "of the form model FORM.CSV, not fitted: no history race before
// 01/08/25" (a screen writes "Lines " before it and "." after).
std::string model_line_source(const ModelLine& line, const std::string& model_file);

}  // namespace fitting
