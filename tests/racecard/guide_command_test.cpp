// racecard --from-history going on past a race it cannot build, the card's
// columns by the run files' names, the next free 8.3 name, the formula
// stamp of the races saved, tracks by another spelling or unknown; and
// racecard --from-guide: the guide's runs imported, the race built with its
// reserves named, the race named by the guide's file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "racecard_run.h"
#include "test_support.h"

namespace {

const char* const RUNS =
    "date,track,race,distance,grade,trap,dog,position,time,sp\n"
    "2026-12-01,Doncaster,1,480,A3,1,Swift Jet,1,28.10,2.5\n"
    "2026-12-01,Doncaster,1,480,A3,2,Swan Lake,2,28.30,3.0\n"
    "2026-12-01,Dunstall,1,480,A3,1,Red Mist,1,28.40,2.0\n"
    "2026-12-01,Dunstall,1,480,A3,2,Blue Moon,2,28.50,4.0\n";

void setup_folder() {
    copy_data_file("GRADES.CSV");
    copy_data_file("COMMENTS.CSV");
    copy_data_file("TRACKS.CSV");
    write_file("runs.csv", RUNS);
    ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
}

const char* const GUIDE_HEADER =
    "Dog Name,Sex,PLC,BOX,WGT,DIST,DATE,TRACK,G,TIME,WIN,BON,1 SEC,2 SEC,3 SEC,MGN,W/2G,PIR,SP,TRAINER\n";

}  // namespace

TEST(FromHistory, ABadRaceIsSkippedAndTheOthersAreBuiltAndSaved) {
    ScratchFolder scratch;
    setup_folder();
    // Races 1 and 3 are sound; 2 has an unknown grade, 4 a distance out of
    // range, 5 a bad box; the card's columns by the run files' names.
    write_file("card.csv",
               "Track,Date,Race,Distance,Grade,Trap,Dog\n"
               "Doncaster,2027-01-05,1,480,A3,1,Swift Jet\n"
               "Doncaster,2027-01-05,1,480,A3,2,Swan Lake\n"
               "Doncaster,2027-01-05,2,480,Q9,1,Swift Jet\n"
               "Dunstall,2027-01-05,3,480,A3,1,Red Mist\n"
               "Dunstall,2027-01-05,4,9999,A3,1,Red Mist\n"
               "Dunstall,2027-01-05,5,480,A3,0,Red Mist\n"
               "Dunstall,2027-01-05,6,0,A3,1,Red Mist\n");
    std::filesystem::create_directory("out");
    CardRun r = racecard("--from-history card.csv --to out");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "racecard: card.csv: line 4: the grade \"Q9\" is not in the grade table (GRADES.CSV)\n"
              "racecard: card.csv: line 6: column Distance: a distance is 100 to 2000 metres\n"
              "racecard: card.csv: line 7: column Trap: a box is 1 to 16\n"
              "racecard: card.csv: line 8: column Distance: a distance is 100 to 2000 metres\n");
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines[0], "Dog Rankings for Doncaster 01/05/27 No. 1");
    EXPECT_NE(r.out.find("Dog Rankings for Dunstall 01/05/27 No. 3"), std::string::npos);
    EXPECT_TRUE(file_exists("out/D270105A.RA2"));
    EXPECT_TRUE(file_exists("out/D270105C.RA2"));
    // Saved with the stamp of the set that rated them (the built-in set's).
    const std::string saved = read_file("out/D270105A.RA2");
    EXPECT_EQ(saved.substr(0, saved.find('\r')).substr(0, 9), "Doncaster");
    EXPECT_EQ(saved.substr(saved.find("\x81"), saved.find("\r") - saved.find("\x81")), "\x81" "10-05-199323:36:48");
}

