// A race's forms from the history, field by field, on small histories.
#include <cmath>

#include "history_fixture.h"
#include "runtime/numtext.h"

using namespace history;

namespace {

// Sixteen columns, so each row below carries fifteen commas however few of its values are given. A
// row with one comma too few or too many would shift the later values into the wrong columns.
const char* const header =
    "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,comment,price,weight,sex,trainer\n";

struct DeriveTest : HistoryTest {
    // The ASSERT leaves only this helper, not the test that called it, so after a refused row the
    // test runs on and its own checks may fail too. The message is built only on failure, so
    // refusals[0] is not touched when nothing was refused.
    void add(const std::string& rows) {
        const ImportSummary s = import(header + rows);
        ASSERT_EQ(s.refused, 0) << refusal_text(s.refusals[0]);
    }

    // Returns the Result unchecked, so the refusal tests can read its error while other tests go
    // on to the dogs. The race number is always 5, which the test of the card's names relies on.
    Result<DerivedRace> race(const char* date, std::vector<Entry> entries, const char* track = "Romford", int distance = 400,
                     const char* grade = "A3") {
        RaceRequest r;
        r.track = track;
        r.day = day(date);
        r.race_no = 5;
        r.distance = distance;
        r.grade = grade;
        r.entries = std::move(entries);
        return derive_race(*db, r, tables);
    }

    // A race of one dog in box 3 at grade A3, so a dog with no classed run gets the race's own
    // class, 3. A failed derivation is reported here and an empty DerivedDog returned, so callers
    // can read the fields without checking.
    DerivedDog one(const char* date, const char* name, const char* track = "Romford", int distance = 400) {
        Result<DerivedRace> r = race(date, {{3, name}}, track, distance);
        EXPECT_EQ(r.error, "");
        return !r || r->dogs.empty() ? DerivedDog{} : r->dogs[0];
    }
};

// The slots run from 1, the newest, to 4, and a slot with no time prints as 0.00. Comparing text
// at two decimals keeps binary rounding out of the checks and shows all four slots at once when
// one fails.
std::string times(const DogRecord& d) {
    std::string s;
    char buf[16];
    for (int k = 1; k <= 4; ++k) {
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(d.times[k]));
        s += (k > 1 ? " " : "") + std::string(buf);
    }
    return s;
}

// The digits stand side by side, newest run first: "2544" is 2 in the newest run, 5 in the one
// before and 4 in the two empty slots.
std::string turns(const DogRecord& d) {
    std::string s;
    for (int k = 1; k <= 4; ++k) s += std::to_string(d.turns[k]);
    return s;
}

}  // namespace

TEST_F(DeriveTest, TimesAreTheNewestFourAtTheDistanceNewestFirst) {
    add("2020-01-01,Romford,1,400,A3,1,Jet,1,24.01,,,,,,,\n"
        "2020-01-08,Hove,1,400,A3,1,Jet,1,24.02,,,,,,,\n"     // any track
        "2020-01-15,Romford,1,480,A3,1,Jet,1,29.00,,,,,,,\n"  // another distance
        "2020-01-22,Romford,1,400,A3,1,Jet,1,24.04,,,,,,,\n"
        "2020-01-29,Romford,1,400,A3,1,Jet,F,,,,,,,,\n"       // no time
        "2020-02-05,Romford,1,400,A3,1,Jet,1,24.06,,,,,,,\n"
        "2020-02-12,Romford,1,400,A3,1,Jet,1,24.07,,,,,,,\n"
        "2020-02-19,Romford,1,400,A3,1,Jet,1,24.08,,,,,,,\n");  // the race's own day
    // The timeless run of 29 January is passed over and does not use up a slot, so 24.02 of 8
    // January is still fourth. The oldest time, 24.01, would be the fifth and drops out.
    EXPECT_EQ(times(one("2020-02-19", "Jet").dog), "24.07 24.06 24.04 24.02");
    EXPECT_EQ(times(one("2020-02-01", "Jet").dog), "24.04 24.02 24.01 0.00");
    EXPECT_EQ(times(one("2020-02-01", "Jet", "Romford", 480).dog), "29.00 0.00 0.00 0.00");
    EXPECT_EQ(times(one("2020-02-01", "Jet", "Romford", 500).dog), "0.00 0.00 0.00 0.00");
}

