// The form model's features on a small history worked by hand: the
// standards and the figures against them, the market's chances with the
// over-round out, the form, the rest, the boxes' and trainers' shares, and
// nothing of the race's own day or later.
#include "fitting/form_features.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/history/history_fixture.h"

using namespace fitting;

namespace {

const char* const header =
    "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,comment,price,weight,sex,trainer\n";

// Romford 400 m: races 1-10 on 1-10 January, each won from box 1 in
// 24.0 + 0.1 x n s (first sectional 3.50 + 0.01 x n) by a dog beating one
// from box 2; then Target (box 3, trainer T Tee) second on the 11th and
// third on the 12th.
std::string fixture() {
    std::string rows = header;
    char line[256];
    for (int n = 1; n <= 10; ++n) {
        std::snprintf(line, sizeof line, "2024-01-%02d,Romford,1,400m,A3,1,Winner %d,1,%.2f,%.2f,11,,2.00,,,\n", n, n,
                      24.0 + 0.1 * n, 3.50 + 0.01 * n);
        rows += line;
        std::snprintf(line, sizeof line, "2024-01-%02d,Romford,1,400m,A3,2,Second %d,2,%.2f,,22,,2.00,,,\n", n, n,
                      24.5 + 0.1 * n);
        rows += line;
    }
    rows += "2024-01-11,Romford,1,400m,A3,1,Winner 11,1,25.10,3.61,11,,2.00,,,\n";
    rows += "2024-01-11,Romford,1,400m,A3,3,Target,2,25.30,3.70,22,,3.00,,,T Tee\n";
    rows += "2024-01-12,Romford,2,400m,A3,1,Winner 12,1,24.50,,11,,1.50,,,\n";
    rows += "2024-01-12,Romford,2,400m,A3,2,Other,2,24.70,,22,,9.00,,,\n";
    rows += "2024-01-12,Romford,2,400m,A3,3,Target,3,24.90,3.60,33,,4.00,,,T Tee\n";
    return rows;
}

struct FeaturesTest : HistoryTest {
    history::RunsSnapshot h;
    void load(const std::string& more = "") {
        const history::ImportSummary s = import(fixture() + more);
        ASSERT_EQ(s.refused, 0) << history::refusal_text(s.refusals[0]);
        Result<history::RunsSnapshot> r = history::load_runs(*db, tables, day("2024-12-31"));
        ASSERT_TRUE(r) << r.error;
        h = std::move(*r);
    }
    int64_t id(const char* table, const char* name) {
        return std::stoll(query(std::string("SELECT id FROM ") + table + " WHERE name = '" + name + "'"));
    }
    Features target_on(const char* date, int distance = 480, int race_class = 4) {
        FeatureTracker t = start_features(h);
        advance_features(t, day(date));
        RaceFacts race{day(date), id("tracks", "Romford"), distance, race_class};
        return runner_features(t, race, 3, history::runs_before(h, id("dogs", "Target"), day(date)));
    }
};

TEST_F(FeaturesTest, StandardsAreMediansOfAtLeastTenEarlierWinnersTimes) {
    load();
    FeatureTracker t = start_features(h);
    const int64_t romford = id("tracks", "Romford");
    advance_features(t, day("2024-01-10"));  // nine races before it
    EXPECT_TRUE(std::isnan(time_standard(t, romford, 400)));
    advance_features(t, day("2024-01-11"));  // ten: 24.1 .. 25.0
    EXPECT_NEAR(time_standard(t, romford, 400), (24.5 + 24.6) / 2, 1e-5);
    EXPECT_NEAR(sectional_standard(t, romford, 400), (3.55 + 3.56) / 2, 1e-5);
    advance_features(t, day("2024-01-12"));  // eleven: 24.1 .. 25.1
    EXPECT_NEAR(time_standard(t, romford, 400), 24.6, 1e-5);
    EXPECT_NEAR(sectional_standard(t, romford, 400), 3.56, 1e-5);
    EXPECT_TRUE(std::isnan(time_standard(t, romford, 480)));
    // Each run's figure is against the standard before its own day.
    const std::span<const history::PastRun> runs = history::runs_of_dog(h, id("dogs", "Target"));
    ASSERT_EQ(runs.size(), 2u);
    advance_features(t, day("2024-01-13"));
    EXPECT_NEAR(t.speed[history::run_index(h, runs[0])], (24.6 - 24.9) / 24.6 * 100, 1e-4);
    EXPECT_NEAR(t.speed[history::run_index(h, runs[1])], (24.55 - 25.3) / 24.55 * 100, 1e-4);
    EXPECT_NEAR(t.early[history::run_index(h, runs[1])], (3.555 - 3.70) / 3.555 * 100, 1e-4);
}

TEST_F(FeaturesTest, ARunnersFeaturesWorkedByHand) {
    load();
    const Features f = target_on("2024-01-13");
    const double ln_chance_12 = std::log(0.25 / (1 / 1.5 + 1 / 9.0 + 0.25));
    const double ln_chance_11 = std::log((1 / 3.0) / (1 / 2.0 + 1 / 3.0));
    EXPECT_NEAR(f[f_market], (ln_chance_12 + ln_chance_11) / 2, 1e-5);
    EXPECT_EQ(f[f_market_none], 0);
    const double speed_12 = (24.6 - 24.9) / 24.6 * 100, speed_11 = (24.55 - 25.3) / 24.55 * 100;
    EXPECT_NEAR(f[f_speed_best], speed_12, 1e-4);
    EXPECT_NEAR(f[f_speed_mean], (speed_12 + speed_11) / 2, 1e-4);
    EXPECT_EQ(f[f_speed_none], 0);
    EXPECT_NEAR(f[f_early_sectional], ((3.56 - 3.60) / 3.56 * 100 + (3.555 - 3.70) / 3.555 * 100) / 2, 1e-4);
    EXPECT_TRUE(std::isnan(f[f_early_bend]));
    EXPECT_EQ(f[f_early_none], 0);
    EXPECT_NEAR(f[f_beaten], (0.4 + 0.2) / 2, 1e-5);
    EXPECT_NEAR(f[f_finish], 2.5, 1e-9);
    EXPECT_EQ(f[f_wins], 0);
    EXPECT_EQ(f[f_class_change], 4 - 3);
    EXPECT_NEAR(f[f_rest], std::log(2.0), 1e-9);
    EXPECT_EQ(f[f_rest_short], 1);
    EXPECT_EQ(f[f_rest_long], 0);
    EXPECT_NEAR(f[f_distance_change], std::log(480.0 / 400), 1e-9);
    // 12 races of 25 runners: k = 25/12; box 3 ran twice and never won;
    // the trainer's two runs at the track alike.
    const double k = 25.0 / 12;
    EXPECT_NEAR(f[f_box], std::log(1 / (2 + k) * k), 1e-9);
    EXPECT_NEAR(f[f_trainer], std::log(1 / (2 + k) * k), 1e-9);
    EXPECT_EQ(f[f_no_form], 0);
}

TEST_F(FeaturesTest, FallbacksAndTheNoFormDog) {
    load();
    // Sixty-one days on: long rest, and the trainer's year still holds both runs.
    Features f = target_on("2024-03-13", 400, 3);
    EXPECT_EQ(f[f_rest_short], 0);
    EXPECT_EQ(f[f_rest_long], 1);
    EXPECT_EQ(f[f_class_change], 0);
    EXPECT_EQ(f[f_distance_change], 0);
    // A year and more on, the trainer's runs are out of the window: nothing known.
    f = target_on("2025-01-12");
    EXPECT_EQ(f[f_trainer], 0);
    // Before the 11th Target has no run: only its box and the mark.
    f = target_on("2024-01-11");
    EXPECT_EQ(f[f_no_form], 1);
    for (int k = 0; k < feature_count; ++k) {
        if (k == f_no_form || k == f_box) continue;
        EXPECT_TRUE(std::isnan(f[k])) << feature_name(k);
    }
    // The winner of race 1 on the 2nd: no standard yet, no sectional figure,
    // its bend instead; its win counts for the beaten time as 0.
    FeatureTracker t = start_features(h);
    advance_features(t, day("2024-01-02"));
    f = runner_features(t, RaceFacts{day("2024-01-02"), id("tracks", "Romford"), 400, 3}, 1,
                        history::runs_before(h, id("dogs", "Winner 1"), day("2024-01-02")));
    EXPECT_EQ(f[f_speed_none], 1);
    EXPECT_TRUE(std::isnan(f[f_early_sectional]));
    EXPECT_EQ(f[f_early_bend], 1);
    EXPECT_EQ(f[f_beaten], 0);
    EXPECT_EQ(f[f_wins], 1);
    EXPECT_NEAR(f[f_market], std::log(0.5 / (0.5 + 0.5)), 1e-9);
}

TEST_F(FeaturesTest, ARunOnTheRacesOwnDayNeverReachesIt) {
    load();
    const Features before = target_on("2024-01-13");
    // Target runs and wins again on the 13th, on the race's own day, with
    // new standards and box counts from the same day's races.
    load("2024-01-13,Romford,1,400m,A3,3,Target,1,23.00,3.00,11,,1.10,,,T Tee\n"
         "2024-01-13,Romford,1,400m,A3,1,Loser,2,30.00,4.00,22,,20.00,,,\n");
    const Features after = target_on("2024-01-13");
    for (int k = 0; k < feature_count; ++k) {
        if (std::isnan(before[k])) {
            EXPECT_TRUE(std::isnan(after[k])) << feature_name(k);
        } else {
            EXPECT_EQ(before[k], after[k]) << feature_name(k);
        }
    }
}

TEST(FeatureNames, EachNameIsItsFeature) {
    for (int k = 0; k < feature_count; ++k) EXPECT_EQ(feature_of(feature_name(k)), k);
    EXPECT_EQ(feature_of("speed"), -1);
}

}  // namespace
