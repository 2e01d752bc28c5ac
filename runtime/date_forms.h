// The one rule for the dates of every CSV file the programs read (race
// cards, run files, form guides, the cards of races to build from the
// history).  A date is written
//   - ISO: 2020-02-15 (a time of day may follow: 2020-02-15T19:30:00),
//   - as the results pages write it: Saturday 15th February 2020, 15 Feb
//     2020, 15th February, 2020 (weekday optional, month names whole or in
//     three letters, any case),
//   - with slashes: 15/02/2020 or 02/15/2020, 15/2/20 (a two-digit year
//     under the century window), in one order for the whole file.
// A file's order is decided by the file: a first number over 12 anywhere
// makes it day first, a second number over 12 month first, both refuse the
// file; a file whose every slash date could be either is read in its kind's
// usual order.  An order given by the person (--day-first, --month-first)
// decides it instead.  Years run 1980-2079.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "../platform/result.h"
#include "csv.h"

enum class DateOrder { day_first, month_first };

struct CalendarDate {
    int year = 0, month = 0, day = 0;
    bool operator==(const CalendarDate&) const = default;
};

// The parts of a date in one of the forms, not checked against the calendar
// (a two-digit year is given under the century window; `two_digit_year`
// says it was written so); nullopt when the text has none of the forms.
struct DateParts {
    CalendarDate date;
    bool slashes = false;         // written with slashes
    bool two_digit_year = false;  // a slash date's year of two digits
};
std::optional<DateParts> date_parts(std::string_view text, DateOrder order);

// A real day of 1980-2079 in one of the forms, slash dates read in `order`;
// nullopt for any other text.  Blanks around it are dropped.
std::optional<CalendarDate> read_date(std::string_view text, DateOrder order);

// What a date column accepts, for refusals: "a date is 2020-02-15,
// 15/02/2020 or Saturday 15th February 2020" (the slash date in `order`).
std::string date_rule(DateOrder order);

// "day first" or "month first".
const char* order_name(DateOrder order);

// The order a file's slash dates are read in.
struct FileDateOrder {
    DateOrder order = DateOrder::day_first;
    bool slash_dates = false;  // the file has slash dates
    bool either = false;       // every one could be read either way: the usual order (or the one given) was taken
    bool given = false;        // the person gave the order
};

// The order of the slash dates in one column of a table's rows (a column
// of -1 has none), given the kind's usual order and the one the person
// gave, if any.  Refused when numbers over 12 stand first in one row and
// second in another, naming a line of each, unless an order was given.
Result<FileDateOrder> file_date_order(const CsvTable& table, int column, DateOrder usual,
                                      std::optional<DateOrder> given);
// The same over several columns (a card's race date and last-raced date).
Result<FileDateOrder> file_date_order(const CsvTable& table, std::span<const int> columns, DateOrder usual,
                                      std::optional<DateOrder> given);

// The line a summary gives when the file left the order open ("slash dates
// read day first: each could be either"); empty when the file decided it,
// it was given or there were no slash dates.
std::string date_order_note(const FileDateOrder& order);
