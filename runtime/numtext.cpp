#include "numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string num_text(double value) {
    const float v = static_cast<float>(value);
    if (v == 0.0f || std::isnan(v)) return " 0";
    const std::string sign = v < 0 ? "-" : " ";
    if (std::isinf(v)) return sign + "INF";
    // Seven significant digits, fixed or with an exponent as %G chooses,
    // trailing zeros dropped: the exact value rounded, as printf does.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(v)), std::chars_format::general, 7).ptr;
    std::string mant(buf, end), expo;
    if (auto e = mant.find('e'); e != std::string::npos) {
        expo = mant.substr(e + 1);
        mant.resize(e);
    }
    if (mant.size() > 1 && mant[0] == '0' && mant[1] == '.') mant.erase(0, 1);
    if (expo.empty()) return sign + mant;
    // The exponent with its sign and at least two digits.
    const char esign = expo[0] == '-' ? '-' : '+';
    if (expo[0] == '+' || expo[0] == '-') expo.erase(0, 1);
    while (expo.size() > 2 && expo[0] == '0') expo.erase(0, 1);
    if (expo.size() < 2) expo.insert(0, 2 - expo.size(), '0');
    return sign + mant + "E" + esign + expo;
}

namespace {

// The value of a number spelt as the standard reader takes it, its sign
// already read: digits with at most one point, then an exponent (E or D,
// either case, its sign, digits) at `mark`, or none (mark npos).
double decimal_value(std::string_view number, bool negative, std::size_t mark) {
    std::string spelt;  // a D exponent spelt with an e, which from_chars reads
    if (mark != std::string_view::npos && (number[mark] == 'D' || number[mark] == 'd')) {
        spelt = number;
        spelt[mark] = 'e';
        number = spelt;
    }
    double magnitude = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), magnitude).ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinite when large, zero when
        // small, by where the first significant digit stands in powers of
        // ten and the exponent.
        const std::size_t e = std::min(mark, number.size());
        const std::string_view digits = number.substr(0, e);
        const std::size_t point = std::min(digits.find('.'), digits.size());
        const std::size_t first = digits.find_first_of("123456789");
        long scale = 0;
        if (first != std::string_view::npos)
            scale = first < point ? static_cast<long>(point - first) : -static_cast<long>(first - point - 1);
        long exponent = 0;
        if (e < number.size()) {
            std::string_view ex = number.substr(e + 1);
            if (ex[0] == '+') ex.remove_prefix(1);
            if (std::from_chars(ex.data(), ex.data() + ex.size(), exponent).ec != std::errc())
                exponent = ex[0] == '-' ? -100000 : 100000;  // more digits than a long holds
        }
        magnitude = first != std::string_view::npos && scale + exponent > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

double num_value(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The number as the standard reader takes it: digits with one point,
    // then an exponent (E or D, either case) when digits follow it.
    const std::size_t start = i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits) return 0.0;
    std::size_t end = i, mark = std::string_view::npos;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t from = j;
        while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
        if (j > from) end = j, mark = i - start;
    }
    return decimal_value(text.substr(start, end - start), negative, mark);
}

int16_t clamp16(long long value) {
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int16_t>(value);
}

double round_half_even(double value) {
    // Below 2^52 adding 2^52 leaves no bits for a fraction, so the addition
    // itself rounds to the nearest whole number, halves to even (the
    // default rounding); larger values, infinities and NaN are whole already.
    const double two52 = 4503599627370496.0;
    const double magnitude = std::fabs(value);
    if (!(magnitude < two52)) return value;
    return std::copysign(magnitude + two52 - two52, value);
}

int16_t cint(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 32767.0) return 32767;
    if (value <= -32768.0) return -32768;
    return clamp16(static_cast<long long>(round_half_even(value)));
}

std::string fixed_text(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

std::string rtrim(std::string_view text) {
    auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string ltrim(std::string_view text) {
    auto start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string trim(std::string_view text) {
    return std::string(trimmed(text));
}

std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string_view();
    return text.substr(start, text.find_last_not_of(' ') + 1 - start);
}

std::string upper(std::string_view text) {
    std::string s(text);
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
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
    if (!digits) return false;
    std::size_t mark = std::string_view::npos;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        mark = i++;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    std::size_t end = i;
    while (i < n && blank(i)) ++i;
    if (i != n) return false;
    const bool negative = text[start] == '-';
    const std::size_t sign = text[start] == '+' || negative ? 1 : 0;
    value = decimal_value(text.substr(start + sign, end - start - sign), negative,
                          mark == std::string_view::npos ? mark : mark - start - sign);
    return true;
}
