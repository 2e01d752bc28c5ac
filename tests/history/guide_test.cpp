// Australian form guides: read row by row (dogs opened by "N. NAME",
// continuation rows, reserves, a damaged row refused alone), their runs
// written into the history as held in part, the first read standing, and
// the race named by the guide's file name.
#include <sqlite3.h>

#include "first_version_history.h"
#include "history/guide.h"
#include "history_fixture.h"

using namespace history;

namespace {

const char* const HEADER =
    "Dog Name,Sex,PLC,BOX,WGT,DIST,DATE,TRACK,G,TIME,WIN,BON,1 SEC,2 SEC,3 SEC,MGN,W/2G,PIR,SP,TRAINER\n";

// Rug 1 with two runs, rug 2 with one (the race of rug 1's first run),
// rug 3 whose second run has a bad box (refused) and third a bad margin
// (dropped), rug 9 a reserve, rug 10 with no run.
const char* const ROWS =
    "1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,17.20,23.90,3.5,Beta Star,11,3.20,J Doe\n"
    ",D,3,2,32.0,515,2026-12-13,SAN,Grade 5 Heat,30.10,29.90,29.60,5.50,,,2.0,Gamma Ray,33,$4.50,J Doe\n"
    "2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,Alpha Bolt,22,1.50,A Roe\n"
    "3. GAMMA RAY,D,1,5,30.0,460,2026-12-18,W/PK,Mixed 4/5,26.10,26.10,26.00,,,,4.0,Delta,4,5.00,\n"
    ",D,4,12,30.0,460,2026-12-11,W/PK,Mixed 4/5,26.x,26.20,26.00,,,,1.0,Delta,5,7.00,\n"
    ",D,2,6,30.0,460,2026-12-04,W/PK,Mixed 4/5,26.40,26.30,26.00,,,,lots,Delta,,9.00,\n"
    "9. RESERVE ONE,B,5,8,26.0,515,2026-12-19,SAN,Grade 6,30.50,29.90,29.70,,,,6.0,Zed,6,11.00,\n"
    "10. LATE ENTRY,D,,,,,,,,,,,,,,,,,,\n";

struct GuideTest : HistoryTest {
    void SetUp() override {
        HistoryTest::SetUp();
        tables.track_of_alias = {{"san", "Sandown Park"}, {"w/pk", "Wentworth Park"}};
    }
    ImportSummary import_guide_text(const std::string& text, const std::string& name = "Race 1 - SAN - 5 January 2027.csv") {
        return import(text, name);
    }
};

}  // namespace

