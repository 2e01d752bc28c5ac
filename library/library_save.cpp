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

// The name typed in the save window, the proposal shown first; "" after ESC.
std::string ask_race_name(const std::string& proposal) {
    return ask_file_name({9, "@SAVE THIS RACE", 8, 20, 40, " Save the Race in Memory as:", race_extension}, proposal);
}

// The question before a file is replaced, naming the race it holds.
bool overwrite_agreed(const std::string& path, const std::string& file) {
    std::string held;
    if (const Result<std::string> bytes = read_file_bounded(path, FILE_READ_LIMIT)) {
        const RaceListEntry e = race_list_entry(*bytes, file);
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

void save_race() {
    if (!race_in_memory_has_dogs()) return;
    const std::string name = ask_race_name(proposed_name());
    if (name.empty()) return;
    // An existing file of that name in any case is the one replaced.
    const std::string path = dos_path(name + race_extension);
    const std::string file = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // A folder of that name is left to the write, which reports it.
    if (dos_exists(name + race_extension) && !is_folder(path) && !overwrite_agreed(path, file)) return;

    const RaceView value = race_to_save();
    std::string error;
    if (!save_race_bytes(path, race_file_text(value), error)) {
        library_notice("Not Saved: " + error);
        return;
    }
    // `value` reads the race in memory: what it gives is taken before the race changes.
    race.race_label = race_caption(value);
    race.race_stamp = std::string(value.race_stamp.value_or(""));
    race.race_file_name = name;
    race.demo_loaded = 0;
    remember_saved_race();
    keep_working_race();
    const std::string done = "Race Saved as " + file + ". Strike Any Key.";
    NOTICE(done, 12, static_cast<int16_t>((80 - static_cast<int>(done.size() + 4)) / 2 + 1));
    WAITKEY();
}
