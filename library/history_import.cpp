#include "history_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../history/history.h"
#include "../runtime/cp437.h"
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
// library_lines_notice adds the "Hit Any Key." line on top of this number, so a full summary has
// 21 lines.
constexpr std::size_t NOTICE_LINES = 20;  // the most a summary shows above "Hit Any Key."

// A notice of several lines, until a key (the summary keeps itself to
// NOTICE_LINES).
void notice(const std::vector<std::string>& lines) {
    library_lines_notice(lines, NOTICE_LINES);
}

void fault_notice(const std::string& text) {
    tone(800, 2);
    // Cut to 140 characters, about two full lines, so a long error text cannot fill the screen.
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
    // The window grows with the list up to 16 rows; a longer list scrolls inside it.
    const int16_t shown = static_cast<int16_t>(std::min<std::size_t>(files.size(), 16));
    OPENWIND(2, "@Run Files (*.CSV)", 4, 25, 32, static_cast<int16_t>(shown + 4), list_colour, 101);
    // The list counts its rows from 1, so an empty item fills place 0. The same offset is taken
    // off again when the chosen name is returned.
    std::vector<std::string> items{""};
    for (const std::string& f : files) items.push_back(" " + f);
    std::string options = "";
    int16_t selection = 1;
    // The count is passed as a 16-bit number, so it is capped at 32767 before the cast.
    SCRLWIND(items, static_cast<int16_t>(std::min<std::size_t>(files.size(), INT16_MAX)), options, selection, 0);
    CLOSWIND(2, 1);
    // A selection outside the list means no file was chosen.
    if (selection < 1 || selection > static_cast<int16_t>(files.size())) return "";
    return files[static_cast<std::size_t>(selection - 1)];
}

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}


// UTF-8 text of a file (a refusal quoting a cell, a column's name) as the
// screen shows it, in code page 437: the glyphs of control bytes and the
// letters CP437 has, "?" for any other character.
std::string screen_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const int code = unicode_to_cp437(utf8_decode(utf8, at));
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

// A list after its label in at most `most` lines of the notice, each name
// whole (one longer than a line cut to its start and end), "and N More."
// at the end when they do not all fit.
std::vector<std::string> list_lines(const std::string& label, const std::vector<std::string>& names,
                                    std::size_t most) {
    std::vector<std::string> lines{label};
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string name =
            fitted_text(screen_text(names[k]), NOTICE_WIDTH - 2) + (k + 1 < names.size() ? "," : ".");
        std::string& last = lines.back();
        if (last.size() + 1 + name.size() <= NOTICE_WIDTH) {
            last += " " + name;
            continue;
        }
        if (lines.size() == most) {
            // No room left: the rest counted, names taken off to make room.
            std::size_t left = names.size() - k;
            std::string more = " and " + std::to_string(left) + " More.";
            while (last.size() + more.size() > NOTICE_WIDTH) {
                const std::size_t cut = last.rfind(' ');
                if (cut == std::string::npos || cut <= label.size()) break;
                last.erase(cut);
                more = " and " + std::to_string(++left) + " More.";
            }
            if (!last.empty() && last.back() == ',') last.pop_back();
            last += more;
            return lines;
        }
        lines.push_back(name);
    }
    return lines;
}

// The counts of a summary by column and reason, as one text.
std::string reason_counts(const std::vector<history::ReasonCount>& counts) {
    std::string text;
    for (const history::ReasonCount& c : counts)
        text += std::string(text.empty() ? "" : "; ") + std::to_string(c.count) + " " +
                (c.column.empty() ? std::string() : fitted_text(screen_text(c.column), 20) + ": ") + c.reason;
    return text;
}

// Rows to show: every one when they are few and of one reason, else the
// first of each reason, in file order, ten at most.
std::vector<const history::RowRefusal*> examples(const std::vector<history::RowRefusal>& rows, bool every) {
    std::vector<const history::RowRefusal*> out;
    std::vector<std::pair<std::string_view, std::string_view>> reasons;
    for (std::size_t k = 0; k < rows.size() && out.size() < REFUSALS_SHOWN; ++k) {
        const std::pair<std::string_view, std::string_view> key{rows[k].column, rows[k].reason};
        if (!every && std::find(reasons.begin(), reasons.end(), key) != reasons.end()) continue;
        reasons.push_back(key);
        out.push_back(&rows[k]);
    }
    return out;
}