TEST_F(GuideTest, AGuideIsReadRowByRow) {
    ASSERT_TRUE(is_guide(std::string(HEADER) + ROWS));
    EXPECT_TRUE(is_guide("\r\n\xEF\xBB\xBF" "dog name,plc\n"));
    EXPECT_FALSE(is_guide("date,track,race,dog,box,finish\n"));
    const Guide g = read_guide(std::string(HEADER) + ROWS, "G.csv", tables);
    ASSERT_FALSE(g.error);
    struct Dog {
        int rug;
        const char* name;
        int line;
    };
    ASSERT_EQ(g.dogs.size(), 5u);
    const Dog dogs[] = {{1, "ALPHA BOLT", 2}, {2, "BETA STAR", 4}, {3, "GAMMA RAY", 5}, {9, "RESERVE ONE", 8},
                        {10, "LATE ENTRY", 9}};
    for (std::size_t k = 0; k < g.dogs.size(); ++k) {
        EXPECT_EQ(g.dogs[k].rug, dogs[k].rug);
        EXPECT_EQ(g.dogs[k].name, dogs[k].name);
        EXPECT_EQ(g.dogs[k].line, dogs[k].line);
    }
    // Each row one past run of the dog above it; the damaged row alone
    // refused, a bad value of an optional column left out of its run.
    ASSERT_EQ(g.refusals.size(), 1u);
    EXPECT_EQ(refusal_text(g.refusals[0]), "G.csv: line 6: column BOX: a box is 1 to 10: \"12\"");
    ASSERT_EQ(g.drops.size(), 1u);
    EXPECT_EQ(refusal_text(g.drops[0]), "G.csv: line 7: column MGN: a margin is a number of lengths 0 to 99: \"lots\"");
    struct Run {
        int line, rug;
        const char* dog;
        const char* date;
        const char* track;
        int finish, box;
    };
    const Run runs[] = {{2, 1, "ALPHA BOLT", "2026-12-20", "Sandown Park", 1, 4},
                        {3, 1, "ALPHA BOLT", "2026-12-13", "Sandown Park", 3, 2},
                        {4, 2, "BETA STAR", "2026-12-20", "Sandown Park", 2, 1},
                        {5, 3, "GAMMA RAY", "2026-12-18", "Wentworth Park", 1, 5},
                        {7, 3, "GAMMA RAY", "2026-12-04", "Wentworth Park", 2, 6},
                        {8, 9, "RESERVE ONE", "2026-12-19", "Sandown Park", 5, 8}};
    ASSERT_EQ(g.runs.size(), std::size(runs));
    for (std::size_t k = 0; k < g.runs.size(); ++k) {
        const GuideRun& r = g.runs[k];
        EXPECT_EQ(r.line, runs[k].line);
        EXPECT_EQ(r.rug, runs[k].rug) << r.line;
        EXPECT_EQ(r.dog, runs[k].dog) << r.line;
        EXPECT_EQ(iso_date(r.day), runs[k].date) << r.line;
        EXPECT_EQ(r.track, runs[k].track) << r.line;
        EXPECT_EQ(r.finish.position, runs[k].finish) << r.line;
        EXPECT_EQ(r.box, runs[k].box) << r.line;
    }
    const GuideRun& first = g.runs[0];
    EXPECT_EQ(first.distance, 515);
    EXPECT_EQ(first.grade, "Grade 5");
    EXPECT_DOUBLE_EQ(first.weight, 32.1);
    EXPECT_EQ(first.sex, 'M');
    EXPECT_DOUBLE_EQ(first.time, 29.80);
    EXPECT_DOUBLE_EQ(first.winner_time, 29.80);
    EXPECT_DOUBLE_EQ(first.best_time, 29.55);
    EXPECT_DOUBLE_EQ(first.sectional, 5.41);
    EXPECT_DOUBLE_EQ(first.sectional2, 17.20);
    EXPECT_DOUBLE_EQ(first.sectional3, 23.90);
    EXPECT_EQ(first.margin, 3.5);
    EXPECT_EQ(first.other_dog, "Beta Star");
    EXPECT_EQ(first.bends, "11");
    EXPECT_DOUBLE_EQ(first.price, 3.20);
    EXPECT_EQ(first.trainer, "J Doe");
    EXPECT_DOUBLE_EQ(g.runs[1].price, 4.50) << "a price written with a dollar sign";
    EXPECT_EQ(g.runs[4].bends, std::nullopt);
    EXPECT_EQ(g.runs[4].margin, std::nullopt);
    EXPECT_DOUBLE_EQ(g.runs[4].time, 26.40);
}

TEST_F(GuideTest, ColumnsByNameInAnyOrderAndCase) {
    const std::string shuffled =
        "trainer,sp,pir,w/2g,mgn,3 sec,2 sec,1 sec,bon,win,time,g,track,date,dist,wgt,box,plc,sex,DOG NAME\n"
        "J Doe,3.20,11,Beta Star,3.5,23.90,17.20,5.41,29.55,29.80,29.80,Grade 5,SAN,2026-12-20,515,32.1,4,1,D,"
        "1. ALPHA BOLT\n";
    const Guide a = read_guide(std::string(HEADER) + ROWS, "a", tables);
    const Guide b = read_guide(shuffled, "b", tables);
    ASSERT_EQ(b.runs.size(), 1u);
    EXPECT_EQ(b.refusals.size(), 0u);
    const GuideRun &x = a.runs[0], &y = b.runs[0];
    EXPECT_EQ(std::tie(x.dog, x.day, x.track, x.distance, x.grade, x.box, x.weight, x.time, x.winner_time, x.best_time,
                       x.sectional, x.sectional2, x.sectional3, x.margin, x.other_dog, x.bends, x.price, x.trainer),
              std::tie(y.dog, y.day, y.track, y.distance, y.grade, y.box, y.weight, y.time, y.winner_time, y.best_time,
                       y.sectional, y.sectional2, y.sectional3, y.margin, y.other_dog, y.bends, y.price, y.trainer));
}

