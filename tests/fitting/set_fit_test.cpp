// Fitting a set: known points found again in races generated from them,
// a history whose turns say nothing still gives a set inside every range,
// the split by date, the refusals, and the fitted set as a formula file.
#include "fitting/set_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/formula.h"
#include "platform/dosfile.h"
#include "test_support.h"
#include "tools/simulated_races.h"

using namespace fitting;

namespace {

// The default set with other box, beaten favourite and kennel points.  The
// races tell the points apart only up to a constant shared by every box, one
// shared by each box's points and its grid, and one shared by kennel Y and N;
// the ridge keeps those at the starting set's, so the truth differs from the
// default set only where the races can see it: the box points keep their
// total, kennel Y and N move together.
FormulaSet truth() {
    FormulaSet f = default_formula_set();
    const int16_t box[9] = {0, 8, 7, 1, -1, -2, -3, 2, 4};
    for (int b = 1; b <= 8; ++b) f.box_add[b] = box[b];
    f.beaten_fav_add = 9;
    f.kennel_yes_add = 8;
    f.kennel_no_sub = 3;
    return f;
}

std::vector<PastRace> generated(int races, unsigned seed, bool informative_turns = true) {
    simulated::Options o;
    o.races = races;
    o.beta = 0.06;
    o.seed = seed;
    o.informative_turns = informative_turns;
    return simulated::races(truth(), o);
}

FieldSet fields_of(const std::vector<PastRace>& races, const FormulaSet& set) {
    FieldSet f;
    for (const PastRace& r : races) {
        std::vector<DogFeatures> dogs;
        std::size_t winner = 0;
        for (const PastRunner& d : r.runners) {
            if (d.finish == 1) winner = dogs.size();
            dogs.push_back(dog_features(d.form, set));
        }
        add_race(f, dogs, winner);
    }
    return f;
}

bool inside_every_range(const FormulaSet& f) {
    const std::vector<double> p = points_of(f);
    for (int k = 0; k < point_count; ++k)
        if (p[k] < point_range(k).low || p[k] > point_range(k).high) return false;
    return true;
}

}  // namespace

// Beta and the points from the default set's, with a light ridge: beta
// within 10%, the box, favourite and kennel points within two standard errors.
TEST(SetFit, RecoversBetaAndThePointsOfGeneratedRaces) {
    const std::vector<PastRace> races = generated(20000, 1);
    const std::vector<double> start = points_of(default_formula_set());
    std::vector<double> x(parameter_count);
    x[0] = default_beta;
    for (int p = 0; p < point_count; ++p) x[1 + p] = start[p];
    const LogitFit fit = fit_logit(fields_of(races, default_formula_set()), formula_problem(start, 0.01), x);
    ASSERT_TRUE(fit.converged);
    EXPECT_NEAR(fit.x[0], 0.06, 0.006);
    const std::vector<double> want = points_of(truth());
    std::vector<int> checked = {beaten_fav_add, kennel_yes_add, kennel_no_sub};
    for (int b = 1; b <= 8; ++b) checked.push_back(box_point(b));
    for (int p : checked)
        EXPECT_NEAR(fit.x[1 + p], want[p], 2 * fit.se[1 + p]) << point_name(p) << " se " << fit.se[1 + p];
}

// The whole fit: the ridge chosen on the training races, the fitted set
// better than the starting one on the later races, its points in range.
TEST(SetFit, TheFittedSetPredictsTheLaterRacesBetter) {
    const SetFit fit = fit_formula_set(generated(20000, 2), default_formula_set());
    ASSERT_EQ(fit.error, "");
    EXPECT_EQ(fit.training + fit.test, 20000);
    EXPECT_NEAR(fit.fit.x[0], 0.06, 0.006);
    EXPECT_GT(fit.fitted_test.log_likelihood, fit.start_test.log_likelihood + 50);
    EXPECT_GT(fit.fitted_test.pseudo_r2, fit.start_test.pseudo_r2);
    EXPECT_EQ(fit.ridge_trials.size(), std::size(ridge_weights));
    EXPECT_TRUE(inside_every_range(fit.fitted));
    // The turns here weigh what the formula gives them: about 1 point per position.
    EXPECT_NEAR(fit.free_fit.x[1 + turn_weight], 1, 3 * fit.free_fit.se[1 + turn_weight] + 0.1);
    // Rounding costs little next to what the fit gains.
    EXPECT_LT(std::fabs(fit.rounding_cost), 5);
    // The fitted set is the starting one with the fitted points.
    EXPECT_EQ(with_points(default_formula_set(), fit.rounded_points), fit.fitted);
}

