/*
 * Rates one example dog through RATEDOG, changing a field of the dog or the formula set at a time,
 * and compares both ratings with values worked out by hand. Input and output are the globals
 * work_dog and formula: the fixture restores them before each test, and rate clears the old
 * ratings, calls RATEDOG and hands back the new ones. Inside a test, changes stay in force from
 * one rate call to the next, so a later expectation can rest on an earlier setting.
 */
#include "engine/rating.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/formula.h"
#include "model/records.h"

namespace {

// The worked example dog: base score 123.5, ratings 124 and 116.
void example_dog() {
    // Under the default set the dog gets 50 base, 4 as a male, 4 for weighing over 60, 7.5 for
    // speed, 10 for the class drop, 18 for turns and 5 as a beaten favourite. Box 1 and its grid
    // cell bring the remaining 25 of the 123.5.
    work_dog = WorkingDog{};
    work_dog.sex = "M";
    work_dog.weight = 62;
    const float times[5] = {0, 30.50f, 30.80f, 31.00f, 30.90f};
    for (int k = 1; k <= 4; ++k) work_dog.times[k] = times[k];
    work_dog.high_class = 3;
    work_dog.race_class = 4;
    work_dog.box = 1;
    work_dog.inside_count = 2;
    work_dog.outside_count = 0;
    const int16_t turns[5] = {0, 2, 3, 1, 5};
    for (int k = 1; k <= 4; ++k) work_dog.turns[k] = turns[k];
    work_dog.beaten_fav = "Y";
    work_dog.top_kennel = "N";
    for (int k = 1; k <= 3; ++k) work_dog.custom_yn[k] = " ";
}

struct Ratings {
    int r1, r2;
};

// The ratings are cleared first, so a value left by an earlier call cannot pass for a result.
// Other fields keep what the test set and what RATEDOG wrote back, such as a clamped number.
Ratings rate() {
    work_dog.rating1 = work_dog.rating2 = 0;
    RATEDOG();
    return {work_dog.rating1, work_dog.rating2};
}

class Rating : public ::testing::Test {
  protected:
    // The globals outlive the fixture object, so without this a formula changed by one test would
    // reach the next.
    void SetUp() override {
        records_reset();
        formula = default_formula_set();
        example_dog();
    }
};

}  // namespace

// Most bases end in .5 and go to the even neighbour: 123.5 becomes 124 but 128.5 becomes 128. The
// second rating lacks the sex and weight points, so changes to weight alone leave it at 116: at 54
// the dog has 4 - 2 = 2 such points, and 118 - 2 = 116.
TEST_F(Rating, WorkedExamplesOfTheDefaultFormula) {
    struct Case {
        const char* what;
        std::function<void()> change;
        int r1, r2;
    } cases[] = {
        {"the example: base 123.5, the half goes to the even 124", [] {}, 124, 116},
        {"top kennel Y: base 128.5", [] { work_dog.top_kennel = "Y"; }, 128, 120},
        {"any other kennel answer scores nothing", [] { work_dog.top_kennel = "?"; }, 124, 116},
        {"only the most recent time counts without weighting",
         [] { work_dog.times[2] = work_dog.times[3] = work_dog.times[4] = 40; }, 124, 116},
        {"30.99 is still 15 whole seconds under 46", [] { work_dog.times[1] = 30.99f; }, 124, 116},
        {"46.01 scores -0.5", [] { work_dog.times[1] = 46.01f; }, 116, 108},
        {"class rise 2 -> 1: difference 10 passes both thresholds, -10 not -20",
         [] { work_dog.high_class = 2, work_dog.race_class = 1; }, 104, 96},
        {"same class: no class points", [] { work_dog.high_class = work_dog.race_class = 4; }, 114, 106},
        {"class drop of 25 points (AA to E)", [] { work_dog.high_class = 1, work_dog.race_class = 6; }, 138, 130},
        {"turns 1,1,1,1 give 21",
         [] { work_dog.turns[1] = work_dog.turns[2] = work_dog.turns[3] = work_dog.turns[4] = 1; }, 126, 118},
        {"turns 8,8,8,8 give 0",
         [] { work_dog.turns[1] = work_dog.turns[2] = work_dog.turns[3] = work_dog.turns[4] = 8; }, 106, 98},
        {"a worst turn in the fourth race is dropped too",
         [] { work_dog.turns[1] = work_dog.turns[2] = work_dog.turns[3] = 1, work_dog.turns[4] = 8; }, 126, 118},
        {"outside 6 and inside 5 read grid cell [3][3]", [] { work_dog.outside_count = 6, work_dog.inside_count = 5; },
         104, 96},
        {"a male of exactly 60 has no weight points", [] { work_dog.weight = 60; }, 120, 116},
        {"a male of exactly 55 has no weight points", [] { work_dog.weight = 55; }, 120, 116},
        {"a male of 54 loses 2", [] { work_dog.weight = 54; }, 118, 116},
        {"a female of 61 gains 2 and no sex points", [] { work_dog.sex = "F", work_dog.weight = 61; }, 118, 116},
        {"another sex: no sex and no weight points", [] { work_dog.sex = "m"; }, 116, 116},
        {"not a beaten favourite", [] { work_dog.beaten_fav = "N"; }, 118, 110},
    };
    for (const auto& c : cases) {
        // Each case changes the shared dog, so the example is put back first; otherwise the
        // changes would pile up.
        example_dog();
        c.change();
        Ratings r = rate();
        EXPECT_EQ(r.r1, c.r1) << c.what;
        EXPECT_EQ(r.r2, c.r2) << c.what;
        // Without custom variables the first rating is the second plus sex and weight.
    }
}

