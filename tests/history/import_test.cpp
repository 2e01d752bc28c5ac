// Importing runs: columns by any of their names, rows refused one by one,
// runs already held, non-runners, the race facts worked out on import, and
// the database files refused.
#include <sqlite3.h>

#include <thread>

#include "history_fixture.h"

using namespace history;

namespace {

// Feeds CSV texts to the importer and checks both the summary it returns and what the database
// then holds. The header names the columns, each row is then added, found to be held already or
// refused, and the results are read back through races_between or with plain SQL. The fixture's
// history keeps its runs between the imports of one test, which is how repeated and late rows are
// tried. Later tests cover a stopped import, files that are no run history and two writers at
// once.
const std::vector<std::string> canonical = {"date",     "track",   "race",  "distance", "grade", "box",
                                            "dog",      "finish",  "time",  "sectional", "bends", "comment",
                                            "price",    "weight",  "sex",   "trainer"};
// Entry c lists other names for canonical[c], and row[c] below is its value, so the three lists
// must keep the same length and order. The longest entry has five names.
const std::vector<std::vector<std::string>> aliases = {
    {"race_date", "meetingDate", "meeting_date"},
    {"trackName", "track_name", "venue"},
    {"race_id", "raceId", "race_number", "raceNumber", "race_no"},
    {"race_distance", "raceDistance", "distanceInMetres", "dist"},
    {"race_class", "raceClass", "raceGrade", "gradedTo", "class"},
    {"trap", "trapNumber", "boxNumber"},
    {"dog_name", "dogName", "greyhound"},
    {"position", "resultPosition", "place", "fin"},
    {"time_distance", "resultRunTime", "resultTime", "run_time"},
    {"time_s", "resultSectionalTime", "firstSplitTime", "split"},
    {"pir", "bendPositions", "bend_positions", "running_positions"},
    {"comments", "resultComment", "remarks"},
    {"starting_price", "SP", "startPrice", "sp"},
    {"resultDogWeight", "weightInKg", "weight_kg"},
    {"color", "colour", "dog_sex"},
    {"trainerName", "trainer_name", "kennel"},
};
// Several cells are written in a form the importer has to convert: 400m becomes 400, 1st becomes 1
// and 7/4F becomes a price with a favourite mark. The sex is taken from the start of the colour,
// so "bk d" counts as b and is stored as F.
const std::vector<std::string> row = {"2020-02-15", "Romford", "3", "400m", "A3", "2", "Swift Jet", "1st", "24.10",
                                      "3.90", "1122", "Led Rls", "7/4F", "30.2", "bk d", "J Smith"};

// Cells are joined as they are, without quoting, so none may contain a comma. The separator
// depends on s having content, so the first cell must not be empty or the second would run into
// its place.
std::string line(const std::vector<std::string>& cells) {
    std::string s;
    for (const std::string& c : cells) s += (s.empty() ? "" : ",") + c;
    return s + "\n";
}

}  // namespace

TEST_F(HistoryTest, EveryColumnNameIsTakenInAnyOrderAndCase) {
    // Header k takes the k-th alias of each column (its canonical name when
    // it has fewer), in reversed order and mixed case on odd files.
    for (std::size_t k = 0; k <= 5; ++k) {
        std::vector<std::string> header, cells;
        for (std::size_t c = 0; c < canonical.size(); ++c) {
            std::string name = k < aliases[c].size() ? aliases[c][k] : canonical[c];
            if (k == 5) name = canonical[c];
            if (k % 2) {
                for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                header.insert(header.begin(), name);
                cells.insert(cells.begin(), row[c]);
            } else {
                header.push_back(name);
                cells.push_back(row[c]);
            }
        }
        std::vector<std::string> dated = cells;
        const std::string text = line(header) + line(cells);
        ScratchFolder inner;
        Result<DatabasePtr> o = open_history("H.DB", OpenMode::import);
        ASSERT_TRUE(o) << o.error;
        const RunsText t{"runs.csv", text};
        const ImportSummary s = import_texts(**o, std::span(&t, 1), tables);
        ASSERT_EQ(s.refused, 0) << k << ": " << (s.refusals.empty() ? "" : refusal_text(s.refusals[0]));
        EXPECT_EQ(s.added, 1) << k;
        EXPECT_TRUE(s.unknown_columns.empty()) << k << ": " << s.unknown_columns[0];
        const auto races = races_between(**o, day("2020-02-15"), day("2020-02-15"), tables);
        ASSERT_EQ(races.size(), 1u) << k;
        const HistoryRace& r = races[0];
        EXPECT_EQ(r.track, "Romford");
        EXPECT_EQ(r.race_key, "3");
        EXPECT_EQ(r.race_no, 3);
        EXPECT_EQ(r.distance, 400);
        EXPECT_EQ(r.grade, "A3");
        EXPECT_EQ(r.race_class, 3);
        ASSERT_EQ(r.runners.size(), 1u);
        EXPECT_EQ(r.runners[0].box, 2);
        EXPECT_EQ(r.runners[0].dog, "Swift Jet");
        EXPECT_EQ(r.runners[0].finish, 1);
        EXPECT_EQ(r.runners[0].price, 2.75);
        EXPECT_TRUE(r.runners[0].fav_mark);
        // The rest as the database holds it.
        sqlite3* h = nullptr;
        sqlite3_open("H.DB", &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT u.time, u.sectional, u.bends, u.comment, u.weight_kg, u.sex, t.name, s.name,"
                           " u.source_line FROM runs u JOIN trainers t ON t.id = u.trainer_id"
                           " JOIN sources s ON s.id = u.source_id",
                           -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_double(st, 0), 24.10);
        EXPECT_EQ(sqlite3_column_double(st, 1), 3.90);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), "1122");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), "Led Rls");
        EXPECT_EQ(sqlite3_column_double(st, 4), 30.2);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)), "F");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 6)), "J Smith");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 7)), "runs.csv");
        EXPECT_EQ(sqlite3_column_int(st, 8), 2);
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
}