TEST_F(GuideTest, DamagedRowsAndFilesAreRefusedWithFileLineAndColumn) {
    struct Case {
        const char* rows;
        const char* refusal;
        std::size_t runs;  // taken besides
    };
    for (const Case& c : {
             Case{"1. A,D,1,11,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n", "G: line 2: column BOX: a box is 1 to 10: \"11\"", 0},
             {"1. A,D,X,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n,D,1,1,30,515,2026-12-13,SAN,5,29.8,,,,,,,,,,\n",
              "G: line 2: column PLC: ", 1},
             {"1. A,D,1,1,30,515,20/13/2026,SAN,5,29.8,,,,,,,,,,\n",
              "G: line 2: column DATE: a date is 2020-02-15, 15/02/2020 or Saturday 15th February 2020: \"20/13/2026\"", 0},
             {"1. A,D,1,1,30,515,2026-12-20,,5,29.8,,,,,,,,,,\n", "G: line 2: column TRACK: no track", 0},
             {"A,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n,D,1,1,30,515,2026-12-13,SAN,5,29.8,,,,,,,,,,\n"
              "2. B,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n",
              "G: line 2: column Dog Name: a dog of the race is written \"N. NAME\": \"A\"", 1},
             {"11. A,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n", "G: line 2: column Dog Name: a rug is 1 to 10: \"11. A\"", 0},
             {"1. A,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n1. B,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n",
              "G: line 3: column Dog Name: rug 1 is that of line 2: \"1. B\"", 1},
             {",D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n", "G: line 2: column Dog Name: a run before the first dog", 0},
             {"1. A,D,1,1,30,515,2026-12-20,SAN,5\n", "G: line 2: a row of 9 fields; the header has 20", 0},
         }) {
        const Guide g = read_guide(std::string(HEADER) + c.rows, "G", tables);
        ASSERT_FALSE(g.error) << c.rows;
        ASSERT_FALSE(g.refusals.empty()) << c.rows;
        EXPECT_EQ(refusal_text(g.refusals[0]).substr(0, std::string(c.refusal).size()), c.refusal);
        EXPECT_EQ(g.runs.size(), c.runs) << c.rows;
    }
    // A bad value of any other column is dropped, once each, and the run goes in.
    const Guide dropped = read_guide(std::string(HEADER) + "1. A,X,1,1,99,5,2026-12-20,SAN,5,0.5x,1x,2x,3x,4x,5x,lots,W,9x,0.5,\n",
                                     "G", tables);
    ASSERT_EQ(dropped.refusals.size(), 0u);
    ASSERT_EQ(dropped.runs.size(), 1u);
    std::string columns;
    for (const RowRefusal& d : dropped.drops) columns += d.column + ";";
    EXPECT_EQ(columns, "DIST;TIME;WIN;BON;1 SEC;2 SEC;3 SEC;MGN;PIR;SP;WGT;Sex;");
    const GuideRun& run = dropped.runs[0];
    EXPECT_EQ(std::tie(run.distance, run.time, run.winner_time, run.price, run.weight, run.sex),
              std::tuple(0, 0.0, 0.0, 0.0, 0.0, '\0'));
    // The rows of a dog whose own row is refused go with it.
    const Guide g = read_guide(std::string(HEADER) + "1. A,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n"
                                                    "1. B,D,1,1,30,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n"
                                                    ",D,1,1,30,515,2026-12-13,SAN,5,29.8,,,,,,,,,,\n",
                               "G", tables);
    ASSERT_EQ(g.refusals.size(), 2u);
    EXPECT_EQ(refusal_text(g.refusals[1]), "G: line 4: column Dog Name: its dog's row (line 3) was refused");
    EXPECT_EQ(refusal_text(*read_guide("Dog Name,PLC,DATE\n", "G", tables).error), "G: no column for box, track");
}

