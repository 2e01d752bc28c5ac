// The formula set: points, multipliers, baselines and thresholds of the
// rating, and the custom variables, read from a 257-line formula file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

extern FormulaSet formula;
extern std::string formula_file;

// The 257 lines of the built-in default formula set (without line ends).
std::vector<std::string> WRITEDEF();

// Load formula file `name` (current directory).  A file that cannot be read
// or does not follow the layout is fatal with a message naming the file and
// line, and the formula set in memory stays as it was.
void READFORM(std::string_view name);

// Start-up: write the defaults to SHARWARE.DML, read it back, delete it.
void load_default_formula();

// The formula set held in the lines of a formula file, as READFORM reads
// it; `name` names the file in messages and `previous` supplies the stamp
// when line 1 carries none.  A text that does not follow the layout is
// fatal with a message naming the file and line.
FormulaSet parse_formula(const std::vector<std::string>& lines, std::string_view name, const FormulaSet& previous);

// The built-in default formula set, made in memory: WRITEDEF's lines read
// back through parse_formula, without a file.
FormulaSet default_formula_set();

// Load the formula file at a path of any folder, as READFORM does; the path
// names the file in messages.
void read_formula_path(const std::string& path);