// A missing required column refuses the whole text with a single refusal that gives no line,
// instead of one for each row.
TEST_F(HistoryTest, AFileWithoutARequiredColumnIsRefusedByName) {
    for (const char* column : {"date", "track", "race", "dog", "box", "finish"}) {
        std::vector<std::string> header, cells;
        // Name and value are dropped together, so the remaining cells still line up and the
        // missing column is the only fault in the text.
        for (std::size_t c = 0; c < canonical.size(); ++c)
            if (canonical[c] != column) {
                header.push_back(canonical[c]);
                cells.push_back(row[c]);
            }
        const ImportSummary s = import(line(header) + line(cells), "gone.csv");
        EXPECT_EQ(s.added, 0) << column;
        ASSERT_EQ(s.refusals.size(), 1u) << column;
        EXPECT_EQ(refusal_text(s.refusals[0]), std::string("gone.csv: no column for ") + column);
    }
    // Optional columns may all be missing.
    const ImportSummary s = import("date,track,race,dog,box,finish\n2020-02-15,Romford,1,Swift Jet,1,2nd\n");
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.refused, 0);
}

// A bad date, track, race, box, dog or finish refuses its row, with the
// column, what the column accepts and the cell; the rows around it go in.
TEST_F(HistoryTest, ABadValueOfARequiredColumnRefusesItsRowAndTheRestGoesIn) {
    struct Case {
        std::size_t column;
        const char* value;
        const char* reason;
        const char* cell;
    };
    const std::vector<Case> cases = {
        {0, "2020-02-30", "a date is 2020-02-15, 15/02/2020 or Saturday 15th February 2020", "2020-02-30"},
        {1, "", "no track", ""},
        {2, " ", "no race", ""},
        {5, "9b", "a box is 1 to 16", "9b"},
        {6, "", "no dog", ""},
        {7, "first", "a finishing position is 1 to 16 (1, 1st), F, DNF, Dis, DQ (ran) or NR, W, Res (did not run)",
         "first"},
    };
    std::string text = line(canonical);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::vector<std::string> cells = row;
        cells[6] = "Dog " + std::to_string(k);
        cells[cases[k].column] = cases[k].value;
        text += line(cells);
        text += line(row);  // a good row after each bad one
        std::vector<std::string> other = row;
        other[6] = "Good " + std::to_string(k);
        text += line(other);
    }
    const ImportSummary s = import(text);
    ASSERT_EQ(s.refusals.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(s.refusals[k], (RowRefusal{"runs.csv", static_cast<int>(2 + 3 * k), canonical[cases[k].column],
                                             cases[k].reason, cases[k].cell}))
            << k;
        ASSERT_EQ(s.refused_by_reason.size(), cases.size());
        EXPECT_EQ(s.refused_by_reason[k], (ReasonCount{canonical[cases[k].column], cases[k].reason, 1}));
    }
    EXPECT_EQ(s.refused, static_cast<int64_t>(cases.size()));
    EXPECT_EQ(s.dropped, 0);
    EXPECT_EQ(s.added, static_cast<int64_t>(1 + cases.size()));
    EXPECT_EQ(s.held, static_cast<int64_t>(cases.size() - 1));
    EXPECT_EQ(refusal_text(s.refusals[0]),
              "runs.csv: line 2: column date: a date is 2020-02-15, 15/02/2020 or Saturday 15th February 2020: "
              "\"2020-02-30\"");
    EXPECT_EQ(refusal_text(s.refusals[1]), "runs.csv: line 5: column track: no track");
}

