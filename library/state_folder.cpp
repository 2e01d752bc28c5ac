/*
 * Builds paths under the state folder and prepares that folder at the start. When it is absent,
 * settle_state_folder tidies the working folder before making it; a failure there ends the work
 * early. Otherwise both paths finish by clearing stale temporary files inside it.
 */
#include "state_folder.h"

#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "working_race.h"

const char* const state_folder = ".handicap";

std::string state_path(std::string_view name) {
    return std::string(state_folder) + "/" + std::string(name);
}

bool make_state_folder(std::string& error) {
    set_temporary_folder(state_folder);
    const Result<Done> made = make_folder(state_folder);
    if (!made) error = made.error;
    return made.ok();
}

std::string working_race_name() {
    return state_path("WORK" + std::to_string(own_process_id()) + ".WRK");
}

void settle_state_folder(const std::function<void()>& first_start) {
    set_temporary_folder(state_folder);
    if (!is_folder(state_folder)) {
        FolderListingScope listed_once;
        remove_stale_temporaries(".", STALE_TEMPORARY_AGE);
        if (first_start) first_start();
        std::string error;
        if (!make_state_folder(error)) return;  // a file or a link of that name is never used
        // Needs the folder just made, because it renames the old files into it.
        take_in_old_working_files();
    }
    remove_stale_temporaries(state_folder, STALE_TEMPORARY_AGE);
}
