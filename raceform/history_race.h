// A race built from the run history (HISTORY.DB): the handicapping flow's
// two steps for it.
#pragma once
#include "../windows/steps.h"

// After a new race's header is accepted and its handicapping begun: when
// the folder holds a run history, the question whether to build the race
// from it, then its distance and grade and the first dog; else (or N) the
// dog form as for any new race (Step::NewDog).
Step history_race();
// The next dog's box and name, its form filled from the history, then the
// dog form as for a new dog; ESC at the box ends the race in the rankings.
Step history_dog();
