#include "working_race.h"

#include <string_view>

#include "../model/records.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../racefile/racefile.h"
#include "../windows/prompts.h"
#include "library.h"


void working_race_reset() {
    release_held_file();
    session.library.working_failure_shown = false;
    working_race_error.clear();
}

void keep_working_race() {
    std::string error;
    if (write_held_file(working_race_name(), race_file_text(race_to_save()), error)) return;
    working_race_error = error;
    if (session.library.working_failure_shown) return;
    session.library.working_failure_shown = true;
    library_notice("The race is not kept in a working file: " + error);
}

bool working_file_pid(const std::string& name, int& pid) {
    std::string_view n = name;
    if (n.size() < 9 || n.substr(0, 4) != "WORK" || n.substr(n.size() - 4) != ".WRK") return false;
    std::string_view digits = n.substr(4, n.size() - 8);
    if (digits.empty() || digits.size() > 9) return false;
    long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pid = static_cast<int>(v);
    return true;
}

bool restore_working_race() {
    FolderLock turn(".");
    release_held_file();  // a start holds nothing of an earlier run
    const std::string mine = working_race_name();
    // A working file is left over when no running copy holds its lock,
    // whatever process now has the number in its name; this copy's own
    // name counts as left over too.
    std::string best, best_bytes;
    RaceData best_race;
    long long best_time = -1;
    for (const std::string& name : folder_file_names(".")) {
        int pid = 0;
        if (!working_file_pid(name, pid)) continue;
        if (name != mine && file_held(name)) continue;
        std::string bytes, error;
        if (!read_file_bounded(name, FILE_READ_LIMIT, bytes, error)) continue;
        ParsedRace parsed = parse_race(bytes, name);
        if (!parsed) continue;
        const long long t = file_change_time(name);
        if (t > best_time || (t == best_time && name > best)) {
            best = name;
            best_time = t;
            best_race = std::move(*parsed.race);
        }
    }
    if (best.empty()) return false;
    std::string error;
    if (best != mine && !rename_file(best, mine, error)) return false;
    hold_file(mine);
    load_race_value(best_race, "Not Saved");
    forget_saved_race();
    return true;
}

void drop_working_race() {
    release_held_file();
    std::string error;
    remove_file(working_race_name(), error);
}
