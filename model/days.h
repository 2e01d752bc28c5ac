// Day numbers of dates and the date keys they are made from.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// [0..13]: 0, then the days of a non-leap year before month m; [13] is the year.
inline constexpr int16_t days_before[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Day number of a date key MMDDYY (or MMDDYYYY); 1 January 1980 is day 1.
// Two-digit years 00-79 mean 2000-2079, 80-99 mean 1980-1999; a year with no
// digits (a blank date) counts as 1900, far in the past.  Day numbers are
// 32 bits: every date of the window (up to 12/31/2079) has its own.
int32_t DAYNUM(std::string_view key);

// Keys of an MM/DD/YY date.
std::string key_mmddyy(std::string_view date);  // characters 1-2, 4-5, 7-8
std::string key_yymmdd(std::string_view date);  // characters 7-8, 1-2, 4-5
