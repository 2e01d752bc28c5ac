// "Import a Race Card" of the race library: a card of the folder chosen from
// a pick list, its races saved as race files as the card is read (asking
// before one replaces a file, a progress bar for a long card), the first
// loaded as the current race, a notice of what was imported and of the
// first row refused, and the list of every row refused.
#include "card_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../cards/card_csv.h"
#include "../cards/card_save.h"
#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../model/records.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../racefile/race_list.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "library.h"
#include "working_race.h"

namespace {

constexpr std::size_t CARD_READ_LIMIT = 64 * 1024 * 1024;
constexpr std::size_t NOTICE_WIDTH = 70;
constexpr std::size_t NOTICE_LINES = 18;   // the most a notice shows (the rest is cut)
constexpr std::size_t PROGRESS_FROM = 10;  // a card of more races shows its progress

// A notice of several lines, until a key.
void notice(const std::vector<std::string>& lines) {
    library_lines_notice(lines, NOTICE_LINES - 1);
}

void fault_notice(const std::string& text) {
    tone(800, 2);
    notice({text});
}

const char* const list_hint = "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.";

// The card chosen from the pick list of the folder's cards; "" after ESC.
std::string chosen_card(const std::vector<std::string>& cards) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    show_cursor(false);
    CENTER(2, "Import a Race Card");
    CENTER(23, list_hint);
    CENTER(24, "Hit ENTER to Import the Card. Hit ESC for the Race Library.");
    const int16_t shown = static_cast<int16_t>(std::min<std::size_t>(cards.size(), 16));
    OPENWIND(2, "@Race Cards (*.CSV)", 4, 25, 32, static_cast<int16_t>(shown + 4), list_colour, 101);
    // A long name keeps its start and its end (its extension) in the 27
    // columns a row has for it.
    std::vector<std::string> items{""};
    for (const std::string& c : cards) items.push_back(" " + fitted_text(c, 27));
    std::string options = "";
    int16_t selection = 1;
    SCRLWIND(items, static_cast<int16_t>(cards.size()), options, selection, 0);
    // The list goes before any notice or question is drawn where it was.
    CLOSWIND(2, 1);
    if (selection < 1 || selection > static_cast<int16_t>(cards.size())) return "";
    return cards[static_cast<std::size_t>(selection - 1)];
}

bool replace_race_in_memory() {
    if (!race_unsaved()) return true;
    overwrite_warning(" Importing a Race Card Will Overwrite", " Do you want to Import the Card Now? (Y/N)");
    const bool yes = GETYN();
    CLOSWIND(8, 1);
    return yes;
}

// What the file about to be replaced holds: "TRACK DATE No.N", and
// " (result recorded)" when its results block records a finish.
std::string held_race(const RacePath& path) {
    const Result<std::string> bytes = read_file_bounded(path.path, FILE_READ_LIMIT);
    if (!bytes) return "";
    const RaceListEntry e = race_list_entry(*bytes, path.path);
    if (!e.error.empty()) return "";
    return race_list_description(e) + (e.result ? " (result recorded)" : "");
}

// The question before a card race replaces a file: Y replaces it, N keeps
// it, A replaces it and every other file of the card, O (or ESC) keeps it
// and every other.
struct ReplaceQuestion {
    enum { Ask, All, None } mode = Ask;

    Replace operator()(const RacePath& path, const CardRace& r) {
        if (mode == All) return Replace::Yes;
        if (mode == None) return Replace::No;
        const std::string file = path.path.substr(path.path.rfind('/') == std::string::npos ? 0 : path.path.rfind('/') + 1);
        const std::string held = held_race(path);
        // The keys on row 24 while the question stands; the row as it was after.
        std::vector<Cell> hint_row;
        for (int c = 1; c <= SCREEN_COLS; ++c) hint_row.push_back(cell_at(24, c));
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        locate(24, 1);
        print_text(std::string(79, ' '));
        CENTER(24, "Y Replace It.  N Keep It.  A Replace All the Rest.  O or ESC Keep All the Rest.");
        const std::string prompt =
            fitted_text("Replace " + file + (held.empty() ? "" : ", " + held) + "?", 70 - 10) + " (Y/N/A/O)";
        int16_t row = 12;
        int16_t col = static_cast<int16_t>((80 - static_cast<int>(prompt.size())) / 2);
        std::string answer;
        GETANS(prompt, "YyNnAaOo", answer, row, col, static_cast<int16_t>(16 * display.prompt_bg + display.prompt_fg),
               11);
        (void)r;
        for (int c = 1; c <= SCREEN_COLS; ++c) cell_at(24, c) = hint_row[static_cast<std::size_t>(c - 1)];
        if (answer == "A") mode = All;
        if (answer == "O" || answer == "\x1b") mode = None;
        return answer == "Y" || answer == "A" ? Replace::Yes : Replace::No;
    }
};

