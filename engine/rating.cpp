/*
 * Scores a dog against a formula set and yields two 16-bit ratings. rate_dog first clamps the
 * custom numbers, then has rating_terms turn the raw dog into bands, counts and flags, and finally
 * converts those into points and multipliers. With custom variables on, a second score with their
 * points and multipliers supplies rating 1, while rating 2 still comes from the plain one. RATEDOG
 * applies this to the shared work_dog and formula and writes results back to both. highest_rating
 * repeats the scoring arithmetic on its own, so a change to the rules in rate_dog has to be made
 * there too.
 */
#include "rating.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../model/records.h"
#include "../runtime/numtext.h"
#include "formula.h"

// Every named intermediate is a single-precision variable: a value is
// rounded to float where it is stored (sng), while the arithmetic between
// two stores runs in double.

namespace {

// Table lookups never leave their tables: the dog form keeps class codes in
// 1-7, boxes in 1-8 and counts in 0-6, but a race file may hold anything.
bool class_code(int c) {
    return c >= 1 && c <= 7;
}
bool box_number(int b) {
    return b >= 1 && b <= 8;
}
// Counts of 4 and more share the entry for 3, and negative counts that for 0, because the
// inside_outside grid is read with indexes 0 to 3.
int capped_count(int n) {
    return n < 0 ? 0 : (n > 3 ? 3 : n);
}

// The yes/no variables switch on as a group: once the flags add up to something other than 0,
// rate_dog scores all three answers. The numeric group has the same test, but there each
// variable's own flag is checked as well.
bool yesno_group_active(const FormulaSet& f) {
    return double(f.yesno_in_use[1]) + f.yesno_in_use[2] + f.yesno_in_use[3] != 0;
}

bool numeric_group_active(const FormulaSet& f) {
    return double(f.numeric_in_use[1]) + f.numeric_in_use[2] + f.numeric_in_use[3] != 0;
}

}  // namespace

WorkingDog with_custom_clamped(WorkingDog w, const FormulaSet& f) {
    if (f.custom_total == 0 || !numeric_group_active(f)) return w;
    for (int k = 1; k <= 3; ++k) {
        if (f.numeric_in_use[k] == 0) continue;
        // Each row is one range: column 0 its low end, column 1 its high end, column 2 the
        // multiplier. The clamp runs from the low end of row 1 to the high end of row 3, so the
        // rows are expected in ascending order. With 0 and 50 as those ends, 60 becomes 50 and -4
        // becomes 0.
        const float(&range)[4][3] = f.numeric_range[k];
        int16_t v = w.custom_num[k];
        if (v < range[1][0]) v = cint(range[1][0]);
        if (v > range[3][1]) v = cint(range[3][1]);
        w.custom_num[k] = v;
    }
    return w;
}

