// The rankings view: the ranked list of the race's dogs and the dog menu
// that changes or deletes the chosen dog.  The ranked list itself is
// computed by the engine (engine/ranking.h).
#pragma once
#include <cstdint>

#include "../engine/ranking.h"
#include "../windows/steps.h"

extern const char* const dog_menu_text[4];  // [1..3]
inline int16_t& rank_sel = session.rankings.rank_sel;  // last chosen position; 0 after ESC

Step RANKVIEW();