TEST_F(GuideTest, RunsGoInHeldInPartAndTheFirstReadStands) {
    ImportSummary s = import_guide_text(std::string(HEADER) + ROWS);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.added, 6);
    EXPECT_EQ(s.refused, 1);
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(s.refusals[0].file, "Race 1 - SAN - 5 January 2027.csv");
    EXPECT_EQ(s.refusals[0].line, 6);
    EXPECT_EQ(s.dropped, 1);
    ASSERT_EQ(s.dropped_by_reason.size(), 1u);
    EXPECT_EQ(s.dropped_by_reason[0], (ReasonCount{"MGN", "a margin is a number of lengths 0 to 99", 1}));
    ASSERT_EQ(s.refused_by_reason.size(), 1u);
    EXPECT_EQ(s.refused_by_reason[0], (ReasonCount{"BOX", "a box is 1 to 10", 1}));
    // Alpha Bolt and Beta Star ran in one race: day, track, distance and winner's time.
    EXPECT_EQ(query("SELECT count(*) FROM races"), "5");
    EXPECT_EQ(query("SELECT group_concat(name, '+') FROM (SELECT d.name FROM runs u JOIN dogs d ON d.id = u.dog_id"
                    " JOIN races r ON r.id = u.race_id WHERE r.race_key = '515m 29.80' ORDER BY u.box)"),
              "BETA STAR+ALPHA BOLT");
    EXPECT_EQ(query("SELECT group_concat(DISTINCT partial) FROM races"), "1");
    EXPECT_EQ(query("SELECT name FROM tracks ORDER BY name LIMIT 1"), "Sandown Park");
    // No favourite by the shortest price (1.50) and no rank by sectional.
    EXPECT_EQ(query("SELECT sum(favourite) FROM runs"), "0");
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE sectional_rank IS NOT NULL"), "0");
    // The figures a guide adds are kept.
    EXPECT_EQ(query("SELECT printf('%.2f %.2f %.1f %s %.2f %.2f %.2f', winner_time, best_time, margin, other_dog,"
                    " sectional, sectional2, sectional3) FROM runs WHERE source_line = 2"),
              "29.80 29.55 3.5 Beta Star 5.41 17.20 23.90");
    // Another guide (of another race) with Beta Star's run again, other
    // values, and a new one: the run held stands.
    s = import_guide_text(std::string(HEADER) +
                              "4. BETA STAR,B,1,1,27.5,515,2026-12-20,San,Grade 5,29.99,29.99,29.55,5.30,,,1,Q,22,9.00,\n"
                              ",B,4,3,27.5,515,2026-11-20,SAN,Grade 5,30.20,29.90,29.55,5.30,,,1,Q,44,9.00,\n",
                          "Race 2 - SAN - 5 January 2027.csv");
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.held, 1);
    EXPECT_EQ(query("SELECT printf('%.2f', time) FROM runs u JOIN dogs d ON d.id = u.dog_id WHERE d.name = 'BETA STAR'"
                    " AND u.day = " + std::to_string(day("2026-12-20"))),
              "30.04");
    // The same file again adds nothing.
    s = import_guide_text(std::string(HEADER) + ROWS);
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.held, 6);
}