// A field that fails its check leaves its term at the default, which rate_dog scores as no points
// and a multiplier of 1.
RatingTerms rating_terms(const WorkingDog& w, const FormulaSet& f) {
    RatingTerms t;
    if (w.sex == "M" || w.sex == "F") {
        t.sex = w.sex[0];
        const bool male = t.sex == 'M';
        if (w.weight > (male ? f.male_heavy_gt : f.female_heavy_gt)) t.weight_band = 1;
        if (w.weight < (male ? f.male_light_lt : f.female_light_lt)) t.weight_band = -1;
    }

    // Without weighting the most recent time counts alone.
    float avg_time = w.times[1];
    if (f.time_weighting == "Y") {
        float product[5];
        // Each product is stored as a float before the sum, and the rounding is part of the
        // result. Times 31, 32, 31, 32 with weights 4, 3, 2, 1 give 314 / 10 = 31.4.
        for (int k = 1; k <= 4; ++k) product[k] = sng(double(w.times[k]) * f.time_weight[k]);
        float sum = sng(double(product[1]) + product[2] + product[3] + product[4]);
        float weights = sng(double(f.time_weight[1]) + f.time_weight[2] + f.time_weight[3] + f.time_weight[4]);
        // Weights that cancel out leave no average: the most recent time counts alone.
        if (weights != 0) avg_time = sng(double(sum) / weights);
    }
    // floor rounds towards minus infinity, so a dog slightly over the baseline loses a whole
    // second. An average of 31.4 gives 8 against a baseline of 40, but -1 against 31.
    t.speed_seconds = std::floor(double(f.speed_baseline) - avg_time);

    // Both codes index seven-entry tables, so one bad code drops the class term altogether.
    if (class_code(w.race_class) && class_code(w.high_class)) {
        // The size of the step comes from the point tables, but its direction from comparing the
        // class codes. The second threshold is tested after the first and overrides it: a
        // difference of 12 with drop thresholds of 5 and 10 gives band 2.
        int d = std::abs(f.class_race_points[w.race_class] - f.class_high_points[w.high_class]);
        if (w.race_class > w.high_class) {
            if (d > f.class_down_gt[1]) t.class_band = 1;
            if (d > f.class_down_gt[2]) t.class_band = 2;
        } else if (w.race_class < w.high_class) {
            if (d > f.class_up_gt[1]) t.class_band = -1;
            if (d > f.class_up_gt[2]) t.class_band = -2;
        }
    }

    if (box_number(w.box)) {
        t.box = w.box;
        t.outside = capped_count(w.outside_count);
        t.inside = capped_count(w.inside_count);
    }

    int worst = 1;
    for (int k = 1; k <= 4; ++k)
        if (w.turns[k] > worst) worst = w.turns[k];
    // The highest position is dropped: turns of 2, 5, 1 and 3 add up to 11, less 5 leaves 6.
    t.turn_sum = w.turns[1] + w.turns[2] + w.turns[3] + w.turns[4] - worst;

    t.beaten_fav = w.beaten_fav == "Y";
    if (w.top_kennel == "Y" || w.top_kennel == "N") t.kennel = w.top_kennel[0];
    return t;
}

