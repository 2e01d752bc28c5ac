#include "validate.h"

#include <cmath>
#include <cstdio>

#include "editor.h"
#include "fields.h"
#include "platform/dates.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"
#include "platform/screen.h"
#include "platform/speaker.h"

int16_t error_flag = 0;
std::string message_text;

namespace {

const char* const ONLY_NUMERIC = " Only numeric values can be entered here. Please re-enter. ";
const char* const ONLY_NUMERIC_OR_BLANK = " Only numeric values or blanks can be entered here. Please re-enter. ";
const char* const ONLY_M_OR_F = " Only 'M' or 'F' can be entered here. Please re-enter. ";
const char* const ONLY_Y_OR_N = " Only 'Y' or 'N' can be entered here. Please re-enter. ";
const char* const MAXIMUM_IS = " The maximum value allowed in this field is ";
const char* const MINIMUM_IS = " The minimum value allowed in this field is ";
const char* const BAD_MONTH = "Invalid MONTH in date entered. Please re-enter.";
const char* const BAD_DAY = "Invalid DAY in date entered.  Please re-enter.";

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits always; a sign or a blank in a text field, or where nothing but
// blanks stands before the cursor.
char numeric_rule(int16_t k, char key) {
    if (digit(key)) return key;
    if (key == '+' || key == '-' || key == ' ') {
        if (form.type_code[k] == "C") return key;
        const std::string& value = form.field_value[k];
        bool blanks_before = true;
        for (int i = 0; i < editor.cursor_pos - 1 && i < static_cast<int>(value.size()); ++i)
            if (value[i] != ' ') blanks_before = false;
        if (blanks_before) return key;
    }
    FLDERROR(ONLY_NUMERIC);
    return key;
}

char picture_rule(int16_t k, char key) {
    const std::string& picture = form.picture[k];
    const int p = editor.cursor_pos;
    char pc = p >= 1 && p <= static_cast<int>(picture.size()) ? picture[p - 1] : ' ';
    switch (pc) {
        case 'U':
            return key >= 'a' && key <= 'z' ? static_cast<char>(key - 32) : key;
        case 'L':
            return key >= 'A' && key <= 'Z' ? static_cast<char>(key + 32) : key;
        case 'X':
            return key;
        case '#':
            return numeric_rule(k, key);
        case '9':
            if (!digit(key)) FLDERROR(ONLY_NUMERIC);
            return key;
        case '8':
            if (!digit(key) && key != ' ') FLDERROR(ONLY_NUMERIC_OR_BLANK);
            return key;
        default:
            fatal(std::string("EDIT PICTURE TYPE ") + pc + " NOT FOUND");
    }
}

// The range test of a date field.  Bounds and date are compared under the
// century window; a bound of 0 is not given.
void check_date_range(int16_t k, const std::string& value) {
    const float minimum = form.minimum[k], maximum = form.maximum[k];
    if (minimum == 0 && maximum == 0) return;
    const long date = windowed_date(value);  // -1 when a digit position is blank
    const long low = windowed_yymmdd(std::lround(minimum));
    const long high = windowed_yymmdd(std::lround(maximum));
    if (minimum != 0 && maximum != 0) {
        if (high >= low && (date < low || date > high))
            FLDERROR("The date should be between " + bound_date_text(minimum) + " and " + bound_date_text(maximum));
    } else if (minimum != 0) {
        if (date < low) FLDERROR("The date should be on or after " + bound_date_text(minimum));
    } else {
        if (date < 0 || date > high) FLDERROR("The date should be on or before " + bound_date_text(maximum));
    }
}

void check_date(int16_t k, const std::string& value) {
    if (value == "  /  /  ") return;
    std::string v = fixed_text(value, 8);
    const std::string month = v.substr(0, 2);
    if (!digit(month[0]) || !digit(month[1]) || month < "01" || month > "12") {
        FLDERROR(BAD_MONTH);
        return;
    }
    const std::string day = v.substr(3, 2);
    const int day_no = static_cast<int>(num_value(day));
    if (!digit(day[0]) || !digit(day[1]) || day_no < 1 || day_no > 31) {
        FLDERROR(BAD_DAY);
        return;
    }
    check_date_range(k, v);
}

}  // namespace

char CHKCHAR(int16_t k, char key) {
    const std::string& type = form.type_code[k];
    if (type == "N") return numeric_rule(k, key);
    if (type == "D") {
        if (!digit(key) && key != ' ') FLDERROR(ONLY_NUMERIC_OR_BLANK);
        return key;
    }
    if (type == "M") {
        if (key == 'M' || key == 'm') return 'M';
        if (key == 'F' || key == 'f') return 'F';
        FLDERROR(ONLY_M_OR_F);
        return key;
    }
    if (type == "Y") {
        if (key == 'Y' || key == 'y') return 'Y';
        if (key == 'N' || key == 'n') return 'N';
        FLDERROR(ONLY_Y_OR_N);
        return key;
    }
    return picture_rule(k, key);
}

void VALIDFLD(int16_t k) {
    const std::string& type = form.type_code[k];
    const std::string& value = form.field_value[k];
    if (type == "N") {
        const float v = sng(num_value(value));
        if (v > form.maximum[k])
            FLDERROR(MAXIMUM_IS + num_text(form.maximum[k]));
        else if (v < form.minimum[k])
            FLDERROR(MINIMUM_IS + num_text(form.minimum[k]));
    } else if (type == "D") {
        check_date(k, value);
    }
}

void FLDERROR(std::string_view text) {
    error_flag = -1;
    message_text = std::string(text);
    tone(500, 1);
    show_cursor(false);
    locate(25, cint((81 - static_cast<double>(text.size())) / 2.0));
    set_colour(0, 7);
    print_text(text);
    locate(form.row[editor.cur_field], editor.screen_col);
    show_cursor(true);
    flush_keys();
}

std::string bound_date_text(float bound) {
    const long date = windowed_yymmdd(std::lround(bound));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld/%02ld/%04ld", (date / 100) % 100, date % 100, date / 10000);
    return text;
}