// The summary of an import, in at most NOTICE_LINES lines: what was added
// and held, the rows refused and the values dropped counted by reason with
// the first row of each, the order of ambiguous dates, and the columns and
// grades ignored.
std::vector<std::string> summary_lines(const history::ImportSummary& s, const std::string& shown) {
    std::vector<std::string> lines = {
        plural(s.added - s.non_runners, "Run", "Runs") + " and " + plural(s.non_runners, "Non-Runner", "Non-Runners") +
            " Added to the Run History from " + shown + ".",
        plural(s.held, "Run", "Runs") + " Already Held." +
            (s.conflicts ? " " + plural(s.conflicts, "Run", "Runs") + " Held With Other Values: the Runs Held Kept."
                         : "")};
    auto wrapped = [](const std::string& text, std::size_t most) {
        std::vector<std::string> w = wrapped_lines(text, NOTICE_WIDTH);
        if (w.size() > most) {
            w.resize(most);
            w.back() = fitted_text(w.back() + " ...", NOTICE_WIDTH);
        }
        return w;
    };
    std::vector<std::string> tail;  // the lists after the rows
    for (const std::string& note : s.date_orders) {
        const auto w = wrapped(note, 1);
        tail.insert(tail.end(), w.begin(), w.end());
    }
    if (!s.unknown_columns.empty()) {
        const auto w = list_lines("Columns Ignored:", s.unknown_columns, 2);
        tail.insert(tail.end(), w.begin(), w.end());
    }
    if (!s.unknown_grades.empty()) {
        const auto w = list_lines("Grades Not in GRADES.CSV (No Class):", s.unknown_grades, 2);
        tail.insert(tail.end(), w.begin(), w.end());
    }
    // Refused rows, then dropped values: the counts, then examples while
    // the lines last.
    // "N Rows Refused:" with every one of them shown, else with the counts
    // by reason and the first row of each.
    auto part = [&](int64_t count, const std::string& what, const std::vector<history::ReasonCount>& counts,
                    const std::vector<history::RowRefusal>& rows, std::size_t keep) {
        if (count <= 0) return;
        const std::size_t room = NOTICE_LINES - std::min(NOTICE_LINES, lines.size() + tail.size() + keep);
        std::vector<std::string> example_lines;
        std::size_t shown_count = 0;
        const std::size_t head_room = counts.size() > 1 ? 3 : 1;
        const bool every = counts.size() <= 1 && count <= static_cast<int64_t>(REFUSALS_SHOWN);
        for (const history::RowRefusal* r : examples(rows, every)) {
            const auto w = wrapped_lines(
                fitted_text(screen_text(history::refusal_text(*r)), REFUSAL_LINES * NOTICE_WIDTH - 10), NOTICE_WIDTH);
            if (head_room + example_lines.size() + w.size() > room) break;
            example_lines.insert(example_lines.end(), w.begin(), w.end());
            ++shown_count;
        }
        const bool all = static_cast<int64_t>(shown_count) == count && counts.size() <= 1;
        const std::vector<std::string> head =
            all ? std::vector<std::string>{what + ":"}
                : wrapped(what + " (" + reason_counts(counts) + ")" + (shown_count ? (counts.size() > 1 ? ". The First of Each:" : ". The First:") : "."),
                          head_room);
        lines.insert(lines.end(), head.begin(), head.end());
        lines.insert(lines.end(), example_lines.begin(), example_lines.end());
    };
    // The dropped values keep room for their counts under the refusals.
    part(s.refused, plural(s.refused, "Row", "Rows") + " Refused", s.refused_by_reason, s.refusals,
         s.dropped > 0 ? 3 : 0);
    part(s.dropped, plural(s.dropped, "Value", "Values") + " Dropped, Their Runs Taken", s.dropped_by_reason,
         s.drops, 0);
    lines.insert(lines.end(), tail.begin(), tail.end());
    if (lines.size() > NOTICE_LINES) lines.resize(NOTICE_LINES);
    return lines;
}

void tone_if(const history::ImportSummary& s) {
    if (s.refused > 0 || s.conflicts > 0) tone(800, 2);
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
    const Result<history::Tables> tables = history::load_tables();
    if (!tables) {
        fault_notice("The Runs Were Not Imported: " + tables.error);
        return "";
    }
    Result<history::DatabasePtr> opened = history::open_history("HISTORY.DB", history::OpenMode::import);
    if (!opened) {
        fault_notice("The Runs Were Not Imported: " + opened.error);
        return "";
    }
    const std::string shown = fitted_text(file, 50);
    Progress progress{"Importing " + shown, 1000};
    const std::string paths[] = {file};
    const history::ImportSummary s = history::import_runs(
        **opened, paths, *tables, [&](double done) { return !progress_step(progress, static_cast<long>(done * 1000)); });
    if (progress.drawn >= 0) progress_clear();
    if (!s.error.empty()) {
        fault_notice("The Runs Were Not Imported: " + s.error);
        return "";
    }
    if (s.stopped) {
        fault_notice("The Import of " + shown + " Was Stopped. Nothing Was Imported.");
        return "";
    }
    // The hints under the pick list give way to what the key does now.
    MSGLINE(23, display.prompt_bg, display.prompt_fg, "");
    MSGLINE(24, display.prompt_bg, display.prompt_fg, "Hit Any Key for the Race Library.");
    tone_if(s);
    notice(summary_lines(s, shown));
    return file;
}

std::string history_refusal(const Result<history::DatabasePtr>& opened) {
    if (!history::no_runs_refusal(opened.error)) return opened.error;
    return opened.error + ". Runs are imported here too: Race Library, 6 Import Run History";
}
