// The fair-odds screen: the race in memory's dogs in ranked order with their
// chance on the line, the fair price, the price entered, the edge and the
// overlay mark; and the beta of the line with where it comes from.
#pragma once
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "../model/dog.h"

extern const char* const fair_screen_header;  // the window's title bar: the column names

// One line per dog of a ranked field under fair_screen_header: box, name, rating 1,
// chance, fair price, price (blank when not known), edge and "OVERLAY" where
// the edge is above 0; a scratched dog shows SCRATCHED and no chance.
std::vector<std::string> fair_lines(const std::vector<DogRecord>& ranked, double beta);

// The beta of the folder's line and where it comes from, e.g. "Beta 0.02 per
// rating point: the default (12 counted races in this folder, 30 needed)."
std::string beta_text(const RecordReport& report);

// The screen over the race in memory (with dogs); a key goes back.
void FAIRODDS(const RecordReport& folder_report);
