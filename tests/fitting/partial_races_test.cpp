// Races held in part (known only through form guides' rows) are left out
// of what the walk over the history counts and fits, and told as left
// out; their runs are still the earlier form of the races after them.  A
// history of the first version, which has no mark of them, is read as it
// stands.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "first_version_history.h"
#include "engine/formula.h"
#include "fitting/form_model.h"
#include "fitting/history_record.h"
#include "fitting/history_walk.h"
#include "tests/history/history_fixture.h"

using namespace fitting;

namespace {

const char* const GUIDE =
    "Dog Name,Sex,PLC,BOX,WGT,DIST,DATE,TRACK,G,TIME,WIN,BON,1 SEC,2 SEC,3 SEC,MGN,W/2G,PIR,SP,TRAINER\n"
    // One race of 20 December seen through two of its dogs, one the winner.
    "1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,Beta Star,11,3.20,J Doe\n"
    "2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,Alpha Bolt,22,1.50,A Roe\n";

// A whole race before it and one after it with Alpha Bolt (one dog, as
// the guide first wrote its name).
const char* const RESULTS =
    "date,track,race,distance,grade,box,dog,finish,time,sectional,price\n"
    "2026-12-13,Sandown Park,2,515,Grade 5,1,Cobalt,1,29.90,5.35,2.00\n"
    "2026-12-13,Sandown Park,2,515,Grade 5,2,Dusk,2,30.10,5.45,3.00\n"
    "2026-12-27,Sandown Park,3,515,Grade 5,1,Alpha Bolt,2,29.90,5.40,2.50\n"
    "2026-12-27,Sandown Park,3,515,Grade 5,2,Cobalt,1,29.85,5.38,3.00\n"
    "2026-12-27,Sandown Park,3,515,Grade 5,3,Dusk,3,30.20,5.50,4.00\n";

struct PartialRaces : HistoryTest {
    void SetUp() override {
        HistoryTest::SetUp();
        tables.track_of_alias = {{"san", "Sandown Park"}};
        ASSERT_EQ(import(GUIDE, "Race 1 - SAN - 5 January 2027.csv").added, 2);
        ASSERT_EQ(import(RESULTS).added, 5);
    }
};

}  // namespace

TEST_F(PartialRaces, AreLeftOutOfTheWalkAndStillGiveForm) {
    std::vector<std::string> walked;
    std::string alpha_form;  // per walked race of Alpha Bolt: whether it had an earlier run
    const WalkSummary s = walk_history(*db, tables, day("2026-12-01"), day("2026-12-31"), [&](const WalkedRace& r) {
        walked.push_back(history::iso_date(r.day));
        for (const WalkedRunner& x : r.runners)
            if (x.dog == "ALPHA BOLT") alpha_form += x.derived.no_form ? "none;" : "form;";
        return true;
    });
    EXPECT_EQ(s.races, 3);
    EXPECT_EQ(s.partial, 1);
    EXPECT_EQ(s.walked, 2);
    EXPECT_EQ(walked, (std::vector<std::string>{"2026-12-13", "2026-12-27"}));
    EXPECT_EQ(alpha_form, "form;") << "the guide's run is Alpha Bolt's form on 27 December";

    // The snapshot marks the race and gives no field figures for it.
    Result<history::RunsSnapshot> h = history::load_runs(*db, tables, day("2026-12-31"));
    ASSERT_TRUE(h) << h.error;
    const auto partial = std::find_if(h->races.begin(), h->races.end(),
                                      [](const history::SnapshotRace& r) { return r.partial; });
    ASSERT_NE(partial, h->races.end());
    EXPECT_EQ(std::count_if(h->races.begin(), h->races.end(), [](const auto& r) { return r.partial; }), 1);
    EXPECT_EQ(partial->runners, 2);
    EXPECT_EQ(partial->chance_sum, 0) << "both dogs priced, but not the whole field";
    EXPECT_EQ(partial->best_sectional, 0);
    EXPECT_FLOAT_EQ(partial->winner_time, 29.80f);

    // The form model's races and the record: the same two, the race held
    // in part neither counted nor among the unclassed.
    const ModelRaces m = model_races(*h, nullptr, day("2026-12-01"), day("2026-12-31"));
    EXPECT_EQ(m.races.size(), 2u);
    EXPECT_EQ(m.partial, 1);
    EXPECT_EQ(m.unclassed, 0);
    const HistoryRecord record =
        history_record(*db, tables, default_formula_set(), day("2026-12-01"), day("2026-12-31"), false);
    EXPECT_EQ(record.races.size(), 2u);
    EXPECT_EQ(record.partial, 1);
    EXPECT_EQ(record.unclassed, 0);
    const std::vector<std::string> lines = history_record_lines(record);
    EXPECT_EQ(lines.back(), "partial_races_left_out: 1");
    bool stopped = true;
    int64_t left_out = 0;
    EXPECT_EQ(history_fit_races(*db, tables, default_formula_set(), stopped, {}, &left_out).size(), 2u);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(left_out, 1);
    // Dates without the race held in part say nothing of it.
    const HistoryRecord later =
        history_record(*db, tables, default_formula_set(), day("2026-12-21"), day("2026-12-31"), false);
    EXPECT_EQ(later.partial, 0);
    EXPECT_EQ(history_record_lines(later).back().rfind("no_form_dogs: ", 0), 0u);
}

TEST_F(PartialRaces, AHistoryOfTheFirstVersionIsWalkedAsItStands) {
    db.reset();
    make_first_version_history("HISTORY.DB");
    if (HasFatalFailure()) return;
    Result<history::DatabasePtr> o = history::open_history("HISTORY.DB", history::OpenMode::read);
    ASSERT_EQ(o.error, "");
    Result<history::RunsSnapshot> snap = history::load_runs(**o, tables, day("2026-12-31"));
    ASSERT_TRUE(snap) << snap.error;
    EXPECT_EQ(snap->races.size(), 3u);
    for (const history::SnapshotRace& r : snap->races) EXPECT_FALSE(r.partial);
    const WalkSummary s = walk_history(*snap, day("2026-12-01"), day("2026-12-31"), [](const WalkedRace&) { return true; });
    EXPECT_EQ(s.partial, 0);
    EXPECT_EQ(s.walked, 3);
    EXPECT_EQ(query("PRAGMA user_version"), "1");
}
