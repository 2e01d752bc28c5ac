/*
 * Maps each Point index to the FormulaSet member behind it and turns a dog's rating into a sparse
 * dot product over those indexes. points_of reads a set into a vector and with_points writes one
 * back through the same whole_member lookup, so both agree on what each slot means. dog_features
 * takes the dog's bands from rating_terms and stores them as index and value pairs, which score
 * and plain_rating multiply by a points vector. Features depend on the thresholds of the set they
 * were taken with, so they must be taken again when those change.
 */
#include "rating_points.h"

#include <algorithm>
#include <cmath>

#include "../engine/rating.h"
#include "../runtime/numtext.h"

namespace fitting {

namespace {

// The formula editor's ranges of these members.
constexpr double points_low = -99, points_high = 99;
constexpr double speed_low = 0, speed_high = 99.99;

// The member of a point: a whole one, or the speed points per second.
int16_t* whole_member(FormulaSet& f, int p) {
    switch (p) {
        case male_add:
            return &f.male_add;
        case female_add:
            return &f.female_add;
        case male_heavy_add:
            return &f.male_heavy_add;
        case male_light_sub:
            return &f.male_light_sub;
        case female_heavy_add:
            return &f.female_heavy_add;
        case female_light_sub:
            return &f.female_light_sub;
        case class_down_1:
            return &f.class_down_add[1];
        case class_down_2:
            return &f.class_down_add[2];
        case class_up_1:
            return &f.class_up_sub[1];
        case class_up_2:
            return &f.class_up_sub[2];
        case beaten_fav_add:
            return &f.beaten_fav_add;
        case kennel_yes_add:
            return &f.kennel_yes_add;
        case kennel_no_sub:
            return &f.kennel_no_sub;
        default:
            break;
    }
    if (p >= box_first && p < box_first + 8) return &f.box_add[p - box_first + 1];
    if (p >= grid_first && p < grid_first + 128) {
        const int g = p - grid_first;
        // Undoes grid_point: box 3, outside 1, inside 2 gives g = 2 * 16 + 1 * 4 + 2 = 38, and
        // back again 38 / 16 + 1 = 3, 38 / 4 % 4 = 1, 38 % 4 = 2.
        return &f.inside_outside[g / 16 + 1][g / 4 % 4][g % 4];
    }
    // speed_mult and turn_weight end here, as neither is a whole member, so callers must handle
    // null.
    return nullptr;
}

// The arrays hold nine entries and dog_features fills at most nine: sex, weight, speed, class,
// box, grid, favourite, kennel and turns. Another group needs longer arrays. point_count is 151,
// so an index fits in uint8_t.
void add(DogFeatures& d, int point, float value) {
    d.index[d.count] = static_cast<uint8_t>(point);
    d.value[d.count] = value;
    ++d.count;
}

}  // namespace

std::string point_name(int p) {
    switch (p) {
        case male_add:
            return "male_add";
        case female_add:
            return "female_add";
        case male_heavy_add:
            return "male_heavy_add";
        case male_light_sub:
            return "male_light_sub";
        case female_heavy_add:
            return "female_heavy_add";
        case female_light_sub:
            return "female_light_sub";
        case speed_mult:
            return "speed_mult";
        case class_down_1:
            return "class_down_add[1]";
        case class_down_2:
            return "class_down_add[2]";
        case class_up_1:
            return "class_up_sub[1]";
        case class_up_2:
            return "class_up_sub[2]";
        case beaten_fav_add:
            return "beaten_fav_add";
        case kennel_yes_add:
            return "kennel_yes_add";
        case kennel_no_sub:
            return "kennel_no_sub";
        case turn_weight:
            return "turn_weight";
        default:
            break;
    }
    if (p >= box_first && p < box_first + 8) return "box_add[" + std::to_string(p - box_first + 1) + "]";
    // Whatever is left is read as a grid point, so p must be a valid Point.
    const int g = p - grid_first;
    return "inside_outside[" + std::to_string(g / 16 + 1) + "][" + std::to_string(g / 4 % 4) + "][" +
           std::to_string(g % 4) + "]";
}

PointRange point_range(int p) {
    if (p == speed_mult) return {speed_low, speed_high, 0.01};
    if (p == turn_weight) return {1, 1, 1};
    return {points_low, points_high, 1};
}

std::vector<double> points_of(const FormulaSet& formula_set) {
    FormulaSet f = formula_set;
    std::vector<double> points(point_count);
    for (int p = 0; p < point_count; ++p) {
        if (const int16_t* m = whole_member(f, p)) points[p] = *m;
    }
    points[speed_mult] = f.speed_mult;
    // At weight 1 the score counts the turns as the formula does.
    points[turn_weight] = 1;
    return points;
}

FormulaSet with_points(FormulaSet f, const std::vector<double>& points) {
    for (int p = 0; p < point_count; ++p) {
        if (p == turn_weight) continue;
        const PointRange r = point_range(p);
        // Rounds to the grain first and clamps after: a speed of 4.237 becomes 424 * 0.01 = 4.24,
        // while a whole point of 120.4 becomes 120 and then 99.
        const double v = std::clamp(std::round(points[p] / r.step) * r.step, r.low, r.high);
        if (int16_t* m = whole_member(f, p))
            *m = static_cast<int16_t>(v);
        else
            f.speed_mult = sng(v);
    }
    return f;
}

bool is_plain_sum(const FormulaSet& f) {
    // A set is plain when making it plain changes nothing, so the test follows as_plain_sum by
    // itself.
    return as_plain_sum(f) == f;
}

FormulaSet as_plain_sum(FormulaSet f) {
    for (int k = 1; k <= 3; ++k) f.yesno_in_use[k] = f.numeric_in_use[k] = 0;
    f.custom_total = 0;
    for (int b = 1; b <= 8; ++b) f.box_mult[b] = 1;
    f.beaten_fav_mult = f.kennel_yes_mult = f.kennel_no_mult = 1;
    return f;
}

DogFeatures dog_features(const WorkingDog& dog, const FormulaSet& f) {
    const RatingTerms t = rating_terms(dog, f);
    DogFeatures d;
    d.fixed = double(f.base_points) + f.turn_baseline;
    const bool male = t.sex == 'M';
    if (t.sex) {
        add(d, male ? male_add : female_add, 1);
        if (t.weight_band > 0) add(d, male ? male_heavy_add : female_heavy_add, 1);
        // The member keeps its own sign and the -1 does the subtracting, as for class_up and
        // kennel_no below.
        if (t.weight_band < 0) add(d, male ? male_light_sub : female_light_sub, -1);
    }
    if (t.speed_seconds != 0) add(d, speed_mult, static_cast<float>(t.speed_seconds));
    if (t.class_band == 1) add(d, class_down_1, 1);
    if (t.class_band == 2) add(d, class_down_2, 1);
    if (t.class_band == -1) add(d, class_up_1, -1);
    if (t.class_band == -2) add(d, class_up_2, -1);
    // A box brings two entries, its own and its grid cell; box 0 brings neither.
    if (t.box) {
        add(d, box_point(t.box), 1);
        add(d, grid_point(t.box, t.outside, t.inside), 1);
    }
    if (t.beaten_fav) add(d, beaten_fav_add, 1);
    if (t.kennel == 'Y') add(d, kennel_yes_add, 1);
    if (t.kennel == 'N') add(d, kennel_no_sub, -1);
    // A turn sum of 3 is stored as -3, which at weight 1 takes 3 off the score.
    if (t.turn_sum != 0) add(d, turn_weight, static_cast<float>(-t.turn_sum));
    return d;
}

double score(const DogFeatures& d, const double* points) {
    double s = d.fixed;
    for (int k = 0; k < d.count; ++k) s += d.value[k] * points[d.index[k]];
    return s;
}

int16_t plain_rating(const DogFeatures& d, const std::vector<double>& points) {
    double s = d.fixed;
    for (int k = 0; k < d.count; ++k) {
        const double term = d.value[k] * points[d.index[k]];
        // The roundings here must match those of rate_dog, or a sum close to a half could end on
        // another whole number.
        s += d.index[k] == speed_mult ? double(sng(term)) : term;
    }
    return cint(sng(s));
}

}  // namespace fitting