DogRatings rate_dog(const WorkingDog& dog, const FormulaSet& f) {
    const WorkingDog w = with_custom_clamped(dog, f);
    const RatingTerms t = rating_terms(w, f);

    // Sex and weight points stay in variables of their own because rating 2 takes them off again
    // at the end.
    float sex_pts = 0, weight_pts = 0;
    if (t.sex == 'M') {
        sex_pts = f.male_add;
        if (t.weight_band > 0) weight_pts = f.male_heavy_add;
        // The formula's "sub" amounts are negated where they are used, here and below, so a
        // positive setting costs points.
        if (t.weight_band < 0) weight_pts = -f.male_light_sub;
    } else if (t.sex == 'F') {
        sex_pts = f.female_add;
        if (t.weight_band > 0) weight_pts = f.female_heavy_add;
        if (t.weight_band < 0) weight_pts = -f.female_light_sub;
    }

    float speed_pts = sng(t.speed_seconds * f.speed_mult);

    float class_pts = 0;
    if (t.class_band > 0) class_pts = f.class_down_add[t.class_band];
    // The band is negative here, so its sign is flipped to index the table: -2 reads
    // class_up_sub[2].
    if (t.class_band < 0) class_pts = -f.class_up_sub[-t.class_band];

    // Points of 0 and a factor of 1 are neutral, so a dog without a valid box passes through the
    // sum and the multiplications unchanged.
    float box_pts = 0, box_factor = 1, io_pts = 0;
    if (t.box) {
        box_pts = f.box_add[t.box];
        box_factor = f.box_mult[t.box];
        // The grid is indexed by box, then outside count, then inside count.
        io_pts = f.inside_outside[t.box][t.outside][t.inside];
    }

    // Lower turn positions earn more: a baseline of 12 and a sum of 6 give 6 points.
    float turn_pts = f.turn_baseline - t.turn_sum;

    float fav_pts = 0, fav_factor = 1;
    if (t.beaten_fav) {
        fav_pts = f.beaten_fav_add;
        fav_factor = f.beaten_fav_mult;
    }

    float kennel_pts = 0, kennel_factor = 1;
    if (t.kennel == 'Y') {
        kennel_pts = f.kennel_yes_add;
        kennel_factor = f.kennel_yes_mult;
    } else if (t.kennel == 'N') {
        kennel_pts = -f.kennel_no_sub;
        kennel_factor = f.kennel_no_mult;
    }

    float base_score = sng(double(f.base_points) + sex_pts + weight_pts + speed_pts + class_pts + box_pts + io_pts +
                           turn_pts + fav_pts + kennel_pts);

    float custom_score = 0;
    if (f.custom_total != 0) {
        bool yesno_active = yesno_group_active(f);
        float yn_pts = 0;
        if (yesno_active) {
            double sum = 0;
            for (int k = 1; k <= 3; ++k) {
                if (w.custom_yn[k] == "Y")
                    sum += f.yesno_add[k];
                else if (w.custom_yn[k] == "N")
                    sum -= f.yesno_sub[k];
            }
            yn_pts = sng(sum);
        }

        float num_pts[4] = {0, 0, 0, 0};
        if (numeric_group_active(f)) {
            for (int k = 1; k <= 3; ++k) {
                if (f.numeric_in_use[k] == 0) continue;
                const float(&range)[4][3] = f.numeric_range[k];
                const int16_t v = w.custom_num[k];  // clamped into the ranges
                // Both ends are inclusive and the loop does not stop at a match, so a value on a
                // shared boundary takes the later range, and one in a gap scores 0. The points are
                // the value times the multiplier: 10 at 1.5 gives 15.
                for (int r = 1; r <= 3; ++r)
                    if (range[r][0] <= v && v <= range[r][1]) num_pts[k] = sng(double(v) * range[r][2]);
            }
        }

        // The order of these additions is fixed by the rounding: the base score and the numbers
        // are rounded to float together before the yes/no points go in.
        custom_score = sng(double(num_pts[1]) + base_score + num_pts[2] + num_pts[3]);
        custom_score = sng(double(yn_pts) + custom_score);

        if (yesno_active) {
            for (int k = 1; k <= 3; ++k) {
                if (w.custom_yn[k] == "Y")
                    custom_score = sng(double(custom_score) * applied_multiplier(f.yesno_mult_yes[k]));
                else if (w.custom_yn[k] == "N")
                    custom_score = sng(double(custom_score) * applied_multiplier(f.yesno_mult_no[k]));
            }
        }

        // The running score is rounded to float after each multiplier, so merging the three
        // factors into one could shift the result.
        custom_score = sng(double(custom_score) * box_factor);
        custom_score = sng(double(custom_score) * fav_factor);
        custom_score = sng(double(custom_score) * kennel_factor);
    }

    // Without the custom variables the score is rounded before each multiplier.
    // cint keeps every result inside the 16-bit range.
    int16_t plain_rating = cint(base_score);
    // Rounding at each step can change the outcome. A base of 104 with two factors of 1.1 goes to
    // 114 and then 125, while a single rounding of 125.84 would give 126.
    plain_rating = cint(double(plain_rating) * box_factor);
    plain_rating = cint(double(plain_rating) * fav_factor);
    plain_rating = cint(double(plain_rating) * kennel_factor);

    DogRatings r;
    r.rating1 = f.custom_total > 0 ? cint(custom_score) : plain_rating;
    // The points come off after the multipliers and are not scaled by them: a plain rating of 120
    // with 3 weight and 5 sex points gives 112. The subtraction runs in a wider type so that
    // clamp16 sees the true difference.
    r.rating2 = clamp16(static_cast<long long>(plain_rating) - std::llround(double(weight_pts) + sex_pts));
    return r;
}

void RATEDOG() {
    // rate_dog clamps only its own copy, so the clamped numbers are stored here for the dog to
    // keep them.
    work_dog = with_custom_clamped(work_dog, formula);
    const DogRatings r = rate_dog(work_dog, formula);
    work_dog.rating1 = r.rating1;
    work_dog.rating2 = r.rating2;
    // As ever, scoring with the yes/no group in play leaves the formula set
    // in memory holding 1 for a multiplier of 0.
    if (formula.custom_total != 0 && yesno_group_active(formula)) {
        // The rating above does not depend on this, since rate_dog has already passed each
        // multiplier through applied_multiplier.
        for (int k = 1; k <= 3; ++k) {
            formula.yesno_mult_yes[k] = applied_multiplier(formula.yesno_mult_yes[k]);
            formula.yesno_mult_no[k] = applied_multiplier(formula.yesno_mult_no[k]);
        }
    }
}