TEST_F(DeriveTest, RunsOnTheRacesDayNeverCountAndSameDayRunsGoByRaceNumber) {
    // Heat and final on 1 February: the final (race 10) is the newer run.
    add("2020-02-01,Romford,10,400,A1,1,Jet,1,24.10,,2111,,2/1F,,,\n"
        "2020-02-01,Romford,3,400,A5,1,Jet,2,24.30,,5444,,2/1F,,,\n"
        "2020-02-08,Romford,2,400,A3,1,Jet,4,24.50,,8888,,5/1,,,\n");
    const DerivedDog later = one("2020-02-08", "Jet");
    EXPECT_EQ(later.dog.last_raced, "02/01/20");
    // The first figure of each bends text is the one taken: 2 from 2111 and 5 from 5444. The two
    // slots without a run hold 4.
    EXPECT_EQ(turns(later.dog), "2544");
    EXPECT_EQ(times(later.dog), "24.10 24.30 0.00 0.00");
    EXPECT_EQ(later.dog.beaten_fav, "N") << "the final was won";
    EXPECT_EQ(later.dog.high_class, 2) << "A1 of the final";
    // Built for the 1st itself, neither run of the day counts.
    const DerivedDog same_day = one("2020-02-01", "Jet");
    EXPECT_TRUE(same_day.no_form);
    // Built for the day after the 8th, the run of the 8th is newest.
    EXPECT_EQ(one("2020-02-09", "Jet").dog.last_raced, "02/08/20");
}

TEST_F(DeriveTest, SexWeightAndClassFromTheNewestRunsThatHaveThem) {
    // Each value is looked up on its own, so one run need not supply them all. For 1 February the
    // newest run has none of them, and sex, weight and class all come from 8 January, past the Z9
    // run whose grade has no class.
    add("2020-01-01,Romford,1,400,A7,1,Jet,1,,,,,,30.0,d,\n"
        "2020-01-08,Romford,1,400,OR,1,Jet,1,,,,,,28.1,b,\n"
        "2020-01-15,Romford,1,400,Z9,1,Jet,1,,,,,,,,\n"  // no weight, no sex, a grade with no class
        "2020-01-01,Romford,2,400,Z9,1,Bolt,1,,,,,,,,\n");
    const DogRecord jet = one("2020-02-01", "Jet").dog;
    EXPECT_EQ(jet.sex, "F");
    EXPECT_EQ(jet.weight, 62) << "28.1 kg is 61.95 lb";
    EXPECT_EQ(jet.high_class, 1);
    EXPECT_EQ(jet.race_class, 3);
    // On 5 January only the run of the 1st is earlier, so weight and class come from it: 66
    // pounds, and class 5 for grade A7.
    EXPECT_EQ(one("2020-01-05", "Jet").dog.weight, 66) << "30.0 kg is 66.14 lb";
    EXPECT_EQ(one("2020-01-05", "Jet").dog.high_class, 5);
    const DogRecord bolt = one("2020-02-01", "Bolt").dog;
    EXPECT_EQ(bolt.sex, "M") << "none: M";
    EXPECT_EQ(bolt.weight, 0);
    EXPECT_EQ(bolt.high_class, 3) << "no class among its runs: the race's";
    EXPECT_FALSE(one("2020-02-01", "Bolt").no_form);
}

