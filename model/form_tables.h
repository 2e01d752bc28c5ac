// The field tables of the race header form, the dog form and the result
// form: one record per
// field, and the field numbers by name.
#pragma once
#include <cstdint>
#include <span>

#include "dog_fields.h"

// Field numbers of the race header form.
namespace race_field {
constexpr int16_t TRACK = 1, DATE = 2, RACE_NO = 3, COMMENTS = 4;
}

// Field numbers of the dog form, from the dog's table (model/dog_fields.h).
namespace dog_field {
constexpr int16_t NAME = dog_form_field("name"), SEX = dog_form_field("sex"), WEIGHT = dog_form_field("weight");
constexpr int16_t TIME_1 = dog_form_field("time1");  // time k (1..4) is TIME_1 + k - 1
constexpr int16_t HIGH_CLASS = dog_form_field("high_class"), RACE_CLASS = dog_form_field("race_class");
constexpr int16_t BOX = dog_form_field("box"), INSIDE = dog_form_field("inside"), OUTSIDE = dog_form_field("outside");
constexpr int16_t TURN_1 = dog_form_field("turn1");  // turn k (1..4) is TURN_1 + k - 1
constexpr int16_t BEATEN_FAV = dog_form_field("beaten_fav"), TOP_KENNEL = dog_form_field("top_kennel");
constexpr int16_t LAST_RACED = dog_form_field("last_raced"), SHIPPER = dog_form_field("shipper");
constexpr int16_t CUSTOM_YN_1 = dog_form_field("custom_yn1");    // custom answer k (1..3) is CUSTOM_YN_1 + k - 1
constexpr int16_t CUSTOM_NUM_1 = dog_form_field("custom_num1");  // custom number k (1..3) is CUSTOM_NUM_1 + k - 1
constexpr int16_t COUNT = dog_form_field_count();
}  // namespace dog_field

// The field tables of the two forms, one record per field (field k is entry
// k - 1); read with field_record (runtime/field_rules.h) for their rules.
std::span<const char* const> race_field_table();
std::span<const char* const> dog_field_table();

// The result form's table: finish, price and scratched of each of the
// eight dogs of a page (records 3k-2, 3k-1 and 3k for dog k); a race card's
// result columns follow the first dog's.
std::span<const char* const> result_field_table();

// Field numbers of the result form: three fields per dog, eight dogs a page.
namespace result_field {
constexpr int16_t FINISH = 1, PRICE = 2, SCRATCHED = 3;
constexpr int16_t PER_DOG = 3;
constexpr int DOGS_PER_PAGE = 8;
// The field of `what` (FINISH, PRICE, SCRATCHED) of the k-th dog of the page (1..8).
constexpr int16_t of(int k, int16_t what) {
    return static_cast<int16_t>(PER_DOG * (k - 1) + what);
}
}  // namespace result_field