TEST_F(Rating, TimeWeighting) {
    formula.time_weighting = "Y";
    Ratings r = rate();  // average 30.8: still 15 whole seconds, 7.5 points
    EXPECT_EQ(r.r1, 124);
    EXPECT_EQ(r.r2, 116);

    // 46 - 32.0 is 14 whole seconds, so the base falls by 0.5 to exactly 123 and no rounding is
    // involved.
    work_dog.times[2] = work_dog.times[3] = work_dog.times[4] = 32.5f;  // average 32.0: 7 points
    r = rate();
    EXPECT_EQ(r.r1, 123);

    formula.time_weight[1] = 3, formula.time_weight[2] = formula.time_weight[3] = formula.time_weight[4] = 0;
    r = rate();  // only the most recent time weighs
    EXPECT_EQ(r.r1, 124);

    formula.time_weighting = "y";  // anything but exactly "Y" means no weighting
    formula.time_weight[1] = 0;
    r = rate();
    EXPECT_EQ(r.r1, 124);
}

TEST_F(Rating, WeightsSummingToZeroFallBackToTheMostRecentTime) {
    formula.time_weighting = "Y";
    for (int k = 1; k <= 4; ++k) formula.time_weight[k] = 0;
    Ratings r = rate();
    EXPECT_EQ(r.r1, 124);
    formula.time_weight[1] = 1, formula.time_weight[2] = -1;  // cancel out
    // The fallback has to show in the result: 46.01 scores -0.5 instead of 7.5, so the base is
    // 115.5, which rounds to 116.
    work_dog.times[1] = 46.01f;
    r = rate();
    EXPECT_EQ(r.r1, 116);
}

TEST_F(Rating, MultipliersActOnTheWholeScoreRoundedBeforeEach) {
    formula.box_mult[1] = 1.1f;
    Ratings r = rate();  // CINT(123.5) = 124, then 136.4 -> 136
    EXPECT_EQ(r.r1, 136);
    EXPECT_EQ(r.r2, 128);
    // The box multiplier goes back to 1 so that the favourite multiplier is tested alone.
    formula.box_mult[1] = 1;
    formula.beaten_fav_mult = .5f;  // 124 * .5 = 62
    r = rate();
    EXPECT_EQ(r.r1, 62);
    EXPECT_EQ(r.r2, 54);
}

TEST_F(Rating, ScoresOutsideSixteenBitsAreClamped) {
    // 124 * 1000 is 124000, beyond 32767. The second rating starts from the clamped value, so it
    // is 8 below the limit and not the limit itself.
    formula.box_mult[1] = 1000;
    Ratings r = rate();
    EXPECT_EQ(r.r1, 32767);
    EXPECT_EQ(r.r2, 32767 - 8);
    formula.box_mult[1] = -1000;
    r = rate();
    EXPECT_EQ(r.r1, -32768);
    EXPECT_EQ(r.r2, -32768);  // -32768 - 8 stays at the bottom of the range
}