double highest_rating(const FormulaSet& f) {
    // Every dog-form value at the end of its range that gives most: a time
    // of 28.00 or 59.99 seconds (the average of weighted times stays
    // between), turn positions summing to 0 at best, the counts and class
    // bands and boxes of the set's tables.
    auto best = [](auto... v) { return std::max({double(v)...}); };
    // Weight points are paired with the sex they belong to, so the best male total competes with
    // the best female total. The 0.0 stands for a dog that is neither.
    const double sex_weight = best(0.0, double(f.male_add) + best(0.0, f.male_heavy_add, -double(f.male_light_sub)),
                                    double(f.female_add) + best(0.0, f.female_heavy_add, -double(f.female_light_sub)));
    // Both ends are tried because a negative speed_mult makes the slowest time score most. With a
    // baseline of 32 and a multiplier of 2 they give 8 and -56.
    const double speed = best(std::floor(f.speed_baseline - 28.0) * f.speed_mult,
                               std::floor(f.speed_baseline - 59.99) * f.speed_mult);
    const double klass = best(0.0, f.class_down_add[1], f.class_down_add[2], -double(f.class_up_sub[1]),
                               -double(f.class_up_sub[2]));
    const double common = double(f.base_points) + sex_weight + speed + klass + f.turn_baseline;

    // The custom variables: each yes/no answer with its points and
    // multiplier, each number at an end of a range.
    double numbers = 0;
    const bool customs = f.custom_total != 0;
    if (customs && numeric_group_active(f)) {
        for (int k = 1; k <= 3; ++k) {
            if (f.numeric_in_use[k] == 0) continue;
            double most = 0;
            // Within a range the points are a straight line in the value, so its largest result
            // lies at one of the two ends.
            for (int r = 1; r <= 3; ++r)
                most = best(most, f.numeric_range[k][r][0] * f.numeric_range[k][r][2],
                             f.numeric_range[k][r][1] * f.numeric_range[k][r][2]);
            numbers += most;
        }
    }
    const bool yesno = customs && yesno_group_active(f);

    // The start lies far below real scores, so a set whose results are all negative still reports
    // its own highest.
    double highest = -1e300;
    // Box 0 stands for a box out of range, which brings no points and a factor of 1.
    for (int box = 0; box <= 8; ++box) {
        double box_pts = 0, box_factor = 1;
        if (box > 0) {
            double io = -1e300;
            for (int o = 0; o <= 3; ++o)
                for (int i = 0; i <= 3; ++i) io = best(io, f.inside_outside[box][o][i]);
            box_pts = f.box_add[box] + io;
            box_factor = f.box_mult[box];
        }
        for (int fav = 0; fav <= 1; ++fav) {
            const double fav_pts = fav ? f.beaten_fav_add : 0, fav_factor = fav ? f.beaten_fav_mult : 1;
            for (int kennel = 0; kennel <= 2; ++kennel) {
                const double kennel_pts = kennel == 1 ? f.kennel_yes_add : kennel == 2 ? -double(f.kennel_no_sub) : 0;
                const double kennel_factor = kennel == 1 ? f.kennel_yes_mult : kennel == 2 ? f.kennel_no_mult : 1;
                // Box, favourite and kennel are tried in combination because their factors
                // multiply the whole sum. On a sum of 100, a choice worth 10 points gives 110, but
                // one worth a factor of 1.2 gives 120.
                const double factor = box_factor * fav_factor * kennel_factor;
                const double sum = common + box_pts + fav_pts + kennel_pts;
                if (!customs) {
                    highest = best(highest, sum * factor);
                    continue;
                }
                for (int answers = 0; answers < (yesno ? 8 : 1); ++answers) {
                    double pts = 0, mult = 1;
                    for (int k = 1; yesno && k <= 3; ++k) {
                        // Each bit of answers is one variable's answer, so 5 means yes for 1 and 3
                        // and no for 2.
                        const bool y = (answers >> (k - 1)) & 1;
                        pts += y ? f.yesno_add[k] : -double(f.yesno_sub[k]);
                        mult *= applied_multiplier(y ? f.yesno_mult_yes[k] : f.yesno_mult_no[k]);
                    }
                    highest = best(highest, (sum + numbers + pts) * mult * factor);
                }
            }
        }
    }
    return std::floor(highest + 0.5);
}
