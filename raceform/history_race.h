// A race built from the run history (HISTORY.DB): the handicapping flow's
// two steps for it.
#pragma once
#include "../windows/steps.h"

// The race form, then the race's distance and grade; the first dog next.
Step HISTRACE();
// The next dog's box and name, its form filled from the history, then the
// dog form as for a new dog; ESC at the box ends the race in the rankings.
Step HISTDOG();
