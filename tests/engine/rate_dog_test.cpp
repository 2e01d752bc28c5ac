// rate_dog against the rating as it was before it became a function of
// values: the same ratings, and the same clamped custom numbers, for the
// worked dog and for random dogs under random formula sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/formula.h"
#include "engine/rating.h"
#include "model/records.h"
#include "runtime/numtext.h"

namespace {

// Guards the class point tables, which are read at 1 to 7. Random dogs carry codes from -1 to 9,
// so both sides of the range get tried.
bool class_code(int c) {
    return c >= 1 && c <= 7;
}
// Guards box_add, box_mult and the first index of the inside_outside grid.
bool box_number(int b) {
    return b >= 1 && b <= 8;
}
// Brings a count into the grid's 0 to 3: -2 becomes 0 and 6 becomes 3.
int capped_count(int n) {
    return n < 0 ? 0 : (n > 3 ? 3 : n);
}

// The former RATEDOG on explicit arguments, kept only here: it scores w
// in place and may change the formula set.
void old_ratedog(WorkingDog& w, FormulaSet& f) {
    w.rating1 = 0;

    // The match is exact, so a blank, "X" or lower-case "m" gets neither sex points nor weight
    // points.
    float sex_pts = 0;
    if (w.sex == "M")
        sex_pts = f.male_add;
    else if (w.sex == "F")
        sex_pts = f.female_add;

    float weight_pts = 0;
    if (w.sex == "M") {
        // Both limits are strict: a weight equal to one scores nothing. Random sets can have
        // overlapping limits, and then the later light test wins: 50 with heavy above 10 and light
        // below 60 counts as light.
        if (w.weight > f.male_heavy_gt) weight_pts = f.male_heavy_add;
        if (w.weight < f.male_light_lt) weight_pts = -f.male_light_sub;
    } else if (w.sex == "F") {
        if (w.weight > f.female_heavy_gt) weight_pts = f.female_heavy_add;
        if (w.weight < f.female_light_lt) weight_pts = -f.female_light_sub;
    }

    // Without weighting the most recent time stands for the average; the other three are then not
    // read.
    float avg_time = w.times[1];
    if (f.time_weighting == "Y") {
        float product[5];
        // Products, sum and quotient are computed in double and brought back to single by sng at
        // each stage. Dropping one of these steps could shift the average across a whole second
        // and change the floor below.
        for (int k = 1; k <= 4; ++k) product[k] = sng(double(w.times[k]) * f.time_weight[k]);
        float sum = sng(double(product[1]) + product[2] + product[3] + product[4]);
        float weights = sng(double(f.time_weight[1]) + f.time_weight[2] + f.time_weight[3] + f.time_weight[4]);
        // Weights that cancel out leave no average: the most recent time counts alone.
        if (weights != 0) avg_time = sng(double(sum) / weights);
    }

    // floor goes down, not toward zero. With a baseline of 46 and a multiplier of 0.5, a time of
    // 30.50 leaves 15.5, so 15 seconds and 7.5 points, while 46.01 leaves -0.01, so -1 and -0.5
    // points.
    float speed_pts = sng(std::floor(double(f.speed_baseline) - avg_time) * f.speed_mult);

    float class_pts = 0;
    if (class_code(w.race_class) && class_code(w.high_class)) {
        // The distance is taken between two different tables, the race points of today's class and
        // the high points of the best class. Its sign is dropped because the class numbers below
        // decide the direction.
        int d = std::abs(f.class_race_points[w.race_class] - f.class_high_points[w.high_class]);
        if (w.race_class > w.high_class) {
            // Passing the second threshold replaces the first award instead of adding to it. The
            // class_up_sub values are stored as amounts to take off, hence the minus in the other
            // branch.
            if (d > f.class_down_gt[1]) class_pts = f.class_down_add[1];
            if (d > f.class_down_gt[2]) class_pts = f.class_down_add[2];
        } else if (w.race_class < w.high_class) {
            if (d > f.class_up_gt[1]) class_pts = -f.class_up_sub[1];
            if (d > f.class_up_gt[2]) class_pts = -f.class_up_sub[2];
        }
    }

    // These defaults are neutral: a box outside 1 to 8 adds 0 and multiplies by 1.
    float box_pts = 0, box_factor = 1, io_pts = 0;
    if (box_number(w.box)) {
        box_pts = f.box_add[w.box];
        box_factor = f.box_mult[w.box];
        // The outside count is the second index and the inside count the third. Swapping them
        // would still compile and stay in bounds, but read the wrong cell.
        io_pts = f.inside_outside[w.box][capped_count(w.outside_count)][capped_count(w.inside_count)];
    }

    // The highest of the four turn positions is left out. Turns 2, 3, 1, 5 drop the 5 and sum to
    // 6, which a baseline of 24 turns into 18 points. Since worst starts at 1, four turns all
    // below 1 still have 1 taken off.
    int worst = 1;
    for (int k = 1; k <= 4; ++k)
        if (w.turns[k] > worst) worst = w.turns[k];
    int turn_sum = w.turns[1] + w.turns[2] + w.turns[3] + w.turns[4] - worst;
    float turn_pts = f.turn_baseline - turn_sum;

    float fav_pts = 0, fav_factor = 1;
    if (w.beaten_fav == "Y") {
        fav_pts = f.beaten_fav_add;
        fav_factor = f.beaten_fav_mult;
    }

    // An answer other than Y or N leaves the kennel neutral, which differs from N, where points
    // can be taken off and a multiplier applies.
    float kennel_pts = 0, kennel_factor = 1;
    if (w.top_kennel == "Y") {
        kennel_pts = f.kennel_yes_add;
        kennel_factor = f.kennel_yes_mult;
    } else if (w.top_kennel == "N") {
        kennel_pts = -f.kennel_no_sub;
        kennel_factor = f.kennel_no_mult;
    }

    // The leading double makes the whole chain add up in double, so it is rounded to single once,
    // at the end.
    float base_score = sng(double(f.base_points) + sex_pts + weight_pts + speed_pts + class_pts + box_pts + io_pts +
                           turn_pts + fav_pts + kennel_pts);

    float custom_score = 0;
    // A nonzero total is enough to enter, even a negative one; the choice at the end of the
    // function uses the custom score only for a total above 0. A negative total therefore still
    // clamps numbers and replaces zero multipliers.
    if (f.custom_total != 0) {
        // The flags are summed, so 1 and -1 cancel and switch the group off. Once the group is
        // active, all three answers count, including those whose own flag is 0.
        bool yesno_active = double(f.yesno_in_use[1]) + f.yesno_in_use[2] + f.yesno_in_use[3] != 0;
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
        if (double(f.numeric_in_use[1]) + f.numeric_in_use[2] + f.numeric_in_use[3] != 0) {
            for (int k = 1; k <= 3; ++k) {
                // Unlike the yes/no group, each numeric variable also needs its own flag; without
                // it the number is neither clamped nor scored.
                if (f.numeric_in_use[k] == 0) continue;
                const float(&range)[4][3] = f.numeric_range[k];
                int16_t v = w.custom_num[k];
                // The limits are the low end of range 1 and the high end of range 3. With ranges
                // 0-10, 11-20 and 21-30, a typed 35 becomes 30 and -5 becomes 0.
                if (v < range[1][0]) v = cint(range[1][0]);
                if (v > range[3][1]) v = cint(range[3][1]);
                w.custom_num[k] = v;  // the dog keeps the clamped value
                // A later range overwrites an earlier one, so a value on a shared bound takes the
                // multiplier of the higher range. A value in a gap between ranges scores 0.
                for (int r = 1; r <= 3; ++r)
                    if (range[r][0] <= v && v <= range[r][1]) num_pts[k] = sng(double(v) * range[r][2]);
            }
        }

        // The two sums are rounded to single separately, so merging or reordering them could
        // change the last bit and, near a half, the final rating.
        custom_score = sng(double(num_pts[1]) + base_score + num_pts[2] + num_pts[3]);
        custom_score = sng(double(yn_pts) + custom_score);

        if (yesno_active) {
            // A multiplier of 0 means "no change"; the formula set keeps the 1.
            for (int k = 1; k <= 3; ++k) {
                if (f.yesno_mult_yes[k] == 0) f.yesno_mult_yes[k] = 1;
                if (f.yesno_mult_no[k] == 0) f.yesno_mult_no[k] = 1;
            }
            for (int k = 1; k <= 3; ++k) {
                if (w.custom_yn[k] == "Y")
                    custom_score = sng(double(custom_score) * f.yesno_mult_yes[k]);
                else if (w.custom_yn[k] == "N")
                    custom_score = sng(double(custom_score) * f.yesno_mult_no[k]);
            }
        }

        // These steps round to single but not to whole numbers. A base of 123.5 times 1.5 stays
        // 185.25 and ends as 185, where the plain path below gives 124 * 1.5 = 186.
        custom_score = sng(double(custom_score) * box_factor);
        custom_score = sng(double(custom_score) * fav_factor);
        custom_score = sng(double(custom_score) * kennel_factor);
    }

    // Without the custom variables the score is rounded before each multiplier.
    // cint keeps every result inside the 16-bit range.
    int16_t plain_rating = cint(base_score);
    plain_rating = cint(double(plain_rating) * box_factor);
    plain_rating = cint(double(plain_rating) * fav_factor);
    plain_rating = cint(double(plain_rating) * kennel_factor);

    w.rating1 = f.custom_total > 0 ? cint(custom_score) : plain_rating;
    // The second rating removes the sex and weight points from the plain rating after the
    // multipliers, without custom points: 124 - 8 = 116. The subtraction is done in long long so
    // that clamp16 can hold a result such as -32768 - 8 at -32768.
    w.rating2 = clamp16(static_cast<long long>(plain_rating) - std::llround(double(weight_pts) + sex_pts));
}

// A male over the heavy limit, one class below his best, with blank custom answers. Under the
// default set his base is 123.5, which rounds to the even 124. Element 0 of the times and turns is
// unused.
WorkingDog worked_dog() {
    WorkingDog w;
    w.sex = "M";
    w.weight = 62;
    const float times[5] = {0, 30.50f, 30.80f, 31.00f, 30.90f};
    for (int k = 1; k <= 4; ++k) w.times[k] = times[k];
    w.high_class = 3;
    w.race_class = 4;
    w.box = 1;
    w.inside_count = 2;
    w.outside_count = 0;
    const int16_t turns[5] = {0, 2, 3, 1, 5};
    for (int k = 1; k <= 4; ++k) w.turns[k] = turns[k];
    w.beaten_fav = "Y";
    w.top_kennel = "N";
    for (int k = 1; k <= 3; ++k) w.custom_yn[k] = " ";
    return w;
}

// One generator feeds all the draws, so an added, removed or moved draw changes every later value
// of a seed. The standard does not fix how the distributions work, so a seed may give other dogs
// with another standard library.
struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    float real(float lo, float hi) {
        // Rounds to two decimals, the form the times and multipliers take.
        return sng(std::round(std::uniform_real_distribution<double>(lo, hi)(gen) * 100) / 100);
    }
    bool chance(int percent) { return whole(1, 100) <= percent; }
    std::string pick(std::initializer_list<const char*> texts) {
        // The list must not be empty: the bounds would be 0 and -1, which the distribution does
        // not allow.
        int i = whole(0, static_cast<int>(texts.size()) - 1);
        return *(texts.begin() + i);
    }
    // Mostly small values, sometimes zero, sometimes far outside the usual range.
    float factor() { return chance(20) ? 0 : (chance(10) ? real(-3, 3) : real(0.5f, 1.5f)); }
    // One draw in twenty spans the full 16-bit range, enough to push scores into the clamps.
    int16_t points() { return static_cast<int16_t>(chance(5) ? whole(-32768, 32767) : whole(-30, 60)); }
};

