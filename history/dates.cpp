// Dates of the history as day numbers (1 January 1980 is day 1) and the
// date forms public sources write.
#include <array>
#include <charconv>
#include <cstdio>

#include "history.h"
#include "text.h"

namespace history {

namespace {

// Days from 1 March of year 0 of the proleptic Gregorian calendar.
int64_t civil_days(int y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its very end, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, which is 146097 days; the -399 makes the division round down for
    // negative years, since C++ rounds toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // March becomes month 0 and February month 11; the 153/5 slope yields the pattern of 31 and 30
    // day months. 1 March gives day 0, 1 January (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

struct Ymd {
    int y, m, d;
};

Ymd civil_from_days(int64_t z) {
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days so that a plain division by 365 gives the year. The last term
    // matters only on the era's final day: for 146096, (146096 - 100 + 4 - 1) / 365 is 399, where
    // without it the result would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

// 31 December 1979 on the civil_days scale, so that subtracting it makes 1 January 1980 day 1;
// iso_date and mmddyy_date add it back.
const int64_t day_zero = civil_days(1980, 1, 1) - 1;

int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// A whole number of exactly `digits` digits (any count when 0) at the start.
std::optional<int> number_at(std::string_view& s, std::size_t min_digits, std::size_t max_digits) {
    // The leading digits are all counted before the limits are checked, so a longer run is refused
    // rather than cut: "20201" is no four-digit year. On refusal s is left as it was.
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    if (n < min_digits || n > max_digits) return std::nullopt;
    int v = 0;
    std::from_chars(s.data(), s.data() + n, v);
    s.remove_prefix(n);
    return v;
}

const std::array<const char*, 12> month_names = {"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};
const std::array<const char*, 7> weekday_names = {"monday", "tuesday", "wednesday", "thursday",
                                                  "friday", "saturday", "sunday"};

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "Saturday 15th February 2020", "15 Feb 2020", "15th February, 2020".
std::optional<int32_t> worded_date(std::string_view s) {
    std::vector<std::string> words;
    std::string word;
    for (char c : s) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!word.empty()) words.push_back(lower(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(lower(word));
    std::size_t k = 0;
    if (k < words.size() && words[k].size() >= 3 && is_letter(words[k][0])) {
        // A weekday is skipped, not checked against the date; three or more of its first letters
        // do, as in "Sat" or "Satur".
        for (const char* w : weekday_names)
            if (std::string_view(w).substr(0, words[k].size()) == words[k] && words[k].size() >= 3) {
                ++k;
                break;
            }
    }
    if (words.size() != k + 3) return std::nullopt;
    std::string_view day_text = words[k];
    auto day = number_at(day_text, 1, 2);
    if (!day) return std::nullopt;
    if (!day_text.empty() && day_text != "st" && day_text != "nd" && day_text != "rd" && day_text != "th")
        return std::nullopt;
    const std::string& month_text = words[k + 1];
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        std::string_view name = month_names[m];
        if (month_text == name || (month_text.size() == 3 && name.substr(0, 3) == month_text) ||
            (month_text == "sept" && m == 8))
            month = m + 1;
    }
    if (month == 0) return std::nullopt;
    std::string_view year_text = words[k + 2];
    auto year = number_at(year_text, 4, 4);
    if (!year || !year_text.empty()) return std::nullopt;
    return day_of(*year, month, *day);
}

}  // namespace

std::optional<int32_t> day_of(int year, int month, int day) {
    // The month is tested before days_in_month is called, which uses it as an array index.
    if (year < 1980 || year > 2079 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    return static_cast<int32_t>(civil_days(year, month, day) - day_zero);
}

std::optional<int32_t> parse_date(std::string_view text) {
    std::string_view s = trimmed(text);
    // number_at eats what it reads, so each form is tried on a copy: "15 Feb 2020" loses its 15 to
    // the slash test below and must still reach worded_date whole.
    std::string_view t = s;
    if (auto y = number_at(t, 4, 4); y && !t.empty() && t[0] == '-') {
        t.remove_prefix(1);
        auto m = number_at(t, 1, 2);
        if (!m || t.empty() || t[0] != '-') return std::nullopt;
        t.remove_prefix(1);
        auto d = number_at(t, 1, 2);
        // A time of day may follow: 2020-02-15T19:30:00, 2020-02-15 00:00.
        if (!d || (!t.empty() && t[0] != 'T' && t[0] != ' ')) return std::nullopt;
        return day_of(*y, *m, *d);
    }
    t = s;
    if (auto d = number_at(t, 1, 2); d && !t.empty() && t[0] == '/') {
        t.remove_prefix(1);
        auto m = number_at(t, 1, 2);
        if (!m || t.empty() || t[0] != '/') return std::nullopt;
        t.remove_prefix(1);
        auto y = number_at(t, 4, 4);
        if (!y || !t.empty()) return std::nullopt;
        return day_of(*y, *m, *d);
    }
    return worded_date(s);
}

std::string iso_date(int32_t day) {
    const Ymd c = civil_from_days(day + day_zero);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.y, c.m, c.d);
    return buf;
}

std::string mmddyy_date(int32_t day) {
    const Ymd c = civil_from_days(day + day_zero);
    char buf[16];
    // Two digits name the year without doubt, as day_of's range of 1980 to 2079 holds each ending
    // once: 80 is 1980, 79 is 2079.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", c.m, c.d, c.y % 100);
    return buf;
}

}  // namespace history