TEST(FromHistory, TwoRacesOfOneNameTakeTheNextFreeNameUnderTo) {
    ScratchFolder scratch;
    setup_folder();
    // Doncaster and Dunstall on one day: the races of each number share a name.
    write_file("card.csv",
               "track,date,race_no,distance,grade,box,dog\n"
               "Doncaster,2027-01-05,1,480,A3,1,Swift Jet\n"
               "Dunstall,2027-01-05,1,480,A3,1,Red Mist\n"
               "Doncaster,2027-01-05,2,480,A3,1,Swan Lake\n"
               "Dunstall,2027-01-05,2,480,A3,1,Blue Moon\n"
               "Dunstall,2027-01-06,1,480,A3,1,Blue Moon\n");
    // Without --to no name is needed: nothing said.
    CardRun r = racecard("--from-history card.csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::filesystem::create_directory("out");
    r = racecard("--from-history card.csv --to out");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "racecard: card.csv: line 3: the race's file name D270105A.RA2 is that of the race of card.csv: line 2; "
              "saved as 0270105A.RA2\n"
              "racecard: card.csv: line 5: the race's file name D270105B.RA2 is that of the race of card.csv: line 4; "
              "saved as 0270105B.RA2\n");
    for (const char* name : {"D270105A", "0270105A", "D270105B", "0270105B", "D270106A"})
        EXPECT_TRUE(file_exists(std::string("out/") + name + ".RA2")) << name;
    EXPECT_NE(read_file("out/0270105A.RA2").find("Red Mist"), std::string::npos);
    // Twelve races of one name: the last is not saved.
    std::string card = "track,date,race_no,distance,grade,box,dog\n";
    for (int k = 0; k < 12; ++k) card += "D" + std::string(k + 1, 'x') + ",2027-01-05,1,480,A3,1,Swift Jet\n";
    write_file("card.csv", card);
    std::filesystem::create_directory("more");
    r = racecard("--from-history card.csv --to more");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("racecard: card.csv: line 13: the race's file name D270105A.RA2 and the ten names after it "
                         "are those of races before it; the race is not saved\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(file_exists("more/9270105A.RA2"));
}

TEST(FromHistory, TracksByAnotherSpellingAndTracksTheHistoryHasNotSeen) {
    ScratchFolder scratch;
    setup_folder();
    write_file("TRACKS.CSV", "alias,track\nDONC,Doncaster\n");
    write_file("card.csv",
               "track,date,race_no,distance,grade,box,dog\n"
               "donc,2027-01-05,1,480,A3,1,Swift Jet\n"
               "Doncastr,2027-01-05,2,480,A3,1,Swift Jet\n"
               "Doncastr,2027-01-05,3,480,A3,1,Swift Jet\n");
    const CardRun r = racecard("--from-history card.csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "racecard: card.csv: line 3: Doncastr: no run of the history at this track; nearest: Doncaster\n");
    EXPECT_EQ(lines_of(r.out)[0], "Dog Rankings for Doncaster 01/05/27 No. 1");
    // The alias's race knows the dog at its track; the misspelt one makes it a shipper.
    const std::vector<std::string> lines = lines_of(r.out);
    std::vector<std::string> dogs;
    for (const std::string& l : lines)
        if (l.find("Swift Jet") != std::string::npos) dogs.push_back(l);
    ASSERT_EQ(dogs.size(), 3u);
    EXPECT_NE(dogs[0], dogs[1]);
    EXPECT_EQ(dogs[1], dogs[2]);
}

TEST(FromGuide, TheGuidesRunsGoInAndItsRaceIsBuiltWithTheReservesNamed) {
    ScratchFolder scratch;
    setup_folder();
    std::filesystem::create_directory("guides");
    const std::string guide = std::string(GUIDE_HEADER) +
                              "1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,B,11,3.20,J Doe\n"
                              ",D,3,2,32.0,515,2026-12-13,SAN,Grade 5,30.10,29.90,29.60,5.50,,,2.0,C,33,4.50,J Doe\n"
                              "2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,A,22,1.50,\n"
                              "4. NEW PUP,D,,,,,,,,,,,,,,,,,,\n"
                              "9. RESERVE ONE,B,5,8,26.0,515,2026-12-19,SAN,Grade 6,30.50,29.90,29.70,,,,6.0,Z,6,11.00,\n"
                              "10. RESERVE TWO,B,,,,,,,,,,,,,,,,,,\n";
    write_file("guides/Race 3 - SAN - 5 January 2027.csv", guide);
    CardRun r = racecard("--from-guide 'guides/Race 3 - SAN - 5 January 2027.csv' --distance 515 --grade 'Grade 5'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "racecard: guides: runs added: 4, runs already held: 0, rows refused: 0\n");
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines[0], "Dog Rankings for Sandown Park 01/05/27 No. 3");
    std::string dogs;
    for (const std::string& l : lines)
        for (const char* name : {"1 ALPHA BOLT", "2 BETA STAR", "4 NEW PUP", "RESERVE"})
            if (l.find(name) != std::string::npos) dogs += std::string(name) + ";";
    EXPECT_NE(dogs.find("4 NEW PUP"), std::string::npos);
    EXPECT_EQ(dogs.find("RESERVE;"), dogs.rfind("RESERVE;")) << "the reserves only under the card";
    EXPECT_EQ(lines.back(), "reserves: 9 RESERVE ONE, 10 RESERVE TWO");
    // The same guide again holds its runs; the race is the same; saved under its 8.3 name.
    std::filesystem::create_directory("out");
    const CardRun again =
        racecard("--from-guide guides --distance 515 --grade 'Grade 5' --to out");
    EXPECT_EQ(again.err.substr(0, again.err.find('\n')), "racecard: guides: runs added: 0, runs already held: 4, rows refused: 0");
    EXPECT_EQ(again.out, r.out);
    EXPECT_TRUE(file_exists("out/S270105C.RA2"));
    // A name without the race: --track, --date and --race give it.
    write_file("guides/todays.csv", guide);
    r = racecard("--from-guide guides/todays.csv --distance 515 --grade 5");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("racecard: guides/todays.csv: the file name gives no race (Race N - CODE - D Month YYYY.csv): "
                         "give --track, --date and --race\n"),
              std::string::npos)
        << r.err;
    r = racecard("--from-guide guides/todays.csv --distance 515 --grade 5 --track W/PK --date 2027-01-06 --race 7");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out)[0], "Dog Rankings for Wentworth Park 01/06/27 No. 7");
    EXPECT_NE(r.err.find("Wentworth Park: no run of the history at this track"), std::string::npos) << r.err;
}

