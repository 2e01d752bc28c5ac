/*
 * Lists the formula set files of the current folder and lets the user choose, edit and compare
 * them or score the loaded race again. A chosen file is read and checked first; only a good one
 * reaches make_formula_active, which replaces the shared `formula` and `formula_file`, and its
 * name is then written to the settings file for the next start. A failed read leaves the active
 * set as it was. A set with another stamp marks the dogs of the race as not scored, and
 * rerate_race gives them new ratings and stamps the race with the active set.
 */
#include "formula_sets.h"

#include <sys/stat.h>

#include <algorithm>

#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../engine/rating.h"
#include "../fitting/history_record.h"
#include "../history/history.h"
#include "../library/history_import.h"
#include "../library/working_race.h"
#include "../market/market_record.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../results/race_lines.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "formula_compare.h"
#include "formula_editor.h"

const char* const formula_settings_file = "formula.cfg";


namespace {

constexpr int MESSAGE_WIDTH = 60;                // the message window, frame included
constexpr std::size_t FILE_MESSAGE_WIDTH = 300;  // a reason shown whole, wrapped

// A message's text without the folders of the file names in it; the
// message window wraps it.
std::string without_folders(const std::string& message) {
    return short_notice_text(message, FILE_MESSAGE_WIDTH);
}

// A one-line notice, then a key; a text too wide for one line (a long file
// name) is shown wrapped in the message window instead.
void centred_notice(const std::string& text) {
    const std::string hit = " Hit Any Key.";
    // The message window adds its own key line, so the one at the end of the text is taken off
    // first; otherwise it would show twice.
    if (text.size() > 72) {
        std::string body = text;
        if (body.size() >= hit.size() && body.compare(body.size() - hit.size(), hit.size(), hit) == 0)
            body.resize(body.size() - hit.size());
        show_message("FORMULA SETS", {body});
        return;
    }
    // Centres on 80 columns, with four more than the text for the notice: 40 characters give (80 -
    // 44) / 2 + 1 = column 19.
    NOTICE(text, 12, static_cast<int16_t>((80 - static_cast<int>(text.size() + 4)) / 2 + 1));
    WAITKEY();
}

bool is_startup_file(const std::string& name) {
    return upper(name) == startup_formula_file;
}

// The set of a file of the folder, or why it cannot be used.
FormulaRead read_folder_formula(const std::string& file) {
    if (is_startup_file(file)) return {std::nullopt, file + ": the start-up's own file, not a saved set"};
    return read_formula_checked(dos_path(file));
}

}  // namespace

// A framed message in window 5 (as the formula warning), then a key.
void show_message(const std::string& title, const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    for (const std::string& l : lines)
        for (const std::string& w : wrapped_lines(l, MESSAGE_WIDTH - 4)) shown.push_back(w);
    shown.push_back("Hit Any Key.");
    // Keeps the window to 14 lines, the key line always among them: of 20 lines the first 13 and
    // the last stay, and the six between are dropped.
    if (shown.size() > 14) shown.erase(shown.begin() + 13, shown.end() - 1);
    OPENWIND(5, "@" + title, 6, 10, MESSAGE_WIDTH, static_cast<int16_t>(shown.size() + 4), 112, 122);
    int16_t row = 1;
    for (const std::string& l : shown) PRINTW(l, row++, 2);
    WAITKEY();
}

// Read `file`, make it active and remember it; true when it became active.
bool activate_file(const std::string& file) {
    FormulaRead r = read_folder_formula(file);
    if (!r.set) {
        show_message("FORMULA SET NOT LOADED",
                     {"The formula set " + file + " cannot be used:", without_folders(r.error),
                      "The active formula set stays " + formula_set_name(formula_file) + "."});
        return false;
    }
    make_formula_active(*r.set, file);
    std::string error;
    // The set is already active at this point, so a failed write is reported but the result is
    // still true; just the next start is affected.
    if (!remember_formula(file, error)) {
        show_message("NOT REMEMBERED",
                     {file + " is the active formula set, but it is not remembered for the next start:",
                      without_folders(error)});
        return true;
    }
    centred_notice(file + " is the Active Formula Set. Hit Any Key.");
    return true;
}


