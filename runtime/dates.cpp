/*
 * Turns dates with two-digit years into YYYYMMDD numbers, which compare in date order; both
 * converters take their century from windowed_year.
 */
#include "dates.h"

int windowed_year(int year) {
    if (year >= 100) return year;
    return year < 80 ? 2000 + year : 1900 + year;
}

long windowed_yymmdd(long yymmdd) {
    long yy = yymmdd / 10000;
    return windowed_year(static_cast<int>(yy)) * 10000L + yymmdd % 10000;
}

static bool digit(char c) {
    return c >= '0' && c <= '9';
}

long windowed_date(std::string_view d) {
    if (d.size() < 8) return -1;
    const int pos[6] = {0, 1, 3, 4, 6, 7};
    for (int p : pos)
        if (!digit(d[p])) return -1;
    int mm = (d[0] - '0') * 10 + (d[1] - '0');
    int dd = (d[3] - '0') * 10 + (d[4] - '0');
    int yy = (d[6] - '0') * 10 + (d[7] - '0');
    return windowed_year(yy) * 10000L + mm * 100L + dd;
}

bool date_entered(std::string_view d) {
    // Text without its digits gives -1 and fails this test too; 10/01/1987 itself does not count.
    return windowed_date(d) > 19871001L;
}