TEST_F(GuideTest, ARunAResultsFileHoldsStandsAgainstTheGuide) {
    ASSERT_EQ(import("date,track,race,distance,box,dog,finish,time\n"
                     "2026-12-20,Sandown Park,4,515,4,Alpha Bolt,2,29.99\n")
                  .added,
              1);
    const ImportSummary s = import_guide_text(std::string(HEADER) + ROWS);
    EXPECT_EQ(s.added, 5);
    EXPECT_EQ(s.held, 1);
    EXPECT_EQ(query("SELECT group_concat(printf('%d %.2f', finish, time)) FROM runs u JOIN dogs d ON d.id = u.dog_id"
                    " WHERE d.name_key = 'alpha bolt' AND u.day = " + std::to_string(day("2026-12-20"))),
              "2 29.99");
}

TEST_F(GuideTest, TurnsOfARaceHeldInPartComeFromPositionsInRunningOnly) {
    ASSERT_EQ(import_guide_text(std::string(HEADER) + ROWS).added, 6);
    RaceRequest r{"Sandown Park", day("2027-01-05"), 1, 515, "Grade 5", {{1, "Alpha Bolt"}, {2, "Gamma Ray"}}};
    const Result<DerivedRace> d = derive_race(*db, r, tables);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d->dogs[0].dog.turns[1], 1);
    EXPECT_EQ(d->dogs[0].dog.turns[2], 3);
    EXPECT_EQ(d->dogs[0].dog.turns[3], 4);
    // Gamma Ray's last two runs: PIR 4, then none (with a first sectional none either).
    EXPECT_EQ(d->dogs[1].dog.turns[1], 4);
    EXPECT_EQ(d->dogs[1].dog.turns[2], 4);
    EXPECT_EQ(d->dogs[0].dog.beaten_fav[0], 'N');
    EXPECT_EQ(d->dogs[1].dog.shipper[0], 'Y');
    EXPECT_EQ(d->dogs[0].dog.shipper[0], 'N');
}

TEST_F(GuideTest, TheRaceOfAGuidesFileName) {
    struct Case {
        const char* name;
        int race_no;
        const char* track;
        const char* date;
    };
    for (const Case& c : {
             Case{"Race 3 - W_PK - 5 January 2027.csv", 3, "Wentworth Park", "2027-01-05"},
             {"guides/Race 12 - SAN - 28 Feb 2027.CSV", 12, "Sandown Park", "2027-02-28"},
             {"race 1 - Angle Park - 1 March 2027.csv", 1, "Angle Park", "2027-03-01"},
             {"Race 1 - SAN - 31 February 2027.csv", 0, "", ""},
             {"Race X - SAN - 1 March 2027.csv", 0, "", ""},
             {"Race 1 - SAN.csv", 0, "", ""},
             {"Race 1 - SAN - 1 March 2027.txt", 0, "", ""},
             {"Race 1 - SAN - 1 March 2027 - 2.csv", 0, "", ""},
             {"GUIDE.csv", 0, "", ""},
         }) {
        const auto n = guide_file_name(c.name, tables);
        EXPECT_EQ(n.has_value(), c.race_no != 0) << c.name;
        if (!n || !c.race_no) continue;
        EXPECT_EQ(n->race_no, c.race_no) << c.name;
        EXPECT_EQ(n->track, c.track) << c.name;
        EXPECT_EQ(iso_date(n->day), c.date) << c.name;
    }
}

