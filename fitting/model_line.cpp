#include "model_line.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "../engine/ranking.h"
#include "../model/days.h"
#include "../platform/folder.h"
#include "form_card.h"
#include "form_report.h"

namespace fitting {

namespace {

// The share of the work each part takes: the rating of the races is quick
// beside working out their features.
constexpr double features_share = 0.9;

// A progress over [from, from + share) of an outer one.
std::function<bool(double)> part_of(const std::function<bool(double)>& progress, double from, double share) {
    return [&progress, from, share](double done) { return !progress || progress(from + share * done); };
}

}  // namespace

ModelLine model_line(const history::RunsSnapshot& h, const FormModel& model, int32_t day,
                     const std::function<bool(double)>& progress) {
    ModelLine out;
    out.day = day;
    int32_t first_day = day;
    for (const history::SnapshotRace& r : h.races) first_day = std::min(first_day, r.day);
    if (first_day >= day) {
        out.fits = market::fit_market({}, 1.0);
        out.fits.form_model = true;
        return out;
    }
    // The races and their runners' features as the model report takes
    // them, then rated by the model as it rates them.
    const ModelRaces races = model_races(h, nullptr, first_day, day - 1, part_of(progress, 0, features_share));
    if (races.stopped) return out.stopped = true, out;
    ModelReportOptions options;
    options.model = model;
    options.first_day = first_day;
    options.last_day = day - 1;
    options.progress = part_of(progress, features_share, 1 - features_share);
    const ModelReport rated = model_report(races.races, races.unclassed, options);
    if (rated.stopped) return out.stopped = true, out;
    for (const RaceOutcome& race : rated.races)
        if (counted(race)) {
            ++out.races;
            out.last_day = std::max(out.last_day, race.day);
        }
    // The model's chance is the line: beta held at 1 on ln p_model.
    out.fits = market::fit_market(rated.races, 1.0);
    out.fits.form_model = true;
    return out;
}

namespace {

// The lines by history file, its size and time of change, the model and the day.
using LineKey = std::tuple<std::string, long long, long long, std::vector<double>, int32_t>;
std::map<LineKey, ModelLine>& kept_lines() {
    static std::map<LineKey, ModelLine> lines;
    return lines;
}

// The reading of the history's runs takes this share of a first opening.
constexpr double reading_share = 0.3;

}  // namespace

Result<ModelLine> cached_model_line(const std::string& path, const history::Tables& tables, const FormModel& model,
                                    int32_t day, const std::function<bool(double)>& progress) {
    FileStamp stamp;
    if (!file_stamp(path, stamp)) return fail(path + ": not found");
    const LineKey key{path, stamp.size, stamp.modified, model_key(model), day};
    const auto found = kept_lines().find(key);
    if (found != kept_lines().end()) return found->second;
    Result<history::DatabasePtr> opened = history::open_history(path, history::OpenMode::read);
    if (!opened) return fail(opened.error);
    bool stopped = false;
    Result<history::RunsSnapshot> h = history::load_runs(**opened, tables, day - 1, [&](double done) {
        if (progress && !progress(reading_share * done)) stopped = true;
        return !stopped;
    });
    if (stopped) {
        ModelLine line;
        line.day = day;
        line.stopped = true;
        return line;
    }
    if (!h) return fail(h.error);
    ModelLine line = model_line(*h, model, day, part_of(progress, reading_share, 1 - reading_share));
    if (!line.stopped) kept_lines()[key] = line;
    return line;
}

void forget_model_lines() {
    kept_lines().clear();
}

Result<ModelRaceLine> model_race_line(const std::string& path, const history::Tables& tables, const FormModel& model,
                                      const RaceView& race, bool with_fits,
                                      const std::function<bool(double)>& progress) {
    ModelRaceLine out;
    out.line.day = DAYNUM(key_mmddyy(race.race_date));
    // The fits take most of a first reading; the chances, one more read of the runs.
    const double fits_share = with_fits ? 0.8 : 0;
    if (with_fits) {
        Result<ModelLine> line =
            cached_model_line(path, tables, model, out.line.day, part_of(progress, 0, fits_share));
        if (!line) return fail(line.error);
        if (line->stopped) return out.stopped = true, out;
        out.line = *line;
    }
    const std::vector<DogRecord> ranked = rank_race(race).dogs;
    RaceView field = race;
    field.dogs = ranked;
    Result<RaceModelChances> chances = race_model_chances(field, model, path, part_of(progress, fits_share, 1 - fits_share));
    if (!chances) return fail(chances.error);
    if (chances->stopped) return out.stopped = true, out;
    out.chances = std::move(chances->p);
    return out;
}

std::string model_line_source(const ModelLine& line, const std::string& model_file) {
    const std::string head = "of the form model " + model_file + ", ";
    if (line.races == 0) return head + "not fitted: no history race before " + history::mmddyy_date(line.day);
    return head + "fitted on " + market::count_text(line.races) + (line.races == 1 ? " history race" : " history races") +
           " to " + history::mmddyy_date(line.last_day);
}

}  // namespace fitting