TEST_F(DeriveTest, WeightIsKilogramsInWholePounds) {
    struct Case {
        const char* kg;
        int pounds;
    };
    // The cases pin the rounding to the nearest pound and the precision of the factor. 25.2 kg is
    // 55.56 lb and goes up to 56. 34.7 kg is 76.5004 lb and gives 77, while a factor shortened to
    // 2.2046 would make it 76.4996 and give 76.
    for (const Case& c : {Case{"25.0", 55}, {"25.2", 56}, {"34.7", 77}, {"10", 22}, {"60", 132}}) {
        // Declared ahead of the database because locals are destroyed in reverse order: the
        // database closes before the folder object goes.
        ScratchFolder inner;
        Result<DatabasePtr> o = open_history("H.DB", OpenMode::import);
        const RunsText t{"runs.csv", header + std::string("2020-01-01,Romford,1,400,A3,1,Jet,1,,,,,,") + c.kg + ",,\n"};
        ASSERT_EQ(import_texts(**o, std::span(&t, 1), tables).refused, 0);
        RaceRequest r{"Romford", day("2020-02-01"), 1, 400, "A3", {{1, "Jet"}}};
        const Result<DerivedRace> d = derive_race(**o, r, tables);
        ASSERT_TRUE(d) << d.error;
        EXPECT_EQ(d->dogs.at(0).dog.weight, c.pounds) << c.kg;
    }
}

TEST_F(DeriveTest, InsideAndOutsideCountTheNewestSixComments) {
    // Comments that contain a comma are quoted, or the rest of the row would shift by a column.
    // "Rls W" adds to both counts and "Middle" to neither. The oldest comment would also add to
    // both, so a window of seven runs would give 4 and 4.
    add("2020-01-01,Romford,1,400,A3,1,Jet,1,,,,\"Rls, W\",,,,\n"  // the seventh newest: not counted
        "2020-01-02,Romford,1,400,A3,1,Jet,1,,,,Rls,,,,\n"
        "2020-01-03,Romford,1,400,A3,1,Jet,1,,,,MidTW3-4,,,,\n"
        "2020-01-04,Romford,1,400,A3,1,Jet,1,,,,\"QAw,RlsRnIn\",,,,\n"
        "2020-01-05,Romford,1,400,A3,1,Jet,1,,,,Crd1&W,,,,\n"
        "2020-01-06,Romford,1,400,A3,1,Jet,1,,,,Rls W,,,,\n"
        "2020-01-07,Romford,1,400,A3,1,Jet,1,,,,Middle,,,,\n");
    const DogRecord d = one("2020-02-01", "Jet").dog;
    EXPECT_EQ(d.inside_count, 3);
    EXPECT_EQ(d.outside_count, 3);
}

TEST_F(DeriveTest, TurnsFromBendsElseSectionalRankElseFour) {
    add(  // newest: bends
        "2020-01-04,Romford,1,400,A3,1,Jet,1,,4.10,3111,,,,,\n"
        // bends that give no position (0 first): the sectional rank, tied with Bolt for 1st
        "2020-01-03,Romford,1,400,A3,1,Jet,2,,4.05,0222,,,,,\n"
        "2020-01-03,Romford,1,400,A3,2,Bolt,1,,4.05,,,,,,\n"
        "2020-01-03,Romford,1,400,A3,3,Dawn,3,,4.01,,,,,,\n"
        // no bends: the sectional rank among that race's runners with one
        "2020-01-02,Romford,1,400,A3,1,Jet,3,,4.30,,,,,,\n"
        "2020-01-02,Romford,1,400,A3,2,Bolt,1,,4.10,,,,,,\n"
        "2020-01-02,Romford,1,400,A3,3,Dawn,2,,Scr,,,,,,\n"
        "2020-01-02,Romford,1,400,A3,4,Fast,4,,4.20,,,,,,\n"
        // neither: 4
        "2020-01-01,Romford,1,400,A3,1,Jet,1,,,,,,,,\n");
    // Traced newest first: 3 from the bends 3111; then 2, as Dawn's 4.01 is ahead of the shared
    // 4.05; then 3, as 4.30 is behind 4.10 and 4.20 and Scr is left out of the ranking; then 4 for
    // the run with neither value.
    EXPECT_EQ(turns(one("2020-02-01", "Jet").dog), "3234");
    EXPECT_EQ(turns(one("2020-01-03", "Jet").dog), "3444") << "slots with no run: 4";
    // Dawn's newest run has the best sectional, 4.01, hence 1. The run with Scr and the two empty
    // slots each give 4. The two literals join into "1444".
    EXPECT_EQ(turns(one("2020-02-01", "Dawn").dog), "14" "44") << "Scr has no rank";
}

