#include "working_race.h"

#include <string_view>
#include <utility>

#include "../model/records.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../platform/dosfile.h"
#include "../racefile/race_folder.h"
#include "../racefile/race_names.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/prompts.h"
#include "library.h"
#include "state_folder.h"

namespace {

// The line after the race in a working file that names the library file
// the race came from or was saved to: "FILE NAME".
const std::string file_line = "FILE ";

std::string working_text() {
    std::string text = race_file_text(race_to_save());
    if (race.demo_loaded == 0 && valid_race_name(race.race_file_name))
        text += file_line + upper(race.race_file_name) + "\r\n";
    return text;
}

// The race file's text and the library name a working file carries ("" for none).
std::pair<std::string, std::string> split_working_text(const std::string& bytes) {
    std::size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
    const std::size_t start = bytes.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string last = bytes.substr(from, end - from);
    if (last.compare(0, file_line.size(), file_line) != 0) return {bytes, ""};
    const std::string name = last.substr(file_line.size());
    if (!valid_race_name(name)) return {bytes, ""};
    return {bytes.substr(0, from), name};
}

}  // namespace

void working_race_reset() {
    release_held_file();
    session.library.working_failure_shown = false;
    working_race_error.clear();
}

void keep_working_race() {
    std::string error;
    // The state folder is made again should it have gone while the program runs.
    if (make_state_folder(error)) {
        const Result<Done> kept = write_held_file(working_race_name(), working_text());
        if (kept) return;
        error = kept.error;
    }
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
    restored_race_notice.clear();
    // Only a real state folder holds working files: a link of that name is never followed.
    if (!is_folder(state_folder)) return false;
    const std::string mine = working_race_name();
    // A working file is left over when no running copy holds its lock,
    // whatever process now has the number in its name; this copy's own
    // name counts as left over too.
    std::string best, best_bytes, best_file;
    RaceData best_race;
    long long best_time = -1;
    for (const std::string& name : folder_file_names(state_folder)) {
        int pid = 0;
        if (!working_file_pid(name, pid)) continue;
        const std::string path = state_path(name);
        if (path != mine && file_held(path)) continue;
        const Result<std::string> bytes = read_file_bounded(path, FILE_READ_LIMIT);
        if (!bytes) continue;
        auto [text, file] = split_working_text(*bytes);
        ParsedRace parsed = parse_race(text, path);
        if (!parsed) continue;
        const long long t = file_change_time(path);
        if (t > best_time || (t == best_time && path > best)) {
            best = path;
            best_time = t;
            best_race = std::move(*parsed.race);
            best_file = file;
        }
    }
    if (best.empty()) return false;
    std::string error;
    if (best != mine && !rename_file(best, mine, error)) return false;
    hold_file(mine);
    // The race keeps the name of its library file while that file is there:
    // what the file holds counts as saved, as after a load.
    ParsedRace in_library;
    std::string bytes;
    if (!best_file.empty() && dos_exists(best_file + race_extension))
        in_library = read_race_value(dos_path(best_file + race_extension), bytes);
    if (in_library) {
        load_race_value(*in_library.race, best_file);
        remember_saved_race();
        load_race_value(best_race, best_file);
    } else {
        load_race_value(best_race, "Not Saved");
        forget_saved_race();
    }
    // A race taken back before its first dog has no caption yet: its header names it.
    const std::string shown = best_race.dogs.empty() ? race_caption(best_race) + " (No Dogs Yet)" : race.race_label;
    restored_race_notice = shown + (in_library ? ", " + upper(best_file) + race_extension
                                                         : std::string(", not saved")) + ".";
    return true;
}

int take_in_old_working_files() {
    int moved = 0;
    for (const std::string& name : folder_file_names(".")) {
        int pid = 0;
        if (!working_file_pid(name, pid) || file_held(name)) continue;
        std::string error;
        if (rename_file(name, state_path(name), error)) ++moved;
    }
    return moved;
}

void drop_working_race() {
    release_held_file();
    std::string error;
    remove_file(working_race_name(), error);
}