// A bad value of an optional column is dropped: the run goes in without
// it, and the summary lists it (file, line, column, what is accepted, the
// cell) and counts it by column and reason.
TEST_F(HistoryTest, ABadOptionalValueIsDroppedAndTheRunGoesIn) {
    struct Case {
        std::size_t column;
        const char* value;
        const char* reason;
        const char* sql;  // the run's stored value, NULL once dropped
    };
    const std::vector<Case> cases = {
        {3, "400y", "a distance is 100 to 2000 metres (460, 460m)",
         "SELECT distance IS NULL FROM races JOIN runs ON runs.race_id = races.id WHERE runs.source_line = "},
        {8, "fast", "a time is seconds under 300 (30.51), or 0 for none",
         "SELECT time IS NULL FROM runs WHERE source_line = "},
        {9, "Scratch", "a sectional is seconds under 300 (4.05), or 0, Scr or a handicap mark (R9, H2) for none",
         "SELECT sectional IS NULL FROM runs WHERE source_line = "},
        {10, "1a", "bend positions are digits (1122, 1-1-2-2)", "SELECT bends IS NULL FROM runs WHERE source_line = "},
        {12, "30971.60", "a price is decimal odds from 1.01 to 10000 (2.75), a fraction within them (7/4) or Evs",
         "SELECT price IS NULL FROM runs WHERE source_line = "},
        {12, "7-4", "a price is decimal odds from 1.01 to 10000 (2.75), a fraction within them (7/4) or Evs",
         "SELECT price IS NULL FROM runs WHERE source_line = "},
        {13, "heavy", "a weight is 10 to 60 kg (31.5, 31.5kg)",
         "SELECT weight_kg IS NULL FROM runs WHERE source_line = "},
        {14, "x", "a sex is M/F, D/B, dog/bitch or a colour beginning d or b",
         "SELECT sex IS NULL FROM runs WHERE source_line = "},
    };
    std::string text = line(canonical);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::vector<std::string> cells = row;
        cells[2] = std::to_string(k + 1);  // a race of its own, so that a dropped distance is the race's
        cells[cases[k].column] = cases[k].value;
        text += line(cells);
    }
    const ImportSummary s = import(text);
    EXPECT_EQ(s.refused, 0) << (s.refusals.empty() ? "" : refusal_text(s.refusals[0]));
    EXPECT_EQ(s.added, static_cast<int64_t>(cases.size()));
    ASSERT_EQ(s.drops.size(), cases.size());
    EXPECT_EQ(s.dropped, static_cast<int64_t>(cases.size()));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const int at = static_cast<int>(2 + k);
        EXPECT_EQ(s.drops[k], (RowRefusal{"runs.csv", at, canonical[cases[k].column], cases[k].reason,
                                          cases[k].value}))
            << k;
        EXPECT_EQ(query(cases[k].sql + std::to_string(at)), "1") << k;
    }
    // The two prices are one reason of one column.
    ASSERT_EQ(s.dropped_by_reason.size(), cases.size() - 1);
    EXPECT_EQ(s.dropped_by_reason[4], (ReasonCount{"price", cases[4].reason, 2}));
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE time = 24.10 AND sectional = 3.90"),
              std::to_string(cases.size() - 2))
        << "the other values of each run are kept";
}

// The pages' handicap races: the mark in the sectional column, Scr, and a
// time of 00.00 give runs without those values and no refusal.
TEST_F(HistoryTest, HandicapMarksAndZeroTimesGoInAsNoValue) {
    const ImportSummary s = import(
        "date,track,race,grade,box,dog,finish,time,sectional\n"
        "2024-03-01,Romford,1,HP,1,Alpha,1,24.50,R9\n"
        "2024-03-01,Romford,1,HP,2,Bravo,2,24.61,H2\n"
        "2024-03-01,Romford,1,HP,3,Charlie,3,24.70,Scr\n"
        "2024-03-01,Romford,1,HP,4,Delta,4,00.00,00.00\n"
        "2024-03-01,Romford,1,HP,5,Echo,5,0,3.95\n");
    EXPECT_EQ(s.refused, 0);
    EXPECT_EQ(s.dropped, 0);
    EXPECT_EQ(s.added, 5);
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE sectional IS NULL"), "4");
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE time IS NULL"), "2");
    EXPECT_EQ(query("SELECT sectional_rank FROM runs WHERE sectional = 3.95"), "1");
}

