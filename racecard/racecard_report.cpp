/*
 * Turns a folder of race files, or a run history, into the record report and the fitted lines of a
 * card, and holds the small path and output helpers of the racecard commands. The report and the
 * folder's fits both start from folder_record; card_fits goes there only when no history is to be
 * used. Faults that end a command go through fatal, and notices go to standard error, which keeps
 * them out of the printed report. Text for standard output sits in stdio's buffer, so a command
 * ends with end_output.
 */
#include "racecard_report.h"

#include <sys/stat.h>

#include <cstdio>

#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../engine/rating.h"
#include "../fitting/history_line.h"
#include "../model/days.h"
#include "../platform/dosfile.h"
#include "../platform/safefile.h"
#include "../runtime/numtext.h"
#include "../platform/fatal.h"

namespace {

void put_line(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}

}  // namespace

int print_record_report(const std::string& folder, const FormulaSet& set, bool stored,
                        const market::ReportOptions& options, const std::string& svg) {
    const FolderRecord record = folder_record(folder, set, stored);
    if (!record.error.empty()) fatal(record.error);
    for (const std::string& damaged : record.damaged) put_line(stderr, damaged);
    const market::ReportWithPictures report =
        market::report_with_pictures(record.races, static_cast<int>(record.damaged.size()), options, !svg.empty());
    // The pictures are written before the first report line is printed, so a failed write ends the
    // command with no report lines on standard output.
    if (!svg.empty()) write_pictures(svg, "The record of the race files of " + folder, report);
    for (const std::string& line : report.lines) put_line(stdout, line);
    end_output();
    return 0;
}

void write_pictures(const std::string& path, const std::string& title, const market::ReportWithPictures& report) {
    const Result<Done> written = write_file_atomic(path, market::pictures_svg(title, report.calibration, report.replay));
    if (!written) fatal(written.error);
}

namespace {

std::string folder_of(const std::string& race_path) {
    const auto slash = race_path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : race_path.substr(0, slash));
    return folder;
}

}  // namespace

double card_fair_beta(const std::string& race_path, const FormulaSet& set, bool stored) {
    return folder_line_beta(folder_record(folder_of(race_path), set, stored));
}

// The beta and the fits come from the same record, so both rest on the same races and ratings.
market::MarketFits card_market_fits(const std::string& race_path, const FormulaSet& set, bool stored) {
    const FolderRecord record = folder_record(folder_of(race_path), set, stored);
    return market::fit_market(record.races, folder_line_beta(record));
}

CardFits card_fits(const std::string& race_path, const RaceView& race, const FormulaSet& set, bool stored,
                   const std::string& db) {
    const std::string path = db.empty() ? resolve_in(".", "HISTORY.DB") : db;
    struct stat st;
    // Only the default HISTORY.DB is tested for being there, and its absence quietly leads to the
    // folder's fits. A history the caller named skips the test, so a wrong name does not fall back
    // to the folder.
    if (db.empty() && ::stat(path.c_str(), &st) != 0) return {card_market_fits(race_path, set, stored), ""};
    const Result<history::Tables> tables = history::load_tables();
    if (!tables) fatal(tables.error);
    std::string error;
    // The race's own day is the cutoff, which keeps its result out of the lines it is judged by.
    // `stored` is not passed on: it matters only for the folder's fits.
    const fitting::HistoryLine line =
        fitting::cached_history_line(path, *tables, set, DAYNUM(key_mmddyy(race.race_date)), error);
    if (!error.empty()) fatal(error);
    return {line.fits, "Lines " + fitting::history_line_source(line) + "."};
}

std::string settings_folder(const std::string& folder, const std::string& name) {
    struct stat st;
    // A folder or device of that name does not count, only a regular file. "." is returned without
    // a look inside it, so the caller still has to cope with a missing file.
    return ::stat(resolve_in(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? folder : ".";
}

FormulaSet active_formula_of(const std::string& folder) {
    FolderFormula active = folder_active_formula(folder);
    if (!active.warning.empty()) put_line(stderr, active.warning);
    return active.set;
}

// "x/A.RA2" gives "x", "A.RA2" gives "." and "/A.RA2" gives "/", where cutting at the slash would
// leave an empty path.
std::string folder_of_file(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

FormulaSet formula_file_set(const std::string& path) {
    FormulaSet set = read_formula_file(path);
    const double highest = highest_rating(set);
    // This is a notice only: the set is returned unchanged and the command goes on.
    if (highest > ranked_rating_limit)
        put_line(stderr, path + ": this set can rate a dog " + ltrim(num_text(highest)) +
                             "; the ranked card shows at most 999 (a higher rating is cut to its last three digits)");
    return set;
}

void out(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void end_output() {
    // Buffered text may meet a full disk only at the flush, and ferror still tells of an earlier
    // write that failed, so both are asked.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) fatal("standard output: write error");
}

bool has_option(int argc, char** argv, std::initializer_list<std::string_view> options) {
    for (int a = 1; a < argc; ++a)
        for (std::string_view option : options)
            if (argv[a] == option) return true;
    return false;
}
