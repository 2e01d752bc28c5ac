// The rating as a sum of points: the decomposition gives rate_dog's first
// rating exactly on sets whose multipliers are 1, points go in and out of a
// set unchanged, and the ranges are the formula editor's.
#include "fitting/rating_points.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "engine/formula.h"
#include "engine/rating.h"
#include "formulas/formula_pages.h"
#include "runtime/numtext.h"

using namespace fitting;

namespace {

// Each test builds this from a fixed seed, so a run repeats its draws. Both ends of whole() are
// included, so chance(0) is never true and chance(100) always is. pick() needs at least one text,
// since an empty list would ask for a range from 0 to -1.
struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool chance(int percent) { return whole(1, 100) <= percent; }
    std::string pick(std::initializer_list<const char*> texts) {
        return *(texts.begin() + whole(0, static_cast<int>(texts.size()) - 1));
    }
};

// Every point, threshold and table drawn; the multipliers 1 (or, as the
// custom variables' yes/no multipliers may be, 0), no custom variable in use.
FormulaSet random_plain_set(Random& r) {
    // Starting from a plain sum leaves the multipliers not drawn below at 1, which the test
    // asserts through is_plain_sum before it compares ratings.
    FormulaSet f = as_plain_sum(default_formula_set());
    // Both signs are drawn for the _sub members too, so a subtracted point may be negative and
    // raise the rating.
    auto points = [&] { return static_cast<int16_t>(r.whole(-99, 99)); };
    f.kennel_yes_add = points(), f.kennel_no_sub = points(), f.base_points = static_cast<int16_t>(r.whole(0, 999));
    f.beaten_fav_add = points();
    for (int b = 1; b <= 8; ++b) f.box_add[b] = points();
    f.speed_baseline = static_cast<int16_t>(r.whole(20, 99));
    // Drawn as whole hundredths, the step that real-valued points have.
    f.speed_mult = sng(r.whole(0, 9999) / 100.0);
    for (int c = 1; c <= 7; ++c)
        f.class_race_points[c] = static_cast<int16_t>(r.whole(0, 99)),
        f.class_high_points[c] = static_cast<int16_t>(r.whole(0, 99));
    for (int k = 1; k <= 2; ++k) {
        f.class_down_gt[k] = static_cast<int16_t>(r.whole(0, 30)), f.class_down_add[k] = points();
        f.class_up_gt[k] = static_cast<int16_t>(r.whole(0, 30)), f.class_up_sub[k] = points();
    }
    f.time_weighting = r.pick({"Y", "N"});
    for (int k = 1; k <= 4; ++k) f.time_weight[k] = sng(r.whole(0, 999) / 100.0);
    f.male_add = points(), f.female_add = points();
    f.male_heavy_gt = static_cast<int16_t>(r.whole(0, 99)), f.male_heavy_add = points();
    f.male_light_lt = static_cast<int16_t>(r.whole(0, 99)), f.male_light_sub = points();
    f.female_heavy_gt = static_cast<int16_t>(r.whole(0, 99)), f.female_heavy_add = points();
    f.female_light_lt = static_cast<int16_t>(r.whole(0, 99)), f.female_light_sub = points();
    f.turn_baseline = static_cast<int16_t>(r.whole(0, 99));
    for (int b = 1; b <= 8; ++b)
        for (int o = 0; o <= 3; ++o)
            for (int i = 0; i <= 3; ++i) f.inside_outside[b][o][i] = points();
    // A multiplier of 0 here must still count as a plain sum, because no custom variable is in use
    // to apply it.
    for (int k = 1; k <= 3; ++k) f.yesno_mult_yes[k] = r.chance(50) ? 0 : 1;
    return f;
}

