// The values of a run as public sources write them, each read on its own:
// a value taken, or the reason it is refused.  "No value" in an optional
// column is an empty cell, "-", or a text beginning "null".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace history {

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
// or whole number of decimal odds (over 1), each with an optional favourite
// mark F, JF or CF after it.
struct Price {
    double odds = 0;
    bool fav_mark = false;
};
Read<Price> read_price(std::string_view cell);

// A time in seconds, "30.51" or "30.51 (HD)" (the bracket ignored); a
// sectional may also be "Scr".
Read<double> read_time(std::string_view cell, bool sectional);

Read<int> read_distance(std::string_view cell);  // "460m" or "460", metres 100-2000
Read<int> read_box(std::string_view cell);       // 1-16
Read<double> read_weight(std::string_view cell); // kg 10-60
Read<char> read_sex(std::string_view cell);      // 'M' or 'F': M/F, D/B, dog/bitch, a colour's first letter d/b
Read<std::string> read_bends(std::string_view cell);  // digits, with blanks or '-' between; kept as digits

// The race column's text as a race number: the whole number 1-99 it holds, else 0.
int race_number_of_key(std::string_view key);

}  // namespace history
