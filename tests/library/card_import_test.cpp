// "Import a Race Card" of the race library, headless: the pick list of the
// folder's cards, the notice, the question before a race file is replaced,
// and the first race as the current race.
#include "library/card_import.h"

#include <cstdio>
#include <filesystem>

#include "library/library.h"
#include "library/state_folder.h"
#include "platform/safefile.h"
#include "race_fixture.h"
#include "racefile/racefile.h"
#include "windows/prompts.h"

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
    EXPECT_EQ(import_race_card(), Step::RankView);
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
    EXPECT_EQ(import_race_card(), Step::RankView);
    const int warning = wait_showing("Importing a Race Card Will Overwrite");
    EXPECT_GE(warning, 0);
    // Each window is closed before the next opens: the warning is gone when
    // the first file is asked for, and the summary stands alone.
    const int first_question = wait_showing("Replace W931001A.RA2, WEMBLEY 10/01/93 No. 1? (Y/N/A/O)");
    ASSERT_GT(first_question, warning);
    EXPECT_FALSE(waits[first_question].shows("Importing a Race Card"));
    EXPECT_TRUE(waits[first_question].shows("A Replace All the Rest.  O or ESC Keep All the Rest."));
    const int second_question = wait_showing("Replace S930823E.RA2? (Y/N/A/O)");
    ASSERT_GT(second_question, first_question);
    EXPECT_FALSE(waits[second_question].shows("Replace W931001A.RA2"));
    EXPECT_EQ(read_file("S930823E.RA2"), "mine");
    EXPECT_TRUE(waits.back().shows("1 Race and 2 Dogs Imported from CARD.CSV."));
    EXPECT_TRUE(waits.back().shows("1 Race File Kept."));
    EXPECT_FALSE(waits.back().shows("Replace"));
    EXPECT_FALSE(waits.back().shows("Importing a Race Card"));

    // A file that is no card is refused with its reason; nothing changes.
    waits.clear();
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("The Card Was Not Imported: A.CSV: the card has no column track,"));
    EXPECT_EQ(rtrim(race.track_name), "WEMBLEY");
}

// A card of many races imported again over its own files: each question
// names the race the file holds and whether its result is recorded; A
// replaces the rest, O (or ESC) keeps the rest; the summary counts the kept.
std::string night_card(int races, bool results) {
    std::string card = std::string("track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,"
                                   "turn1,turn2,turn3,turn4,beaten_fav,top_kennel,last_raced,shipper") +
                       (results ? ",finish,price,scratched\n" : "\n");
    for (int r = 1; r <= races; ++r)
        for (int d = 1; d <= 2; ++d)
            card += "Hove,12/05/98," + std::to_string(r) + ",DOG " + std::to_string(r * 10 + d) +
                    ",M,60,30.10,3,3," + std::to_string(d) + ",1,1,1,1,1,1,N,N,11/28/98,N" +
                    (results ? "," + std::to_string(d) + ",3.5,N\n" : "\n");
    return card;
}