// Classes, boxes, counts and answers run past their valid values on purpose, so the neutral paths
// and the caps are compared as well as the usual ones.
WorkingDog random_dog(Random& r) {
    WorkingDog w;
    w.sex = r.pick({"M", "F", " ", "X"});
    w.weight = static_cast<int16_t>(r.whole(-5, 99));
    for (int k = 1; k <= 4; ++k) w.times[k] = r.chance(5) ? r.real(-100, 1000) : r.real(28, 59.99f);
    w.high_class = static_cast<int16_t>(r.whole(-1, 9));
    w.race_class = static_cast<int16_t>(r.whole(-1, 9));
    w.box = static_cast<int16_t>(r.whole(-1, 10));
    w.inside_count = static_cast<int16_t>(r.whole(-2, 8));
    w.outside_count = static_cast<int16_t>(r.whole(-2, 8));
    for (int k = 1; k <= 4; ++k) w.turns[k] = static_cast<int16_t>(r.whole(-1, 9));
    w.beaten_fav = r.pick({"Y", "N", " "});
    w.top_kennel = r.pick({"Y", "N", "?"});
    w.shipper = r.pick({"Y", "N"});
    w.last_raced = "08/16/93";
    for (int k = 1; k <= 3; ++k) {
        w.custom_yn[k] = r.pick({"Y", "N", " "});
        w.custom_num[k] = static_cast<int16_t>(r.chance(5) ? r.whole(-32768, 32767) : r.whole(-200, 1200));
    }
    // Leftover ratings that rate_dog receives but must not build on; expect_same clears them in
    // the old path's copy alone.
    w.rating1 = static_cast<int16_t>(r.whole(-5, 5));
    w.rating2 = static_cast<int16_t>(r.whole(-5, 5));
    return w;
}

