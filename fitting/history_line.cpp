/*
 * Fits the market's lines on the run history before a given day and keeps the results for the life
 * of the program. history_line does the work through history_record and market::fit_market;
 * cached_history_line puts a map in front of it, keyed by everything the result depends on that
 * can change between calls. A line that was stopped carries no fits, so callers look at stopped
 * before using them.
 */
#include "history_line.h"

#include <map>
#include <tuple>

#include "../engine/formula.h"
#include "../platform/folder.h"
#include "history_record.h"

namespace fitting {

HistoryLine history_line(history::Database& db, const history::Tables& tables, const FormulaSet& formula_set,
                         int32_t day, const std::function<bool(double)>& progress) {
    HistoryLine out;
    out.day = day;
    const std::optional<history::DaySpan> span = history::history_days(db);
    // Without a race day earlier than the wanted one there is nothing to walk: the fits come from
    // an empty list with default_beta, and races stays 0, which history_line_source reads as "not
    // fitted".
    if (!span || span->first >= day) {
        out.fits = market::fit_market({}, default_beta);
        return out;
    }
    // Ending at day - 1 keeps the races of the day itself out of the fit. The false skips the
    // per-race records, as only the outcomes are used here.
    const HistoryRecord record = history_record(db, tables, formula_set, span->first, day - 1, false, progress);
    out.stopped = record.stopped;
    if (out.stopped) return out;
    out.races = record.report.races;
    // Uncounted races do not move last_day, so the date shown is that of a race behind the count.
    for (const RaceOutcome& race : record.races)
        if (counted(race)) out.last_day = std::max(out.last_day, race.day);
    out.fits = market::fit_market(record.races, line_beta(record.report.races, record.report.fit));
    return out;
}

namespace {

// The set as its file's lines: two sets alike rate alike.
std::string set_text(const FormulaSet& set) {
    std::string text;
    for (const std::string& line : formula_file_lines(set, "")) text += line + '\n';
    return text;
}

// The history's lines by file, its size and time of change, the set and the day.
using LineKey = std::tuple<std::string, long long, long long, std::string, int32_t>;
// Built at the first call. A changed file or set adds an entry beside the old one; entries go only
// through forget_history_lines.
std::map<LineKey, HistoryLine>& kept_lines() {
    static std::map<LineKey, HistoryLine> lines;
    return lines;
}

}  // namespace

HistoryLine cached_history_line(const std::string& path, const history::Tables& tables, const FormulaSet& formula_set,
                                int32_t day, std::string& error, const std::function<bool(double)>& progress) {
    error.clear();
    FileStamp stamp;
    // The stamp is taken before the file is opened. If the file changes during the read, the line
    // is filed under the old stamp and the next call reads again.
    if (!file_stamp(path, stamp)) {
        error = path + ": cannot be read";
        return {};
    }
    const LineKey key{path, stamp.size, stamp.modified, set_text(formula_set), day};
    const auto found = kept_lines().find(key);
    if (found != kept_lines().end()) return found->second;
    Result<history::DatabasePtr> opened = history::open_history(path, history::OpenMode::read);
    if (!opened) {
        error = opened.error;
        return {};
    }
    HistoryLine line = history_line(**opened, tables, formula_set, day, progress);
    // A stopped line must stay out of the map, or later calls would get it back in place of a full
    // walk.
    if (!line.stopped) kept_lines()[key] = line;
    return line;
}

void forget_history_lines() {
    kept_lines().clear();
}

std::string history_line_source(const HistoryLine& line) {
    if (line.races == 0) return "not fitted: the run history holds no counted race before " + history::mmddyy_date(line.day);
    return "fitted on " + market::count_text(line.races) + (line.races == 1 ? " race" : " races") +
           " of the run history to " + history::mmddyy_date(line.last_day);
}

}  // namespace fitting
