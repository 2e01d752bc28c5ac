// Number and text rules of the original run-time, used by every subsystem.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Number to text with a sign position: a blank before a non-negative value,
// up to 7 significant digits, no trailing zeros, no leading zero before the
// point (" .5"), ten million and above in exponent form (" 1E+07").
std::string num_text(double value);

// The numeric value of a text: leading blanks skipped, the number it begins
// with, reading stops at the first character that cannot continue it; 0 when
// the text begins with no number.
double num_value(std::string_view text);

// Rounding to the nearest integer with exact halves to the even neighbour,
// clamped to the 16-bit range instead of wrapping.
int16_t cint(double value);
// The nearest whole number, halves to the even one (as the run-time's CINT
// rounds); worked out here, without the maths library.
double round_half_even(double value);

// A value clamped to the 16-bit signed range.
int16_t clamp16(long long value);

// Round to single precision (a store into a real variable).
inline float sng(double value) {
    return static_cast<float>(value);
}

// Fixed-width text: cut to width, or padded with blanks on the right.
std::string fixed_text(std::string_view text, std::size_t width);

std::string rtrim(std::string_view text);  // trailing blanks removed
std::string ltrim(std::string_view text);  // leading blanks removed
std::string trim(std::string_view text);   // both
std::string_view trimmed(std::string_view text);  // both, as a view into the text
std::string upper(std::string_view text);  // a-z folded to A-Z only

// A text that is one number and nothing else (blanks around it allowed):
// decimal with an optional sign, point and exponent, as the data files of
// the program write numbers.  False for an empty text or any other text.
bool number_text(std::string_view text, double& value);