FormulaSet random_formula(Random& r) {
    static const FormulaSet defaults = default_formula_set();
    FormulaSet f = defaults;
    for (int k = 1; k <= 3; ++k) {
        // Flags can be -1, 0 or 1, so sums that cancel to 0 and negative totals both turn up.
        f.yesno_in_use[k] = r.chance(60) ? 0 : static_cast<float>(r.whole(-1, 1));
        f.numeric_in_use[k] = r.chance(60) ? 0 : static_cast<float>(r.whole(-1, 1));
    }
    f.kennel_yes_add = r.points(), f.kennel_yes_mult = r.factor();
    f.kennel_no_sub = r.points(), f.kennel_no_mult = r.factor();
    f.base_points = r.points();
    f.beaten_fav_add = r.points(), f.beaten_fav_mult = r.factor();
    for (int b = 1; b <= 8; ++b) f.box_mult[b] = r.factor(), f.box_add[b] = r.points();
    // The baseline spans 20 to 70 while most times lie between 28 and 60, so the seconds
    // difference comes out with either sign.
    f.speed_baseline = static_cast<int16_t>(r.whole(20, 70));
    f.speed_mult = r.factor();
    for (int c = 1; c <= 7; ++c) f.class_race_points[c] = r.points(), f.class_high_points[c] = r.points();
    for (int k = 1; k <= 2; ++k) {
        f.class_down_gt[k] = r.points(), f.class_down_add[k] = r.points();
        f.class_up_gt[k] = r.points(), f.class_up_sub[k] = r.points();
    }
    f.time_weighting = r.pick({"Y", "N"});
    for (int k = 1; k <= 4; ++k) f.time_weight[k] = r.chance(10) ? 0 : r.real(-1, 3);
    f.male_add = r.points(), f.female_add = r.points();
    f.male_heavy_gt = r.points(), f.male_heavy_add = r.points(), f.male_light_lt = r.points();
    f.male_light_sub = r.points();
    f.female_heavy_gt = r.points(), f.female_heavy_add = r.points(), f.female_light_lt = r.points();
    f.female_light_sub = r.points();
    f.turn_baseline = r.points();
    for (int b = 1; b <= 8; ++b)
        for (int o = 0; o <= 3; ++o)
            for (int i = 0; i <= 3; ++i) f.inside_outside[b][o][i] = r.points();
    for (int k = 1; k <= 3; ++k) {
        f.yesno_add[k] = r.points(), f.yesno_sub[k] = r.points();
        f.yesno_mult_yes[k] = r.factor(), f.yesno_mult_no[k] = r.factor();
        // Each range starts where the one before it ended, so the ranges rise and share their
        // bounds. Starting at 0 with steps of 100 and 50 gives 0-100 and 100-150, and 100 lies in
        // both.
        float low = static_cast<float>(r.whole(-100, 100));
        for (int g = 1; g <= 3; ++g) {
            f.numeric_range[k][g][0] = low;
            low += static_cast<float>(r.whole(0, 400));
            f.numeric_range[k][g][1] = low;
            f.numeric_range[k][g][2] = r.factor();
        }
    }
    double total = 0;
    // The total is summed from the flags just drawn, since the default's total would not match
    // them. A yes/no flag of 1 and a numeric flag of -1 give 0, which skips the custom part
    // altogether.
    for (int k = 1; k <= 3; ++k) total += double(f.yesno_in_use[k]) + f.numeric_in_use[k];
    f.custom_total = sng(total);
    return f;
}