TEST_F(HistoryTest, AColumnIsNamedAsTheFileWritesIt) {
    for (const char* end : {"\n", "\r\n"}) {
        const std::string e = end;
        const ImportSummary s = import("\xEF\xBB\xBFmeetingDate,Track,raceId,dogName,Trap,Place,Going" + e +
                                       "2020-02-15,Romford,1,Jet,0,1,Good" + e);
        ASSERT_EQ(s.refusals.size(), 1u);
        EXPECT_EQ(s.refusals[0].column, "Trap");
        EXPECT_EQ(s.refusals[0].reason, "a box is 1 to 16");
        EXPECT_EQ(s.refusals[0].cell, "0");
        EXPECT_EQ(s.unknown_columns, std::vector<std::string>{"Going"});
    }
}

// A run is known by its day, track, race and dog, compared after the date is read, the spaces are
// trimmed and the case is ignored. The third import writes all its dates and names differently and
// still adds nothing.
TEST_F(HistoryTest, ReimportAddsNothingWhateverTheCase) {
    const std::string text =
        "date,track,race,dog,box,finish\n"
        "2020-02-15,Romford,1,Swift Jet,1,1\n"
        "2020-02-15,Romford,1,Blue Bolt,2,2\n"
        "2020-02-15,Romford,1,Late Dog,3,NR\n";
    ImportSummary s = import(text);
    EXPECT_EQ(s.added, 3);
    // A non-runner is counted here and also among the added rows, so the two counts overlap.
    EXPECT_EQ(s.non_runners, 1);
    s = import(text);
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.held, 3);
    s = import("Date,Track,Race,Dog,Box,Finish\n15/02/2020,ROMFORD,1,swift jet,1,1\n"
               "Saturday 15th February 2020, romford ,1,BLUE BOLT,2,2\n");
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.held, 2);
    EXPECT_EQ(query("SELECT count(*) FROM runs"), "3");
    EXPECT_EQ(query("SELECT count(*) FROM dogs"), "3");
    EXPECT_EQ(query("SELECT name FROM tracks"), "Romford") << "the first spelling is kept";
    // The same dog in another race of the day is a run of its own.
    s = import("date,track,race,dog,box,finish\n2020-02-15,Romford,2,Swift Jet,4,1\n");
    EXPECT_EQ(s.added, 1);
}

// A non-runner is stored with the race but stays out of the favourites, and it may lack a box. D,
// which fell, did run and so differs from B and C although it has no finishing position either.
TEST_F(HistoryTest, NonRunnersAreKeptAsNonRunners) {
    import("date,track,race,dog,box,finish,price\n"
           "2020-02-15,Romford,1,A,1,1,2/1\n"
           "2020-02-15,Romford,1,B,2,W,6/4\n"
           "2020-02-15,Romford,1,C,,Res,\n"
           "2020-02-15,Romford,1,D,4,F,3/1\n");
    const auto races = races_between(*db, day("2020-02-15"), day("2020-02-15"), tables);
    ASSERT_EQ(races.size(), 1u);
    const auto& r = races[0].runners;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].dog, "A");
    EXPECT_TRUE(r[0].ran);
    EXPECT_EQ(r[1].dog, "B");
    EXPECT_FALSE(r[1].ran);
    EXPECT_EQ(r[2].dog, "D");
    EXPECT_TRUE(r[2].ran);
    EXPECT_EQ(r[2].finish, 0) << "fell: ran, no finish";
    EXPECT_EQ(r[3].dog, "C") << "no box: after the boxed runners";
    EXPECT_FALSE(r[3].ran);
    // The withdrawn dog's shorter price makes no favourite: it did not run.
    EXPECT_TRUE(r[0].favourite);
    EXPECT_FALSE(r[1].favourite);
    // A dog that ran needs its box.
    const ImportSummary s = import("date,track,race,dog,box,finish\n2020-02-15,Romford,1,E,,2\n");
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(s.refusals[0].reason, "no box for a dog that ran");
}

// Names are compared without case across all the texts of one import and reported in the spelling
// and order of their first appearance: ODD repeats Odd, and z9 repeats Z9.
TEST_F(HistoryTest, UnknownColumnsAndGradesAreNamedOnce) {
    const RunsText texts[] = {
        {"a.csv", "date,track,race,dog,box,finish,grade,Odd,other\n2020-02-15,R,1,A,1,1,A3,x,y\n"
                  "2020-02-15,R,2,A,1,1,Z9,x,y\n2020-02-15,R,3,A,1,1,z9,x,y\n"},
        {"b.csv", "date,track,race,dog,box,finish,ODD,grade\n2020-02-16,R,1,A,1,1,x,Q1\n"}};
    const ImportSummary s = import_texts(*db, texts, tables);
    EXPECT_EQ(s.unknown_columns, (std::vector<std::string>{"Odd", "other"}));
    EXPECT_EQ(s.unknown_grades, (std::vector<std::string>{"Z9", "Q1"}));
    // Neither an unknown column nor an unknown grade refuses a row, so all four go in.
    EXPECT_EQ(s.added, 4);
    const auto races = races_between(*db, day("2020-02-15"), day("2020-02-15"), tables);
    ASSERT_EQ(races.size(), 3u);
    EXPECT_EQ(races[1].race_class, 0) << "an unknown grade's runs carry no class";
}

