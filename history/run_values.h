// The values of a run as public sources write them, each read on its own:
// a value taken, or the rule of what is accepted that the cell breaks (the
// cell itself is quoted by the caller).  "No value" in an optional column is
// an empty cell, "-", or a text beginning "null".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace history {

// The range of a price in every form it is written, as decimal odds.
inline constexpr double min_odds = 1.01, max_odds = 10000;

// What each column accepts, as the refusals say it.
inline constexpr const char* finish_rule =
    "a finishing position is 1 to 16 (1, 1st), F, DNF, Dis, DQ (ran) or NR, W, Res (did not run)";
inline constexpr const char* price_rule =
    "a price is decimal odds from 1.01 to 10000 (2.75), a fraction within them (7/4) or Evs";
inline constexpr const char* time_rule = "a time is seconds under 300 (30.51), or 0 for none";
inline constexpr const char* sectional_rule =
    "a sectional is seconds under 300 (4.05), or 0, Scr or a handicap mark (R9, H2) for none";
inline constexpr const char* distance_rule = "a distance is 100 to 2000 metres (460, 460m)";
inline constexpr const char* box_rule = "a box is 1 to 16";
inline constexpr const char* weight_rule = "a weight is 10 to 60 kg (31.5, 31.5kg)";
inline constexpr const char* sex_rule = "a sex is M/F, D/B, dog/bitch or a colour beginning d or b";
inline constexpr const char* bends_rule = "bend positions are digits (1122, 1-1-2-2)";

template <class T>
struct Read {
    std::optional<T> value;  // nullopt: no value given (when reason is empty) or refused
    std::string reason;      // why refused; empty when taken or absent
    bool refused() const { return !reason.empty(); }
};

// An optional column's cell that holds no value.
bool no_value(std::string_view cell);

// A finishing position: 1, 1st, 2nd ... (1-16); F/Fell, DNF, Dis/DQ ran and
// did not finish; NR, W/Withdrawn, Res, "-" or empty did not run.
struct Finish {
    bool ran = true;
    int position = 0;  // 0: no finish
};
Read<Finish> read_finish(std::string_view cell);

// A price: a fraction a/b (decimal odds 1 + a/b), Evs/Evens (2), a decimal
// or whole number of decimal odds, each form held to min_odds-max_odds,
// each with an optional favourite mark F, JF or CF after it.
struct Price {
    double odds = 0;
    bool fav_mark = false;
};
Read<Price> read_price(std::string_view cell);

// A time in seconds, "30.51" or "30.51 (HD)" (the bracket ignored); 0 or
// 00.00 is no time; a sectional may also be "Scr" or a handicap mark R<n> or
// H<n> (the dog's start in metres, written where the split would be), no
// sectional either.
Read<double> read_time(std::string_view cell, bool sectional);

Read<int> read_distance(std::string_view cell);  // "460m" or "460", metres 100-2000
Read<int> read_box(std::string_view cell);       // 1-16
Read<double> read_weight(std::string_view cell); // kg 10-60
Read<char> read_sex(std::string_view cell);      // 'M' or 'F': M/F, D/B, dog/bitch, a colour's first letter d/b
Read<std::string> read_bends(std::string_view cell);  // digits, with blanks or '-' between; kept as digits

// The race column's text as a race number: the whole number 1-99 it holds, else 0.
int race_number_of_key(std::string_view key);

}  // namespace history
