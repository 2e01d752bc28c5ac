/*
 * Checks form values in two stages: each key against the field's type code and picture, then the
 * finished value against its bounds. An empty string means accepted; any other string is the
 * message to show. typed_value replays a text through key_message position by position and then
 * calls value_message, with typed_number and typed_date handling the point and the slashes
 * themselves. Nothing is kept between calls: the caller passes the value so far and the position.
 */
#include "field_rules.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "dates.h"
#include "items.h"
#include "numtext.h"
#include "platform/fatal.h"

namespace {

using namespace field_message;

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits always; a sign or a blank in a text field, or where nothing but
// blanks stands before the position.
std::string numeric_rule(const FieldRecord& f, std::string_view value, int position, char key) {
    if (digit(key)) return "";
    if (key == '+' || key == '-' || key == ' ') {
        if (f.type == "C") return "";
        bool blanks_before = true;
        // Only the characters before the 1-based position count, since typed_number passes its
        // whole text. In "-5" the sign has nothing before it and is taken; in "5-" it follows a
        // digit and is refused.
        for (int i = 0; i < position - 1 && i < static_cast<int>(value.size()); ++i)
            if (value[i] != ' ') blanks_before = false;
        if (blanks_before) return "";
    }
    return only_numeric;
}

std::string picture_rule(const FieldRecord& f, std::string_view value, int position, char key, char& stored) {
    const std::string& picture = f.picture;
    const int p = position;
    // A position outside the picture reads as a blank, which has no case below and so ends in the
    // fatal call: the picture must cover the positions asked about.
    char pc = p >= 1 && p <= static_cast<int>(picture.size()) ? picture[p - 1] : ' ';
    stored = key;
    switch (pc) {
        case 'U':
            if (key >= 'a' && key <= 'z') stored = static_cast<char>(key - 32);
            return "";
        case 'L':
            if (key >= 'A' && key <= 'Z') stored = static_cast<char>(key + 32);
            return "";
        case 'X':
            return "";
        case '#':
            return numeric_rule(f, value, position, key);
        case '9':
            return digit(key) ? "" : only_numeric;
        case '8':
            return digit(key) || key == ' ' ? "" : only_numeric_or_blank;
        default:
            fatal(std::string("EDIT PICTURE TYPE ") + pc + " NOT FOUND");
    }
}

// The range test of a date field.  Bounds and date are compared under the
// century window; a bound of 0 is not given.
std::string date_range_message(const FieldRecord& f, const std::string& value) {
    const float minimum = f.minimum, maximum = f.maximum;
    if (minimum == 0 && maximum == 0) return "";
    const long date = windowed_date(value);  // -1 when a digit position is blank
    // A float holds a six-digit bound exactly, so lround gives back the same YYMMDD.
    const long low = windowed_yymmdd(std::lround(minimum));
    const long high = windowed_yymmdd(std::lround(maximum));
    if (minimum != 0 && maximum != 0) {
        // The -1 of a blank digit lies below the low bound and is refused here. Bounds that come
        // out in reverse order switch the test off.
        if (high >= low && (date < low || date > high))
            return "The date should be between " + bound_date_text(minimum) + " and " + bound_date_text(maximum);
    } else if (minimum != 0) {
        if (date < low) return "The date should be on or after " + bound_date_text(minimum);
    } else {
        // The -1 would pass as earlier than the high bound, so it needs its own test.
        if (date < 0 || date > high) return "The date should be on or before " + bound_date_text(maximum);
    }
    return "";
}

std::string date_message(const FieldRecord& f, std::string_view value) {
    // An empty date is accepted ahead of the range test, so bounds do not make the field
    // compulsory.
    if (value == "  /  /  ") return "";
    // Padding to eight keeps the substr calls below within the text when the value is short.
    std::string v = fixed_text(value, 8);
    const std::string month = v.substr(0, 2);
    if (!digit(month[0]) || !digit(month[1]) || month < "01" || month > "12") return bad_month;
    const std::string day = v.substr(3, 2);
    const int day_no = static_cast<int>(num_value(day));
    // num_value skips blanks and reads " 5" as 5, so the digit tests are what refuse it; the day
    // must be "05".
    if (!digit(day[0]) || !digit(day[1]) || day_no < 1 || day_no > 31) return bad_day;
    return date_range_message(f, v);
}

// The number of decimals the picture of a number field holds.
int picture_decimals(const FieldRecord& f) {
    auto dot = f.picture.find('.');
    // For "###.##" the size is 6 and the point is at index 3, which leaves 6 - 3 - 1 = 2.
    return dot == std::string::npos ? 0 : static_cast<int>(f.picture.size() - dot - 1);
}

TypedValue refused(std::string message) {
    return TypedValue{std::string(), std::move(message)};
}

// An empty text has no key to refuse and reaches value_message as 0, so it passes only when the
// bounds admit 0.
TypedValue typed_number(const FieldRecord& f, std::string_view text) {
    int points = 0, decimals = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const char c = text[i];
        if (c == '.') {  // the point key moves past the point; a second one is no number
            if (++points > 1) return refused(only_numeric);
            continue;
        }
        char stored;
        if (std::string m = key_message(f, text, i + 1, c, stored); !m.empty()) return refused(m);
        if (points > 0) ++decimals;
    }
    // Under the picture "###.##", "12.345" counts 3 decimals against 2 and is refused, while "12."
    // passes. A picture without decimals refuses even that bare point.
    if (decimals > picture_decimals(f) || (points > 0 && picture_decimals(f) == 0))
        return refused(picture_decimals(f) == 0 ? std::string(only_whole) : decimals_message(picture_decimals(f)));
    TypedValue t{std::string(text), value_message(f, text)};
    if (!t.message.empty()) t.value.clear();
    return t;
}