TEST_F(RaceFlow, ReimportingACardAsksForEachFileWithWhatItHolds) {
    library_reset();
    write_file("NIGHT.CSV", night_card(4, true));
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    EXPECT_TRUE(waits.back().shows("4 Races and 8 Dogs Imported from NIGHT.CSV.")) << waits.back().row(12);
    const std::string with_result = read_file("H981205B.RA2");

    // The same card without its results: Y, N, then A for the rest.  Each
    // race's file is written as soon as it is taken (its temporary file is
    // there while the next one is asked for) and renamed at the end.
    write_file("NIGHT.CSV", night_card(4, false));
    waits.clear();
    std::vector<int> temporaries;  // the temporary files at each wait
    script.on_wait = [this, &temporaries] {
        waits.push_back(snapshot());
        int n = 0;  // beside the files, or in the state folder once it is there
        for (const char* folder : {".", state_folder})
            if (std::filesystem::is_directory(folder))
                for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().extension() == ".tmp";
        temporaries.push_back(n);
    };
    script_key(ENTER);
    script_type("YNA");
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    const int asked_b = wait_showing("Replace H981205B.RA2");
    const int asked_c = wait_showing("Replace H981205C.RA2");
    ASSERT_GE(asked_b, 0);
    ASSERT_GE(asked_c, 0);
    EXPECT_EQ(temporaries[static_cast<std::size_t>(asked_b)], 1);  // A's, answered Y
    EXPECT_EQ(temporaries[static_cast<std::size_t>(asked_c)], 1);  // B kept
    EXPECT_EQ(temporaries.back(), 0);                              // all renamed at the end
    EXPECT_GE(wait_showing("Replace H981205A.RA2, HOVE 12/05/98 No. 1 (result recorded)? (Y/N/A/O)"), 0);
    EXPECT_GE(wait_showing("Replace H981205B.RA2, HOVE 12/05/98 No. 2 (result recorded)? (Y/N/A/O)"), 0);
    EXPECT_GE(wait_showing("Replace H981205C.RA2"), 0);
    EXPECT_LT(wait_showing("Replace H981205D.RA2"), 0);  // answered by A
    EXPECT_TRUE(waits.back().shows("3 Races and 6 Dogs Imported from NIGHT.CSV."));
    EXPECT_TRUE(waits.back().shows("1 Race File Kept."));
    EXPECT_EQ(read_file("H981205B.RA2"), with_result);
    EXPECT_EQ(read_file("H981205D.RA2").find("RESULT"), std::string::npos);

    // O keeps this and every other file; so does ESC.
    for (const char* answer : {"O", "\x1b"}) {
        waits.clear();
        script_type(answer);
        script_key(' ');
        script.keys.push_front(Key{ENTER, 0});
        EXPECT_EQ(import_race_card(), Step::RaceLibrary) << answer;
        EXPECT_GE(wait_showing("Replace H981205A.RA2, HOVE 12/05/98 No. 1? (Y/N/A/O)"), 0);
        EXPECT_LT(wait_showing("Replace H981205B.RA2"), 0) << answer;
        EXPECT_TRUE(waits.back().shows("0 Races and 0 Dogs Imported from NIGHT.CSV."));
        EXPECT_TRUE(waits.back().shows("4 Race Files Kept."));
        EXPECT_EQ(read_file("H981205B.RA2"), with_result);
    }
}

// A card of more than a few races shows its progress on row 25, and ESC
// there stops the import with no file written.
TEST_F(RaceFlow, ALongCardShowsItsProgressAndStopsOnEsc) {
    library_reset();
    write_file("NIGHT.CSV", night_card(14, false));
    write_file("H981205N.RA2", read_file("NIGHT.CSV").substr(0, 0));  // the last race's file exists
    script_key(ENTER);
    script_type("Y");
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    const int question = wait_showing("Replace H981205N.RA2? (Y/N/A/O)");
    ASSERT_GE(question, 0);
    EXPECT_NE(waits[question].row(25).find("Importing NIGHT.CSV"), std::string::npos) << waits[question].row(25);
    EXPECT_NE(waits[question].row(25).find("ESC Stops"), std::string::npos);
    EXPECT_TRUE(waits.back().shows("14 Races and 28 Dogs Imported from NIGHT.CSV."));
    EXPECT_EQ(waits.back().row(25).find("ESC Stops"), std::string::npos);

    for (const std::string& f : std::vector<std::string>{"H981205A.RA2", "H981205M.RA2", "H981205N.RA2"})
        std::remove(f.c_str());
    waits.clear();
    script.typeahead = true;
    script_key(ENTER);
    script_key(ESC);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("The Import of NIGHT.CSV Was Stopped. No Race File Was Written."));
    EXPECT_FALSE(file_exists("H981205A.RA2"));
    EXPECT_FALSE(file_exists("H981205N.RA2"));
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// A card whose very last row breaks the text is refused whole before any
// race is taken: no race file is written or replaced, none is left half
// done, and the race in memory stays.
TEST_F(RaceFlow, ACardDamagedInItsLastRowWritesNothing) {
    library_reset();
    write_file("NIGHT.CSV", night_card(14, false) + "Hove,12/05/98,15,\"DOG 151,M,60\n");
    write_file("H981205A.RA2", "mine");
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    const Snapshot& shown = waits.back();
    EXPECT_TRUE(shown.shows("The Card Was Not Imported: NIGHT.CSV: line 30: the quote opening field"))
        << shown.row(11);
    EXPECT_TRUE(shown.shows("4 is never closed")) << shown.row(12);
    EXPECT_EQ(read_file("H981205A.RA2"), "mine");
    EXPECT_FALSE(file_exists("H981205B.RA2"));
    EXPECT_FALSE(file_exists("H981205N.RA2"));
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    EXPECT_EQ(race.dog_count, 0);
}

