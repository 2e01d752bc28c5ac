// The forecasts and tricasts screen: for the race in memory, each dog's
// chance to win and to finish in the first two and the first three, and the
// ten likeliest forecasts and tricasts with their fair prices, on the lines
// fitted over the folder's races (market/market_card.h).
#pragma once
#include <string>
#include <vector>

#include "../market/market_card.h"

extern const char* const places_header;   // the left window's title bar
extern const char* const exotics_header;  // the right window's

// The left window's lines, one per ranked dog: box, name, win, top-two and
// top-three chance in %; a scratched dog shows SCRATCHED.
std::vector<std::string> place_lines(const RaceExotics& exotics);

// The right window's lines: forecast, chance in %, fair price, then the
// tricast of the same rank, chance and fair price.
std::vector<std::string> exotic_lines(const RaceExotics& exotics);

// The screen; a key goes back.
void show_exotics(const market::MarketFits& fits);