// When races carry long ids, the number is the place of the id among that track's races of the
// day: 88120, 88123 and 88125 become 1, 2 and 3. Track S has the small number 7, which is kept as
// it is.
TEST_F(HistoryTest, RaceNumbersOfRacesNamedByIds) {
    import("date,track,race,dog,box,finish\n"
           "2020-02-15,R,88123,A,1,1\n2020-02-15,R,88120,B,1,1\n2020-02-15,R,88125,C,1,1\n"
           "2020-02-15,S,7,D,1,1\n");
    const auto races = races_between(*db, day("2020-02-15"), day("2020-02-15"), tables);
    ASSERT_EQ(races.size(), 4u);
    EXPECT_EQ(races[0].race_key, "88120");
    EXPECT_EQ(races[0].race_no, 1);
    EXPECT_EQ(races[1].race_no, 2);
    EXPECT_EQ(races[2].race_key, "88125");
    EXPECT_EQ(races[2].race_no, 3);
    EXPECT_EQ(races[3].race_no, 7);
    // A race added later takes its place among them.
    import("date,track,race,dog,box,finish\n2020-02-15,R,88121,E,1,1\n");
    const auto again = races_between(*db, day("2020-02-15"), day("2020-02-15"), tables);
    EXPECT_EQ(again[1].race_key, "88121");
    // 88121 now takes number 2, so 88123 moves from 2 to 3 and 88125 from 3 to 4. A number worked
    // out from ids can therefore change with a later import.
    EXPECT_EQ(again[2].race_no, 3);
    EXPECT_EQ(again[3].race_no, 4);
}

TEST_F(HistoryTest, FavouritesByMarkOrShortestPrice) {
    import("date,track,race,dog,box,finish,price\n"
           // marks: only the marked dogs, whatever the prices
           "2020-02-15,R,1,A1,1,1,5/2JF\n2020-02-15,R,1,A2,2,2,5/2JF\n2020-02-15,R,1,A3,3,3,2/1\n"
           // no marks: the shortest price, joint shortest counting
           "2020-02-15,R,2,B1,1,1,3/1\n2020-02-15,R,2,B2,2,2,2.5\n2020-02-15,R,2,B3,3,3,6/4\n"
           "2020-02-15,R,3,C1,1,1,6/4\n2020-02-15,R,3,C2,2,2,2.5\n2020-02-15,R,3,C3,3,3,3/1\n"
           // no prices at all: no favourite
           "2020-02-15,R,4,D1,1,1,\n2020-02-15,R,4,D2,2,2,-\n");
    const auto races = races_between(*db, day("2020-02-15"), day("2020-02-15"), tables);
    ASSERT_EQ(races.size(), 4u);
    // Turns a race's runners into one character each in box order, so a whole race is compared at
    // once and a missing runner shows as a shorter text.
    auto favs = [&](int k) {
        std::string s;
        for (const Runner& r : races[static_cast<std::size_t>(k)].runners) s += r.favourite ? 'F' : '.';
        return s;
    };
    EXPECT_EQ(favs(0), "FF.");
    EXPECT_EQ(favs(1), ".FF") << "6/4 is 2.5 as decimal odds";
    EXPECT_EQ(favs(2), "FF.");
    // Two characters also show that the row with "-" as its price was accepted and read as having
    // no price.
    EXPECT_EQ(favs(3), "..");
}

