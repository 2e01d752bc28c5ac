// The dog's attributes, each once: the item of the race file that carries it
// (kind, width, bounds), the field of the dog form it is typed into (its
// field table record and a new dog's value), the column of a race card
// (name, and the value of a missing or empty cell), and the member of the
// dog record and of the working dog that holds it.  The race-file reader and
// writer, the dog form's hooks and the card import and export all walk this
// one table, in race-file order; adding an attribute is adding a row.
//
// The dog form's field k is the k-th row that has a form record; the card's
// dog columns are the rows that have a column name, in table order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dog.h"
#include "item_kind.h"

// Where a value lives in a dog: exactly one of the three is set.
struct DogSlot {
    std::string* text = nullptr;
    float* real = nullptr;
    int16_t* whole = nullptr;
};

namespace dog_slot {
inline DogSlot of(std::string& v) {
    return {.text = &v};
}
inline DogSlot of(float& v) {
    return {.real = &v};
}
inline DogSlot of(int16_t& v) {
    return {.whole = &v};
}
template <class M>
struct owner;
template <class D, class V>
struct owner<V D::*> {
    using type = D;
};
// The slot of a member, and of element K of an array member.
template <auto M>
DogSlot member(typename owner<decltype(M)>::type& dog) {
    return of(dog.*M);
}
template <auto M, int K>
DogSlot element(typename owner<decltype(M)>::type& dog) {
    return of((dog.*M)[K]);
}
}  // namespace dog_slot

struct DogField {
    // The race file's item.
    const char* what;   // for messages: "the weight", "time"
    int number;         // time 2, turn 4 ...; 0 for none
    ItemKind kind;      // Text, Real or Whole
    std::size_t width;  // of a Text item
    double low, high;   // the bounds of a number item
    bool quoted;        // a text the writer always puts between quotes
    // The dog form's field: its field table record (nullptr: not on the
    // form) and the value a new dog starts with.
    const char* form;
    const char* initial;
    // The race card's column (nullptr: none), the text a missing or empty
    // cell stands for (nullptr: the column is required), and whether the
    // card may give the class code as its letters ("B" for 3).
    const char* column;
    const char* absent;
    bool class_code;
    // The members: of the dog record, and of the working dog (nullptr: the
    // working dog does not carry it).
    DogSlot (*in_record)(DogRecord&);
    DogSlot (*in_working)(WorkingDog&);
};

