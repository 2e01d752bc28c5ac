/*
 * Turns the text of a cell into a calendar date and settles whether a file's slash dates put the
 * day or the month first. date_parts tries the dashed form, then slashes, then words, and checks
 * only the shape; read_date adds the year window and the calendar check. file_date_order scans the
 * slash dates of the chosen columns with the same slash_numbers that date_parts uses, so both
 * agree on what a slash date is. Its result supplies the order that date_parts and read_date take
 * as an argument. Nothing is kept between calls.
 */
#include "date_forms.h"

#include <array>
#include <vector>

#include "dates.h"
#include "excerpt.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A whole number of min_digits to max_digits digits at the start of s,
// taken off it.
std::optional<int> number_at(std::string_view& s, std::size_t min_digits, std::size_t max_digits) {
    std::size_t n = 0;
    while (n < s.size() && is_digit(s[n])) ++n;
    // The whole run of digits is measured before the limits are applied, so with a limit of 2 the
    // text "155/" is refused, not read as 15 with a 5 left over. On refusal s is left as it was.
    if (n < min_digits || n > max_digits) return std::nullopt;
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) v = v * 10 + (s[k] - '0');
    s.remove_prefix(n);
    return v;
}

// m must be 1 to 12, as it indexes the array; the caller checks the month first.
int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

const std::array<std::string_view, 12> month_names = {"january", "february", "march",     "april",
                                                      "may",     "june",     "july",      "august",
                                                      "september", "october", "november", "december"};
const std::array<std::string_view, 7> weekday_names = {"monday", "tuesday",  "wednesday", "thursday",
                                                       "friday", "saturday", "sunday"};

// Only word is folded, so lower_name must already be in lower case.
bool same_folded(std::string_view word, std::string_view lower_name) {
    if (word.size() != lower_name.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (ascii_lower(word[k]) != lower_name[k]) return false;
    return true;
}

// "Saturday 15th February 2020", "15 Feb 2020", "15th February, 2020"; the
// words read in place.
std::optional<CalendarDate> worded_date(std::string_view s) {
    std::string_view words[5];
    std::size_t count = 0;
    for (std::size_t k = 0; k < s.size();) {
        while (k < s.size() && (s[k] == ' ' || s[k] == ',' || s[k] == '\t')) ++k;
        const std::size_t from = k;
        while (k < s.size() && s[k] != ' ' && s[k] != ',' && s[k] != '\t') ++k;
        // Reached with nothing read when only separators were left, as after the comma of "15 Feb
        // 2020,"; no empty word is stored.
        if (k == from) break;
        if (count == 5) return std::nullopt;
        words[count++] = s.substr(from, k - from);
    }
    std::size_t k = 0;
    // A weekday may be cut to any length from three letters up ("Sat", "Satur"). It is skipped and
    // not compared with the date.
    if (count > 0 && words[0].size() >= 3 && is_letter(words[0][0])) {
        for (std::string_view w : weekday_names)
            if (words[0].size() <= w.size() && same_folded(words[0], w.substr(0, words[0].size()))) {
                ++k;
                break;
            }
    }
    // k is 1 after a weekday and 0 without one; exactly day, month and year must follow. "Saturday
    // 15th February 2020" gives 4 words with k at 1.
    if (count != k + 3) return std::nullopt;
    std::string_view day_text = words[k];
    // number_at takes the digits off day_text, so "15th" gives 15 and leaves "th" for the suffix
    // test.
    auto day = number_at(day_text, 1, 2);
    if (!day) return std::nullopt;
    if (!day_text.empty() && !same_folded(day_text, "st") && !same_folded(day_text, "nd") &&
        !same_folded(day_text, "rd") && !same_folded(day_text, "th"))
        return std::nullopt;
    const std::string_view month_text = words[k + 1];
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        std::string_view name = month_names[static_cast<std::size_t>(m)];
        // A month matches whole or by exactly three letters; "sept" is the one four-letter short
        // form, taken for index 8 alone.
        if (same_folded(month_text, name) || (month_text.size() == 3 && same_folded(month_text, name.substr(0, 3))) ||
            (m == 8 && same_folded(month_text, "sept")))
            month = m + 1;
    }
    if (month == 0) return std::nullopt;
    std::string_view year_text = words[k + 2];
    auto year = number_at(year_text, 4, 4);
    if (!year || !year_text.empty()) return std::nullopt;
    return CalendarDate{*year, month, *day};
}

// The two numbers before the year of a slash date, as written; false when
// the text is no slash date.
bool slash_numbers(std::string_view t, int& first, int& second, int& year, bool& two_digit_year) {
    // The outputs are written only once the whole text has matched, so a caller's values are
    // untouched on false.
    auto a = number_at(t, 1, 2);
    if (!a || t.empty() || t[0] != '/') return false;
    t.remove_prefix(1);
    auto b = number_at(t, 1, 2);
    if (!b || t.empty() || t[0] != '/') return false;
    t.remove_prefix(1);
    const std::size_t before = t.size();
    auto y = number_at(t, 2, 4);
    // The year must end the text, which makes `before` its number of digits: 2 or 4 pass, while 3,
    // which number_at lets through, is refused here.
    if (!y || !t.empty() || before == 3) return false;
    first = *a, second = *b, year = *y, two_digit_year = before == 2;
    return true;
}

}  // namespace