// The old path and rate_dog on the same inputs: equal ratings, equal
// clamped numbers, and rate_dog left the formula set as it was.
void expect_same(const WorkingDog& dog, const FormulaSet& formula_set, int run) {
    // The old path writes to both of its arguments, so it works on copies and the new functions
    // get the untouched inputs.
    WorkingDog old_dog = dog;
    FormulaSet old_formula = formula_set;
    old_dog.rating1 = old_dog.rating2 = 0;
    old_ratedog(old_dog, old_formula);

    const FormulaSet before = formula_set;
    const DogRatings r = rate_dog(dog, formula_set);
    ASSERT_EQ(r.rating1, old_dog.rating1) << "run " << run;
    ASSERT_EQ(r.rating2, old_dog.rating2) << "run " << run;
    // rate_dog returns ratings only; the clamped numbers the old path stored in the dog come from
    // this separate function.
    const WorkingDog clamped = with_custom_clamped(dog, formula_set);
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(clamped.custom_num[k], old_dog.custom_num[k]) << "run " << run;
    // The comparison is with the set as passed in, not with old_formula, where zero multipliers
    // may have become 1. A failed ASSERT leaves just this helper, so a looping caller has to check
    // for it.
    ASSERT_TRUE(formula_set == before);
}

}  // namespace