TEST_F(DeriveTest, BeatenFavouriteByMarkOrShortestPrice) {
    struct Case {
        const char* rows;  // the dog of interest is "Jet", its newest run on 2020-01-10
        const char* want;
    };
    // A mark outranks the prices: in the first case Jet is the favourite at 7/4F although B is
    // shorter at 6/4. Finishes of F and Dis count as beaten. In the joint-price case 6/4 and the
    // decimal 2.5 are the same price, so Jet shares the shortest.
    const std::vector<Case> cases = {
        {"2020-01-10,R,1,400,A3,1,Jet,2,,,,,7/4F,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,6/4,,,\n", "Y"},
        {"2020-01-10,R,1,400,A3,1,Jet,1,,,,,7/4F,,,\n2020-01-10,R,1,400,A3,2,B,2,,,,,6/4,,,\n", "N"},
        {"2020-01-10,R,1,400,A3,1,Jet,F,,,,,EvsF,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,3/1,,,\n", "Y"},
        {"2020-01-10,R,1,400,A3,1,Jet,Dis,,,,,5/2JF,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,5/2JF,,,\n", "Y"},
        // no marks: the shortest price, joint shortest counting
        {"2020-01-10,R,1,400,A3,1,Jet,3,,,,,6/4,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,2.5,,,\n"
         "2020-01-10,R,1,400,A3,3,C,2,,,,,4/1,,,\n",
         "Y"},
        {"2020-01-10,R,1,400,A3,1,Jet,3,,,,,2/1,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,6/4,,,\n", "N"},
        // a mark elsewhere in the race: the shortest price alone is no favourite
        {"2020-01-10,R,1,400,A3,1,Jet,3,,,,,6/4,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,2/1F,,,\n", "N"},
        // no price
        {"2020-01-10,R,1,400,A3,1,Jet,3,,,,,,,,\n2020-01-10,R,1,400,A3,2,B,1,,,,,,,,\n", "N"},
        // only the newest run counts
        {"2020-01-10,R,1,400,A3,1,Jet,1,,,,,5/1,,,\n2020-01-03,R,1,400,A3,1,Jet,2,,,,,1/2F,,,\n", "N"},
    };
    // A history is opened for each case, because the cases reuse the same date, track, race and
    // dog. The case's index is printed on failure.
    for (std::size_t k = 0; k < cases.size(); ++k) {
        ScratchFolder inner;
        Result<DatabasePtr> o = open_history("H.DB", OpenMode::import);
        const RunsText t{"runs.csv", header + std::string(cases[k].rows)};
        ASSERT_EQ(import_texts(**o, std::span(&t, 1), tables).refused, 0) << k;
        RaceRequest r{"R", day("2020-02-01"), 1, 400, "A3", {{1, "Jet"}}};
        const Result<DerivedRace> d = derive_race(**o, r, tables);
        ASSERT_TRUE(d) << d.error;
        EXPECT_EQ(d->dogs.at(0).dog.beaten_fav, cases[k].want) << k;
    }
}

