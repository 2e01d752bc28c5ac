// The working race file: after every change the race in memory is written,
// atomically, to this copy's working file (WORK<pid>.WRK in the state
// folder), so that a quit by a closed terminal, a signal or a crash loses
// nothing; the next start takes back a working file left by a copy that no
// longer runs.  A running
// copy holds a lock on its working file (write_held_file); a file nobody
// holds is left over, whatever process has the number in its name now.
#pragma once
#include <string>

#include "../model/session.h"

// The race in memory into the working file.  A failure is shown once per
// run with its reason; the last one is kept here.
void keep_working_race();
inline std::string& working_race_error = session.library.working_race_error;

// Program start: the failure not yet shown, no working file held.
void working_race_reset();

// After a race was taken back from a working file: the race named for the
// notice the first main menu shows once ("DATE N TRACK, FILE.RA2." or
// "..., not saved."); "" when there is none.
inline std::string& restored_race_notice = session.library.restored_race_notice;

// At start-up, under the folder lock: the newest working file of a copy
// that no longer runs becomes this copy's and its race the race in memory.
// True when a race was taken back.  A working file that cannot be read is
// left where it is.
bool restore_working_race();

// The working files an earlier version left in the working folder itself
// (before the state folder), moved into the state folder so that
// restore_working_race gives them back; a file a running copy holds stays
// where it is.  The number moved.  At start-up, under the folder lock.
int take_in_old_working_files();

// A quit with nothing unsaved: this copy's working file removed.
void drop_working_race();

// Whether a name is a working file's (WORK<digits>.WRK) and the process number in it.
bool working_file_pid(const std::string& name, int& pid);