TEST(FromGuide, RefusalsOfTheCommandAndOfTheGuide) {
    ScratchFolder scratch;
    setup_folder();
    write_file("Race 1 - SAN - 5 January 2027.csv",
               std::string(GUIDE_HEADER) + "1. A,D,1,4,32.1,515,2026-12-20,SAN,5,29.x,,,,,,,,,,\n"
                                           "2. B,D,1,x,32.1,515,2026-12-21,SAN,5,29.9,,,,,,,,,,\n");
    const std::string g = "'Race 1 - SAN - 5 January 2027.csv'";
    struct Case {
        std::string args;
        const char* err;
    };
    for (const Case& c : {
             Case{"--from-guide " + g + " --grade 5", "(--from-guide needs --distance and --grade)"},
             {"--from-guide " + g + " --distance 99 --grade 5", "racecard: --distance 99: a distance is 100 to 2000 metres"},
             {"--from-guide " + g + " --distance 515 --grade 5 --date 2027-02-30", "racecard: --date 2027-02-30: not a date"},
             {"--from-guide " + g + " --distance 515 --grade 5 --race 0", "racecard: --race 0: a race number is 1 to 99"},
             {"--from-history card.csv --distance 515", "(--distance, --grade, --track, --date and --race go with --from-guide)"},
         }) {
        const CardRun r = racecard(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    }
    // A damaged row is refused alone, a bad time dropped; the race is built;
    // the exit status says a row was refused.
    const CardRun r = racecard("--from-guide " + g + " --distance 515 --grade 5");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("racecard: Race 1 - SAN - 5 January 2027.csv: line 3: column BOX: a box is 1 to 10: \"x\"\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("racecard: Race 1 - SAN - 5 January 2027.csv: line 2: column TIME: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(": \"29.x\" (value dropped)\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 A"), std::string::npos);
    EXPECT_NE(r.out.find("2 B"), std::string::npos);
}

TEST(HistoryImport, AFolderIsEveryCsvInItInNameOrder) {
    ScratchFolder scratch;
    setup_folder();
    std::filesystem::create_directory("in");
    // The first read stands: b.CSV's run of the dog on that day is held.
    write_file("in/b.CSV", std::string(GUIDE_HEADER) + "1. ZED,D,2,4,32,515,2026-12-20,SAN,5,29.9,,,,,,,,,,\n");
    write_file("in/a.csv", std::string(GUIDE_HEADER) + "1. ZED,D,1,4,32,515,2026-12-20,SAN,5,29.8,,,,,,,,,,\n");
    write_file("in/notes.txt", "not read\n");
    const CardRun r = racecard("--history-import in");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("runs in conflict")), "runs added: 1\nnon-runners added: 0\nruns already held: 1\n");
}