// Every refused row of a card in a list after the notice.
TEST_F(RaceFlow, EveryRefusedRowIsListed) {
    library_reset();
    std::string card = night_card(3, false);
    auto replace = [&card](const std::string& from, const std::string& to) {
        card.replace(card.find(from), from.size(), to);
    };
    replace("DOG 11,M,60", "DOG 11,M,600");
    replace("DOG 32,M,60,30.10,3,3,2", "DOG 32,M,60,30.10,3,3,9");
    write_file("BAD.CSV", card);
    script_key(ENTER);
    script_key(' ');
    script_key(ESC);
    EXPECT_EQ(import_race_card(), Step::RankView);
    const int summary = wait_showing("2 Races Refused. The First:");
    ASSERT_GE(summary, 0);
    EXPECT_TRUE(waits[summary].shows("The List of Every Refused Row Follows."));
    const Snapshot& list = waits.back();
    EXPECT_TRUE(list.shows("Refused Rows")) << list.row(3);
    EXPECT_TRUE(list.shows("Line 2, Column weight: The maximum value allowed in this field is"));
    EXPECT_TRUE(list.shows("Line 7, Column box: The maximum value allowed in this field is  8"));
}

// The notices after a choice are drawn with the card list gone, never over
// its frame.
TEST_F(RaceFlow, TheCardListIsClosedBeforeTheNotices) {
    library_reset();
    for (const char* name : {"P.CSV", "Q.CSV", "R.CSV", "S.CSV", "T.CSV", "U.CSV"}) write_file(name, "not a card\n");
    write_file("CARD.CSV", CARD);  // first in the list
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    ASSERT_GE(wait_showing("Race Cards (*.CSV)"), 0);
    const Snapshot& shown = waits.back();
    EXPECT_TRUE(shown.shows("2 Races and 3 Dogs Imported from CARD.CSV."));
    EXPECT_FALSE(shown.shows("Race Cards (*.CSV)"));
    EXPECT_FALSE(shown.shows(" U.CSV"));
}

// Cards whose long names differ only towards their end stay apart in the
// list: each name keeps its start and its end, "..." between, inside the
// window's frame; a short name is shown as it is.
TEST_F(RaceFlow, LongCardNamesKeepTheirEndsInTheList) {
    library_reset();
    const std::string evening = "sunset-downs-2024-08-23-race-card-evening.csv";
    const std::string morning = "sunset-downs-2024-08-23-race-card-morning.csv";
    write_file(evening, CARD);
    write_file(morning, CARD);
    write_file("CARD.CSV", CARD);
    script_key(ESC);
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    const int list = wait_showing("Race Cards (*.CSV)");
    ASSERT_GE(list, 0);
    const Snapshot& shown = waits[list];
    EXPECT_TRUE(shown.shows("  CARD.CSV "));
    for (const std::string& name : {evening, morning}) {
        const std::string cut = fitted_text(name, 27);
        ASSERT_EQ(cut.size(), 27u);
        EXPECT_EQ(cut.substr(cut.size() - 4), ".csv") << cut;
        EXPECT_NE(cut.find("..."), std::string::npos) << cut;
        EXPECT_NE(cut.find(name.substr(0, 10)), std::string::npos) << cut;
        bool listed = false;
        for (int r = 7; r <= 9; ++r) listed = listed || shown.row(r).substr(25, 29) == "  " + cut;
        EXPECT_TRUE(listed) << cut;
    }
    EXPECT_NE(fitted_text(evening, 27), fitted_text(morning, 27));
}

TEST_F(RaceFlow, AFolderWithoutCardsSaysSo) {
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("There Are No Race Cards (*.CSV) in This Folder."));
}

}  // namespace

// A card whose every slash date could be either way is read month first,
// as the program writes its cards, and the notice says so.
TEST_F(RaceFlow, TheNoticeNamesTheOrderOfAmbiguousDates) {
    library_reset();
    write_file("CARD.CSV",
               "track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,turn1,turn2,turn3,"
               "turn4,beaten_fav,top_kennel,last_raced,shipper\n"
               "Wembley,01/07/93,1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,01/05/93,N\n");
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    EXPECT_TRUE(waits.back().shows("Slash Dates Read Month First (MM/DD/YY): Each Could Be Either."));
    EXPECT_TRUE(file_exists("W930107A.RA2"));
}

// A card of a million columns imports as any other: its unknown columns
// ignored, its header read in one pass.
TEST_F(RaceFlow, ACardOfAMillionColumnsImports) {
    library_reset();
    std::string header =
        "track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,turn1,turn2,turn3,"
        "turn4,beaten_fav,top_kennel,last_raced,shipper";
    std::string row = "Wembley,10/01/93,1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,09/28/93,N";
    for (int k = 0; k < 1000000; ++k) header += ",c" + std::to_string(k), row += ",";
    write_file("CARD.CSV", header + "\n" + row + "\n");
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    EXPECT_TRUE(waits.back().shows("1 Race and 1 Dog Imported from CARD.CSV."));
    EXPECT_TRUE(file_exists("W931001A.RA2"));
}