TEST_F(Rating, NumericCustomVariableIsClampedStoredBackAndScoredByItsLastRange) {
    formula.numeric_in_use[1] = 1;
    // The total is a separate field that setting the flag does not update, so a test has to set
    // both.
    formula.custom_total = 1;
    // Fills rows 1 to 3 with low, high and multiplier; row 0 is unused. l2 is the low end of the
    // second range, and a value of 12 opens a gap at 11.
    auto ranges = [](float l2) {
        const float r[4][3] = {{}, {0, 10, 1}, {l2, 20, 2}, {21, 30, 3}};
        for (int i = 1; i <= 3; ++i)
            for (int j = 0; j < 3; ++j) formula.numeric_range[1][i][j] = r[i][j];
    };
    ranges(11);
    struct Case {
        float low2;
        int16_t typed, kept;
        int r1;
    } cases[] = {
        {11, 35, 30, 214},  // 30 * 3 = 90 points: 123.5 + 90 = 213.5 -> 214
        {11, -5, 0, 124},   // raised to 0, scores 0
        {11, 10, 10, 134},  // 133.5 -> 134
        {12, 15, 15, 154},  // 15 * 2 = 30: 153.5
        {12, 11, 11, 124},  // in no range: 0 points
    };
    for (const auto& c : cases) {
        // The ranges are rewritten for each case because low2 differs; the typed number is
        // replaced as well, since the last call may have clamped it.
        ranges(c.low2);
        work_dog.custom_num[1] = c.typed;
        Ratings r = rate();
        EXPECT_EQ(work_dog.custom_num[1], c.kept) << c.typed;
        EXPECT_EQ(r.r1, c.r1) << c.typed;
        EXPECT_EQ(r.r2, 116) << c.typed;  // the second rating never has custom points
    }
    // A variable not in use is neither clamped nor scored.
    work_dog.custom_num[2] = 500;
    rate();
    EXPECT_EQ(work_dog.custom_num[2], 500);
}

TEST_F(Rating, YesNoGroupReplacesZeroMultipliersInTheFormulaSet) {
    // One flag switches on the whole yes/no group, which is why the answers to variables 2 and 3
    // count below.
    formula.yesno_in_use[1] = 1;
    formula.custom_total = 1;
    formula.yesno_add[1] = 6;
    formula.yesno_sub[2] = 3;
    formula.yesno_mult_no[3] = 2;
    work_dog.custom_yn[1] = "Y";  // +6
    work_dog.custom_yn[2] = "N";  // -3, variable 2 takes part although not in use itself
    work_dog.custom_yn[3] = "N";  // times 2
    Ratings r = rate();
    EXPECT_EQ(r.r1, 253);  // (123.5 + 6 - 3) * 2 = 253
    EXPECT_EQ(r.r2, 116);
    // RATEDOG changes the shared formula set here: afterwards every multiplier reads 1 except the
    // 2 set for variable 3.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(formula.yesno_mult_yes[k], 1) << k;
        EXPECT_EQ(formula.yesno_mult_no[k], k == 3 ? 2 : 1) << k;
    }
}

TEST_F(Rating, CustomBranchWithoutAPositiveTotalKeepsThePlainRating) {
    // A total of -1 enters the custom branch but does not select its score, so the 50 points for
    // the yes must not appear in the rating.
    formula.yesno_in_use[1] = -1;
    formula.custom_total = -1;
    formula.yesno_add[1] = 50;
    work_dog.custom_yn[1] = "Y";
    Ratings r = rate();
    EXPECT_EQ(r.r1, 124);
    EXPECT_EQ(formula.yesno_mult_yes[1], 1);  // the branch still ran, with its side effects
}

TEST_F(Rating, CustomScoreRoundsOnlyAtTheEnd) {
    formula.numeric_in_use[1] = 1;
    formula.custom_total = 1;
    // The multiplier of 0 makes the variable add nothing. It is in use just to select the custom
    // path, so a difference from the plain rating comes from rounding alone.
    formula.numeric_range[1][1][0] = 0, formula.numeric_range[1][1][1] = 30, formula.numeric_range[1][1][2] = 0;
    formula.numeric_range[1][3][1] = 30;
    formula.box_mult[1] = 1.1f;
    Ratings r = rate();
    EXPECT_EQ(r.r1, 136);  // 123.5 * 1.1 = 135.85 -> 136 (the plain path also gives 136)
    formula.box_mult[1] = 1.5f;
    r = rate();
    EXPECT_EQ(r.r1, 185);  // 123.5 * 1.5 = 185.25; the plain path gives 124 * 1.5 = 186
    EXPECT_EQ(r.r2, 186 - 8);
}

TEST_F(Rating, CodesOutsideTheTablesScoreNothingFromThem) {
    // Box 9 also keeps the inside count of -2 from being looked up, since the grid is read for
    // valid boxes only.
    work_dog.box = 9;  // no box points, grid points or box multiplier
    work_dog.race_class = 0;
    work_dog.inside_count = -2;
    Ratings r = rate();
    // 50 + 4 + 4 + 7.5 + 0 + 0 + 0 + 18 + 5 + 0 = 88.5
    EXPECT_EQ(r.r1, 88);
    EXPECT_EQ(r.r2, 80);
}
