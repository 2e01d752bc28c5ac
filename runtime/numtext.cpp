#include "numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string num_text(double value) {
    float v = static_cast<float>(value);
    if (v == 0.0f || std::isnan(v)) return " 0";
    // A whole number of up to seven digits is written as its digits, as
    // the general form below would write it.
    if (v >= -9999999.0f && v <= 9999999.0f && v == static_cast<float>(static_cast<long>(v))) {
        long n = static_cast<long>(v);
        char digits[12];
        char* p = digits + sizeof digits;
        unsigned long u = n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
        do *--p = static_cast<char>('0' + u % 10); while (u /= 10);
        *--p = n < 0 ? '-' : ' ';
        return std::string(p, digits + sizeof digits);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    std::string s = buf;
    std::string sign = (v < 0) ? "-" : " ";
    if (s[0] == '-') s.erase(0, 1);
    std::string mant = s, expo;
    auto epos = s.find('E');
    if (epos != std::string::npos) {
        mant = s.substr(0, epos);
        expo = s.substr(epos + 1);
    }
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    if (mant.size() > 1 && mant[0] == '0' && mant[1] == '.') mant.erase(0, 1);
    if (!expo.empty()) {
        char esign = '+';
        if (expo[0] == '+' || expo[0] == '-') {
            esign = expo[0];
            expo.erase(0, 1);
        }
        while (expo.size() > 2 && expo[0] == '0') expo.erase(0, 1);
        if (expo.size() < 2) expo = std::string(2 - expo.size(), '0') + expo;
        return sign + mant + "E" + esign + expo;
    }
    return sign + mant;
}

double num_value(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string num;
    if (i < n && (text[i] == '+' || text[i] == '-')) num += text[i++];
    bool digits = false, point = false;
    // The digits as a whole number and the places after the point, while
    // they fit exactly in a double's mantissa.
    unsigned long long mantissa = 0;
    int significant = 0, places = 0;
    while (i < n) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            num += c;
            digits = true;
            if (mantissa || c != '0') ++significant;
            if (significant <= 15) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            if (point) ++places;
        } else if (c == '.' && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (!digits) return 0.0;
    const bool exponent = i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd');
    if (!exponent && significant <= 15 && places <= 22) {
        // Both the mantissa and the power of ten are exact, so one division
        // gives the correctly rounded value, as strtod does.
        static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double magnitude = static_cast<double>(mantissa) / tens[places];
        return num[0] == '-' ? -magnitude : magnitude;
    }
    if (exponent) {
        std::size_t j = i + 1;
        std::string ex = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) ex += text[j++];
        std::size_t start = j;
        while (j < n && text[j] >= '0' && text[j] <= '9') ex += text[j++];
        if (j > start) num += ex;
    }
    return std::strtod(num.c_str(), nullptr);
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
    return ltrim(rtrim(text));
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
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    std::size_t end = i;
    while (i < n && blank(i)) ++i;
    if (i != n) return false;
    value = num_value(text.substr(start, end - start));
    return true;
}
