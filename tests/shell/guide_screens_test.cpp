// Form guides in the handicapper: Import Run History takes a guide's runs,
// then its race is built (distance and grade typed, the track, date and
// number from the file name or typed), shown in the rankings with the
// reserves named; and a track the history has never seen is named with a
// Y/N, in Build a Race from History as in the guide's race.
#include "history/history.h"
#include "shell_fixture.h"

namespace {

const char* const GUIDE =
    "Dog Name,Sex,PLC,BOX,WGT,DIST,DATE,TRACK,G,TIME,WIN,BON,1 SEC,2 SEC,3 SEC,MGN,W/2G,PIR,SP,TRAINER\n"
    "1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,B,11,3.20,J Doe\n"
    ",D,3,2,32.0,515,2026-12-13,SAN,Grade 5,30.10,29.90,29.60,5.50,,,2.0,C,33,4.50,J Doe\n"
    "2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,A,22,1.50,\n"
    "9. RESERVE ONE,B,5,8,26.0,515,2026-12-19,SAN,Grade 6,30.50,29.90,29.70,,,,6.0,Z,6,11.00,\n";

struct GuideScreens : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
        copy_data_file("TRACKS.CSV");
    }
    // From the main menu: Race Library, Import Run History, the first file, ENTER, the summary closed.
    void import_first_file() {
        feed.type("156").check([] {
            EXPECT_TRUE(on_screen("Run Files (*.CSV)"));
            EXPECT_FALSE(on_screen("TRACKS.CSV"));
        });
        feed.key(ENTER).check([] { EXPECT_TRUE(on_screen("Added to the Run History")); });
        feed.type(" ").check([] { EXPECT_TRUE(on_screen("This File Is a Form Guide. Build Its Race Now? (Y/N)")); });
    }
};

}  // namespace

TEST_F(GuideScreens, AGuidesRaceIsBuiltAndRankedWithItsReservesNamed) {
    write_file("Race 3 - SAN - 5 January 2027.csv", GUIDE);
    import_first_file();
    feed.type("Y").check([] {
        EXPECT_TRUE(on_screen("Import a Form Guide"));
        EXPECT_TRUE(on_screen("Race from a Form Guide"));
        EXPECT_TRUE(on_screen("Sandown Park"));
        EXPECT_TRUE(on_screen("2027-01-05"));
    });
    // A distance out of range and a grade the table lacks are refused in the window.
    feed.type("99").key(ENTER).check([] { EXPECT_TRUE(on_screen("A Distance Is 100 to 2000 Metres.")); });
    feed.key(8).key(8).type("515").key(ENTER).type("Q9").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("The Grade Table (GRADES.CSV) Has No Grade Q9."));
    });
    feed.key(8).key(8).type("Grade 5").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("Reserves, Left Out of the Race: 9 RESERVE ONE. Hit Any Key."));
    });
    feed.type(" ").check([] {
        EXPECT_TRUE(on_screen("Dog Rankings for Sandown Park 01/05/27 No. 3"));
        EXPECT_TRUE(on_screen("1 ALPHA BOLT"));
        EXPECT_TRUE(on_screen("2 BETA STAR"));
        EXPECT_FALSE(on_screen("RESERVE ONE"));
        EXPECT_EQ(race.dog_count, 2);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(GuideScreens, ANameWithoutTheRaceHasItsTrackDateAndNumberTyped) {
    write_file("GUIDE.CSV", GUIDE);
    import_first_file();
    feed.type("Y").type("515").key(ENTER).type("5").key(ENTER).check([] { EXPECT_TRUE(on_screen("Track:")); });
    // An unknown track: said with the history's nearest, N goes back to it.
    feed.type("Sandwn Park").key(ENTER).type("2027-01-06").key(ENTER).type("4").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("Sandwn Park: No Run of the History at This Track;"));
        EXPECT_TRUE(on_screen("Nearest: Sandown Park."));
        EXPECT_TRUE(on_screen("Build the Race at This Track All the Same? (Y/N)"));
    });
    feed.type("N");
    for (int k = 0; k < 11; ++k) feed.key(8);
    feed.type("SAN").key(ENTER).key(ENTER).key(ENTER).check([] {
        EXPECT_TRUE(on_screen("Reserves, Left Out of the Race: 9 RESERVE ONE. Hit Any Key."));
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("Dog Rankings for Sandown Park 01/06/27 No. 4")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(GuideScreens, NOrEscapeLeaveTheRaceInMemoryAsItWas) {
    write_file("Race 3 - SAN - 5 January 2027.csv", GUIDE);
    import_first_file();
    feed.type("N").check([] { EXPECT_TRUE(on_screen("RACE LIBRARY")); });
    feed.type("6").key(ENTER).type(" ").type("Y").check([] { EXPECT_TRUE(on_screen("Distance in Metres:")); });
    feed.key(ESC).check([] {
        EXPECT_TRUE(on_screen("RACE LIBRARY"));
        EXPECT_EQ(race.dog_count, 0);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(GuideScreens, BuildARaceFromHistoryNamesATrackTheHistoryHasNotSeen) {
    write_file("Race 3 - SAN - 5 January 2027.csv", GUIDE);
    import_first_file();
    feed.type("N").type("7");
    feed.type("1").check([] { EXPECT_TRUE(on_screen("Race Date:")); });
    feed.type("SANDOWN PRK").key(ENTER).type("010527").key(ESC);
    feed.type("YY").check([] { EXPECT_TRUE(on_screen("Build This Race from the Run History? (Y/N)")); });
    feed.type("Y").type("515").key(ENTER).type("Grade 5").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("SANDOWN PRK: No Run of the History at This Track;"));
        EXPECT_TRUE(on_screen("Nearest: Sandown Park."));
        EXPECT_TRUE(on_screen("Build the Race at This Track All the Same? (Y/N)"));
    });
    // N: the dogs typed as usual.
    feed.type("N").check([] {
        EXPECT_TRUE(on_screen("DOG DATA"));
        EXPECT_FALSE(on_screen("from History"));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}
