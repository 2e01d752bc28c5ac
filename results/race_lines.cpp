#include "race_lines.h"

#include <sys/stat.h>

#include <optional>

#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../engine/card.h"
#include "../fitting/form_card.h"
#include "../fitting/history_line.h"
#include "../fitting/model_line.h"
#include "../library/library.h"
#include "../model/days.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/speaker.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"

namespace {

RaceLines folder_lines() {
    RaceLines out;
    const FolderRecord record = folder_record(".", formula, false);
    out.folder_report = record.report;
    out.fits = market::fit_market(record.races, folder_line_beta(record));
    return out;
}

void refused(const std::string& why) {
    tone(800, 2);
    library_notice(why + " The race files of this folder are used.");
}

// A progress bar on row 25 for one reading of the history.
struct Reading {
    Progress progress{"Reading the History"};
    Reading() { progress.total = 1000; }
    ~Reading() { progress_clear(); }
    std::function<bool(double)> step() {
        return [this](double done) { return !progress_step(progress, static_cast<long>(done * 1000)); };
    }
};

// The source and the model's name, the name cut so that row 2's "Lines
// SOURCE." fits the screen's 80 columns.
void name_the_model(RaceLines& out, const fitting::ModelLine& line, const std::string& file) {
    const std::size_t rest = 7 + fitting::model_line_source(line, "").size();
    out.model_file = rest + file.size() <= 80 ? file : fitted_text(file, rest < 72 ? 80 - rest : 8);
    out.source = fitting::model_line_source(line, out.model_file);
}

// The form model's lines (without fits when `with_fits` is false): empty
// when the model's reading failed (said, the folder's lines then used),
// stopped on ESC.
std::optional<RaceLines> model_lines(const std::string& path, const history::Tables& tables,
                                     const fitting::ChosenModel& chosen, bool with_fits) {
    Result<fitting::ModelRaceLine> line = [&] {
        Reading reading;
        return fitting::model_race_line(path, tables, chosen.model, race_in_memory(), with_fits, reading.step());
    }();
    if (!line) {
        refused(line.error + " (for the form model " + chosen.file + ").");
        return std::nullopt;
    }
    RaceLines out;
    if (line->stopped) return out.stopped = true, out;
    out.fits = line->line.fits;
    out.model = std::move(line->chances);
    name_the_model(out, line->line, chosen.file);
    return out;
}

}  // namespace

RaceLines race_lines(LinesFor use) {
    const std::string path = resolve_in(".", history_file);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const std::string chosen = fitting::chosen_model_file(".");
        if (!chosen.empty()) {
            tone(800, 2);
            library_notice("The form model " + chosen + " is rated on the run history " + history_file +
                           ", not in this folder. The race files of this folder are used.");
        }
        return folder_lines();
    }
    const Result<history::Tables> tables = history::load_tables();
    if (!tables) {
        refused(tables.error + ".");
        return folder_lines();
    }
    const Result<std::optional<fitting::ChosenModel>> chosen = fitting::chosen_model(".");
    if (!chosen) {
        tone(800, 2);
        library_notice(chosen.error + ". The formula's lines are used.");
    } else if (*chosen) {
        // A field with a dog unpriced is shown on the model's chance alone
        // on the Fair Odds Line: its fits are not needed there.
        const bool with_fits = use == LinesFor::exotics || market::fully_priced(race_outcome(race_in_memory()));
        std::optional<RaceLines> lines = model_lines(path, *tables, **chosen, with_fits);
        return lines ? std::move(*lines) : folder_lines();
    }
    std::string error;
    const fitting::HistoryLine line = [&] {
        Reading reading;
        return fitting::cached_history_line(path, *tables, formula, DAYNUM(key_mmddyy(race.race_date)), error,
                                            reading.step());
    }();
    if (!error.empty()) {
        refused(error + ".");
        return folder_lines();
    }
    RaceLines out;
    out.stopped = line.stopped;
    out.fits = line.fits;
    out.source = fitting::history_line_source(line);
    return out;
}