TEST(RateDog, WorkedDogAsBeforeAndNothingChanges) {
    const FormulaSet f = default_formula_set();
    const WorkingDog w = worked_dog();
    EXPECT_EQ(rate_dog(w, f), (DogRatings{124, 116}));
    expect_same(w, f, 0);
    // The wrapper over the race in memory gives the same.
    records_reset();
    // RATEDOG takes no arguments: it reads these two globals and writes the ratings into work_dog,
    // so both are filled after the reset and before the call.
    formula = f;
    work_dog = w;
    RATEDOG();
    EXPECT_EQ(work_dog.rating1, 124);
    EXPECT_EQ(work_dog.rating2, 116);
}

TEST(RateDog, RandomDogsAndFormulaSetsAsBefore) {
    // RATE_SEED picks another series without a rebuild. Text that is not a number becomes seed 0
    // through atoi.
    const unsigned seed = std::getenv("RATE_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("RATE_SEED"))) : 12;
    Random r(seed);
    for (int run = 1; run <= 100000; ++run) {
        // Formula and dog are drawn in separate statements, which fixes their order. As two
        // arguments of one call, the order of the draws would be up to the compiler.
        const FormulaSet f = random_formula(r);
        const WorkingDog w = random_dog(r);
        expect_same(w, f, run);
        // Stops at the first difference; otherwise the loop would go on and report the later ones
        // too.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The highest rating of a set: the sets beyond the ranked line's
// 999, the default set well inside; and no dog the dog form can take is
// rated above it, for sets inside the editor's ranges.
TEST(HighestRating, BoundsEveryDogOfTheFormAndFlagsSetsBeyondTheColumns) {
    const FormulaSet defaults = default_formula_set();
    EXPECT_LE(highest_rating(defaults), ranked_rating_limit);
    EXPECT_GE(highest_rating(defaults), 126);  // the demonstration race's top dog
    FormulaSet box1 = defaults;
    // 400 points times 9.99 is 3996, already four digits.
    box1.base_points = 400;
    box1.box_mult[1] = 9.99f;
    EXPECT_GT(highest_rating(box1), ranked_rating_limit);
    FormulaSet all = defaults;
    all.base_points = 999;
    for (int b = 1; b <= 8; ++b) all.box_mult[b] = 9.99f;
    // A dog meets one box, one favourite and one kennel multiplier, so 999 * 9.99 * 9.99 * 9.99
    // comes to about 996000. The result must exceed 32767, so the bound itself is not held to 16
    // bits.
    all.beaten_fav_mult = all.kennel_yes_mult = all.kennel_no_mult = 9.99f;
    EXPECT_GT(highest_rating(all), 32767);

    Random r(7);
    for (int run = 1; run <= 20000; ++run) {
        // The random set supplies flags, thresholds, class points and number ranges; the points
        // and multipliers are then redrawn below.
        FormulaSet f = random_formula(r);
        // Inside the editor's ranges: points -99..99, multipliers 0.01..9.99.
        auto points = [&] { return static_cast<int16_t>(r.whole(-99, 99)); };
        auto mult = [&] { return r.real(0.01f, 9.99f); };
        f.base_points = points();
        f.male_add = points(), f.female_add = points(), f.male_heavy_add = points(), f.female_heavy_add = points();
        f.male_light_sub = points(), f.female_light_sub = points(), f.turn_baseline = points();
        f.kennel_yes_add = points(), f.kennel_no_sub = points(), f.beaten_fav_add = points();
        f.kennel_yes_mult = mult(), f.kennel_no_mult = mult(), f.beaten_fav_mult = mult(), f.speed_mult = mult();
        for (int b = 1; b <= 8; ++b) {
            f.box_mult[b] = mult(), f.box_add[b] = points();
            for (int o = 0; o <= 3; ++o)
                for (int i = 0; i <= 3; ++i) f.inside_outside[b][o][i] = points();
        }
        for (int k = 1; k <= 2; ++k) f.class_down_add[k] = points(), f.class_up_sub[k] = points();
        for (int k = 1; k <= 3; ++k) {
            f.yesno_add[k] = points(), f.yesno_sub[k] = points();
            f.yesno_mult_yes[k] = mult(), f.yesno_mult_no[k] = mult();
            for (int g = 1; g <= 3; ++g) f.numeric_range[k][g][2] = mult();
        }
        // Weights from 0 up keep the average between the lowest and highest time. The negative
        // weights of random_formula could carry it far outside and earn speed points no real time
        // would.
        for (int k = 1; k <= 4; ++k) f.time_weight[k] = r.real(0, 9.99f);
        WorkingDog w = random_dog(r);
        // Times and turns are redrawn because random_dog sometimes goes beyond what the form
        // takes. Odd classes and boxes may stay, as they score nothing, and custom numbers are
        // clamped by the rating.
        for (int k = 1; k <= 4; ++k) w.times[k] = r.real(28, 59.99f);
        for (int k = 1; k <= 4; ++k) w.turns[k] = static_cast<int16_t>(r.whole(1, 8));
        const double bound = highest_rating(f);
        if (bound > 32000) continue;  // the rating's own 16-bit limit is no test of the bound
        ASSERT_LE(rate_dog(w, f).rating1, bound) << "run " << run;
    }
}
