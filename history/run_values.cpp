/*
 * Turns the text of one cell into a typed value, an absence or a refusal carrying the rule it
 * broke. The numeric readers settle absence first, strip decoration such as a unit, bracket or
 * favourite mark, then pass the bare text to a strict parser and check the range. A finishing
 * position differs in that an empty cell is itself a value: the dog did not run. No state is
 * shared, so the readers can be called in any order.
 */
#include "run_values.h"

#include <charconv>

#include "text.h"

namespace history {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A number with an optional fraction part, whole text; nullopt otherwise.
std::optional<double> decimal(std::string_view s) {
    if (s.empty() || !(is_digit(s[0]) || s[0] == '.')) return std::nullopt;
    // Keeps out what from_chars would otherwise accept, such as the exponent in 1e3.
    for (char c : s)
        if (!is_digit(c) && c != '.') return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Two points pass the character check, but parsing 1.2.3 stops after 1.2, short of the end,
    // and is refused here.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int> whole(std::string_view s) {
    // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot
    // overflow and its result needs no check.
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s)
        if (!is_digit(c)) return std::nullopt;
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The reason must not be empty: refused() tests nothing else, and an empty one would read as an
// absent value.
template <class T>
Read<T> refuse(std::string reason) {
    Read<T> r;
    r.reason = std::move(reason);
    return r;
}

template <class T>
Read<T> take(T value) {
    Read<T> r;
    r.value = std::move(value);
    return r;
}

// R<n> or H<n>: a dog's handicap mark in metres.
bool handicap_mark(std::string_view s) {
    if (s.size() < 2 || (s[0] != 'R' && s[0] != 'r' && s[0] != 'H' && s[0] != 'h')) return false;
    for (char c : s.substr(1))
        if (!is_digit(c)) return false;
    return true;
}

}  // namespace

bool no_value(std::string_view cell) {
    std::string_view s = trimmed(cell);
    return s.empty() || s == "-" || starts_with_nocase(s, "null");
}

Read<Finish> read_finish(std::string_view cell) {
    std::string_view s = trimmed(cell);
    // "null (DNF)": what the brackets say.
    if (starts_with_nocase(s, "null")) {
        auto open = s.find('(');
        auto close = s.rfind(')');
        // A bare "null", or one with no closed bracket, becomes empty and so counts as did not
        // run.
        s = open != std::string_view::npos && close != std::string_view::npos && close > open
                ? trimmed(s.substr(open + 1, close - open - 1))
                : std::string_view();
    }
    if (s.empty() || s == "-") return take(Finish{false, 0});
    const std::string l = lower(s);
    if (l == "nr" || l == "w" || l == "withdrawn" || l == "res" || l == "reserve") return take(Finish{false, 0});
    if (l == "f" || l == "fell" || l == "dnf" || l == "dis" || l == "dq" || l == "disq") return take(Finish{true, 0});
    std::string_view digits = s;
    std::size_t n = 0;
    while (n < digits.size() && is_digit(digits[n])) ++n;
    // Text with no leading digit gives an empty prefix, which whole() turns down, so unknown words
    // are refused here.
    auto position = whole(digits.substr(0, n));
    const std::string suffix = lower(digits.substr(n));
    if (!position) return refuse<Finish>(finish_rule);
    if (!suffix.empty()) {
        const int p = *position;
        // The teens come first because 11, 12 and 13 take "th" although they end in 1, 2 and 3. So
        // 2nd passes, while 2th and 12nd are refused.
        const char* want = (p % 100 >= 11 && p % 100 <= 13) ? "th"
                           : p % 10 == 1                     ? "st"
                           : p % 10 == 2                     ? "nd"
                           : p % 10 == 3                     ? "rd"
                                                             : "th";
        if (suffix != want) return refuse<Finish>(finish_rule);
    }
    if (*position < 1 || *position > 16) return refuse<Finish>(finish_rule);
    return take(Finish{true, *position});
}

