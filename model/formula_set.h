// The formula set: points, multipliers, baselines and thresholds of the
// rating, and the custom variables.  Formula files hold it (engine/formula.h
// reads and writes them).
#pragma once
#include <cstdint>
#include <string>

struct FormulaSet {
    std::string formula_stamp;
    float yesno_in_use[4] = {};    // [1..3]
    float numeric_in_use[4] = {};  // [1..3]
    int16_t kennel_yes_add = 0;
    float kennel_yes_mult = 0;
    int16_t kennel_no_sub = 0;
    float kennel_no_mult = 0;
    int16_t base_points = 0;
    int16_t beaten_fav_add = 0;
    float beaten_fav_mult = 0;
    float box_mult[9] = {};   // [1..8]
    int16_t box_add[9] = {};  // [1..8]
    int16_t speed_baseline = 0;
    float speed_mult = 0;
    int16_t class_race_points[8] = {};                      // [1..7]
    int16_t class_high_points[8] = {};                      // [1..7]
    int16_t class_down_gt[3] = {}, class_down_add[3] = {};  // [1..2]
    int16_t class_up_gt[3] = {}, class_up_sub[3] = {};      // [1..2]
    std::string time_weighting;
    float time_weight[5] = {};  // [1..4]
    int16_t male_add = 0;
    int16_t female_add = 0;
    int16_t male_heavy_gt = 0, male_heavy_add = 0, male_light_lt = 0, male_light_sub = 0;
    int16_t female_heavy_gt = 0, female_heavy_add = 0, female_light_lt = 0, female_light_sub = 0;
    int16_t turn_baseline = 0;
    int16_t inside_outside[9][4][4] = {};  // [box 1..8][outside 0..3][inside 0..3]
    std::string yesno_name[4];
    int16_t yesno_add[4] = {}, yesno_sub[4] = {};
    float yesno_mult_yes[4] = {}, yesno_mult_no[4] = {};
    std::string numeric_name[4];
    float numeric_range[4][4][3] = {};  // [var 1..3][range 1..3][low, high, mult]
    float custom_total = 0;             // derived by READFORM

    bool operator==(const FormulaSet&) const = default;
};

// A yes/no multiplier as the rating applies it: 0 means "no change", as 1.
inline float applied_multiplier(float multiplier) {
    return multiplier == 0 ? 1.0f : multiplier;
}
