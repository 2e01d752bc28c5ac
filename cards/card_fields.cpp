/*
 * Reads the small texts of a card: dates, class grades and the key that decides which rows form
 * one race. card_date builds on card_date_as_typed and adds the tests for shape and calendar, so
 * the two give the same MM/DD/YY wherever both accept a date. group_races makes its keys with
 * card_date, which lets different spellings of one day meet.
 */
#include "card_fields.h"

#include <algorithm>
#include <unordered_map>

#include "../runtime/excerpt.h"

namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (ascii_lower(a[k]) != ascii_lower(b[k])) return false;
    return true;
}

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps the last two digits of a number that is not negative: 5 gives "05".
std::string two(int v) {
    char b[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
    return b;
}

}  // namespace

namespace {

std::string shown(std::string_view t) {
    return "(" + utf8_excerpt(t) + ")";
}

std::string form_text(DateOrder order) {
    return order == DateOrder::month_first ? "not a date of the form MM/DD/YY or YYYY-MM-DD "
                                           : "not a date of the form DD/MM/YY or YYYY-MM-DD ";
}

}  // namespace

CardDate card_date_as_typed(std::string_view text, DateOrder order) {
    const std::string_view t = cell_trimmed(text);
    const std::optional<DateParts> d = date_parts(t, order);
    if (!d) return {"", ""};
    const CalendarDate& c = d->date;
    // Without this test the year % 100 below would turn 1924 into 24, which reads back as 2024.
    if (!d->two_digit_year && (c.year < 1980 || c.year > 2079))
        return {"", "the year " + std::to_string(c.year) + " is outside 1980-2079 " + shown(t)};
    return {two(c.month) + "/" + two(c.day) + "/" + two(c.year % 100), ""};
}

CardDate card_date(std::string_view text, DateOrder order) {
    const std::string_view t = cell_trimmed(text);
    // The tests run from the plainest fault to the finest (empty, shape, year, calendar), so the
    // reason names the first one that applies.
    if (t.empty()) return {"", "no date"};
    if (!date_parts(t, order)) return {"", form_text(order) + shown(t)};
    const CardDate typed = card_date_as_typed(t, order);
    if (!typed.reason.empty()) return typed;
    if (!read_date(t, order)) return {"", "no such day in the calendar " + shown(t)};
    return typed;
}

namespace {
// The index is the class code; the empty entry at 0 keeps the two in step and is skipped by the
// search.
constexpr std::string_view class_names[8] = {"", "AA", "A", "B", "C", "D", "E", "M"};
}

int class_code_of_letters(std::string_view letters) {
    const std::string_view t = cell_trimmed(letters);
    for (int code = 1; code <= 7; ++code)
        if (same_name(t, class_names[code])) return code;
    return 0;
}

std::string card_class_text(std::string_view text) {
    const int code = class_code_of_letters(text);
    return code ? std::to_string(code) : std::string(text);
}

std::string_view class_letters(int code) {
    return code >= 1 && code <= 7 ? class_names[code] : std::string_view{};
}

std::vector<RaceRows> group_races(const CsvTable& table, const CsvHeader& header, DateOrder order) {
    const std::vector<CsvRow>& rows = table.rows;
    const int track_col = csv_column(header, "track");
    const int date_col = csv_column(header, "date");
    const int race_col = csv_column(header, "race_no");
    std::vector<RaceRows> races;
    std::unordered_map<std::string, std::size_t> index;  // race key -> position in races
    std::string key;
    std::string_view last[3];  // the cells of the row before, whose race is races[at]
    std::size_t at = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view track = csv_cell(table, rows[r], track_col);
        const std::string_view date = csv_cell(table, rows[r], date_col);
        const std::string_view race_no = csv_cell(table, rows[r], race_col);
        // A row whose three cells repeat the row before reuses its race without building a key.
        if (r == 0 || track != last[0] || date != last[1] || race_no != last[2]) {
            key.clear();
            for (char c : cell_trimmed(track)) key += ascii_upper(c);
            // The separator keeps the parts apart, so "A1" with "2" cannot meet "A" with "12".
            key += '\n';
            const CardDate d = card_date(date, order);
            // A date that cannot be read groups by its own text, leaving the refusal to the later
            // check of the cell.
            key += d.reason.empty() ? d.mm_dd_yy : std::string(cell_trimmed(date));
            key += '\n';
            std::string_view no = cell_trimmed(race_no);
            // "007" becomes "7"; the last digit is kept, so "000" becomes "0".
            if (digits(no))
                while (no.size() > 1 && no.front() == '0') no.remove_prefix(1);
            key += no;
            // races.size() is the position a new race is about to take; for a known key it is
            // ignored.
            auto [found, fresh] = index.try_emplace(key, races.size());
            if (fresh) races.push_back({std::string(track), std::string(date), std::string(race_no), {}});
            at = found->second;
            last[0] = track, last[1] = date, last[2] = race_no;
        }
        races[at].rows.push_back(r);
    }
    return races;
}