TEST_F(GuideTest, AHistoryOfTheFirstVersionIsUpgradedWhenImportedInto) {
    db.reset();
    make_first_version_history("HISTORY.DB");
    if (HasFatalFailure()) return;
    // Read as it stands...
    ASSERT_EQ(open_history("HISTORY.DB", OpenMode::read).error, "");
    EXPECT_EQ(query("PRAGMA user_version"), "1");
    // ...and brought to this version by an import.
    Result<DatabasePtr> o = open_history("HISTORY.DB", OpenMode::import);
    ASSERT_EQ(o.error, "");
    db = std::move(*o);
    EXPECT_EQ(query("PRAGMA user_version"), "2");
    EXPECT_EQ(import_guide_text(std::string(HEADER) + ROWS).added, 6);
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE winner_time > 0"), "6");
    db.reset();
    sqlite3* h = nullptr;
    sqlite3_open("HISTORY.DB", &h);
    sqlite3_exec(h, "PRAGMA user_version = 3", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    EXPECT_EQ(open_history("HISTORY.DB", OpenMode::import).error, "HISTORY.DB: a run history of another version (3)");
}

// A results file's row of a run a guide holds in part takes the guide
// run's place: the race's number and whole field from the results file,
// the figures only a guide gives kept.  Either order of import leaves the
// same history.
TEST_F(GuideTest, AResultsRowTakesTheGuideRunsPlaceInEitherOrder) {
    const std::string results =
        "date,track,race,distance,grade,box,dog,finish,time,price\n"
        "2026-12-20,Sandown Park,4,515,Grade 5,4,Alpha Bolt,1,29.80,3.20\n"
        "2026-12-20,Sandown Park,4,515,Grade 5,1,Beta Star,2,30.04,1.50\n"
        "2026-12-20,Sandown Park,4,515,Grade 5,2,Cobalt,3,30.30,6.00\n";
    const std::string guide = std::string(HEADER) + ROWS;
    // Every run of the history, and the races and those held in part.
    auto history = [&] {
        return query("SELECT group_concat(x, ' | ') FROM (SELECT d.name_key || ' ' || r.race_key || ' ' || r.race_no"
                     " || ' ' || r.partial || ' ' || coalesce(u.finish, '-') || ' ' || printf('%.2f', u.time) || ' '"
                     " || printf('%.2f', coalesce(u.price, 0)) || ' fav ' || u.favourite || ' ' ||"
                     " printf('%.2f %.2f', coalesce(u.winner_time, 0), coalesce(u.best_time, 0)) || ' ' ||"
                     " coalesce(u.margin, '-') || ' ' || coalesce(u.other_dog, '-') AS x"
                     " FROM runs u JOIN dogs d ON d.id = u.dog_id JOIN races r ON r.id = u.race_id"
                     " ORDER BY u.day, d.name_key)") +
               " / races " + query("SELECT count(*) || ' partial ' || sum(partial) FROM races");
    };
    ImportSummary s = import_guide_text(guide);
    ASSERT_EQ(s.added, 6);
    s = import(results);
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(s.held, 0);
    EXPECT_EQ(s.from_guides, 2);
    const std::string guide_first = history();
    // One run of each dog that day, in the results' race; the favourite
    // by the field's shortest price; the guide's race of two is gone, its
    // other races (of dogs the results file does not name) stand.
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE day = " + std::to_string(day("2026-12-20"))), "3");
    EXPECT_EQ(query("SELECT count(*) FROM races WHERE race_key = '515m 29.80'"), "0");
    EXPECT_EQ(query("SELECT count(*) FROM races WHERE partial = 1"), "4");
    EXPECT_EQ(query("SELECT d.name FROM runs u JOIN dogs d ON d.id = u.dog_id WHERE u.favourite = 1"), "BETA STAR");
    EXPECT_EQ(query("SELECT printf('%d %d %.1f %s', r.race_no, u.finish, u.margin, u.other_dog) FROM runs u"
                    " JOIN races r ON r.id = u.race_id JOIN dogs d ON d.id = u.dog_id"
                    " WHERE d.name_key = 'alpha bolt' AND u.day = " + std::to_string(day("2026-12-20"))),
              "4 1 3.5 Beta Star");
    // The results file again: held, nothing more taken.
    s = import(results);
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.held, 3);
    EXPECT_EQ(s.from_guides, 0);
    EXPECT_EQ(history(), guide_first);
    // A history that came to hold both (as one imported before this rule
    // could): the results file read again lets the guide's run go.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open("HISTORY.DB", &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO races(day, track_id, race_key, key_lower, race_no, numbered, partial)"
                           " SELECT day, track_id, '515m 30.30', '515m 30.30', 0, 0, 1 FROM races WHERE race_key = '4';"
                           "INSERT INTO runs(race_id, dog_id, day, track_id, box, ran, finish, time)"
                           " SELECT (SELECT id FROM races WHERE race_key = '515m 30.30'), dog_id, day, track_id, box,"
                           " ran, finish, time FROM runs WHERE dog_id = (SELECT id FROM dogs WHERE name_key = 'cobalt')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
    s = import(results);
    EXPECT_EQ(s.held, 3);
    EXPECT_EQ(s.from_guides, 1);
    EXPECT_EQ(history(), guide_first);

    // The other order, in a history of its own.
    db.reset();
    std::remove("HISTORY.DB");
    Result<DatabasePtr> o = open_history("HISTORY.DB", OpenMode::import);
    ASSERT_EQ(o.error, "");
    db = std::move(*o);
    ASSERT_EQ(import(results).added, 3);
    s = import_guide_text(guide);
    EXPECT_EQ(s.added, 4);
    EXPECT_EQ(s.held, 2);
    EXPECT_EQ(history(), guide_first);
}

