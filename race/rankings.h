// The ranked list: sorting, odds, the rankings lines, deleting a dog, and
// the rankings view.
#pragma once
#include <cstdint>
#include <string>

#include "../ui/steps.h"

extern const char* const odds_table[21];    // [1..20]
extern const char* const rank_header;       // the rankings header line
extern const char* const dog_menu_text[4];  // [1..3]

extern std::string rank_line[31];  // [1..30]
extern std::string dog_odds[31];   // [1..]
extern int16_t rank_sel;           // last chosen position; 0 after ESC

void SORTDOGS();
void SETODDS();
void BUILDRNK();
void DELDOG(int16_t position);  // the caller decrements dog_count

// The rankings line of position i (after SETODDS and with race_day set).
std::string rank_line_of(int i);

Step RANKVIEW();