// A rank is one more than the number of faster runners: two share 1, so 4.10 gets 3 and 4.20 gets
// 4. Scr gives no rank, and F's 3.00 would lead but belongs to a non-runner.
TEST_F(HistoryTest, SectionalRanksShareTheBetterRankOnTies) {
    import("date,track,race,dog,box,finish,sectional\n"
           "2020-02-15,R,1,A,1,1,4.10\n2020-02-15,R,1,B,2,2,4.05\n2020-02-15,R,1,C,3,3,4.05\n"
           "2020-02-15,R,1,D,4,4,Scr\n2020-02-15,R,1,E,5,5,4.20\n2020-02-15,R,1,F,6,NR,3.00\n");
    // The dash stands in for NULL because group_concat leaves NULLs out, which would shift the
    // later ranks to the wrong dogs.
    EXPECT_EQ(query("SELECT group_concat(sectional_rank, ',') FROM (SELECT coalesce(u.sectional_rank, '-') AS "
                    "sectional_rank FROM runs u JOIN dogs d ON d.id = u.dog_id ORDER BY d.name)"),
              "3,1,1,-,4,-");
    // A runner imported later reranks the race.
    import("date,track,race,dog,box,finish,sectional\n2020-02-15,R,1,G,7,6,4.00\n");
    // G's 4.00 becomes rank 1 and each ranked runner moves down by one, so the ranks of rows
    // stored earlier have to be rewritten.
    EXPECT_EQ(query("SELECT group_concat(sectional_rank, ',') FROM (SELECT coalesce(u.sectional_rank, '-') AS "
                    "sectional_rank FROM runs u JOIN dogs d ON d.id = u.dog_id ORDER BY d.name)"),
              "4,2,2,-,5,-,1");
}

TEST_F(HistoryTest, AStoppedImportKeepsNothing) {
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,A,1,1\n");
    std::string text = "date,track,race,dog,box,finish\n";
    // There are enough rows for the progress function to be called at least twice, each with a dog
    // of its own so that names left behind would show in the count of dogs.
    for (int k = 0; k < 10000; ++k) text += "2020-02-16,R," + std::to_string(k % 12 + 1) + ",Dog " + std::to_string(k) + ",1,1\n";
    const RunsText t{"big.csv", text};
    int calls = 0;
    // Returning false asks the import to stop. The first call lets it go on and the second ends
    // it, so work has already begun when it is broken off.
    const ImportSummary s = import_texts(*db, std::span(&t, 1), tables, [&](double) { return ++calls < 2; });
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(query("SELECT count(*) FROM runs"), "1");
    // The new dogs must go together with their runs, leaving only the dog from the earlier,
    // finished import.
    EXPECT_EQ(query("SELECT count(*) FROM dogs"), "1");
}

TEST_F(HistoryTest, ForeignAndDamagedFilesAreRefusedAndKept) {
    write_file("NOTES.DB", "these are my notes, not a database\n");
    Result<DatabasePtr> o = open_history("NOTES.DB", OpenMode::import);
    EXPECT_FALSE(o);
    EXPECT_EQ(o.error, "NOTES.DB: not a run history (not an SQLite database)");
    EXPECT_EQ(read_file("NOTES.DB"), "these are my notes, not a database\n");

    sqlite3* h = nullptr;
    sqlite3_open("OTHER.DB", &h);
    sqlite3_exec(h, "CREATE TABLE t(x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    o = open_history("OTHER.DB", OpenMode::import);
    EXPECT_EQ(o.error, "OTHER.DB: not a run history (a database of another program)");
    EXPECT_EQ(open_history("OTHER.DB", OpenMode::read).error, o.error);

    // A history whose pages after the header are overwritten.
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,A,1,1\n");
    db.reset();
    std::string bytes = read_file("HISTORY.DB");
    ASSERT_GT(bytes.size(), 4096u);
    for (std::size_t k = 100; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7);
    write_file("BROKEN.DB", bytes);
    o = open_history("BROKEN.DB", OpenMode::import);
    EXPECT_FALSE(o);
    EXPECT_EQ(o.error.substr(0, 20), "BROKEN.DB: damaged (") << o.error;
    EXPECT_EQ(read_file("BROKEN.DB"), bytes);

    EXPECT_EQ(open_history("NONE.DB", OpenMode::read).error,
              "NONE.DB: no such run history (import runs first: racecard --history-import)");
    EXPECT_FALSE(file_exists("NONE.DB"));
}

TEST_F(HistoryTest, ASecondWriterWaitsOrIsTold) {
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,A,1,1\n");
    Result<DatabasePtr> other = open_history("HISTORY.DB", OpenMode::import);
    ASSERT_TRUE(other) << other.error;
    sqlite3* h = nullptr;
    sqlite3_open("HISTORY.DB", &h);
    ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Told, when the first writer holds on past the wait.
    set_busy_wait(**other, 100);
    const RunsText t{"b.csv", "date,track,race,dog,box,finish\n2020-02-15,R,1,B,2,2\n"};
    ImportSummary s = import_texts(**other, std::span(&t, 1), tables);
    EXPECT_EQ(s.error, "HISTORY.DB: another program is writing this run history; try again when it is done");
    // Waited for, when it finishes in time; a reader meanwhile sees the history as it was.
    Result<DatabasePtr> reader = open_history("HISTORY.DB", OpenMode::read);
    ASSERT_TRUE(reader) << reader.error;
    set_busy_wait(**other, 5000);
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    });
    s = import_texts(**other, std::span(&t, 1), tables);
    finish.join();
    sqlite3_close(h);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(races_between(**reader, day("2020-02-15"), day("2020-02-15"), tables)[0].runners.size(), 2u);
}