std::string custom_names_in_use(const FormulaSet& set) {
    std::string out;
    auto add = [&](float in_use, const std::string& name) {
        // Written as a negated comparison, so a value that is not a number is skipped along with 0
        // and negative ones.
        if (!(in_use > 0)) return;
        std::string n = trim(name);
        if (n.empty()) n = "(no name)";
        out += (out.empty() ? "" : ", ") + n;
    };
    for (int k = 1; k <= 3; ++k) add(set.yesno_in_use[k], set.yesno_name[k]);
    for (int k = 1; k <= 3; ++k) add(set.numeric_in_use[k], set.numeric_name[k]);
    return out;
}

std::vector<FormulaEntry> formula_entries() {
    std::vector<FormulaEntry> entries;
    std::vector<std::string> names;
    std::string error;
    folder_names(".", names, error);  // a folder that cannot be read lists nothing
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!dos_match("*.DML", name) || is_startup_file(name)) continue;
        FormulaEntry e;
        e.file = name;
        FormulaRead r = read_formula_checked(name);
        if (r.set) {
            e.stamp = r.set->formula_stamp;
            e.custom_names = custom_names_in_use(*r.set);
        } else {
            // A file that cannot be read stays in the list with its reason, so the user sees that
            // it exists; an empty `error` is what marks an entry as usable.
            e.error = without_folders(r.error);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string formula_entry_line(const FormulaEntry& e, std::size_t width) {
    // Name 12 wide, two blanks, stamp 18 wide, two blanks: the stamp starts 14 characters in and
    // the variables 34, matching the heading in pick_formula_file.
    std::string line = fixed_text(e.built_in ? built_in_set_name : e.file, 12) + "  ";
    if (!e.error.empty()) {
        // The reason without the file name it begins with.
        std::string reason = e.error;
        // rfind from position 0 tests for a prefix only; the 2 skips the colon and the blank after
        // the name.
        if (reason.rfind(e.file + ": ", 0) == 0) reason = reason.substr(e.file.size() + 2);
        line += "* DAMAGED: " + reason;
    } else {
        line += fixed_text(e.stamp, 18) + "  ";
        if (e.built_in)
            line += "the program's own set";
        else
            line += e.custom_names.empty() ? "(no custom variables)" : e.custom_names;
    }
    // An "@" would be taken for a hot-key mark by the pick list.
    for (char& c : line)
        if (c == '@') c = '?';
    return rtrim(line.substr(0, width));
}

std::string remembered_formula() {
    // A missing, empty or unreadable settings file gives the same empty string, so the caller sees
    // just "nothing remembered" and a start is not stopped by it.
    if (!path_exists(formula_settings_file)) return "";
    try {
        std::vector<std::string> lines = read_text_lines(std::string(formula_settings_file));
        return lines.empty() ? "" : trim(lines[0]);
    } catch (const FatalError&) {
        return "";
    }
}

bool remember_formula(const std::string& file, std::string& error) {
    // `error` is set only on failure and keeps its old content otherwise, so callers must go by
    // the returned bool.
    const Result<Done> written = write_file_atomic(std::string(formula_settings_file), file + "\r\n");
    if (!written) error = written.error;
    return written.ok();
}

void make_formula_active(const FormulaSet& set, const std::string& file) {
    // Compared before `formula` is overwritten; afterwards the two stamps would be equal and the
    // old scores would pass as current.
    const bool other_stamp = set.formula_stamp != formula.formula_stamp;
    formula = set;
    formula_file = file;
    // With the same stamp the ratings still fit the set and are kept. Otherwise the dogs, counted
    // from 1, lose their scored mark before the ranking is built again.
    if (!other_stamp) return;
    for (int i = 1; i <= race.dog_count; ++i) dog_table[i].scored_flag = 0;
    BUILDRNK();
}

void load_remembered_formula() {
    const std::string file = remembered_formula();
    if (file.empty()) return;
    FormulaRead r = read_folder_formula(file);
    // The settings file is left alone on failure, so the same name is tried again at the next
    // start.
    if (!r.set) {
        show_message("FORMULA SET NOT LOADED", {"The remembered formula set " + file + " cannot be used:",
                                                without_folders(r.error), "The default formula set stays."});
        return;
    }
    make_formula_active(*r.set, file);
}

std::optional<FormulaEntry> pick_formula_file(std::string_view title) {
    int16_t choice = 1;  // after a damaged file's reason, the list as it was left
    for (;;) {
        std::vector<FormulaEntry> entries = formula_entries();
        FormulaEntry own;
        own.file = startup_formula_file;
        own.built_in = true;
        own.stamp = default_formula_set().formula_stamp;
        // The built-in set goes in after the sorted files and takes the first place, so the list
        // has at least one usable entry even in an empty folder.
        entries.insert(entries.begin(), own);
        const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        cls();
        CENTER(2, title);
        CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
        CENTER(24, "Hit ENTER to Choose a Set. Hit ESC for the Formula Sets Menu.");
        // At most 16 entries show at once: the window is then 20 rows high and, from row 3, ends
        // at row 22, above the key lines on 23 and 24.
        const int16_t shown = static_cast<int16_t>(entries.size() < 16 ? entries.size() : 16);
        OPENWIND(3, " Name          Stamp               Custom Variables in Use", 3, 1, 80,
                 static_cast<int16_t>(shown + 4), list_colour, 101);
        // The blank at index 0 makes the list count from 1, as `choice` does; `entries` counts
        // from 0, hence the `choice - 1` below.
        std::vector<std::string> items{""};
        for (const FormulaEntry& e : entries) items.push_back(formula_entry_line(e, 76));
        std::string options = "J";
        // The folder is read again on each pass, so the list may have become shorter than the
        // remembered position.
        if (choice > static_cast<int16_t>(entries.size())) choice = 1;
        SCRLWIND(items, static_cast<int16_t>(entries.size()), options, choice, 0);
        if (choice < 1 || choice > static_cast<int16_t>(entries.size())) return std::nullopt;
        const FormulaEntry& e = entries[static_cast<std::size_t>(choice - 1)];
        if (e.error.empty()) return e;
        tone(800, 2);
        show_message("DAMAGED FORMULA FILE", {e.file + " cannot be used:", e.error});
    }
}

void edit_active_formula() {
    // The editor works on a copy, so leaving it without saving does not touch the active set.
    FormulaSet copy = formula;
    // run_formula_editor, or the stand-in a test puts in seams.edit_formula.
    const std::string saved = seams.edit_formula ? seams.edit_formula(copy) : run_formula_editor(copy);
    if (saved.empty()) return;
    // The saved file is read back and checked like any other choice, instead of `copy` being made
    // active.
    if (ASKYN("Make " + saved + " the Active Formula Set? (Y/N)", 12)) activate_file(saved);
}

void choose_formula() {
    const std::optional<FormulaEntry> chosen = pick_formula_file("Choose the Active Formula Set");
    if (!chosen) return;
    if (!chosen->built_in) {
        activate_file(chosen->file);
        return;
    }
    // The program's own set: active, and formula.cfg no longer names another.
    make_formula_active(default_formula_set(), startup_formula_file);
    // The settings file is deleted, not rewritten with the built-in set's name, because
    // read_folder_formula refuses that name and the next start would report an error. Without the
    // file, load_remembered_formula does nothing.
    if (path_exists(formula_settings_file)) {
        try {
            delete_file(std::string(formula_settings_file));
        } catch (const FatalError& e) {
            show_message("NOT REMEMBERED", {"The built-in set is the active formula set, but " +
                                                std::string(formula_settings_file) +
                                                " still names another for the next start:",
                                            without_folders(e.what())});
            return;
        }
    }
    centred_notice("The Built-in Set is the Active Formula Set. Hit Any Key.");
}

void rerate_race() {
    if (race.dog_count == 0) {
        NOTICE("You Must Start or Load a Race First. Hit Any Key.", 10, 15);
        tone(800, 2);
        WAITKEY();
        return;
    }
    for (int i = 1; i <= race.dog_count; ++i) {
        DogRecord& dog = dog_table[i];
        const DogRatings r = rate_dog(working_copy(dog), formula);
        dog.rating1 = r.rating1;
        dog.rating2 = r.rating2;
        dog.scored_flag = 1;
    }
    // The order counts from here: the dogs are sorted by their new ratings before the ranking is
    // built, and the race is kept last, so that it holds the new stamp, scores and order.
    race.race_stamp = formula.formula_stamp;
    SORTDOGS();
    BUILDRNK();
    keep_working_race();
    centred_notice("All " + std::to_string(race.dog_count) + " Dogs Scored Again with " + formula_set_name(formula_file) +
                   ". Hit Any Key.");
}

void compare_formulas() {
    const std::optional<FormulaEntry> chosen = pick_formula_file("Compare a Set with the Active Set");
    if (!chosen) return;
    const std::string file = chosen->file;
    // Compares names, not contents: two files with equal formulas can still be compared with each
    // other.
    if (upper(file) == upper(formula_file)) {
        tone(800, 2);
        show_message("SAME SET", {(chosen->built_in ? std::string("The built-in set") : file) +
                                      " is the active set. Choose another set to compare it with."});
        return;
    }
    const FormulaRead other =
        chosen->built_in ? FormulaRead{default_formula_set(), ""} : read_folder_formula(file);
    if (!other.set) {
        show_message("FORMULA SET NOT LOADED",
                     {"The formula set " + file + " cannot be used:", without_folders(other.error)});
        return;
    }
    auto market = [](const std::vector<RaceOutcome>& races, double beta) {
        const market::MarketFits fits = market::fit_market(races, beta);
        return market::market_lines(fits, market::market_figures(races, fits));
    };
    struct stat st;
    if (::stat(history_file, &st) == 0) {
        // Over the run history: each set's record as Record over the History gives it.
        const Result<history::Tables> tables = history::load_tables();
        Result<history::DatabasePtr> opened = history::open_history(history_file, history::OpenMode::read);
        // The first failure wins, the tables before the history. `**opened` is used only while
        // this string is empty, so a history that did not open is not dereferenced.
        const std::string refusal = !tables ? tables.error : opened ? "" : history_refusal(opened);
        const std::optional<history::DaySpan> span =
            refusal.empty() ? history::history_days(**opened) : std::nullopt;
        if (!refusal.empty() || !span) {
            show_message("HISTORY NOT READ", {refusal.empty() ? "The run history HISTORY.DB holds no race." : refusal});
            return;
        }
        std::vector<ComparedSet> sides;
        // The active set comes first and the chosen one second, the order in which show_compare
        // gets them. Both are measured over the same span of days.
        for (const auto& [name, set] : {std::pair<std::string, FormulaSet>{formula_file, formula}, {file, *other.set}}) {
            Progress progress{"Reading the History for " + formula_set_name(name)};
            progress.total = 1000;
            // The callback turns the share done into thousandths for the bar, 0.25 into 250, and
            // returns true to stop when progress_step returns false. A stopped run ends the
            // comparison with nothing shown.
            const fitting::HistoryRecord r = fitting::history_record(
                **opened, *tables, set, span->first, span->last, false,
                [&](double done) { return !progress_step(progress, static_cast<long>(done * 1000)); });
            progress_clear();
            if (r.stopped) return;
            sides.push_back({formula_set_name(name), r.report, market(r.races, r.report.bin_beta)});
        }
        show_compare(sides[0], sides[1], 0, 0,
                     "History " + history::iso_date(span->first) + " to " + history::iso_date(span->last));
        return;
    }
    const FolderRecord active = folder_record(".", formula, false);
    if (!active.error.empty()) {
        show_message("RACES NOT READ", {without_folders(active.error)});
        return;
    }
    const FolderRecord record = folder_record(".", *other.set, false);
    show_compare({formula_set_name(formula_file), active.report, market(active.races, folder_line_beta(active))},
                 {formula_set_name(file), record.report, market(record.races, folder_line_beta(record))}, active.files,
                static_cast<int>(active.damaged.size()));
}