std::optional<DateParts> date_parts(std::string_view text, DateOrder order) {
    const std::string_view s = cell_trimmed(text);
    std::string_view t = s;
    // Four digits and a dash commit the text to this form: a later mismatch returns nullopt
    // without trying the others.
    if (auto y = number_at(t, 4, 4); y && !t.empty() && t[0] == '-') {
        t.remove_prefix(1);
        auto m = number_at(t, 1, 2);
        if (!m || t.empty() || t[0] != '-') return std::nullopt;
        t.remove_prefix(1);
        auto d = number_at(t, 1, 2);
        // What follows the T or the blank is not looked at.
        if (!d || (!t.empty() && t[0] != 'T' && t[0] != ' ')) return std::nullopt;
        return DateParts{{*y, *m, *d}, false, false};
    }
    int first = 0, second = 0, year = 0;
    bool two_digit_year = false;
    // Starts again from s, since number_at may already have taken a leading four-digit number off
    // t.
    if (slash_numbers(s, first, second, year, two_digit_year)) {
        const bool day_first = order == DateOrder::day_first;
        return DateParts{{windowed_year(year), day_first ? second : first, day_first ? first : second},
                         true,
                         two_digit_year};
    }
    if (auto w = worded_date(s)) return DateParts{*w, false, false};
    return std::nullopt;
}

std::optional<CalendarDate> read_date(std::string_view text, DateOrder order) {
    const auto parts = date_parts(text, order);
    if (!parts) return std::nullopt;
    const CalendarDate& d = parts->date;
    // The month is tested before days_in_month is called, which relies on it. 2021-02-29 has the
    // right shape but is refused here, as that February has 28 days.
    if (d.year < 1980 || d.year > 2079 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > days_in_month(d.year, d.month))
        return std::nullopt;
    return d;
}

std::string date_rule(DateOrder order) {
    return std::string("a date is 2020-02-15, ") + (order == DateOrder::day_first ? "15/02/2020" : "02/15/2020") +
           " or Saturday 15th February 2020";
}

const char* order_name(DateOrder order) {
    return order == DateOrder::day_first ? "day first" : "month first";
}

Result<FileDateOrder> file_date_order(const CsvTable& table, int column, DateOrder usual,
                                      std::optional<DateOrder> given) {
    return file_date_order(table, std::span<const int>(&column, 1), usual, given);
}

Result<FileDateOrder> file_date_order(const CsvTable& table, std::span<const int> columns, DateOrder usual,
                                      std::optional<DateOrder> given) {
    FileDateOrder out;
    out.order = given.value_or(usual);
    out.given = given.has_value();
    // Line numbers start at 1, so 0 means that no such line has been seen.
    int day_first_line = 0, month_first_line = 0;  // the first line that shows each order
    std::string day_first_cell, month_first_cell;
    for (const CsvRow& row : table.rows) {
        for (int column : columns) {
            // An absent column is skipped before the cast, which would turn -1 into a huge
            // position.
            if (column < 0) continue;
            const std::string_view cell = cell_trimmed(csv_field(table, row, static_cast<std::size_t>(column)));
            int first = 0, second = 0, year = 0;
            bool two_digit_year = false;
            if (!slash_numbers(cell, first, second, year, two_digit_year)) continue;
            out.slash_dates = true;
            // Only a date with exactly one number over 12 is evidence: 15/02/2020 shows day first,
            // 02/15/2020 month first, 03/04/2020 neither.
            if (first > 12 && second <= 12 && !day_first_line) {
                day_first_line = row.line;
                day_first_cell = cell;
            } else if (second > 12 && first <= 12 && !month_first_line) {
                month_first_line = row.line;
                month_first_cell = cell;
            }
        }
    }
    // A given order stands whatever the cells show, so this return comes before the test for mixed
    // orders.
    if (given) {
        out.either = out.slash_dates && !day_first_line && !month_first_line;
        return out;
    }
    if (day_first_line && month_first_line)
        return fail("the slash dates are written in both orders: day first on line " + std::to_string(day_first_line) +
                    " (" + quoted_utf8_excerpt(day_first_cell) + "), month first on line " +
                    std::to_string(month_first_line) + " (" + quoted_utf8_excerpt(month_first_cell) + ")");
    // Evidence in the file overrides the usual order: one 15/02/2020 makes a file day first even
    // where month first is usual.
    if (day_first_line) out.order = DateOrder::day_first;
    else if (month_first_line) out.order = DateOrder::month_first;
    else out.either = out.slash_dates;
    return out;
}

std::string date_order_note(const FileDateOrder& order) {
    // `either` can also be set with a given order, so both flags are tested.
    if (!order.either || order.given) return "";
    return std::string("slash dates read ") + order_name(order.order) + ": each could be either";
}
