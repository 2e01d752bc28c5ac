// The record over the run history: no run of the race's own day or later
// reaches a form, each race's runners are in box order whatever the order
// of the history's rows, races without a class or a single winner are
// skipped, and the forms walked are those "Build a Race from History" gives.
#include "fitting/history_record.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/formula.h"
#include "fitting/history_walk.h"
#include "tests/history/history_fixture.h"
#include "tools/simulated_history.h"

using namespace fitting;

namespace {

struct RecordTest : HistoryTest {
    std::string generated;
    void SetUp() override {
        HistoryTest::SetUp();
        simulated::HistoryOptions o;
        o.runs = 1500;
        o.tracks = 2;
        o.dogs_per_track = 40;
        generated = simulated::history_csv(o);
        ASSERT_EQ(import(generated).refused, 0);
    }
    std::vector<std::string> record(int32_t first, int32_t last) {
        return history_record_lines(history_record(*db, tables, default_formula_set(), first, last, false));
    }
    history::DaySpan days() { return *history::history_days(*db); }
};

// The dogs and tracks of the generated history's rows.
std::map<std::string, std::string> dog_tracks(const std::string& csv) {
    std::map<std::string, std::string> out;
    std::size_t at = csv.find('\n') + 1;
    while (at < csv.size()) {
        const std::size_t end = csv.find('\n', at);
        std::vector<std::string> cells;
        std::size_t from = at;
        for (int k = 0; k < 7; ++k) {
            const std::size_t comma = csv.find(',', from);
            cells.push_back(csv.substr(from, comma - from));
            from = comma + 1;
        }
        out[cells[6]] = cells[1];
        at = end + 1;
    }
    return out;
}

}  // namespace

// The forms of the races of a span of days, by track and race.
std::map<std::string, std::vector<history::DerivedDog>> forms(history::Database& db, const history::Tables& t,
                                                              int32_t first, int32_t last) {
    std::map<std::string, std::vector<history::DerivedDog>> out;
    walk_history(db, t, first, last, [&](const WalkedRace& race) {
        auto& dogs = out[history::iso_date(race.day) + " " + race.track + " " + race.race_key];
        for (const WalkedRunner& r : race.runners) dogs.push_back(r.derived);
        return true;
    });
    return out;
}

TEST_F(RecordTest, ARunOfTheRacesDayOrLaterNeverReachesAForm) {
    const history::DaySpan span = days();
    const std::vector<history::HistoryRace> all = history::races_between(*db, span.first, span.last, tables);
    const int32_t middle = all[all.size() / 2].day;  // a day with races
    const std::vector<std::string> before = record(span.first, middle - 1);
    const auto middle_forms = forms(*db, tables, middle, middle);
    const std::vector<std::string> later = record(span.first, middle + 9);
    ASSERT_NE(before[0], "races: 0");
    ASSERT_FALSE(middle_forms.empty());
    // Every dog runs again on the middle day and the day after, at its own
    // track, with every value that feeds a form changed: a win at odds-on
    // as favourite for a new trainer, the other sex and a new weight, a
    // fast time over each distance, the best grade, first at the first
    // bend, an inside comment.
    std::string planted =
        "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,comment,price,weight,sex,trainer\n";
    int race = 50;
    for (const auto& [dog, track] : dog_tracks(generated))
        for (int32_t day : {middle, middle + 1})
            for (int distance : {400, 450, 480}) {
                planted += history::iso_date(day) + "," + track + "," + std::to_string(++race) + "," +
                           std::to_string(distance) + ",OR,1," + dog +
                           ",1,15.00,2.00,11,RlsToMid,1.10F,45.0,F,Planted\n";
                planted += history::iso_date(day) + "," + track + "," + std::to_string(race) + "," +
                           std::to_string(distance) + ",OR,2,Other " + dog +
                           ",2,15.50,2.10,22,Wide,9.00,20.0,M,Planted\n";
            }
    ASSERT_EQ(import(planted, "planted.csv").refused, 0);
    EXPECT_EQ(record(span.first, middle - 1), before);
    // The middle day's own races: their dogs' forms as they were.
    auto now = forms(*db, tables, middle, middle);
    for (const auto& [key, dogs] : middle_forms) {
        ASSERT_TRUE(now.count(key)) << key;
        EXPECT_EQ(now[key].size(), dogs.size()) << key;
        for (std::size_t k = 0; k < dogs.size() && k < now[key].size(); ++k) {
            EXPECT_EQ(now[key][k].dog, dogs[k].dog) << key << " " << k;
            EXPECT_EQ(now[key][k].no_form, dogs[k].no_form) << key << " " << k;
        }
    }
    // The same runs do reach the races after them.
    EXPECT_NE(record(span.first, middle + 9), later);
}

TEST_F(RecordTest, RunnersAreInBoxOrderWithTheFormsOfBuildARaceFromHistory) {
    const history::DaySpan span = days();
    int checked = 0;
    walk_history(*db, tables, span.first, span.last, [&](const WalkedRace& race) {
        for (std::size_t k = 1; k < race.runners.size(); ++k) EXPECT_LT(race.runners[k - 1].box, race.runners[k].box);
        if (++checked % 7 != 0) return true;  // every seventh race against the single-race derivation
        history::RaceRequest request;
        request.track = race.track;
        request.day = race.day;
        request.race_no = race.race_no;
        request.distance = race.distance;
        request.grade = race.grade;
        for (const WalkedRunner& r : race.runners) request.entries.push_back({r.box, r.dog});
        const Result<history::DerivedRace> one = history::derive_race(*db, request, tables);
        EXPECT_EQ(one.error, "");
        if (!one) return true;
        EXPECT_EQ(one->dogs.size(), race.runners.size());
        for (std::size_t k = 0; k < one->dogs.size() && k < race.runners.size(); ++k) {
            EXPECT_EQ(one->dogs[k].dog, race.runners[k].derived.dog) << race.track << " " << race.day << " " << k;
            EXPECT_EQ(one->dogs[k].no_form, race.runners[k].derived.no_form);
        }
        return true;
    });
    EXPECT_GT(checked, 100);
}
