// Names of any length in the windows that show them: each window cuts (or
// wraps) the run-time text to the screen, so that no name ends the program
// with the window manager's error.  Every window is driven with a name of
// 200 characters.
#include "library/card_import.h"
#include "library/library.h"
#include "results/result_form.h"
#include "race_fixture.h"
#include "racefile/racefile.h"

namespace {

const std::string LONG = std::string(196, 'L');  // the stem of a 200-character file name

const char* const CARD_HEADER =
    "track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,turn1,turn2,turn3,turn4,"
    "beaten_fav,top_kennel,last_raced,shipper\n";
const char* const CARD_ROW = "Wembley,10/01/93,1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,09/28/93,N\n";

// Every row of the screen within 80 columns is a given; what is checked is
// that the window shows the start and the end of the long text.
bool shows_cut(const Snapshot& s, const std::string& start, const std::string& end) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        const std::string row = s.row(r);
        const std::size_t a = row.find(start);
        if (a != std::string::npos && row.find("...", a) != std::string::npos && row.find(end, a) != std::string::npos)
            return true;
    }
    return false;
}

struct LongNames : RaceFlow {
    void SetUp() override {
        RaceFlow::SetUp();
        library_reset();
    }
};

TEST_F(LongNames, TheLibraryListsLoadsAndDeletesThemAndAsksToSaveTheResult) {
    // A damaged race: the notice wraps the file's name and its reason.
    write_file(LONG + ".RA2", "SUNSET\r\n08/23/93\r\n");
    script_key(ENTER);
    script_key(' ');
    script_key(ESC);
    load_race();
    const int damaged = wait_showing("Hit Any Key.");
    ASSERT_GE(damaged, 0);
    EXPECT_TRUE(shows_cut(waits[damaged], "LLL", "LLL.RA2: line 3:"));
    EXPECT_TRUE(waits[damaged].shows("the file ends early"));

    // A good race of that name: loaded, then a result saved into it.
    write_file(LONG + ".RA2", read_file(source_data_folder() + "/Y930823E.RA2"));
    waits.clear();
    script_key(ENTER);
    script_key(' ');
    load_race();
    EXPECT_TRUE(waits.back().shows("Race Loaded.")) << waits.back().row(12);
    EXPECT_EQ(race.race_file_name, upper(LONG));
    waits.clear();
    script_type("1");
    script_key(ENTER);
    script_key(ENTER);
    script_type("N");
    script_key(ESC);
    script_type("Y");
    script_key(' ');
    enter_result();
    const int question = wait_showing("Save the result to LLL");
    ASSERT_GE(question, 0);
    EXPECT_TRUE(shows_cut(waits[question], "Save the result to LLL", "LLL.RA2? (Y/N)"));
    const int saved = wait_showing("Result Saved to LLL");
    ASSERT_GE(saved, 0);
    EXPECT_TRUE(shows_cut(waits[saved], "Result Saved to LLL", "LLL.RA2. Hit Any Key."));
    EXPECT_NE(read_file(LONG + ".RA2").find("RESULT"), std::string::npos);

    // Deleted: the question shows the name's start and end.
    waits.clear();
    script_key(ENTER);
    script_type("Y");
    delete_race();
    const int asked = wait_showing("Delete LLL");
    ASSERT_GE(asked, 0);
    EXPECT_TRUE(shows_cut(waits[asked], "Delete LLL", "LLL.RA2? (Y/N)"));
    EXPECT_FALSE(file_exists(LONG + ".RA2"));
}

TEST_F(LongNames, TheCardImportsNoticesCutOrWrapTheName) {
    const std::string card = LONG + ".CSV";
    // Imported: the summary wraps the card's name.
    write_file(card, std::string(CARD_HEADER) + CARD_ROW);
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RankView);
    EXPECT_TRUE(waits.back().shows("1 Race and 1 Dog Imported from")) << waits.back().row(12);
    EXPECT_TRUE(shows_cut(waits.back(), "LLL", "LLL.CSV."));

    // Imported again: the question about the file.
    waits.clear();
    script_key(ENTER);
    script_type("N");
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    EXPECT_GE(wait_showing("Replace W931001A.RA2, WEMBLEY 10/01/93 No. 1? (Y/N/A/O)"), 0);

    // A refused row with a date of 1,500 characters, and a card that is no card.
    write_file(card, std::string(CARD_HEADER) + "Wembley," + std::string(1500, '9') +
                         ",1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,09/28/93,N\n");
    waits.clear();
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("Column date:"));
    EXPECT_TRUE(waits.back().shows("Only a date as MM/DD/YY can be entered here."));
    write_file(card, "name," + std::string(1500, 'x') + "\n");
    waits.clear();
    script_key(ENTER);
    script_key(' ');
    EXPECT_EQ(import_race_card(), Step::RaceLibrary);
    EXPECT_TRUE(waits.back().shows("The Card Was Not Imported:"));
    EXPECT_TRUE(shows_cut(waits.back(), "LLL", "LLL.CSV: the card"));
    EXPECT_TRUE(waits.back().shows("Hit Any Key."));
}

}  // namespace