// TRACKS.CSV applies to a run file's track column as to a guide's: the
// alias's runs are the track's, and meet its runs from a guide.
TEST_F(GuideTest, ARunFilesTrackByAnotherSpellingIsTheHistorysTrack) {
    const ImportSummary s = import(
        "date,track,race,distance,box,dog,finish,time\n"
        "2026-12-20,SAN,4,515,4,Alpha Bolt,1,29.80\n"
        "2026-12-20, san ,4,515,1,Beta Star,2,30.04\n"
        "2026-12-20,Sandown Park,5,515,1,Cobalt,1,29.90\n"
        "2026-12-21,W/PK,1,460,1,Cobalt,1,26.10\n"
        "2026-12-21,Angle Park,1,460,2,Dusk,1,26.50\n");
    EXPECT_EQ(s.added, 5);
    EXPECT_EQ(query("SELECT group_concat(name, ', ') FROM (SELECT name FROM tracks ORDER BY name)"),
              "Angle Park, Sandown Park, Wentworth Park");
    EXPECT_EQ(query("SELECT count(*) FROM races r JOIN tracks t ON t.id = r.track_id WHERE t.name = 'Sandown Park'"),
              "2");
    EXPECT_EQ(query("SELECT count(*) FROM runs u JOIN races r ON r.id = u.race_id WHERE r.race_key = '4'"), "2");
    // A guide's rows of those runs are held.
    const ImportSummary g = import_guide_text(std::string(HEADER) + ROWS);
    EXPECT_EQ(g.held, 2);
    EXPECT_EQ(g.added, 4);
}

// A guide's slash dates follow the one rule of every CSV file: the file
// decides the order (a second number over 12 makes it month first), a file
// whose every date could be either is day first, and one with both kinds is
// refused whole.
TEST_F(GuideTest, SlashDatesAreReadInTheOrderTheFileShows) {
    const struct {
        const char* dates[2];
        const char* first_day;  // ISO, or "" when the file is refused
    } cases[] = {
        {{"12/25/2026", "12/18/2026"}, "2026-12-25"},
        {{"25/12/2026", "18/12/2026"}, "2026-12-25"},
        {{"05/12/2026", "04/12/2026"}, "2026-12-05"},
        {{"25/12/2026", "12/18/2026"}, ""},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(HEADER) + "1. ALPHA BOLT,D,1,4,32.1,515," + c.dates[0] +
                                 ",SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,Beta Star,11,3.20,J Doe\n" +
                                 ",D,3,2,32.0,515," + c.dates[1] +
                                 ",SAN,Grade 5,30.10,29.90,29.60,5.50,,,2.0,Gamma Ray,33,4.50,J Doe\n";
        const Guide g = read_guide(text, "G.csv", tables);
        if (*c.first_day == 0) {
            ASSERT_TRUE(g.error.has_value()) << c.dates[0];
            continue;
        }
        ASSERT_FALSE(g.error.has_value()) << c.dates[0] << ": " << g.error->reason;
        ASSERT_EQ(g.runs.size(), 2u) << c.dates[0];
        EXPECT_EQ(iso_date(g.runs[0].day), c.first_day) << c.dates[0];
    }
}