TEST_F(DeriveTest, TopKennelIsTheFourTrainersWithMostWinsAtTheTrackInTheYearBefore) {
    // Race day 2021-01-01; the year before: 2020-01-02 .. 2020-12-31.
    std::string rows;
    // Numbers both the race and the winning dog, so repeated wins on one date remain separate runs
    // and no dog named W plus a number wins twice.
    int race = 0;
    auto win = [&](const char* date, const char* track, const char* trainer) {
        const std::string n = std::to_string(++race);
        rows += std::string(date) + "," + track + "," + n + ",400,A3,1,W" + n + ",1,,,,,,,," + trainer + "\n";
    };
    // Wins at Romford within the year come to Able 3, Baker 2, Cole 2, Dale 1 and Eve 1. Fourth
    // place is therefore a tie, settled by name. If both of Fox's wins counted, Fox would have 2
    // and push Dale out.
    for (int k = 0; k < 3; ++k) win("2020-06-01", "Romford", "Able");
    for (int k = 0; k < 2; ++k) win("2020-06-02", "Romford", "Baker");
    for (int k = 0; k < 2; ++k) win("2020-06-03", "Romford", "Cole");
    win("2020-01-02", "Romford", "Dale");  // the first day of the year before
    win("2020-12-31", "Romford", "Eve");   // its last day
    win("2020-01-01", "Romford", "Fox");   // 366 days before: not counted
    win("2021-01-01", "Romford", "Fox");   // the race's day: not counted
    for (int k = 0; k < 5; ++k) win("2020-06-04", "Hove", "Gale");  // another track
    // Seconds count for nothing.
    rows += "2020-06-05,Romford,99,400,A3,2,S1,2,,,,,,,,Gale\n2020-06-05,Romford,99,400,A3,3,S2,2,,,,,,,,Gale\n";
    // The dogs: the newest run's trainer decides.
    for (const char* t : {"Able", "Cole", "Dale", "Eve", "Fox", "Gale"})
        rows += std::string("2020-12-20,Hove,50,400,A3,1,Dog ") + t + ",3,,,,,,,," + t + "\n";
    // This dog was with Able, a top trainer, and then with Fox, who is not one. Its expected N
    // shows that the trainer of an older run carries no weight.
    rows += "2020-12-01,Hove,51,400,A3,1,Dog Moved,3,,,,,,,,Able\n2020-12-21,Hove,52,400,A3,1,Dog Moved,3,,,,,,,,Fox\n";
    add(rows);
    struct Case {
        const char* dog;
        const char* want;
    };
    for (const Case& c : {Case{"Dog Able", "Y"}, {"Dog Cole", "Y"}, {"Dog Dale", "Y"}, {"Dog Eve", "N"},
                          {"Dog Fox", "N"}, {"Dog Gale", "N"}, {"Dog Moved", "N"}})
        EXPECT_EQ(one("2021-01-01", c.dog).dog.top_kennel, c.want) << c.dog << " (Dale before Eve by name)";
    // A day later Dale's win has left the year: Eve takes its place.
    EXPECT_EQ(one("2021-01-02", "Dog Eve").dog.top_kennel, "Y");
    // The year before 2 January 2021 starts on 3 January 2020, one day after Dale's win. It now
    // takes in Fox's win of 1 January 2021, but Eve comes before Fox by name at one win each.
    EXPECT_EQ(one("2021-01-02", "Dog Dale").dog.top_kennel, "N");
    // At a track with no wins in the year, nobody.
    EXPECT_EQ(one("2021-01-01", "Dog Able", "Hove").dog.top_kennel, "N");
}

TEST_F(DeriveTest, ShipperLastRacedAndTheNamesAsTheCardSpellsThem) {
    add("2020-01-01,Hove,1,400,A3,1,Swift Jet,1,,,,,,,,\n"
        "2020-01-15,ROMFORD,1,400,A3,1,Swift Jet,1,,,,,,,,\n"
        "2020-01-20,Hove,1,400,A3,1,Blue Bolt,1,,,,,,,,\n");
    // The card's spelling differs from the history's in the case of both dog and track names. The
    // runs must still be found, while the records below keep the card's own spelling.
    Result<DerivedRace> r = race("2020-02-01", {{4, "SWIFT JET"}, {7, "blue bolt"}}, "romford");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r->dogs.size(), 2u);
    EXPECT_EQ(r->dogs[0].dog.dog_name, "4 SWIFT JET                  ");
    EXPECT_EQ(r->dogs[0].dog.box, 4);
    EXPECT_EQ(r->dogs[0].dog.shipper, "N");
    EXPECT_EQ(r->dogs[0].dog.last_raced, "01/15/20");
    EXPECT_EQ(r->dogs[1].dog.dog_name.substr(0, 11), "7 blue bolt");
    EXPECT_EQ(r->dogs[1].dog.shipper, "Y") << "no run at Romford";
    EXPECT_EQ(r->dogs[1].dog.last_raced, "01/20/20");
    for (const DerivedDog& d : r->dogs)
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(d.dog.custom_yn[k], "N");
            EXPECT_EQ(d.dog.custom_num[k], 0);
        }
    EXPECT_EQ(r->race.track_name, "romford");
    EXPECT_EQ(r->race.race_date, "02/01/20");
    EXPECT_EQ(r->race.race_no, 5);
    // The race carries the same records as the list of derived dogs, in the order of the entries.
    EXPECT_EQ(r->race.dogs, (std::vector<DogRecord>{r->dogs[0].dog, r->dogs[1].dog}));
    // A long name is cut to 29 with its box.
    const Result<DerivedRace> long_name = race("2020-02-01", {{12, "A Very Long Greyhound Name Indeed"}});
    ASSERT_TRUE(long_name) << long_name.error;
    // The box and its space take 3 characters, which leaves 26 for the name: "Indeed" and the
    // space before it are dropped.
    EXPECT_EQ(long_name->dogs[0].dog.dog_name, "12 A Very Long Greyhound Name");
}

