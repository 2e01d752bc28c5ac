#include "days.h"

#include "../runtime/dates.h"
#include "../runtime/numtext.h"

static std::string_view part(std::string_view s, std::size_t pos, std::size_t len = std::string_view::npos) {
    return pos >= s.size() ? std::string_view() : s.substr(pos, len);
}

int32_t DAYNUM(std::string_view key) {
    long m = cint(num_value(part(key, 0, 2)));
    long d = cint(num_value(part(key, 2, 2)));
    std::string_view year_text = part(key, 4);
    long y = cint(num_value(year_text));
    // A two-digit year is read through the century window; a year text with
    // no digits at all (a blank date) stays year 0 and so lies far in the past.
    if (y >= 0 && y < 100 && year_text.find_first_of("0123456789") != std::string_view::npos)
        y = windowed_year(static_cast<int>(y));
    if (y >= 1900) y -= 1900;
    long n = (y - 80) * 365;
    n += (y >= 80) ? (y - 77) / 4 : (y - 80) / 4;
    // A month outside the table counts no days before it.
    n += (m >= 0 && m <= 13) ? days_before[m] : 0;
    n += d;
    if (y % 4 == 0 && m > 2) n += 1;
    return static_cast<int32_t>(n);
}

std::string key_mmddyy(std::string_view date) {
    std::string d = fixed_text(date, 8);
    return d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2);
}

std::string key_yymmdd(std::string_view date) {
    std::string d = fixed_text(date, 8);
    return d.substr(6, 2) + d.substr(0, 2) + d.substr(3, 2);
}
