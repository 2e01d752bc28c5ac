// The program's own working state inside the working folder: the folder
// `.handicap/` that holds the working files of the running copies and the
// temporary files of the atomic writes into the working folder, so that a
// start lists this small folder and never the race files beside it; the
// name of this copy's working file; and the start's clean-up of both.
#pragma once
#include <functional>
#include <string>
#include <string_view>

extern const char* const state_folder;  // ".handicap"

// The path of a name inside the state folder.
std::string state_path(std::string_view name);

// The state folder made when there is none (mode 0777 less the umask), and
// from now on the folder of the temporary files of the writes into the
// working folder; false with error when it cannot be made or its name is
// taken by anything but a folder (a link to one included: it is never
// followed).
bool make_state_folder(std::string& error);

// The path of this copy's working race file, in the state folder: distinct
// for every copy running at the same time (it carries the process id), so
// two copies never share one.  Write it with write_held_file.
std::string working_race_name();

// The state folder ready at the start, under the folder lock: the writes
// into the working folder put their temporary files there, and what a crash
// between a write and its rename left in it is cleared away (a temporary
// file younger than STALE_TEMPORARY_AGE may be another copy's write).  Only
// the small state folder is listed, except on the first start that finds
// none (the folder of an earlier version, or the person removed it): then
// the working folder is listed once, its old temporary files removed,
// `first_start` run on the same listing (the start-up's tidying of its own
// files), the folder made and the left-over working files moved in to be
// given back.
void settle_state_folder(const std::function<void()>& first_start = {});
