// The runs snapshot: each dog's runs once, newest first, with its race's
// facts, up to the day asked for.
#include "history/snapshot.h"

#include "history_fixture.h"

using namespace history;

namespace {

const char* const header =
    "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,comment,price,weight,sex,trainer\n";

struct SnapshotTest : HistoryTest {
    void SetUp() override {
        HistoryTest::SetUp();
        const ImportSummary s = import(std::string(header) +
                                       "2024-03-01,Romford,2,400m,A3,1,Alpha,1,24.10,3.80,11,Led,2.50,30.1,D,T One\n"
                                       "2024-03-01,Romford,2,400m,A3,2,Bravo,2,24.30,3.70,22,,3.00,,,\n"
                                       "2024-03-01,Romford,2,400m,A3,3,Charlie,NR,,,,,4.00,,,\n"
                                       "2024-03-01,Romford,1,400m,A3,1,Bravo,3,24.50,,33,,,,,\n"
                                       "2024-03-01,Romford,1,400m,A3,2,Delta,1,24.20,,11,,2.00,,,\n"
                                       "2024-02-20,Hove,4,515m,A2,5,Alpha,2,30.00,4.10,22,,5.00,,,\n"
                                       "2024-03-05,Romford,1,400m,A3,4,Alpha,F,,,,,6.00,,,\n");
        ASSERT_EQ(s.refused, 0) << refusal_text(s.refusals[0]);
    }
    int64_t dog_id(const char* name) {
        return std::stoll(query(std::string("SELECT id FROM dogs WHERE name = '") + name + "'"));
    }
};

TEST_F(SnapshotTest, EachDogsRunsNewestFirstWithTheirRacesFacts) {
    Result<RunsSnapshot> h = load_runs(*db, tables, day("2024-03-05"));
    ASSERT_TRUE(h) << h.error;
    // The non-runner is left out; every other row is held once.
    EXPECT_EQ(h->runs.size(), 6u);
    EXPECT_EQ(h->starts.size(), 6u);
    const std::span<const PastRun> alpha = runs_of_dog(*h, dog_id("Alpha"));
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_EQ(alpha[0].day, day("2024-03-05"));
    EXPECT_EQ(alpha[1].day, day("2024-03-01"));
    EXPECT_EQ(alpha[2].day, day("2024-02-20"));
    EXPECT_EQ(alpha[2].distance, 515);
    // Bravo ran twice on one day: race 2 is the newer.
    const std::span<const PastRun> bravo = runs_of_dog(*h, dog_id("Bravo"));
    ASSERT_EQ(bravo.size(), 2u);
    EXPECT_EQ(bravo[0].finish, 2);
    EXPECT_EQ(bravo[1].finish, 3);

    const SnapshotStart& start = h->starts[run_index(*h, alpha[1])];
    EXPECT_EQ(start.box, 1);
    EXPECT_FLOAT_EQ(start.price, 2.5f);
    EXPECT_FLOAT_EQ(start.sectional, 3.8f);
    const SnapshotRace& race = h->races[start.race];
    EXPECT_EQ(race.race_no, 2);
    EXPECT_EQ(race.runners, 2);
    EXPECT_FLOAT_EQ(race.winner_time, 24.10f);
    EXPECT_FLOAT_EQ(race.best_sectional, 3.70f);
    EXPECT_FLOAT_EQ(race.chance_sum, 1 / 2.5f + 1 / 3.0f);
    // Race 1 has a runner without a price: no sum of its chances.
    EXPECT_EQ(h->races[h->starts[run_index(*h, bravo[1])].race].chance_sum, 0);

    // The runs before a day leave that day's own runs out.
    EXPECT_EQ(runs_before(*h, dog_id("Alpha"), day("2024-03-01")).size(), 1u);
    EXPECT_EQ(runs_before(*h, dog_id("Alpha"), day("2024-03-02")).size(), 2u);
    EXPECT_TRUE(runs_of_dog(*h, 999999).empty());
}

TEST_F(SnapshotTest, NothingAfterTheLastDayAndAStopIsTold) {
    Result<RunsSnapshot> h = load_runs(*db, tables, day("2024-03-01"));
    ASSERT_TRUE(h) << h.error;
    EXPECT_EQ(runs_of_dog(*h, dog_id("Alpha")).size(), 2u);
    for (const SnapshotRace& r : h->races) EXPECT_LE(r.day, day("2024-03-01"));
    Result<RunsSnapshot> stopped = load_runs(*db, tables, day("2024-03-05"), [](double) { return false; });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.error, "stopped");
}

}  // namespace
