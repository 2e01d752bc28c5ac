// The century window of every date of both programs: a two-digit year 00-79
// means 2000-2079, 80-99 means 1980-1999; four-digit years stand as given.
#pragma once
#include <string_view>

int windowed_year(int year);

// A YYMMDD number (as field bounds hold) as YYYYMMDD under the window:
// 870101 -> 19870101, 791231 -> 20791231.
long windowed_yymmdd(long yymmdd);

// The MM/DD/YY text as YYYYMMDD under the window; -1 unless all six digit
// positions hold digits.
long windowed_date(std::string_view mm_dd_yy);

// A date counts as entered when all six digit positions hold digits and it
// falls after 10/01/1987.
bool date_entered(std::string_view mm_dd_yy);
