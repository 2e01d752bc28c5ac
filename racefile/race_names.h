// The DOS-style 8.3 names of saved race files.
#pragma once
#include <string>
#include <string_view>

#include "../model/race.h"

// The extension of race files.
inline constexpr const char* race_extension = ".RA2";

// The name a race is saved under, without the extension: the track's first
// character (A-Z, a-z folded; anything else gives X), the race date as
// YYMMDD (a character that is no digit gives 0) and the race number as a
// letter, 1 = A ... 26 = Z (any other number gives X).  The demonstration
// race of "Your Track" of 08/23/93, race 5, is "Y930823E".
std::string proposed_race_name(const RaceView& race);

// A name the person may give a race file: 1-8 letters and digits.
bool valid_race_name(std::string_view name);
