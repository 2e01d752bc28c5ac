// "Load a Saved Race" and "Delete a Saved Race": the race files of the
// folder in a pick list, newest first, and what ENTER does with the one chosen.
#include <string>
#include <vector>

#include "../engine/formula.h"
#include "../model/records.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../platform/screen.h"
#include "../racefile/race_list.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "library.h"
#include "stamp_warning.h"
#include "working_race.h"

namespace {

constexpr int VISIBLE_LINES = 16;

// The list screen: the title, the hints and the framed list; the chosen
// entry (1..), 0 after ESC.
int pick_race(const std::vector<RaceListEntry>& list, const std::string& title, const std::string& enter_hint,
              int& selection) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(2, title);
    CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    CENTER(24, enter_hint);
    const int shown = static_cast<int>(list.size()) < VISIBLE_LINES ? static_cast<int>(list.size()) : VISIBLE_LINES;
    OPENWIND(2, std::string(" ") + race_list_header, 3, 1, 80, static_cast<int16_t>(shown + 4), list_colour, 101);
    // Only the rows shown are made into lines: a folder of any size lists at once.
    std::string options = "S";
    const int count = static_cast<int>(list.size());
    if (selection < 1 || selection > count) selection = 1;
    scroll_list(count, [&list](int i) { return race_list_line(list[static_cast<std::size_t>(i - 1)]); }, options,
                selection, 0);
    // TAB on a list of one answers -1: that one is the choice.
    if (selection < 0) selection = 1;
    return selection;
}

// The overwrite warning before a saved race replaces unsaved dogs.
void LOADWARN() {
    overwrite_warning(" Loading a Saved Race Will Overwrite ", " Do you want to load the Saved Race Now? (Y/N)");
}

std::string file_stem(const std::string& file) {
    return file.size() > 4 ? upper(file.substr(0, file.size() - 4)) : file;
}

void no_races() {
    NOTICE("No Saved Races in This Folder. Hit Any Key.", 12, 17);
    WAITKEY();
}

}  // namespace

bool load_race() {
    std::vector<RaceListEntry> list = race_list(".");
    if (list.empty()) {
        no_races();
        return false;
    }
    int selection = 1;
    for (;;) {
        if (pick_race(list, "Load a Saved Race", "Hit ENTER to Load Race. Hit ESC for Race Library.", selection) == 0)
            return false;
        const RaceListEntry& chosen = list[static_cast<std::size_t>(selection - 1)];
        const Result<std::string> bytes = read_file_bounded(chosen.file, FILE_READ_LIMIT);
        if (!bytes) {
            library_notice(bytes.error);
            continue;
        }
        ParsedRace parsed = parse_race(*bytes, chosen.file);
        if (!parsed) {
            // A damaged file changes nothing; the list stays.
            library_notice(parsed.error);
            continue;
        }
        if (race_unsaved()) {
            LOADWARN();
            if (!GETYN()) continue;
        }
        load_race_value(*parsed.race, file_stem(chosen.file));
        remember_saved_race();
        keep_working_race();
        if (race.race_stamp != formula.formula_stamp) {
            library_stamp_warning();
            WAITKEY();
            CLOSWIND(5, 1);
        }
        NOTICE("Race Loaded. Strike Any Key.", 12, 24);
        WAITKEY();
        return true;
    }
}

void delete_race() {
    std::vector<RaceListEntry> list = race_list(".");
    if (list.empty()) return no_races();
    int selection = 1;
    for (;;) {
        if (pick_race(list, "Delete a Saved Race", "Hit ENTER to Delete Race. Hit ESC for Race Library.", selection) ==
            0)
            return;
        const RaceListEntry chosen = list[static_cast<std::size_t>(selection - 1)];
        if (!ASKYN("Delete " + chosen.file + "? (Y/N)", 18)) continue;
        std::string error;
        if (!remove_file(chosen.file, error)) {
            library_notice(error);
            continue;
        }
        // The race in memory no longer has a file.
        if (upper(race.race_file_name) == file_stem(chosen.file) && race.demo_loaded == 0) {
            race.race_file_name = "Not Saved";
            forget_saved_race();
        }
        list = race_list(".");
        if (list.empty()) return;
    }
}
