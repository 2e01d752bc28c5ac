// "Record over the History": the active formula set's record over the races
// of the run history (HISTORY.DB of this folder), each dog's form as it
// stood on the race's morning; a progress bar on row 25 while it works, ESC
// stops it; then the record screen.
#pragma once

void history_record_screen();
