// The fields of a race card read from its CSV text: the card's dates, its
// class letters and the grouping of its rows into races.  Nothing here knows
// the race records; the import and export build on these pieces.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "../runtime/csv.h"
#include "../runtime/date_forms.h"

// A date of the card as the race file holds it, MM/DD/YY, from any form of
// the one date rule (runtime/date_forms.h): YYYY-MM-DD, the pages' long
// form, or slash dates in `order` (a card's usual order month first:
// MM/DD/YY, M/D/YY, MM/DD/YYYY as a spreadsheet writes them), blanks around
// it dropped.  Two-digit years are read under the century window (00-79
// are 2000-2079, 80-99 are 1980-1999), so a four-digit year must lie in
// 1980-2079.  Only real calendar dates pass.  A reason quotes at most the
// first 40 characters of the text (control bytes as glyphs).
struct CardDate {
    std::string mm_dd_yy;  // empty when refused
    std::string reason;    // empty when taken
};

CardDate card_date(std::string_view text, DateOrder order = DateOrder::month_first);

// The same date as it would be typed into a form's date field, MM/DD/YY,
// its month and day not checked (the form's own rule does that); empty with
// no reason when the text has no date's shape, and a reason only for a
// four-digit year outside 1980-2079.
CardDate card_date_as_typed(std::string_view text, DateOrder order = DateOrder::month_first);

// Class codes as the dog form takes them: 1 AA, 2 A, 3 B, 4 C, 5 D, 6 E,
// 7 M (maiden).  The code of a letter grade, any case, blanks around it
// dropped; 0 for any other text.
int class_code_of_letters(std::string_view letters);

// The class text of a card as the dog form's field takes it: a letter grade
// becomes its code ("B" -> "3"); any other text is left as it is, for the
// form's own rule to check (so "8" meets the form's maximum message).
std::string card_class_text(std::string_view text);

// The letters of a class code 1-7 ("AA" ... "M"); empty for any other code.
std::string_view class_letters(int code);

// Rows of one race: the positions (in table.rows) of its rows, in file order.
struct RaceRows {
    std::string track;    // as on its first row
    std::string date;     // as on its first row
    std::string race_no;  // as on its first row
    std::vector<std::size_t> rows;
};

// Groups rows by track, date and race number, races in the order of their
// first row.  Rows of a race need not be next to each other.  The same race
// however written: the track without surrounding blanks and in any case, a
// date in either form, the race number without blanks or leading zeros.
std::vector<RaceRows> group_races(const CsvTable& table, const CsvHeader& header,
                                  DateOrder order = DateOrder::month_first);
