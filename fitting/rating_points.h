// The rating as a sum of points.  Without the custom variables and with every
// multiplier at 1, a dog's first rating is its fixed points (base points,
// turn baseline) plus, for each of the formula's point members, the member
// times one number the dog's form decides: 1 for a band or box it falls in,
// -1 where the formula subtracts, the whole seconds under the speed baseline
// for the speed points, and minus the turn sum for the turns, which the
// formula weighs at one point per position.  The fit chooses these members;
// thresholds, the speed baseline, the class tables and the time weights stay
// those of the set the dog's features were taken with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../model/dog.h"
#include "../model/formula_set.h"

namespace fitting {

// The point members, in the order of a points vector.
enum Point : int {
    male_add,
    female_add,
    male_heavy_add,
    male_light_sub,
    female_heavy_add,
    female_light_sub,
    speed_mult,
    class_down_1,
    class_down_2,
    class_up_1,
    class_up_2,
    box_first,                   // box_add[1..8]: box_first + b - 1
    grid_first = box_first + 8,  // inside_outside[b][o][i]: grid_point(b, o, i)
    beaten_fav_add = grid_first + 128,
    kennel_yes_add,
    kennel_no_sub,
    turn_weight,  // points per turn position; the formula's is always 1
    point_count,
};

constexpr int box_point(int box) {
    return box_first + box - 1;
}
constexpr int grid_point(int box, int outside, int inside) {
    return grid_first + (box - 1) * 16 + outside * 4 + inside;
}

// A member's name as the report shows it: "male_add", "box_add[3]",
// "inside_outside[3][1][2]", "class_down_add[1]", "turn_weight".
std::string point_name(int point);

// The range a member may take (the formula editor's), and its grain: 1 for
// the whole points, 0.01 for the speed points per second.  The turn weight's
// range is 1 to 1.
struct PointRange {
    double low = 0, high = 0, step = 1;
};
PointRange point_range(int point);

// The points of a set, and a set with its points replaced (each member
// rounded to its grain and kept inside its range; the turn weight is not a
// member and is left out).
std::vector<double> points_of(const FormulaSet& formula_set);
FormulaSet with_points(FormulaSet formula_set, const std::vector<double>& points);

// Whether the set's rating is the plain sum: no custom variable in use and
// every box, favourite and kennel multiplier at 1.
bool is_plain_sum(const FormulaSet& formula_set);
// The set with the custom variables out of use and those multipliers at 1.
FormulaSet as_plain_sum(FormulaSet formula_set);

// One dog's numbers: at most one per feature group.
struct DogFeatures {
    double fixed = 0;  // base points + turn baseline
    uint8_t count = 0;
    uint8_t index[9] = {};
    float value[9] = {};
};

DogFeatures dog_features(const WorkingDog& dog, const FormulaSet& formula_set);

// The dog's rating before rounding: fixed + sum of value * points[index].
double score(const DogFeatures& dog, const double* points);

// The first rating as rate_dog gives it for a plain-sum set whose points are
// `points` (the speed points rounded to single precision as the formula
// does, the sum then rounded to a whole number).
int16_t plain_rating(const DogFeatures& dog, const std::vector<double>& points);

}  // namespace fitting
