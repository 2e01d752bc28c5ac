// "Import a Race Card" of the race library, headless: the pick list of the
// folder's cards, the notice, the question before a race file is replaced,
// and the first race as the current race.
#include "library/card_import.h"

#include "library/library.h"
#include "race_fixture.h"
#include "racefile/racefile.h"

namespace {

const char* const CARD =
    "track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,turn1,turn2,turn3,turn4,"
    "beaten_fav,top_kennel,last_raced,shipper\n"
    "Wembley,10/01/93,1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,09/28/93,N\n"
    "Wembley,10/01/93,1,FOXTROT,M,66,30.10,3,3,5,1,2,1,2,1,2,Y,N,09/20/93,N\n"
    "Sunset,08/23/93,6,CHARLIE,M,64,30.70,A,A,1,0,3,1,1,1,1,N,Y,08/22/93,Y\n"
    "Sunset,08/23/93,6,DELTA,M,64,30.70,A,A,9,0,3,1,1,1,1,N,Y,08/22/93,Y\n"
    "Sunset,08/23/93,5,ALPHA,M,62,30.50,B,C,1,2,0,2,3,1,5,Y,N,08/20/93,N\n";

TEST_F(RaceFlow, ImportingACardSavesItsRacesAndLoadsTheFirst) {
    library_reset();
    write_file("A.CSV", "not a card\n");
    write_file("CARD.CSV", CARD);
    script_key(0, scan::DOWN);  // the second card of the list
    script_key(ENTER);
    script_key(' ');  // the notice
    EXPECT_EQ(IMPORTCARD(), Step::RankView);
    const int list = wait_showing("Race Cards (*.CSV)");
    ASSERT_GE(list, 0);
    EXPECT_TRUE(waits[list].shows(" A.CSV"));
    EXPECT_TRUE(waits[list].shows(" CARD.CSV"));
    const Snapshot& shown = waits.back();
    EXPECT_TRUE(shown.shows("2 Races and 3 Dogs Imported from CARD.CSV.")) << shown.row(10) << shown.row(11);
    EXPECT_TRUE(shown.shows("1 Race Refused. The First:"));
    EXPECT_TRUE(shown.shows("CARD.CSV, Line 5, Column box:"));
    EXPECT_TRUE(shown.shows(" The maximum value allowed in this field is  8 "));
    EXPECT_TRUE(shown.shows("Race W931001A.RA2 Is Now the Current Race."));
    EXPECT_TRUE(file_exists("W931001A.RA2"));
    EXPECT_TRUE(file_exists("S930823E.RA2"));
    EXPECT_FALSE(file_exists("S930823F.RA2"));

    // The current race is the first race of the card, ranked, as after a load;
    // the file holds it as it is.
    EXPECT_FALSE(race_unsaved());
    EXPECT_EQ(rtrim(race.track_name), "WEMBLEY");
    EXPECT_EQ(race.dog_count, 2);
    EXPECT_EQ(race.race_file_name, "W931001A");
    EXPECT_EQ(race.race_label, "10/01/93 1 WEMBLEY");
    EXPECT_EQ(race.race_stamp, formula.formula_stamp);
    EXPECT_GE(dog_table[1].rating1, dog_table[2].rating1);
    EXPECT_EQ(dog_table[1].scored_flag, 1);
    EXPECT_EQ(rank_line[1].substr(0, 4), rank_line_of(1).substr(0, 4));

    // Again, over a race changed since: the race in memory is to be replaced,
    // and each existing race file is asked for.
    dog_table[1].weight += 1;
    waits.clear();
    write_file("S930823E.RA2", "mine");
    script_key(0, scan::DOWN);
    script_key(ENTER);
    script_type("Y");  // replace the race in memory
    script_type("Y");  // W931001A.RA2 replaced
    script_type("N");  // S930823E.RA2 kept
    script_key(' ');
    EXPECT_EQ(IMPORTCARD(), Step::RankView);
    EXPECT_GE(wait_showing("Importing a Race Card Will Overwrite"), 0);
    EXPECT_GE(wait_showing("Race File S930823E.RA2 Exists. Replace It? (Y/N)"), 0);
    EXPECT_EQ(read_file("S930823E.RA2"), "mine");
    EXPECT_TRUE(waits.back().shows("1 Race and 2 Dogs Imported from CARD.CSV."));

    // A file that is no card is refused with its reason; nothing changes.
    waits.clear();
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(IMPORTCARD(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("The Card Was Not Imported: A.CSV: the card has no column track,"));
    EXPECT_EQ(rtrim(race.track_name), "WEMBLEY");
}

// The notices after a choice are drawn with the card list gone, never over
// its frame.
TEST_F(RaceFlow, TheCardListIsClosedBeforeTheNotices) {
    library_reset();
    for (const char* name : {"P.CSV", "Q.CSV", "R.CSV", "S.CSV", "T.CSV", "U.CSV"}) write_file(name, "not a card\n");
    write_file("CARD.CSV", CARD);  // first in the list
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(IMPORTCARD(), Step::RankView);
    ASSERT_GE(wait_showing("Race Cards (*.CSV)"), 0);
    const Snapshot& shown = waits.back();
    EXPECT_TRUE(shown.shows("2 Races and 3 Dogs Imported from CARD.CSV."));
    EXPECT_FALSE(shown.shows("Race Cards (*.CSV)"));
    EXPECT_FALSE(shown.shows(" U.CSV"));
}

TEST_F(RaceFlow, AFolderWithoutCardsSaysSo) {
    script_key(' ');
    EXPECT_EQ(IMPORTCARD(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("There Are No Race Cards (*.CSV) in This Folder."));
}

}  // namespace