TypedValue typed_date(const FieldRecord& f, std::string_view text) {
    if (text.empty()) text = "  /  /  ";
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return refused(only_date);
    for (int i = 0; i < 8; ++i) {
        if (i == 2 || i == 5) continue;  // the picture's literals: the cursor passes them
        char stored;
        if (std::string m = key_message(f, text, i + 1, text[i], stored); !m.empty()) return refused(m);
    }
    TypedValue t{std::string(text), value_message(f, text)};
    if (!t.message.empty()) t.value.clear();
    return t;
}

}  // namespace

std::string decimals_message(int decimals) {
    return " Only " + std::to_string(decimals) + " decimal places can be entered here. Please re-enter. ";
}

FieldRecord field_record(std::string_view record) {
    std::vector<std::string> item = line_items(std::string(record));
    // A picture holding a comma must stand in quotes, or it splits in two and the count is no
    // longer ten.
    if (item.size() != 10) fatal("Syntax error in field table");
    auto integer = [](const std::string& s) { return cint(num_value(s)); };
    auto number = [](const std::string& s) { return sng(num_value(s)); };
    FieldRecord f;
    f.column = integer(item[0]);
    f.row = integer(item[1]);
    f.length = integer(item[2]);
    f.type = item[3];
    f.picture = item[4];
    f.minimum = number(item[5]);
    f.maximum = number(item[6]);
    f.fore_color = integer(item[7]);
    f.back_color = integer(item[8]);
    f.literal_count = integer(item[9]);
    return f;
}

std::string key_message(const FieldRecord& f, std::string_view value, int position, char key, char& stored) {
    stored = key;
    if (f.type == "N") return numeric_rule(f, value, position, key);
    if (f.type == "D") return digit(key) || key == ' ' ? "" : only_numeric_or_blank;
    if (f.type == "M") {
        if (key == 'M' || key == 'm') return stored = 'M', "";
        if (key == 'F' || key == 'f') return stored = 'F', "";
        return only_m_or_f;
    }
    if (f.type == "Y") {
        if (key == 'Y' || key == 'y') return stored = 'Y', "";
        if (key == 'N' || key == 'n') return stored = 'N', "";
        return only_y_or_n;
    }
    return picture_rule(f, value, position, key, stored);
}

std::string value_message(const FieldRecord& f, std::string_view value) {
    if (f.type == "N") {
        // Single precision like the bounds, so that a value equal to a bound passes: 0.1 as a
        // double is slightly below 0.1 as a float and would fail a minimum of 0.1.
        const float v = sng(num_value(value));
        // Unlike in a date, a bound of 0 counts here: a maximum of 0 refuses positive numbers.
        if (v > f.maximum) return maximum_is + num_text(f.maximum);
        if (v < f.minimum) return minimum_is + num_text(f.minimum);
    } else if (f.type == "D") {
        return date_message(f, value);
    }
    return "";
}

TypedValue typed_value(const FieldRecord& f, std::string_view text) {
    if (f.type == "N") return typed_number(f, text);
    if (f.type == "D") return typed_date(f, text);
    // An answer field always holds its one letter.
    if (f.type == "M" && text.size() != 1) return refused(only_m_or_f);
    if (f.type == "Y" && text.size() != 1) return refused(only_y_or_n);
    std::string value;
    // Stopping at the field's length keeps later positions away from key_message; the excess is
    // refused after the loop. A bad character within the length is therefore reported first.
    for (int i = 0; i < static_cast<int>(text.size()) && i < f.length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The editor takes the printable keys 32-126; a text from elsewhere
        // may also carry the PC character set's letters and signs above 127.
        if (c < 32 || c == 127) return refused(only_printable);
        char stored = text[i];
        if (c < 128) {
            if (std::string m = key_message(f, value, i + 1, text[i], stored); !m.empty()) return refused(m);
        }
        value += stored;
    }
    if (static_cast<int>(text.size()) > f.length) return refused(longest_is + num_text(f.length) + " characters. ");
    return TypedValue{value, value_message(f, value)};
}

// The same six characters that picture_rule has cases for; a new picture character has to be added
// in both places.
bool is_placeholder(char picture_char) {
    return picture_char != '\0' && std::string_view("ULX#89").find(picture_char) != std::string_view::npos;
}

std::string bound_date_text(float bound) {
    // The windowed date is YYYYMMDD, taken apart by division: 19870215 gives month 02, day 15 and
    // year 1987.
    const long date = windowed_yymmdd(std::lround(bound));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld/%02ld/%04ld", (date / 100) % 100, date % 100, date / 10000);
    return text;
}