// Turns drawn regardless of ability: the formula's fixed turn points are
// noise, the scale they set is lost, and only the ranges bound the points.
TEST(SetFit, TurnsThatSayNothingStillGiveASetInsideEveryRange) {
    const SetFit fit = fit_formula_set(generated(3000, 3, false), default_formula_set());
    ASSERT_EQ(fit.error, "");
    EXPECT_TRUE(inside_every_range(fit.fitted));
    for (int p = 0; p < point_count; ++p) {
        EXPECT_GE(fit.fit.x[1 + p], point_range(p).low) << point_name(p);
        EXPECT_LE(fit.fit.x[1 + p], point_range(p).high) << point_name(p);
    }
    // The free fit finds the turns worth little.
    EXPECT_LT(std::fabs(fit.free_fit.x[1 + turn_weight]), 3 * fit.free_fit.se[1 + turn_weight] + 0.2);
    ScratchFolder folder;
    std::string error;
    EXPECT_TRUE(write_fitted_set("FIT.DML", "FIT.DML", fit.fitted, "12-25-202618:00:00", error)) << error;
    EXPECT_TRUE(inside_every_range(read_formula_file("FIT.DML")));
}

TEST(SetFit, TheSplitFallsBetweenDays) {
    // 100 races, 40 a day: the first 70 end on the second day, whose races
    // all go to the test races with the third day's.
    const SetFit fit = fit_formula_set(generated(100, 4), default_formula_set());
    EXPECT_EQ(fit.split, "2020-01-02");
    EXPECT_EQ(fit.error,
              "too few races to fit: 40 before 2020-01-02 and 60 on or after it (at least 50 and 10 "
              "are needed)");
    const SetFit given =
        fit_formula_set(generated(130, 4), default_formula_set(), {.split = "2020-01-03", .progress = {}});
    EXPECT_EQ(given.error, "");
    EXPECT_EQ(given.training, 80);
    EXPECT_EQ(given.test, 50);
    EXPECT_EQ(given.ridge_split, "2020-01-02");  // 80% of the 80 training races: day 2 begins the judging
}

TEST(SetFit, Refusals) {
    std::vector<PastRace> races = generated(200, 5);
    for (PastRace& r : races)
        for (PastRunner& d : r.runners) d.finish = d.finish == 1 ? 0 : d.finish;  // no winner anywhere
    EXPECT_EQ(fit_formula_set(races, default_formula_set()).error,
              "no race to fit: none has at least 2 runners and one winner");
    EXPECT_EQ(fit_formula_set(generated(200, 5), default_formula_set(), {.split = "2021-01-01", .progress = {}}).error,
              "too few races to fit: 200 before 2021-01-01 and 0 on or after it (at least 50 and 10 are needed)");
}

TEST(SetFit, ProgressRisesToOneAndEscapeStops) {
    std::vector<double> seen;
    const SetFit fit = fit_formula_set(generated(400, 6), default_formula_set(),
                                       {.split = "", .progress = [&](double f) { return seen.push_back(f), true; }});
    ASSERT_EQ(fit.error, "");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    int calls = 0;
    const SetFit stopped = fit_formula_set(generated(400, 6), default_formula_set(),
                                           {.split = "", .progress = [&](double) { return ++calls < 3; }});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(calls, 3);
}

TEST(SetFit, TheFittedSetIsAFormulaFileOf257LinesWithItsNewStamp) {
    ScratchFolder folder;
    FormulaSet set = default_formula_set();
    set.box_add[2] = -7;
    std::string error;
    ASSERT_TRUE(write_fitted_set("LEARNT.DML", "LEARNT.DML", set, "12-25-202618:30:00", error)) << error;
    const std::vector<std::string> lines = read_text_lines("LEARNT.DML");
    EXPECT_EQ(lines.size(), 257u);
    EXPECT_EQ(lines[0],
              "LEARNT.DML                 \x81"
              "12-25-202618:30:00");
    FormulaSet back = read_formula_file("LEARNT.DML");
    EXPECT_EQ(back.formula_stamp, "12-25-202618:30:00");
    set.formula_stamp = back.formula_stamp;
    EXPECT_EQ(back, set);
}