// Both the matching of the first letters and the sorting ignore case, which puts swan lake between
// Swallow and Swift Jet.
TEST_F(HistoryTest, DogNamesForAPickList) {
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,Swift Jet,1,1\n2020-02-15,R,1,swan lake,2,2\n"
           "2020-02-15,R,1,Blue Bolt,3,3\n2020-02-15,R,1,Swallow,4,4\n");
    EXPECT_EQ(dog_names_starting(*db, "sw", 10), (std::vector<std::string>{"Swallow", "swan lake", "Swift Jet"}));
    EXPECT_EQ(dog_names_starting(*db, "SWA", 10), (std::vector<std::string>{"Swallow", "swan lake"}));
    // An empty beginning matches every name, so the limit decides: the first two in order are
    // returned, not the first two imported.
    EXPECT_EQ(dog_names_starting(*db, "", 2), (std::vector<std::string>{"Blue Bolt", "Swallow"}));
    EXPECT_TRUE(dog_names_starting(*db, "x", 10).empty());
    EXPECT_EQ(history_days(*db)->first, day("2020-02-15"));
}

// A run file's slash dates are read in the order the file shows (a second
// number over 12: month first), else day first as the results pages write
// them, with the order named; a file of both orders is refused naming a line
// of each, unless the order is given.
TEST_F(HistoryTest, SlashDatesFollowTheFilesOrder) {
    const std::string header = "date,track,race,dog,box,finish\n";
    ImportSummary s = import(header + "07/01/2025,Hove,1,Alpha,1,1\n07/13/2025,Hove,1,Bravo,1,1\n", "us.csv");
    EXPECT_EQ(s.refused, 0);
    EXPECT_TRUE(s.date_orders.empty());
    EXPECT_EQ(query("SELECT count(*) FROM races WHERE day = " + std::to_string(day("2025-07-01"))), "1");
    EXPECT_EQ(query("SELECT count(*) FROM races WHERE day = " + std::to_string(day("2025-07-13"))), "1");

    s = import(header + "01/07/2025,Hove,2,Alpha,1,1\n", "either.csv");
    EXPECT_EQ(s.date_orders, std::vector<std::string>{"either.csv: slash dates read day first: each could be either"});
    EXPECT_EQ(query("SELECT count(*) FROM races WHERE day = " + std::to_string(day("2025-07-01"))), "2");

    s = import(header + "13/07/2025,Hove,3,Alpha,1,1\n01/07/2025,Hove,3,Bravo,1,1\n07/13/2025,Hove,3,Charlie,1,1\n",
               "mixed.csv");
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(refusal_text(s.refusals[0]),
              "mixed.csv: column date: the slash dates are written in both orders: day first on line 2 "
              "(\"13/07/2025\"), month first on line 4 (\"07/13/2025\")");
    EXPECT_EQ(s.added, 0);

    // Given month first, the day-first row is a bad date of its own line.
    ImportOptions month_first;
    month_first.date_order = DateOrder::month_first;
    const RunsText t{"mixed.csv", header + "13/07/2025,Hove,3,Alpha,1,1\n01/07/2025,Hove,3,Bravo,1,1\n"};
    s = import_texts(*db, std::span(&t, 1), tables, {}, month_first);
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(refusal_text(s.refusals[0]),
              "mixed.csv: line 2: column date: a date is 2020-02-15, 02/15/2020 or Saturday 15th February 2020: "
              "\"13/07/2025\"");
    EXPECT_EQ(query("SELECT count(*) FROM races WHERE day = " + std::to_string(day("2025-01-07"))), "1");
    EXPECT_TRUE(s.date_orders.empty());
}

