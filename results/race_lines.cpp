#include "race_lines.h"

#include <sys/stat.h>

#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../fitting/history_line.h"
#include "../library/library.h"
#include "../model/days.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/speaker.h"
#include "../windows/progress.h"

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

}  // namespace

RaceLines race_lines() {
    const std::string path = resolve_in(".", history_file);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return folder_lines();
    const Result<history::Tables> tables = history::load_tables();
    if (!tables) {
        refused(tables.error + ".");
        return folder_lines();
    }
    Progress progress{"Reading the History"};
    progress.total = 1000;
    std::string error;
    const fitting::HistoryLine line =
        fitting::cached_history_line(path, *tables, formula, DAYNUM(key_mmddyy(race.race_date)), error,
                                     [&](double done) { return !progress_step(progress, static_cast<long>(done * 1000)); });
    progress_clear();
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
