// "Import a Race Card" of the race library: a card of the folder chosen from
// a pick list, its races saved as race files (asking before one replaces a
// file), the first loaded as the current race, and a notice of what was
// imported and of the first row refused.
#include "card_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../cards/card_csv.h"
#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../model/records.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "library.h"
#include "working_race.h"

namespace {

constexpr std::size_t CARD_READ_LIMIT = 64 * 1024 * 1024;
constexpr std::size_t NOTICE_WIDTH = 70;

// A text cut into lines of at most width characters, at the last blank
// that keeps a line within it (blanks inside a line stay as they are).
std::vector<std::string> wrapped(std::string text, std::size_t width) {
    std::vector<std::string> lines;
    while (text.size() > width) {
        std::size_t cut = text.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        lines.push_back(rtrim(text.substr(0, cut)));
        text = ltrim(text.substr(cut));
    }
    if (!text.empty()) lines.push_back(text);
    return lines;
}

// A notice of several lines in the middle of the screen, until a key.
void notice(std::vector<std::string> lines) {
    lines.push_back("Hit Any Key.");
    std::size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    const int16_t w = static_cast<int16_t>(width + 4);
    OPENWIND(11, "", static_cast<int16_t>(12 - lines.size() / 2), static_cast<int16_t>((80 - w) / 2 + 1), w,
             static_cast<int16_t>(lines.size() + 2), 112, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(" " + lines[i], static_cast<int16_t>(i + 1), 1);
    WAITKEY();
    CLOSWIND(11, 1);
}

void fault_notice(const std::string& text) {
    tone(800, 2);
    notice(wrapped(text, NOTICE_WIDTH));
}

// The card chosen from the pick list of the folder's cards; "" after ESC.
std::string chosen_card(const std::vector<std::string>& cards) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    show_cursor(false);
    CENTER(2, "Import a Race Card");
    CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    CENTER(24, "Hit ENTER to Import the Card. Hit ESC for the Race Library.");
    const int16_t shown = static_cast<int16_t>(std::min<std::size_t>(cards.size(), 16));
    OPENWIND(2, "@Race Cards (*.CSV)", 4, 25, 32, static_cast<int16_t>(shown + 4), list_colour, 101);
    std::vector<std::string> items{""};
    for (const std::string& c : cards) items.push_back(" " + c);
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
    return GETYN();
}

// A card race as the current race, as the library loads a saved race: it
// is scored with the set in memory, so every dog counts as scored.
void load(const CardRace& r) {
    load_race_value(r.race, r.name.substr(0, r.name.size() - 4));
    remember_saved_race();
    keep_working_race();
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

Step IMPORTCARD() {
    const std::vector<std::string> cards = matching_files(".", "*.CSV");
    if (cards.empty()) {
        fault_notice("There Are No Race Cards (*.CSV) in This Folder.");
        return Step::RaceLibrary;
    }
    const std::string card_name = chosen_card(cards);
    if (card_name.empty()) return Step::RaceLibrary;

    std::string text, error;
    if (!read_file_bounded(card_name, CARD_READ_LIMIT, text, error)) {
        fault_notice(error);
        return Step::RaceLibrary;
    }
    const CardRead card = read_card(text, card_name, formula);
    if (card.error) {
        fault_notice("The Card Was Not Imported: " + refusal_text(*card.error));
        return Step::RaceLibrary;
    }
    if (!card.races.empty() && !replace_race_in_memory()) return Step::RaceLibrary;

    int races = 0, dogs = 0;
    const CardRace* first = nullptr;
    std::vector<std::string> not_written;
    std::vector<FileBytes> files;
    std::vector<const CardRace*> chosen;
    const std::vector<RacePath> paths = card_race_paths(".", card.races);
    for (std::size_t k = 0; k < card.races.size(); ++k) {
        const CardRace& r = card.races[k];
        const std::string& path = paths[k].path;
        if (paths[k].exists) {
            set_colour(display.prompt_bg, display.prompt_fg, 0);
            if (!ASKYN("Race File " + r.name + " Exists. Replace It? (Y/N)", 12)) continue;
        }
        files.push_back(card_race_file(path, r));
        chosen.push_back(&r);
    }
    const std::vector<std::string> errors = write_files_atomic(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!errors[i].empty()) {
            if (not_written.empty()) not_written = wrapped("Not Saved: " + errors[i], NOTICE_WIDTH);
            continue;
        }
        ++races;
        dogs += static_cast<int>(chosen[i]->race.dogs.size());
        if (!first) first = chosen[i];
    }
    if (first) load(*first);

    std::vector<std::string> lines = {plural(races, "Race", "Races") + " and " + plural(dogs, "Dog", "Dogs") +
                                      " Imported from " + card_name + "."};
    if (!card.refused.empty()) {
        const CardRefusal& r = card.refused.front();
        const int more = static_cast<int>(card.refused.size()) - 1;
        lines.push_back(plural(static_cast<int>(card.refused.size()), "Race", "Races") + " Refused. The First:");
        lines.push_back(r.file + (r.line > 0 ? ", Line " + std::to_string(r.line) : std::string()) +
                        (r.column.empty() ? std::string() : ", Column " + r.column) + ":");
        for (const std::string& l : wrapped(trim(r.message), NOTICE_WIDTH)) lines.push_back(l);
        if (more > 0) lines.push_back("(racecard --import " + card_name + " lists them all)");
    }
    lines.insert(lines.end(), not_written.begin(), not_written.end());
    if (first) lines.push_back("Race " + first->name + " Is Now the Current Race.");
    if (!card.refused.empty() || !not_written.empty()) tone(800, 2);
    notice(lines);
    return first ? Step::RankView : Step::RaceLibrary;
}
