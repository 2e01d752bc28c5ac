/*
 * Holds the one race in memory, its dog table and the working dog, and moves dogs between the last
 * two. LOADDOG copies the entry at race.current_dog into work_dog for editing or rating, and
 * STOREDOG writes work_dog back to a position the caller names. The rest turns dates into day
 * numbers and sortable keys and checks number texts strictly.
 */
#include "records.h"

#include "../platform/numtext.h"

Race race;
DogRecord dog_table[TABLE_SIZE];
WorkingDog work_dog;

// days_before[m]: days of a non-leap year before month m; [13] is the year.
static constexpr int16_t month_starts[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// A changeable copy of month_starts; records_reset restores it from there.
int16_t days_before[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

void records_reset() {
    race = Race{};
    for (auto& d : dog_table) d = DogRecord{};
    work_dog = WorkingDog{};
    for (int m = 0; m < 14; ++m) days_before[m] = month_starts[m];
}

// Gives an empty text when pos is past the end, where substr alone would throw, so DAYNUM accepts
// keys that are too short.
static std::string_view part(std::string_view s, std::size_t pos, std::size_t len = std::string_view::npos) {
    return pos >= s.size() ? std::string_view() : s.substr(pos, len);
}

int16_t DAYNUM(std::string_view key) {
    long m = cint(num_value(part(key, 0, 2)));
    long d = cint(num_value(part(key, 2, 2)));
    std::string_view year_text = part(key, 4);
    long y = cint(num_value(year_text));
    // A two-digit year is read through the century window; a year text with
    // no digits at all (a blank date) stays year 0 and so lies far in the past.
    if (y >= 0 && y < 100 && year_text.find_first_of("0123456789") != std::string_view::npos)
        y = windowed_year(static_cast<int>(y));
    if (y >= 1900) y -= 1900;
    // Worked example, 082393: the year becomes 93, so 13 * 365 = 4745 days, plus (93 - 77) / 4 = 4
    // leap days of earlier years, plus 212 days before August, plus 23, makes 4984.
    long n = (y - 80) * 365;
    n += (y >= 80) ? (y - 77) / 4 : (y - 80) / 4;
    // A month outside the table counts no days before it.
    n += (m >= 0 && m <= 13) ? days_before[m] : 0;
    n += d;
    // The leap day of the year itself counts from March on; those of earlier years are already in
    // the sum above.
    if (y % 4 == 0 && m > 2) n += 1;
    return clamp16(n);
}

std::string key_mmddyy(std::string_view date) {
    // Padding to 8 characters keeps the substr calls in range for a short or empty date, whose
    // missing parts become blanks.
    std::string d = fixed_text(date, 8);
    return d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2);
}

// 08/23/93 becomes 930823, so within one century the order of the texts is the order of the dates.
std::string key_yymmdd(std::string_view date) {
    std::string d = fixed_text(date, 8);
    return d.substr(6, 2) + d.substr(0, 2) + d.substr(3, 2);
}

// The caller must set race.current_dog to a valid table position first, as it is not checked.
// Weight, classes and ratings are rounded to whole numbers on the way. The odds text and the
// scored flag are not copied.
void LOADDOG() {
    const DogRecord& r = dog_table[race.current_dog];
    WorkingDog& w = work_dog;
    w.dog_name = r.dog_name;
    w.sex = r.sex;
    w.weight = cint(r.weight);
    for (int k = 1; k <= 4; ++k) w.times[k] = r.times[k];
    w.high_class = cint(r.high_class);
    w.box = r.box;
    w.inside_count = r.inside_count;
    w.outside_count = r.outside_count;
    w.race_class = cint(r.race_class);
    for (int k = 1; k <= 4; ++k) w.turns[k] = r.turns[k];
    w.beaten_fav = r.beaten_fav;
    w.top_kennel = r.top_kennel;
    w.last_raced = r.last_raced;
    w.shipper = r.shipper;
    w.rating1 = cint(r.rating1);
    w.rating2 = cint(r.rating2);
    for (int k = 1; k <= 3; ++k) {
        w.custom_yn[k] = r.custom_yn[k];
        w.custom_num[k] = r.custom_num[k];
    }
}

// The dog must already be rated with the loaded formula set, because the entry is marked as scored
// whatever work_dog holds. Texts are cut or padded to their record widths. race.dog_count is left
// to the caller.
void STOREDOG(int16_t position) {
    DogRecord& r = dog_table[position];
    const WorkingDog& w = work_dog;
    r.dog_name = fixed_text(w.dog_name, 29);
    r.sex = fixed_text(w.sex, 1);
    r.weight = w.weight;
    for (int k = 1; k <= 4; ++k) r.times[k] = w.times[k];
    r.high_class = w.high_class;
    r.box = w.box;
    r.inside_count = w.inside_count;
    r.outside_count = w.outside_count;
    r.race_class = w.race_class;
    for (int k = 1; k <= 4; ++k) r.turns[k] = w.turns[k];
    r.beaten_fav = fixed_text(w.beaten_fav, 1);
    r.top_kennel = fixed_text(w.top_kennel, 1);
    r.last_raced = fixed_text(w.last_raced, 8);
    r.shipper = fixed_text(w.shipper, 1);
    r.rating1 = w.rating1;
    r.rating2 = w.rating2;
    // Any odds the entry had are replaced by this starting value; work_dog.odds_text is not used.
    r.odds_text = "3-1 ";
    for (int k = 1; k <= 3; ++k) {
        r.custom_yn[k] = fixed_text(w.custom_yn[k], 1);
        r.custom_num[k] = w.custom_num[k];
    }
    r.scored_flag = 1;
}

bool number_text(std::string_view text, double& value) {
    std::size_t i = 0, n = text.size();
    auto blank = [&](std::size_t at) { return text[at] == ' ' || text[at] == '\t'; };
    auto digit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    while (i < n && blank(i)) ++i;
    std::size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (digit(i)) ++i, digits = true;
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i)) ++i, digits = true;
    }
    // At least one digit is needed before or after the point: "5." and ".5" pass, "-" and "." do
    // not.
    if (!digits) return false;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent letter must be followed by digits, so "1E" is refused rather than read as 1.
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    std::size_t end = i;
    while (i < n && blank(i)) ++i;
    // Only blanks may follow the number, so "12 3" fails. value is written only on success.
    if (i != n) return false;
    value = num_value(text.substr(start, end - start));
    return true;
}