// A run held with other values: a corrected results file (finishes swapped)
// is counted and listed as conflicts, the runs held kept; with replace the
// file's values are taken and the race's facts worked out again.
TEST_F(HistoryTest, AConflictingRunIsKeptOrReplaced) {
    const std::string first = "date,track,race,dog,box,finish,price\n"
                              "2021-01-01,Aston,1,Rex,1,1,2.5\n"
                              "2021-01-01,Aston,1,Max,2,2,3.0\n";
    const std::string corrected = "date,track,race,dog,box,finish\n"
                                  "2021-01-01,Aston,1,Rex,1,2\n"
                                  "2021-01-01,Aston,1,Max,2,1\n";
    ASSERT_EQ(import(first).added, 2);
    ImportSummary s = import(corrected, "fixed.csv");
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.held, 0);
    EXPECT_EQ(s.conflicts, 2);
    EXPECT_EQ(s.replaced, 0);
    ASSERT_EQ(s.conflict_list.size(), 2u);
    EXPECT_EQ(refusal_text(s.conflict_list[0]),
              "fixed.csv: line 2: the history holds this run with finish 1 (this file 2): the run held is kept");
    EXPECT_EQ(query("SELECT finish FROM runs JOIN dogs ON dogs.id = dog_id WHERE dogs.name = 'Rex'"), "1");

    ImportOptions replace;
    replace.replace = true;
    const RunsText t{"fixed.csv", corrected};
    s = import_texts(*db, std::span(&t, 1), tables, {}, replace);
    EXPECT_EQ(s.conflicts, 2);
    EXPECT_EQ(s.replaced, 2);
    EXPECT_EQ(query("SELECT finish FROM runs JOIN dogs ON dogs.id = dog_id WHERE dogs.name = 'Rex'"), "2");
    EXPECT_EQ(query("SELECT price FROM runs JOIN dogs ON dogs.id = dog_id WHERE dogs.name = 'Rex'"), "2.5")
        << "a value the file does not give is kept";
    EXPECT_EQ(query("SELECT favourite FROM runs JOIN dogs ON dogs.id = dog_id WHERE dogs.name = 'Rex'"), "1");
    // Now the file agrees with the history.
    s = import(corrected, "fixed.csv");
    EXPECT_EQ(s.held, 2);
    EXPECT_EQ(s.conflicts, 0);
}

// The header is the first record that is not blank, read as CSV (a quoted
// name may span lines): a refusal names its column even then, and an
// unnamed column is named by its number.
TEST_F(HistoryTest, TheHeaderIsTheFirstRecordWhereverItStands) {
    const ImportSummary s = import("\n\r\n\"da\nte note\",date,track,race,dog,box,finish,\n"
                                   "x,2021-01-01,Aston,1,Rex,1,first,\n",
                                   "RUNS19.CSV");
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(s.refusals[0].line, 5);
    EXPECT_EQ(s.refusals[0].column, "finish");
    EXPECT_EQ(s.unknown_columns, (std::vector<std::string>{"da\xE2\x97\x99te note", "column 8"}));
}

// A header of a million columns is read in one pass: the run is taken and
// every unknown column named once.
TEST_F(HistoryTest, AMillionColumnsAreReadInOnePass) {
    constexpr int extra = 1000000;
    std::string header = "date,track,race,dog,box,finish", row = "2021-01-01,Aston,1,Rex,1,1";
    header.reserve(9 * extra), row.reserve(2 * extra);
    for (int k = 0; k < extra; ++k) header += ",c" + std::to_string(k), row += ",";
    const ImportSummary s = import(header + "\n" + row + "\n");
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.refused, 0);
    ASSERT_EQ(s.unknown_columns.size(), static_cast<std::size_t>(extra));
    EXPECT_EQ(s.unknown_columns.back(), "c999999");
}

// An import large against the history takes the secondary indexes down and
// makes them again in its transaction: after it they stand as before, and a
// stopped one leaves the history with them.
TEST_F(HistoryTest, ALargeImportLeavesTheIndexesAsTheyWere) {
    const std::string indexes_sql =
        "SELECT group_concat(name || ':' || sql, ' | ') FROM (SELECT name, sql FROM sqlite_master"
        " WHERE type = 'index' AND sql IS NOT NULL ORDER BY name)";
    const std::string before = query(indexes_sql);
    ASSERT_NE(before.find("runs_dog_day"), std::string::npos);
    std::string text = "date,track,race,dog,box,finish\n";
    for (int k = 0; k < 24000; ++k)
        text += "2021-01-" + std::to_string(k / 8000 + 1) + ",Aston," + std::to_string(k / 8 % 1000 + 1) + ",Dog " +
                std::to_string(k) + "," + std::to_string(k % 8 + 1) + "," + std::to_string(k % 8 + 1) + "\n";
    ASSERT_GE(text.size() / 64, 10000u) << "large against an empty history";
    const RunsText t{"big.csv", text};
    const ImportSummary stopped = import_texts(*db, std::span(&t, 1), tables, [](double done) { return done < 0.5; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(query(indexes_sql), before);
    EXPECT_EQ(query("SELECT count(*) FROM runs"), "0");
    const ImportSummary s = import(text, "big.csv");
    EXPECT_EQ(s.added, 24000);
    EXPECT_EQ(query(indexes_sql), before);
    EXPECT_EQ(query("SELECT count(*) FROM runs INDEXED BY runs_dog_day WHERE dog_id > 0"), "24000");
}
