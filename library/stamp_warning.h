// The warning shown when a race was scored with another formula set than
// the one in force.
#pragma once

void STAMPWRN();  // window 5, left open
// The same warning for a race of the library, advising Re-rate This Race.
void library_stamp_warning();  // window 5, left open
