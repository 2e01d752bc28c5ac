// "Save This Race": the name asked (the 8.3 name proposed), an existing file
// replaced only when the person agrees, the race file written atomically.
#include <string>

#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/folder.h"
#include "../platform/keyboard.h"
#include "../platform/safefile.h"
#include "../platform/screen.h"
#include "../racefile/race_list.h"
#include "../racefile/race_names.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "library.h"
#include "working_race.h"

namespace {

constexpr std::size_t NAME_LENGTH = 8;

bool name_character(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The name typed in a window, the proposal shown first: the first letter
// or digit typed replaces it, BACKSPACE takes back one character, ENTER
// saves (with at least one character), ESC gives up ("").
std::string ask_race_name(const std::string& proposal) {
    OPENWIND(9, "@SAVE THIS RACE", 8, 20, 40, 9, 112, 122);
    PRINTW(" Save the Race in Memory as:", 1, 1);
    PRINTW(" 1-8 Letters and Digits. BACKSPACE", 3, 1);
    PRINTW(" Corrects. ENTER Saves, ESC Cancels.", 4, 1);
    std::string name = proposal;
    bool proposed = true;
    for (;;) {
        PRINTW("     " + fixed_text(name + race_extension, 13) + " ", 2, 1);
        // The cursor where the next character goes, as in the forms.
        locate(wm.origin_row + 2, wm.origin_col + 6 + static_cast<int>(name.size()));
        show_cursor(true);
        const Key k = read_key();
        show_cursor(false);
        if (k.ch == key::ESC) return std::string();
        if (k.ch == key::ENTER && !name.empty()) return name;
        if (k.ch == key::BACKSPACE) {
            if (!name.empty()) name.pop_back();
        } else if (k.ch != 0 && name_character(k.ch)) {
            if (proposed) name.clear();
            if (name.size() < NAME_LENGTH) name += static_cast<char>(k.ch);
        } else {
            WINDBEEP();
            continue;
        }
        proposed = false;
        name = upper(name);
    }
}

// The question before a file is replaced, naming the race it holds.
bool overwrite_agreed(const std::string& path, const std::string& file) {
    std::string bytes, error, held;
    if (read_file_bounded(path, FILE_READ_LIMIT, bytes, error)) {
        const RaceListEntry e = race_list_entry(bytes, file);
        held = e.error.empty() ? race_list_description(e) : "no race that can be read";
    } else {
        held = "no race that can be read";
    }
    OPENWIND(10, "@FILE EXISTS", 8, 12, 56, 9, 112, 122);
    PRINTW(" " + file + " Already Holds:", 1, 1);
    PRINTW(" " + held.substr(0, 52), 2, 1);
    PRINTW(" Replace It With the Race in Memory? (Y/N)", 4, 1);
    return GETYN();
}

// The name proposed: the file the race came from or was saved as, else the 8.3 name.
std::string proposed_name() {
    if (race.demo_loaded == 0 && valid_race_name(race.race_file_name)) return upper(race.race_file_name);
    return proposed_race_name(race_in_memory());
}

}  // namespace

void SAVERACE() {
    if (race.dog_count == 0) {
        NOTICE("You Must Start or Load a Race First. Hit Any Key.", 10, 15);
        WAITKEY();
        return;
    }
    const std::string name = ask_race_name(proposed_name());
    if (name.empty()) return;
    // An existing file of that name in any case is the one replaced.
    const std::string path = dos_path(name + race_extension);
    const std::string file = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // A folder of that name is left to the write, which reports it.
    if (dos_exists(name + race_extension) && !is_folder(path) && !overwrite_agreed(path, file)) return;

    const RaceData value = race_to_save();
    std::string error;
    if (!race_file_writer(path, race_file_text(value), error)) {
        library_notice("Not Saved: " + error);
        return;
    }
    race.race_stamp = value.race_stamp.value_or("");
    race.race_file_name = name;
    race.race_label = race_caption(value);
    race.demo_loaded = 0;
    remember_saved_race();
    keep_working_race();
    const std::string done = "Race Saved as " + file + ". Strike Any Key.";
    NOTICE(done, 12, static_cast<int16_t>((80 - static_cast<int>(done.size() + 4)) / 2 + 1));
    WAITKEY();
}
