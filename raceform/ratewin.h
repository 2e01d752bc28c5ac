// The ratings window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// rating1 with its sign position, "-", rating2 without a leading blank.
std::string ratings_text(int16_t rating1, int16_t rating2);

void SHOWRATE(std::string_view ratings_text);  // window 8, left open and active