// A card race as the current race, as the library loads a saved race: it
// is scored with the set in memory, so every dog counts as scored.
void load(const RaceData& race, const std::string& name) {
    load_race_value(race, name.substr(0, name.size() - 4));
    remember_saved_race();
    keep_working_race();
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string refusal_place(const CardRefusal& r) {
    return (r.line > 0 ? "Line " + std::to_string(r.line) : std::string("The Card")) +
           (r.column.empty() ? std::string() : ", Column " + r.column);
}

// Every refused row in a list to scroll through, until ENTER or ESC.
void refused_list(const std::string& card_name, const std::vector<CardRefusal>& refused) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    show_cursor(false);
    CENTER(2, fitted_text("The Rows Refused in " + card_name, 78));
    CENTER(23, list_hint);
    CENTER(24, "Hit ENTER or ESC to Go On.");
    const int16_t shown = static_cast<int16_t>(std::min<std::size_t>(refused.size(), 16));
    OPENWIND(2, "@Refused Rows", 3, 1, 80, static_cast<int16_t>(shown + 4), list_colour, 101);
    std::vector<std::string> items{""};
    for (const CardRefusal& r : refused) items.push_back(" " + refusal_place(r) + ": " + trim(r.message));
    std::string options = "";
    int16_t selection = 1;
    SCRLWIND(items, static_cast<int16_t>(std::min<std::size_t>(refused.size(), INT16_MAX)), options, selection, 0);
    CLOSWIND(2, 1);
}

}  // namespace

Step import_race_card() {
    const std::vector<std::string> cards = matching_files(".", "*.CSV");
    if (cards.empty()) {
        fault_notice("There Are No Race Cards (*.CSV) in This Folder.");
        return Step::RaceLibrary;
    }
    const std::string card_name = chosen_card(cards);
    if (card_name.empty()) return Step::RaceLibrary;

    Result<std::string> read = read_file_bounded(card_name, CARD_READ_LIMIT);
    if (!read) {
        fault_notice(read.error);
        return Step::RaceLibrary;
    }
    std::string text = std::move(*read);

    // The card as its messages name it: a name of any length cut to its start and end.
    const std::string shown_name = fitted_text(card_name, 60);
    // The race in memory is given up when the card's first race is taken.
    Progress progress{"Importing " + shown_name};
    ReplaceQuestion ask;
    bool asked = false, declined = false;
    const CardSave saved = save_card_races(
        std::move(text), shown_name, formula, ".", [&ask](const RacePath& p, const CardRace& r) { return ask(p, r); },
        [&](std::size_t done, std::size_t all) {
            if (!asked) {
                asked = true;
                declined = !replace_race_in_memory();
                if (declined) return true;
            }
            if (all <= PROGRESS_FROM) return false;
            progress.total = static_cast<long>(all);
            return progress_step(progress, static_cast<long>(done));
        });
    if (progress.drawn >= 0) progress_clear();
    const CardRead& card = saved.read;
    if (card.error) {
        fault_notice("The Card Was Not Imported: " + refusal_text(*card.error));
        return Step::RaceLibrary;
    }
    if (declined) return Step::RaceLibrary;
    if (saved.stopped) {
        fault_notice("The Import of " + shown_name + " Was Stopped. No Race File Was Written.");
        return Step::RaceLibrary;
    }

    std::size_t races = 0;
    int dogs = 0;
    std::vector<std::string> not_written;
    for (const SavedRace& s : saved.saved) {
        if (!s.error.empty()) {
            if (not_written.empty()) not_written.push_back("Not Saved: " + s.error);
            continue;
        }
        ++races;
        dogs += s.dogs;
    }
    if (saved.first) load(*saved.first, saved.first_name);

    std::vector<std::string> lines = {plural(races, "Race", "Races") + " and " +
                                      plural(static_cast<std::size_t>(dogs), "Dog", "Dogs") + " Imported from " +
                                      shown_name + "."};
    if (!saved.kept.empty()) lines.push_back(plural(saved.kept.size(), "Race File", "Race Files") + " Kept.");
    if (card.date_note.find("month first") != std::string::npos)
        lines.push_back("Slash Dates Read Month First (MM/DD/YY): Each Could Be Either.");
    else if (!card.date_note.empty())
        lines.push_back("Slash Dates Read Day First (DD/MM/YY): Each Could Be Either.");
    if (!card.refused.empty()) {
        const CardRefusal& r = card.refused.front();
        lines.push_back(plural(card.refused.size(), "Race", "Races") + " Refused. The First:");
        lines.push_back(r.file + (r.line > 0 ? ", Line " + std::to_string(r.line) : std::string()) +
                        (r.column.empty() ? std::string() : ", Column " + r.column) + ":");
        lines.push_back(trim(r.message));
        if (card.refused.size() > 1) lines.push_back("The List of Every Refused Row Follows.");
    }
    lines.insert(lines.end(), not_written.begin(), not_written.end());
    if (saved.first) lines.push_back("Race " + saved.first_name + " Is Now the Current Race.");
    if (!card.refused.empty() || !not_written.empty()) tone(800, 2);
    notice(lines);
    if (card.refused.size() > 1) refused_list(shown_name, card.refused);
    return saved.first ? Step::RankView : Step::RaceLibrary;
}
