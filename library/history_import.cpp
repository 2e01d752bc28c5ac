#include "history_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../history/history.h"
#include "../platform/folder.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "library.h"

namespace {

constexpr std::size_t NOTICE_WIDTH = 70;
constexpr std::size_t REFUSALS_SHOWN = 10;
constexpr std::size_t REFUSAL_LINES = 2;  // the lines a refused row's text may take
constexpr std::size_t NOTICE_LINES = 20;  // the most a summary shows above "Hit Any Key."

// A notice of several lines, until a key (the summary keeps itself to
// NOTICE_LINES).
void notice(const std::vector<std::string>& lines) {
    library_lines_notice(lines, NOTICE_LINES);
}

void fault_notice(const std::string& text) {
    tone(800, 2);
    notice({short_notice_text(text, 2 * NOTICE_WIDTH)});
}

// The file chosen from the pick list of the folder's *.CSV files; "" after ESC.
std::string chosen_file(const std::vector<std::string>& files) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    show_cursor(false);
    CENTER(2, "Import Run History");
    CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    CENTER(24, "Hit ENTER to Import the Runs. Hit ESC for the Race Library.");
    const int16_t shown = static_cast<int16_t>(std::min<std::size_t>(files.size(), 16));
    OPENWIND(2, "@Run Files (*.CSV)", 4, 25, 32, static_cast<int16_t>(shown + 4), list_colour, 101);
    std::vector<std::string> items{""};
    for (const std::string& f : files) items.push_back(" " + f);
    std::string options = "";
    int16_t selection = 1;
    SCRLWIND(items, static_cast<int16_t>(std::min<std::size_t>(files.size(), INT16_MAX)), options, selection, 0);
    CLOSWIND(2, 1);
    if (selection < 1 || selection > static_cast<int16_t>(files.size())) return "";
    return files[static_cast<std::size_t>(selection - 1)];
}

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace

std::string import_run_history() {
    // The grade table, the comment tokens and the track spellings are no runs.
    std::vector<std::string> files;
    for (const std::string& f : matching_files(".", "*.CSV")) {
        std::string upper_name = f;
        for (char& c : upper_name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (upper_name != "GRADES.CSV" && upper_name != "COMMENTS.CSV" && upper_name != "TRACKS.CSV")
            files.push_back(f);
    }
    if (files.empty()) {
        fault_notice("There Are No Run Files (*.CSV) in This Folder.");
        return "";
    }
    const std::string file = chosen_file(files);
    if (file.empty()) return "";
    const history::TablesRead tables = history::load_tables();
    if (!tables.error.empty()) {
        fault_notice("The Runs Were Not Imported: " + tables.error);
        return "";
    }
    history::Opened opened = history::open_history("HISTORY.DB", history::OpenMode::import);
    if (!opened.db) {
        fault_notice("The Runs Were Not Imported: " + opened.error);
        return "";
    }
    const std::string shown = fitted_text(file, 50);
    Progress progress{"Importing " + shown, 1000};
    const std::string paths[] = {file};
    const history::ImportSummary s = history::import_runs(
        *opened.db, paths, tables.tables, [&](double done) { return !progress_step(progress, static_cast<long>(done * 1000)); });
    if (progress.drawn >= 0) progress_clear();
    if (!s.error.empty()) {
        fault_notice("The Runs Were Not Imported: " + s.error);
        return "";
    }
    if (s.stopped) {
        fault_notice("The Import of " + shown + " Was Stopped. Nothing Was Imported.");
        return "";
    }
    std::vector<std::string> lines = {
        plural(s.added - s.non_runners, "Run", "Runs") + " and " + plural(s.non_runners, "Non-Runner", "Non-Runners") +
            " Added to the Run History from " + shown + ".",
        plural(s.held, "Run", "Runs") + " Already Held."};
    std::vector<std::string> ignored;
    if (!s.unknown_columns.empty())
        ignored.push_back(fitted_text("Columns Ignored: " + joined(s.unknown_columns), NOTICE_WIDTH));
    if (!s.unknown_grades.empty())
        ignored.push_back(fitted_text("Grades Not in GRADES.CSV (No Class): " + joined(s.unknown_grades), NOTICE_WIDTH));
    if (s.refused > 0) {
        // Each refusal wrapped, its reason whole (a very long one cut in its
        // middle), as many of the first ten as the screen holds.
        std::vector<std::string> refusals;
        std::size_t shown_refusals = 0;
        for (std::size_t k = 0; k < s.refusals.size() && k < REFUSALS_SHOWN; ++k) {
            const std::vector<std::string> wrapped = wrapped_lines(
                fitted_text(history::refusal_text(s.refusals[k]), REFUSAL_LINES * NOTICE_WIDTH - 10), NOTICE_WIDTH);
            if (lines.size() + 1 + refusals.size() + wrapped.size() + ignored.size() > NOTICE_LINES) break;
            refusals.insert(refusals.end(), wrapped.begin(), wrapped.end());
            ++shown_refusals;
        }
        const bool all = static_cast<int64_t>(shown_refusals) == s.refused;
        lines.push_back(plural(s.refused, "Row", "Rows") + " Refused" +
                        (all ? ":"
                             : shown_refusals == REFUSALS_SHOWN ? ". The First Ten:"
                                                                : ". The First " + std::to_string(shown_refusals) + ":"));
        lines.insert(lines.end(), refusals.begin(), refusals.end());
    }
    lines.insert(lines.end(), ignored.begin(), ignored.end());
    if (s.refused > 0) tone(800, 2);
    notice(lines);
    return file;
}

std::string history_refusal(const history::Opened& opened) {
    if (!opened.no_runs) return opened.error;
    return opened.error + ". Runs are imported here too: Race Library, 6 Import Run History";
}