// A race held in part is left out of the record, the fit and the form
// model, and each says how many it left out.
TEST(HistoryReport, RacesHeldInPartAreLeftOutAndSaidSo) {
    ScratchFolder scratch;
    setup_folder();
    write_file("Race 1 - SAN - 5 January 2027.csv",
               std::string(GUIDE_HEADER) +
                   "1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,B,11,3.20,\n"
                   "2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,A,22,1.50,\n");
    ASSERT_EQ(racecard("--history-import 'Race 1 - SAN - 5 January 2027.csv'").status, 0);
    const CardRun all = racecard("--history-report");
    ASSERT_EQ(all.status, 0) << all.err;
    const std::vector<std::string> lines = lines_of(all.out);
    EXPECT_EQ(lines.back(), "partial_races_left_out: 1");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "races: 2"), lines.end()) << all.out;
    // Only the race held in part in the dates: nothing to count, and why.
    const CardRun only = racecard("--history-report --from 2026-12-20 --to 2026-12-20");
    EXPECT_EQ(only.status, 1);
    EXPECT_NE(only.err.find("; 1 held in part, from form guides, left out)"), std::string::npos) << only.err;
    // Dates without it: the report as ever.
    const CardRun before = racecard("--history-report --to 2026-12-01");
    EXPECT_EQ(before.out.find("partial_races_left_out"), std::string::npos);
    EXPECT_EQ(lines_of(before.out).back().rfind("no_form_dogs: ", 0), 0u);
}

// The results of a race a guide holds in part take its runs' place, said
// in the summary; the results' track by its code is the guide's track.
TEST(HistoryImport, ResultsTakeTheGuidesRunsPlaceAndTheirTracksAreSpelledAsHeld) {
    ScratchFolder scratch;
    setup_folder();
    write_file("guide.csv",
               std::string(GUIDE_HEADER) +
                   "1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,B,11,3.20,\n"
                   "2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,A,22,1.50,\n");
    write_file("results.csv",
               "date,track,race,distance,grade,box,dog,finish,time,price\n"
               "2026-12-20,SAN,4,515,Grade 5,4,Alpha Bolt,1,29.80,3.20\n"
               "2026-12-20,SAN,4,515,Grade 5,1,Beta Star,2,30.04,1.50\n"
               "2026-12-20,SAN,4,515,Grade 5,2,Cobalt,3,30.30,6.00\n");
    ASSERT_EQ(racecard("--history-import guide.csv").status, 0);
    const CardRun r = racecard("--history-import results.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("runs in conflict")),
              "runs added: 3\nnon-runners added: 0\nruns already held: 0\n"
              "runs of form guides replaced by the results: 2\n");
    // The race is whole now: counted, of three runners, and nothing left out.
    const CardRun report = racecard("--history-report --from 2026-12-20");
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("races: 1\n"), std::string::npos) << report.out;
    EXPECT_EQ(report.out.find("partial_races_left_out"), std::string::npos);
}
