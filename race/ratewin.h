// The ratings window and the formula warning.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// rating1 with its sign position, "-", rating2 without a leading blank.
std::string ratings_text(int16_t rating1, int16_t rating2);

void SHOWRATE(std::string_view ratings_text);  // window 8, left open and active
void STAMPWRN();                               // window 5, left open
// The same warning for a race of the library, advising Re-rate This Race.
void LIBSTAMPWRN();  // window 5, left open
