// The handicapping menu, the two overwrite warnings and the demonstration race.
#pragma once
#include "../windows/steps.h"

// One visit of the handicapping menu; returns the flow chosen.
Step HCAPMENU();

// The overwrite warnings (window 8, left on the screen; the caller waits).
void NRWARN();
void DEMOWARN();

// Load the demonstration race; true when it was loaded.  A damaged file
// leaves the race in memory as it was and is reported in a notice.
bool DEMOLOAD();

// The demonstration race file and the caption of the loaded race.
extern const char* const demo_file;
extern const char* const demo_label;
