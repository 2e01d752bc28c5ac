// racecard --import and --csv: the files written, the refusals, an existing
// race file, and the exported card read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "racecard_run.h"
#include "test_support.h"

namespace {

const char* const CARD =
    "Track,Date,Race_No,Name,Sex,Weight,Time1,High_Class,Race_Class,Box,Inside,Outside,Turn1,Turn2,Turn3,Turn4,"
    "Beaten_Fav,Top_Kennel,Last_Raced,Shipper,Finish,Price\r\n"
    "Sunset,1993-08-23,5,ALPHA,M,62,30.50,B,C,1,2,0,2,3,1,5,Y,N,08/20/93,N,1,3.5\r\n"
    "Sunset,1993-08-23,5,BRAVO,F,58,30.90,B,B,2,1,1,4,4,3,2,N,N,08/19/93,N,2,\r\n"
    "Sunset,1993-08-23,6,CHARLIE,M,64,30.70,A,A,1,0,3,1,1,1,1,N,Y,08/22/93,Y,,\r\n"
    "Sunset,1993-08-23,6,DELTA,M,64,30.70,A,A,9,0,3,1,1,1,1,N,Y,08/22/93,Y,,\r\n"
    "Wembley,10/01/93,1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,09/28/93,N,0,0\r\n";

TEST(CardCommand, ImportWritesEachRaceRefusesTheBadOneAndKeepsExistingFiles) {
    ScratchFolder scratch;
    write_file("CARD.CSV", CARD);
    std::filesystem::create_directory("races");
    CardRun r = racecard("--import card.csv --to races");
    EXPECT_EQ(r.status, 1);  // a race was refused
    EXPECT_EQ(r.out,
              "races/S930823E.RA2: SUNSET 08/23/93 No. 5, 2 dogs\n"
              "races/W931001A.RA2: WEMBLEY 10/01/93 No. 1, 1 dog\n");
    EXPECT_EQ(r.err,
              "racecard: card.csv: line 5: column box: The maximum value allowed in this field is  8 "
              "(race not imported)\n");
    EXPECT_FALSE(file_exists("races/S930823F.RA2"));

    // An existing race file is kept unless --force.
    std::filesystem::create_directory("kept");
    write_file("kept/w931001a.ra2", "mine");
    r = racecard("--import CARD.CSV --to kept");
    EXPECT_NE(r.err.find("racecard: kept/w931001a.ra2: the race file exists; not replaced (--force replaces it)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file("kept/w931001a.ra2"), "mine");
    EXPECT_TRUE(file_exists("kept/S930823E.RA2"));  // the other race is written
    r = racecard("--import CARD.CSV --to kept --force");
    EXPECT_NE(r.out.find("kept/w931001a.ra2: WEMBLEY"), std::string::npos) << r.out;
    EXPECT_EQ(read_file("kept/w931001a.ra2"), read_file("races/W931001A.RA2"));
    EXPECT_FALSE(file_exists("kept/W931001A.RA2"));  // replaced under its own name, not doubled

    // The card of a written race imports as the same file.
    r = racecard("--csv races/S930823E");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 6), "track,");
    EXPECT_NE(
        r.out.find(",finish,price,scratched,rank,rating1,rating2,odds,layoff,class_move,probability,fair_price\r\n"),
        std::string::npos);
    write_file("AGAIN.CSV", r.out);
    std::filesystem::create_directory("again");
    r = racecard("--import AGAIN.CSV --to again");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("again/S930823E.RA2"), read_file("races/S930823E.RA2"));

    // A card that is no card is refused whole.
    write_file("BAD.CSV", "name,sex\r\nA,M\r\n");
    r = racecard("--import BAD.CSV");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, 37), "racecard: BAD.CSV: the card has no co");
}

// The races are written as the card is read, but only once the whole text
// has been read: a fault in its last row writes no race file at all.
TEST(CardCommand, ACardDamagedInItsLastRowWritesNothing) {
    ScratchFolder scratch;
    write_file("CARD.CSV", std::string(CARD) + "Wembley,10/01/93,2,\"FOX,F,55\r\n");
    std::filesystem::create_directory("races");
    const CardRun r = racecard("--import CARD.CSV --to races");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "racecard: CARD.CSV: line 7: the quote opening field 4 is never closed\n");
    EXPECT_TRUE(std::filesystem::is_empty("races"));
}

TEST(CardCommand, ReportCsvGivesARowPerCountedRace) {
    ScratchFolder scratch;
    // Race 5 has a result and counts; race 6 has no finish and does not.
    write_file("R.CSV",
               "track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,turn1,turn2,turn3,"
               "turn4,beaten_fav,top_kennel,last_raced,shipper,finish,price,scratched\n"
               "Sunset,1993-08-23,5,ALPHA,M,62,30.50,B,C,1,2,0,2,3,1,5,Y,N,08/20/93,N,2,3.5,\n"
               "Sunset,1993-08-23,5,BRAVO,F,58,30.90,B,B,2,1,1,4,4,3,2,N,N,08/19/93,N,1,6,\n"
               "Sunset,1993-08-23,5,GAMMA,F,58,30.90,B,B,3,1,1,4,4,3,2,N,N,08/19/93,N,0,0,Y\n"
               "Sunset,1993-08-23,6,CHARLIE,M,64,30.70,A,A,1,0,3,1,1,1,1,N,Y,08/22/93,Y,,,\n"
               "Sunset,1993-08-23,6,DELTA,M,64,30.70,A,A,2,0,3,1,1,1,1,N,Y,08/22/93,Y,,,\n");
    std::filesystem::create_directory("f");
    ASSERT_EQ(racecard("--import R.CSV --to f").status, 0);
    write_file("f/BAD.RA2", "damaged");
    const CardRun r = racecard("--report --csv f");
    ASSERT_EQ(r.status, 0) << r.err;
    // ALPHA rates above BRAVO (the top pick) and finished second at 3.5; BRAVO
    // won with the rest of the line's probability on two runners.
    const std::string head =
        "file,date,track,race_no,top_pick,top_pick_finish,top_pick_price,winner_probability\r\n"
        "S930823E.RA2,08/23/93,SUNSET,5,ALPHA,2,3.5,";
    EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    EXPECT_NE(r.err.find("BAD.RA2"), std::string::npos) << r.err;
    const double p = std::stod(r.out.substr(head.size()));
    EXPECT_GT(p, 0.0);
    EXPECT_LT(p, 0.5);
    EXPECT_EQ(racecard("--report --csv f --force").status, 1);
}

}  // namespace