TEST_F(DeriveTest, ADogWithNoEarlierRunHasNoForm) {
    // Two ways to be in the history and still have no form: the only run is later than the race,
    // or the only row is an NR, which does not count as a run even for the shipper field.
    add("2020-03-01,Romford,1,400,A3,1,Late Starter,1,24.00,,1111,Rls,2/1F,30,b,Able\n"
        "2020-01-01,Romford,1,400,A3,2,Stayed Home,NR,,,,,,,,\n");
    for (const char* name : {"Unknown Dog", "Late Starter", "Stayed Home"}) {
        const DerivedDog d = one("2020-02-01", name);
        EXPECT_TRUE(d.no_form) << name;
        // The whole record is compared, so fields not set here must keep their defaults; a value
        // leaking in from the later run, such as its time or weight, would fail the test.
        DogRecord want;
        want.dog_name = fixed_text("3 " + std::string(name), 29);
        want.sex = "M";
        want.box = 3;
        want.race_class = 3;
        want.high_class = 3;
        for (int k = 1; k <= 4; ++k) want.turns[k] = 4;
        want.beaten_fav = "N";
        want.top_kennel = "N";
        want.shipper = "Y";
        for (int k = 1; k <= 3; ++k) want.custom_yn[k] = "N";
        want.no_form = true;
        EXPECT_EQ(d.dog, want) << name;
    }
}

TEST_F(DeriveTest, ARaceWithAGradeTheTableLacksIsRefused) {
    EXPECT_EQ(race("2020-02-01", {{1, "Jet"}}, "Romford", 400, "Q7").error,
              "the grade \"Q7\" is not in the grade table (GRADES.CSV)");
    EXPECT_EQ(race("2020-02-01", {}).error, "a race needs at least one dog");
    // Seventeen entries are one more than the limit. Like the empty list, they are refused with an
    // error and no race is derived.
    EXPECT_EQ(race("2020-02-01", std::vector<Entry>(17, Entry{1, "Jet"})).error, "a race holds at most 16 dogs");
}

TEST_F(DeriveTest, TheTablesAsEditedCountWithoutImportingAgain) {
    // Neither the grade nor the comment is known to the tables yet, but the row is imported
    // without refusal. A run's unknown grade only leaves it without a class, unlike the unknown
    // grade of the race being derived.
    add("2020-01-01,Romford,1,400,Q7,1,Jet,1,,,,Hugged,,,,\n");
    EXPECT_EQ(one("2020-02-01", "Jet").dog.high_class, 3);
    EXPECT_EQ(one("2020-02-01", "Jet").dog.inside_count, 0);
    // The keys are lower case although the row says Q7 and Hugged. The changed tables reach the
    // next derivation through the request helper, and the class goes from the race's 3 to 1 and
    // the inside count from 0 to 1 on the same stored run.
    tables.grade_class["q7"] = 1;
    tables.comment_inside["hugged"] = true;
    EXPECT_EQ(one("2020-02-01", "Jet").dog.high_class, 1);
    EXPECT_EQ(one("2020-02-01", "Jet").dog.inside_count, 1);
}