// A start whose rating says nothing on the history (no speed points, every
// other point the opposite of the one the races were drawn with, the turns
// noise): its own beta is at most 0, held at the floor.  The fit still leaves it, toward the
// truth, and beta rises well above the floor it is kept at; the verdict
// counts the points moved and the test races' gain.
TEST(SetFit, ABetaZeroStartIsLeftWhereTheRatingPredicts) {
    const FormulaSet t = truth();
    std::vector<double> points = points_of(default_formula_set());
    const std::vector<double> true_points = points_of(t);
    for (int p = 0; p < point_count; ++p)
        if (p != turn_weight) points[p] = p == speed_mult ? 0 : -true_points[p];
    const FormulaSet start = with_points(default_formula_set(), points);
    simulated::Options o;
    o.races = 6000;
    o.beta = 0.08;
    o.seed = 21;
    o.informative_turns = false;
    const std::vector<PastRace> races = simulated::races(t, o);
    const SetFit fit = fit_formula_set(races, start);
    ASSERT_EQ(fit.error, "");
    EXPECT_LT(fit.start_training.beta, 0);
    ASSERT_TRUE(fit.converged()) << stats::status_text(fit.fit.status);
    EXPECT_GT(fit.fit.x[0], 5 * beta_floor);
    EXPECT_TRUE(fit.changed);
    EXPECT_GT(fit.points_moved, 5);
    EXPECT_GT(fit.rounded_points[beaten_fav_add], start.beaten_fav_add + 5);
    // Better on the later races than the start's own line (whose beta,
    // below 0, reads its rating backwards).
    EXPECT_GT(fit.test_gain, 0) << fit.start_training.beta << " " << fit.fit.x[0] << " " << fit.test_gain_se;
    const std::vector<std::string> lines = fit_report_lines(fit);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("verdict: " + std::to_string(fit.points_moved) + " points moved; test log-likelihood +", 0),
              0u)
        << lines[0];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fit_status: converged"), lines.end());
}

// Winners drawn by chance: the history gives no reason to change the set,
// and the verdict says so.
TEST(SetFit, WhenNothingPredictsTheVerdictSaysNothingChanged) {
    simulated::Options o;
    o.races = 3000;
    o.beta = 0;
    o.seed = 8;
    const SetFit fit = fit_formula_set(simulated::races(truth(), o), default_formula_set());
    ASSERT_EQ(fit.error, "");
    EXPECT_FALSE(fit.changed);
    EXPECT_EQ(fit.points_moved, 0);
    EXPECT_EQ(fit_report_lines(fit)[0],
              "verdict: the history gives no reason to change the set: no point moved by more than its standard error");
}

// Out of Newton steps: the verdict says the fit did not converge and the
// report names how it ended.
TEST(SetFit, AFitThatDidNotConvergeSaysSo) {
    SetFitOptions options;
    options.max_iterations = 1;
    const SetFit fit = fit_formula_set(generated(2000, 9), default_formula_set(), options);
    ASSERT_EQ(fit.error, "");
    EXPECT_FALSE(fit.converged());
    const std::vector<std::string> lines = fit_report_lines(fit);
    EXPECT_EQ(lines[0], "verdict: the fit did not converge (iteration limit): the set is not saved unless asked again");
    EXPECT_EQ(lines[1], "fit_status: iteration limit");
}

// Races in which no runner has a turn: the turns' weight has no
// information, and the report says so instead of a standard error.
TEST(SetFit, ATurnWeightWithoutInformationReadsNoInformation) {
    std::vector<FitRace> races;
    for (int r = 0; r < 400; ++r) {
        FitRace race;
        race.date = simulated::date_of(r / 40);
        const int winner = r % 5 < 2 ? 0 : 1 + r % 5;
        for (int d = 0; d < 6; ++d) {
            FitRunner runner;
            if (d == 0) {
                runner.features.count = 1;
                runner.features.index[0] = beaten_fav_add;
                runner.features.value[0] = 1;
            }
            runner.start_rating = d == 0 ? 5 : 0;
            runner.finish = static_cast<int16_t>(d == winner ? 1 : 2 + d);
            race.runners.push_back(runner);
        }
        races.push_back(race);
    }
    const SetFit fit = fit_formula_set(races, default_formula_set());
    ASSERT_EQ(fit.error, "");
    EXPECT_EQ(fit.free_fit.estimate[1 + turn_weight], stats::Estimate::no_information);
    const std::vector<std::string> lines = fit_report_lines(fit);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "turn_weight_se: no information"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "free_fit_status: no information"), lines.end());
}