Read<Price> read_price(std::string_view cell) {
    if (no_value(cell)) return {};
    std::string s = lower(trimmed(cell));
    if (!s.empty() && s[0] == '$') s.erase(0, 1);
    Price price;
    // The two-letter marks are tried before the plain f: otherwise 2.75jf would lose only its f
    // and leave 2.75j, which is no number. The size test keeps a lone mark as text, to be refused
    // as a price.
    for (const char* mark : {"jf", "cf", "f"}) {
        std::string_view m = mark;
        if (s.size() > m.size() && s.compare(s.size() - m.size(), m.size(), m) == 0) {
            s.erase(s.size() - m.size());
            price.fav_mark = true;
            break;
        }
    }
    // Trims again for a blank left between price and mark, as in "2.75 F".
    s = std::string(trimmed(s));
    if (s == "evs" || s == "evens" || s == "ev") {
        price.odds = 2;
        return take(price);
    }
    if (auto slash = s.find('/'); slash != std::string::npos) {
        auto a = whole(std::string_view(s).substr(0, slash));
        auto b = whole(std::string_view(s).substr(slash + 1));
        // Zero on either side is refused before the division. The sides are not trimmed, so "7 /
        // 4" is refused too.
        if (!a || !b || *a == 0 || *b == 0) return refuse<Price>(price_rule);
        // 7/4 gives 1 + 1.75 = 2.75. The range applies to this result, so 1/200, at 1.005, is
        // refused.
        price.odds = 1.0 + static_cast<double>(*a) / static_cast<double>(*b);
        if (price.odds < min_odds || price.odds > max_odds) return refuse<Price>(price_rule);
        return take(price);
    }
    auto odds = decimal(s);
    if (!odds || *odds < min_odds || *odds > max_odds) return refuse<Price>(price_rule);
    price.odds = *odds;
    return take(price);
}

Read<double> read_time(std::string_view cell, bool sectional) {
    if (no_value(cell)) return {};
    std::string_view s = trimmed(cell);
    // A handicap mark (R9: nine metres behind, H2) or a start from scratch
    // is written where the split would be: no sectional.
    if (sectional && (equal_nocase(s, "scr") || handicap_mark(s))) return {};
    if (auto open = s.find('('); open != std::string_view::npos && s.back() == ')') s = trimmed(s.substr(0, open));
    auto t = decimal(s);
    if (t && *t == 0) return {};  // 0, 00.00: no time taken
    if (!t || *t >= 300) return refuse<double>(sectional ? sectional_rule : time_rule);
    return take(*t);
}

Read<int> read_distance(std::string_view cell) {
    if (no_value(cell)) return {};
    std::string_view s = trimmed(cell);
    if (!s.empty() && (s.back() == 'm' || s.back() == 'M')) s = trimmed(s.substr(0, s.size() - 1));
    auto d = whole(s);
    if (!d || *d < 100 || *d > 2000) return refuse<int>(distance_rule);
    return take(*d);
}

// Does not use no_value(), so a text beginning "null" is refused here rather than read as absent.
Read<int> read_box(std::string_view cell) {
    std::string_view s = trimmed(cell);
    if (s.empty() || s == "-") return {};
    auto b = whole(s);
    if (!b || *b < 1 || *b > 16) return refuse<int>(box_rule);
    return take(*b);
}

Read<double> read_weight(std::string_view cell) {
    if (no_value(cell)) return {};
    std::string_view s = trimmed(cell);
    if (s.size() > 2 && equal_nocase(s.substr(s.size() - 2), "kg")) s = trimmed(s.substr(0, s.size() - 2));
    auto w = decimal(s);
    if (!w || *w < 10 || *w > 60) return refuse<double>(weight_rule);
    return take(*w);
}

Read<char> read_sex(std::string_view cell) {
    if (no_value(cell)) return {};
    // The first letter decides alone, and no_value() has already ruled out an empty cell, so there
    // is one to index.
    const char c = lower(trimmed(cell).substr(0, 1))[0];
    if (c == 'm' || c == 'd') return take('M');
    if (c == 'f' || c == 'b') return take('F');
    return refuse<char>(sex_rule);
}

Read<std::string> read_bends(std::string_view cell) {
    if (no_value(cell)) return {};
    std::string digits;
    for (char c : trimmed(cell)) {
        if (is_digit(c))
            digits += c;
        else if (c != ' ' && c != '-')
            return refuse<std::string>(bends_rule);
    }
    return take(digits);
}

int race_number_of_key(std::string_view key) {
    auto n = whole(trimmed(key));
    // Zero lies outside 1 to 99, so it can stand for no number: "07" gives 7, while "R7" and "100"
    // give 0.
    return n && *n >= 1 && *n <= 99 ? *n : 0;
}

}  // namespace history