// Many draws fall outside the tables on purpose: boxes -1 to 10 against points for 1 to 8, classes
// -1 to 9 against 1 to 7, counts -2 to 8 against a grid of 0 to 3. The decomposition has to treat
// such input just as rate_dog does.
WorkingDog random_dog(Random& r) {
    WorkingDog w;
    w.sex = r.pick({"M", "F", " ", "X"});
    w.weight = static_cast<int16_t>(r.whole(-5, 99));
    // About one time in twenty comes from -99.99 to 999.99, the rest from 15.00 to 59.99.
    for (int k = 1; k <= 4; ++k)
        w.times[k] = sng(r.chance(5) ? r.whole(-9999, 99999) / 100.0 : r.whole(1500, 5999) / 100.0);
    w.high_class = static_cast<int16_t>(r.whole(-1, 9));
    w.race_class = static_cast<int16_t>(r.whole(-1, 9));
    w.box = static_cast<int16_t>(r.whole(-1, 10));
    w.inside_count = static_cast<int16_t>(r.whole(-2, 8));
    w.outside_count = static_cast<int16_t>(r.whole(-2, 8));
    for (int k = 1; k <= 4; ++k) w.turns[k] = static_cast<int16_t>(r.whole(-1, 9));
    w.beaten_fav = r.pick({"Y", "N", " "});
    w.top_kennel = r.pick({"Y", "N", "?"});
    for (int k = 1; k <= 3; ++k)
        w.custom_yn[k] = r.pick({"Y", "N"}), w.custom_num[k] = static_cast<int16_t>(r.whole(0, 50));
    return w;
}

}  // namespace

// Set and dog come from one generator in turn, so adding or reordering a draw changes every later
// case. The comparison is exact, and the first mismatch ends the test with its run number.
TEST(RatingPoints, TheSumOfPointsIsRateDogsFirstRating) {
    Random r(25);
    for (int run = 1; run <= 50000; ++run) {
        const FormulaSet f = random_plain_set(r);
        ASSERT_TRUE(is_plain_sum(f));
        const WorkingDog w = random_dog(r);
        const DogFeatures d = dog_features(w, f);
        ASSERT_EQ(plain_rating(d, points_of(f)), rate_dog(w, f).rating1) << "run " << run;
    }
}

TEST(RatingPoints, TheDefaultSetsWorkedDog) {
    // Male, 62 lb (over 60); 30.50 s, 15 whole seconds under 46 at 0.5; class
    // 4 after a highest class 3 (35 - 30 = 5, over the first drop step's 4);
    // box 1, no outside and 2 inside; turns 2 3 1 5 (best three 6, of 24);
    // beaten favourite; kennel N.
    // 50 + 24 + 4 + 4 + 7.5 + 10 + 5 + 20 - 6 + 5 - 0 = 123.5, rated 124.
    const FormulaSet f = default_formula_set();
    WorkingDog w;
    w.sex = "M";
    w.weight = 62;
    w.times[1] = 30.5f;
    w.high_class = 3, w.race_class = 4, w.box = 1, w.inside_count = 2, w.outside_count = 0;
    // The leading 0 only fills index 0, as turns are counted from 1.
    const int16_t turns[5] = {0, 2, 3, 1, 5};
    for (int k = 1; k <= 4; ++k) w.turns[k] = turns[k];
    w.beaten_fav = "Y", w.top_kennel = "N";
    const DogFeatures d = dog_features(w, f);
    // The part no point scales: base points 50 plus the turn baseline 24.
    EXPECT_EQ(d.fixed, 74);
    std::map<int, float> got;
    for (int k = 0; k < d.count; ++k) got[d.index[k]] = d.value[k];
    // A subtracted point carries a negative value: kennel N gives -1, and the best three turns, 1
    // + 2 + 3, give -6. Speed carries its 15 whole seconds, since 46 - 30.5 = 15.5 loses its
    // fraction before the multiplier.
    const std::map<int, float> want = {{male_add, 1},       {male_heavy_add, 1}, {speed_mult, 15},
                                       {class_down_1, 1},   {box_point(1), 1},   {grid_point(1, 0, 2), 1},
                                       {beaten_fav_add, 1}, {kennel_no_sub, -1}, {turn_weight, -6}};
    EXPECT_EQ(got, want);
    // score() keeps the half point; plain_rating() rounds it up to 124, as rate_dog does.
    EXPECT_EQ(score(d, points_of(f).data()), 123.5);
    EXPECT_EQ(plain_rating(d, points_of(f)), 124);
    EXPECT_EQ(rate_dog(w, f).rating1, 124);
}

