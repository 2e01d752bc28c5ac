// The rules of a form field as one value: what a field table record says
// (type, picture, length, bounds), the check of each key typed into the
// field and the check of its value, with the texts shown on row 25.  The
// field editor checks with these; so does anything that takes values for a
// form from elsewhere (a race card), so both refuse the same values with
// the same words.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One record of a field table: column, row, length, type code, picture,
// minimum, maximum, fore colour, back colour, literal count.
struct FieldRecord {
    int16_t column = 0, row = 0, length = 0;
    std::string type;  // "C" text, "N" number, "D" date, "M" M/F, "Y" Y/N
    std::string picture;
    float minimum = 0, maximum = 0;  // a date's bounds are YYMMDD; 0 = not given
    int16_t fore_color = 0, back_color = 0, literal_count = 0;
};

// A record of a field table as the form reads it; a record without its ten
// items is fatal ("Syntax error in field table").
FieldRecord field_record(std::string_view record);

// The check of one key typed at a 1-based position of the field, whose
// value so far is `value`: "" when the key is taken (then `stored` is the
// character the field keeps, case converted by the picture), else the
// message.  A picture character the editor does not know is fatal.
std::string key_message(const FieldRecord& field, std::string_view value, int position, char key, char& stored);

// The check of a field's value when the field is left: "" or the message.
std::string value_message(const FieldRecord& field, std::string_view value);

// A value given as text, taken as if typed into the field key by key: every
// key checked as the editor checks it, then the value.  What is taken is in
// `value` (a text field's case converted, padding not added); `message` is
// "" or the form's message.  Where the editor could not hold the text at
// all (longer than the field, more decimals than its picture, an answer
// left empty, a character the keyboard cannot give) the message says so in
// the same manner.  A date field takes MM/DD/YY (blanks for no date).
struct TypedValue {
    std::string value;
    std::string message;
};
TypedValue typed_value(const FieldRecord& field, std::string_view text);

// The texts of the messages.
namespace field_message {
inline constexpr const char* only_numeric = " Only numeric values can be entered here. Please re-enter. ";
inline constexpr const char* only_numeric_or_blank =
    " Only numeric values or blanks can be entered here. Please re-enter. ";
inline constexpr const char* only_m_or_f = " Only 'M' or 'F' can be entered here. Please re-enter. ";
inline constexpr const char* only_y_or_n = " Only 'Y' or 'N' can be entered here. Please re-enter. ";
inline constexpr const char* maximum_is = " The maximum value allowed in this field is ";
inline constexpr const char* minimum_is = " The minimum value allowed in this field is ";
inline constexpr const char* bad_month = "Invalid MONTH in date entered. Please re-enter.";
inline constexpr const char* bad_day = "Invalid DAY in date entered.  Please re-enter.";
// Where a value comes as text (never from the keyboard).
inline constexpr const char* only_whole = " Only whole numbers can be entered here. Please re-enter. ";
// " Only N decimal places can be entered here. Please re-enter. " (decimals_message)
inline constexpr const char* longest_is = " The longest entry allowed in this field is ";
inline constexpr const char* only_printable = " Only printable characters can be entered here. Please re-enter. ";
inline constexpr const char* only_date = " Only a date as MM/DD/YY can be entered here. Please re-enter. ";
}  // namespace field_message

std::string decimals_message(int decimals);

// A YYMMDD bound as MM/DD/YYYY under the century window (870101 -> 01/01/1987).
std::string bound_date_text(float bound);

bool is_placeholder(char picture_char);  // one of "ULX#89"
