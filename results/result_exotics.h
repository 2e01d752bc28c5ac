// The forecasts and tricasts screen: for the race in memory, each dog's
// chance to win and to finish in the first two and the first three, and the
// ten likeliest forecasts and tricasts with their fair prices, on the lines
// fitted over the folder's races (market/market_card.h).
#pragma once
#include <string>
#include <vector>

#include "../market/market_card.h"

extern const char* const places_header;   // the left window's title bar
// The right window's title: "Fcast     %   Fair Tricast      %   Fair", its
// label columns widened as the lines' where a label needs letters of a name.
std::string exotics_title(const RaceExotics& exotics);

// The left window's lines, one per ranked dog: box, name, win, top-two and
// top-three chance in %; a scratched dog shows SCRATCHED.  The name takes
// 15 columns, fewer where the bets' labels need them.
std::vector<std::string> place_lines(const RaceExotics& exotics, int name_width = 15);

// The right window's lines: forecast, chance in %, fair price, then the
// tricast of the same rank, chance and fair price.
std::vector<std::string> exotic_lines(const RaceExotics& exotics);

// The screen; a key goes back.  With `model` (each dog's chance under the
// form model, the race in memory ranked) and the model's fits, the win line
// is the model's (blended with the board where it can be) and row 2 names
// the lines' `source` ("of the form model FORM.CSV, fitted on ..."), the win
// line's own then going under the windows.
void show_exotics(const market::MarketFits& fits, std::span<const double> model = {}, const std::string& source = "");