TEST(RatingPoints, PointsGoIntoASetRoundedToTheirGrainAndInsideTheirRanges) {
    const FormulaSet f = default_formula_set();
    std::vector<double> p = points_of(f);
    // Points read from a set already lie on their grain and in range, so putting them back changes
    // nothing.
    EXPECT_EQ(with_points(f, p), f);
    p[box_point(3)] = 7.6;
    // Below the range, so it ends at the low limit, -99.
    p[kennel_no_sub] = -140;
    p[speed_mult] = 0.6349;
    p[grid_point(8, 3, 3)] = 98.5;  // half rounds away from zero
    p[turn_weight] = 3;             // not a member: no effect
    const FormulaSet g = with_points(f, p);
    EXPECT_EQ(g.box_add[3], 8);
    EXPECT_EQ(g.kennel_no_sub, -99);
    EXPECT_FLOAT_EQ(g.speed_mult, 0.63f);
    EXPECT_EQ(g.inside_outside[8][3][3], 99);
    EXPECT_EQ(points_of(g)[turn_weight], 1);
}

TEST(RatingPoints, APlainSumHasNoCustomVariableAndEveryMultiplierOne) {
    const FormulaSet f = default_formula_set();
    EXPECT_TRUE(is_plain_sum(f));
    FormulaSet g = f;
    g.box_mult[5] = 1.1f;
    EXPECT_FALSE(is_plain_sum(g));
    g = f;
    g.yesno_in_use[2] = 1, g.custom_total = 1;
    EXPECT_FALSE(is_plain_sum(g));
    EXPECT_TRUE(is_plain_sum(as_plain_sum(g)));
    g = f;
    g.kennel_no_mult = 0.9f;
    // Only the multiplier is reset; every other member must come back equal.
    EXPECT_EQ(as_plain_sum(g), f);
}

// Each point's range and grain are those of its field in the formula editor.
TEST(RatingPoints, RangesAreTheFormulaEditors) {
    // The page fields point into this set, so it cannot be const and must outlive the pages.
    // field_of in turn points into pages, which must stay unchanged while it is used.
    FormulaSet f = default_formula_set();
    const std::vector<FormulaPage> pages = formula_pages(f);
    std::map<int, const PageField*> field_of;
    for (const FormulaPage& page : pages)
        for (const PageField& pf : page.fields) {
            if (!pf.whole && !pf.real) continue;
            // The point the field's member is: the one that moves with it.
            const std::vector<double> before = points_of(f);
            // Each field is nudged alone and put back before the next, so a changed point can only
            // belong to this field. Fields that move no point, such as thresholds, get no entry.
            if (pf.whole) ++*pf.whole;
            if (pf.real) *pf.real += 0.25f;
            const std::vector<double> after = points_of(f);
            if (pf.whole) --*pf.whole;
            if (pf.real) *pf.real -= 0.25f;
            for (int p = 0; p < point_count; ++p)
                if (after[p] != before[p]) field_of[p] = &pf;
        }
    std::set<std::string> names;
    for (int p = 0; p < point_count; ++p) {
        // Collected before the skip below, so turn_weight's name must be distinct as well, though
        // it has no field in the editor.
        names.insert(point_name(p));
        if (p == turn_weight) continue;
        ASSERT_TRUE(field_of.count(p)) << point_name(p);
        const PageField& field = *field_of[p];
        EXPECT_EQ(point_range(p).low, field.minimum) << point_name(p);
        EXPECT_EQ(point_range(p).high, field.maximum) << point_name(p);
        EXPECT_EQ(point_range(p).step, field.whole ? 1 : 0.01) << point_name(p);
    }
    EXPECT_EQ(names.size(), std::size_t(point_count));
    EXPECT_EQ(field_of.size(), std::size_t(point_count - 1));
}