namespace dog_field_rows {
using dog_slot::element;
using dog_slot::member;
using D = DogRecord;
using W = WorkingDog;
constexpr ItemKind Text = ItemKind::Text, Real = ItemKind::Real, Whole = ItemKind::Whole;
constexpr double i16_low = -32768, i16_high = 32767;  // what a 16-bit integer holds: the ratings
constexpr const char* T30 = "30.00";                  // a time a card leaves out: the form's own default

// clang-format off
inline constexpr DogField dog_fields[] = {
//   what                         n  kind   width  low    high   quoted  form record                                         initial     column         absent   class  record member                      working member
    {"the name",                  0, Text,  29,    0,     0,     true,   R"(50,2,29,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)", "", "name",     nullptr, false, member<&D::dog_name>,           member<&W::dog_name>},
    {"the sex",                   0, Text,  1,     0,     0,     false,  R"(7,4,1,"M","U",,,0,7,)",                          "M",        "sex",         nullptr, false, member<&D::sex>,                member<&W::sex>},
    {"the weight",                0, Real,  0,     -9,    99,    false,  R"(19,4,2,"N","##",0,99,0,7,)",                     "0",        "weight",      nullptr, false, member<&D::weight>,             member<&W::weight>},
    {"time",                      1, Real,  0,     -9.99, 99.99, false,  R"(38,4,5,"N","##.##",28.00,59.99,0,7,1)",          "30",       "time1",       nullptr, false, element<&D::times, 1>,          element<&W::times, 1>},
    {"time",                      2, Real,  0,     -9.99, 99.99, false,  R"(49,4,5,"N","##.##",28.00,59.99,0,7,1)",          "30",       "time2",       T30,     false, element<&D::times, 2>,          element<&W::times, 2>},
    {"time",                      3, Real,  0,     -9.99, 99.99, false,  R"(60,4,5,"N","##.##",28.00,59.99,0,7,1)",          "30",       "time3",       T30,     false, element<&D::times, 3>,          element<&W::times, 3>},
    {"time",                      4, Real,  0,     -9.99, 99.99, false,  R"(71,4,5,"N","##.##",28.00,59.99,0,7,1)",          "30",       "time4",       T30,     false, element<&D::times, 4>,          element<&W::times, 4>},
    {"the high class",            0, Real,  0,     0,     9,     false,  R"(52,6,1,"N","#",1,7,0,7,)",                       "1",        "high_class",  nullptr, true,  member<&D::high_class>,         member<&W::high_class>},
    {"the race class",            0, Real,  0,     0,     9,     false,  R"(23,8,1,"N","#",1,7,0,7,)",                       "1",        "race_class",  nullptr, true,  member<&D::race_class>,         member<&W::race_class>},
    {"the box",                   0, Whole, 0,     0,     9,     false,  R"(65,8,1,"N","#",1,8,0,7,)",                       "1",        "box",         nullptr, false, member<&D::box>,                member<&W::box>},
    {"the inside count",          0, Whole, 0,     0,     9,     false,  R"(69,10,1,"N","#",0,6,0,7,)",                      "0",        "inside",      nullptr, false, member<&D::inside_count>,       member<&W::inside_count>},
    {"the outside count",         0, Whole, 0,     0,     9,     false,  R"(69,12,1,"N","#",0,6,0,7,)",                      "0",        "outside",     nullptr, false, member<&D::outside_count>,      member<&W::outside_count>},
    {"turn",                      1, Whole, 0,     0,     9,     false,  R"(31,14,1,"N","#",1,8,0,7,)",                      "1",        "turn1",       nullptr, false, element<&D::turns, 1>,          element<&W::turns, 1>},
    {"turn",                      2, Whole, 0,     0,     9,     false,  R"(45,14,1,"N","#",1,8,0,7,)",                      "1",        "turn2",       nullptr, false, element<&D::turns, 2>,          element<&W::turns, 2>},
    {"turn",                      3, Whole, 0,     0,     9,     false,  R"(59,14,1,"N","#",1,8,0,7,)",                      "1",        "turn3",       nullptr, false, element<&D::turns, 3>,          element<&W::turns, 3>},
    {"turn",                      4, Whole, 0,     0,     9,     false,  R"(73,14,1,"N","#",1,8,0,7,)",                      "1",        "turn4",       nullptr, false, element<&D::turns, 4>,          element<&W::turns, 4>},
    {"the beaten favourite answer", 0, Text, 1,    0,     0,     false,  R"(18,16,1,"Y","U",,,0,7,)",                        "N",        "beaten_fav",  nullptr, false, member<&D::beaten_fav>,         member<&W::beaten_fav>},
    {"the top kennel answer",     0, Text,  1,     0,     0,     false,  R"(39,16,1,"Y","U",,,0,7,)",                        "N",        "top_kennel",  nullptr, false, member<&D::top_kennel>,         member<&W::top_kennel>},
    {"the last race date",        0, Text,  8,     0,     0,     false,  R"(52,16,8,"D","88/88/88",870101,      ,0,7,2)",    "10/01/93", "last_raced",  nullptr, false, member<&D::last_raced>,         member<&W::last_raced>},
    {"the shipper answer",        0, Text,  1,     0,     0,     false,  R"(77,16,1,"Y","U",,,0,7,)",                        "N",        "shipper",     nullptr, false, member<&D::shipper>,            member<&W::shipper>},
    {"rating",                    1, Real,  0,     i16_low, i16_high, false, nullptr,                                        nullptr,    nullptr,       nullptr, false, member<&D::rating1>,            member<&W::rating1>},
    {"rating",                    2, Real,  0,     i16_low, i16_high, false, nullptr,                                        nullptr,    nullptr,       nullptr, false, member<&D::rating2>,            member<&W::rating2>},
    {"the odds",                  0, Text,  4,     0,     0,     false,  nullptr,                                            nullptr,    nullptr,       nullptr, false, member<&D::odds_text>,          nullptr},
    {"custom answer",             1, Text,  1,     0,     0,     false,  R"(25,19,1,"Y","U",,,0,7,)",                        "N",        "custom_yn1",  "N",     false, element<&D::custom_yn, 1>,      element<&W::custom_yn, 1>},
    {"custom answer",             2, Text,  1,     0,     0,     false,  R"(25,20,1,"Y","U",,,0,7,)",                        "N",        "custom_yn2",  "N",     false, element<&D::custom_yn, 2>,      element<&W::custom_yn, 2>},
    {"custom answer",             3, Text,  1,     0,     0,     false,  R"(25,21,1,"Y","U",,,0,7,)",                        "N",        "custom_yn3",  "N",     false, element<&D::custom_yn, 3>,      element<&W::custom_yn, 3>},
    {"custom number",             1, Whole, 0,     -99,   999,   false,  R"(47,19,3,"N","###",-99,999,0,7,)",                "0",        "custom_num1", "0",     false, element<&D::custom_num, 1>,     element<&W::custom_num, 1>},
    {"custom number",             2, Whole, 0,     -99,   999,   false,  R"(47,20,3,"N","###",-99,999,0,7,)",                "0",        "custom_num2", "0",     false, element<&D::custom_num, 2>,     element<&W::custom_num, 2>},
    {"custom number",             3, Whole, 0,     -99,   999,   false,  R"(47,21,3,"N","###",-99,999,0,7,)",                "0",        "custom_num3", "0",     false, element<&D::custom_num, 3>,     element<&W::custom_num, 3>},
};
// clang-format on
}  // namespace dog_field_rows

using dog_field_rows::dog_fields;

// The items of one dog in a race file.
constexpr int DOG_ITEMS = static_cast<int>(std::size(dog_fields));

// The dog form's field number of the row with a card column name (1-based), 0 for none.
constexpr int16_t dog_form_field(std::string_view column) {
    int16_t k = 0;
    for (const DogField& f : dog_fields) {
        if (f.form) ++k;
        if (f.column && std::string_view(f.column) == column) return f.form ? k : 0;
    }
    return 0;
}

// The number of the dog form's fields.
constexpr int16_t dog_form_field_count() {
    int16_t k = 0;
    for (const DogField& f : dog_fields)
        if (f.form) ++k;
    return k;
}

// The rows on the dog form, in field order (field k is entry k - 1).
std::span<const DogField* const> dog_form_rows();

// A value of the working dog from the text of its form field or card cell:
// a text as it is, a real (a time) to single precision, a whole number
// rounded.  A row the working dog does not carry is left alone.
void set_working_value(WorkingDog& dog, const DogField& field, std::string_view text);

// The text of a working dog's value as its form field shows it.
std::string working_value_text(WorkingDog& dog, const DogField& field);
