// The field tables of the race header form, the dog form and the result
// form: one record per
// field, and the field numbers by name.
#pragma once
#include <cstdint>
#include <span>

// Field numbers of the race header form.
namespace race_field {
constexpr int16_t TRACK = 1, DATE = 2, RACE_NO = 3, COMMENTS = 4;
}

// Field numbers of the dog form.
namespace dog_field {
constexpr int16_t NAME = 1, SEX = 2, WEIGHT = 3;
constexpr int16_t TIME_1 = 4;  // time k (1..4) is TIME_1 + k - 1
constexpr int16_t HIGH_CLASS = 8, RACE_CLASS = 9, BOX = 10, INSIDE = 11, OUTSIDE = 12;
constexpr int16_t TURN_1 = 13;  // turn k (1..4) is TURN_1 + k - 1
constexpr int16_t BEATEN_FAV = 17, TOP_KENNEL = 18, LAST_RACED = 19, SHIPPER = 20;
constexpr int16_t CUSTOM_YN_1 = 21;   // custom answer k (1..3) is CUSTOM_YN_1 + k - 1
constexpr int16_t CUSTOM_NUM_1 = 24;  // custom number k (1..3) is CUSTOM_NUM_1 + k - 1
constexpr int16_t COUNT = 26;
}  // namespace dog_field

// The field tables of the two forms, one record per field (field k is entry
// k - 1); read with field_record (runtime/field_rules.h) for their rules.
std::span<const char* const> race_field_table();
std::span<const char* const> dog_field_table();

// The result form's table: finish, price and scratched of each of the
// eight dogs of a page (records 3k-2, 3k-1 and 3k for dog k); a race card's
// result columns follow the first dog's.
std::span<const char* const> result_field_table();
