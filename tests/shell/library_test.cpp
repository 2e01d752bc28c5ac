// The race library through the whole handicapper: save, quit, start again,
// load; the names, the overwrite question, failing saves, damaged files,
// deleting, printing, and the working race file taken back at the next start.
#include "library/library.h"
#include "library/state_folder.h"
#include "library/working_race.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/card.h"
#include "engine/formula.h"
#include "platform/folder.h"
#include "platform/printer.h"
#include "platform/safefile.h"
#include "racefile/race_list.h"
#include "racefile/race_names.h"
#include "racefile/racefile.h"
#include "runtime/cp437.h"
#include "runtime/numtext.h"
#include "shell_fixture.h"

namespace {

// A race of n dogs with every field different from the dog form's defaults.
RaceData varied_race(int n, const std::string& track = "Sunset Downs", const std::string& date = "08/23/93",
                     int16_t no = 5) {
    RaceData r;
    r.track_name = fixed_text(track, 34);
    r.race_date = date;
    r.race_no = no;
    r.comments = "Grade C, 5/16 mile, track fast";
    for (int k = 1; k <= n; ++k) {
        DogRecord d;
        d.dog_name = fixed_text(std::to_string(k) + " Dog Number " + std::to_string(k), 29);
        d.sex = k % 2 ? "M" : "F";
        d.weight = static_cast<float>(55 + k);
        for (int t = 1; t <= 4; ++t) d.times[t] = 30.0f + 0.07f * static_cast<float>(k + t);
        d.high_class = static_cast<float>(1 + k % 4);
        d.race_class = static_cast<float>(1 + (k + 1) % 4);
        d.box = static_cast<int16_t>(1 + (k - 1) % 8);
        d.inside_count = static_cast<int16_t>(k % 3);
        d.outside_count = static_cast<int16_t>(k % 2);
        for (int t = 1; t <= 4; ++t) d.turns[t] = static_cast<int16_t>(1 + (k + t) % 5);
        d.beaten_fav = k % 3 ? "N" : "Y";
        d.top_kennel = k % 4 ? "N" : "Y";
        d.last_raced = "08/" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "/93";
        d.shipper = k % 5 ? "N" : "Y";
        d.rating1 = static_cast<float>(140 - 3 * k);
        d.rating2 = static_cast<float>(130 - 2 * k);
        d.odds_text = k % 2 ? "3-1 " : "9-2 ";
        for (int c = 1; c <= 3; ++c) {
            d.custom_yn[c] = (k + c) % 2 ? "Y" : "N";
            d.custom_num[c] = static_cast<int16_t>(k * c);
        }
        r.dogs.push_back(d);
    }
    return r;
}

// Put a race into memory as if it had been typed: every dog scored with the
// formula set in force, or (scored = false) marked "x", with another stamp.
void put_race(const RaceData& value, bool scored) {
    commit_race(value);
    race.race_stamp = scored ? std::string() : "01-01-199000:00:00";
    for (int i = 1; i <= race.dog_count; ++i) dog_table[i].scored_flag = scored ? 1 : 0;
    race.race_label = rtrim(value.race_date) + num_text(value.race_no) + " " + rtrim(value.track_name);
    race.race_file_name = "Not Saved";
    SORTDOGS();
    BUILDRNK();
}

std::vector<std::string> screen_rank_lines() {
    return std::vector<std::string>(rank_line + 1, rank_line + 1 + race.dog_count);
}

// racecard of the built tree on a file of the current folder, its standard output.
std::string racecard_out(const std::string& args) {
    const std::string cmd = "'" + std::string(BINARY_DIR) + "/racecard' " + args + " > card.out 2> card.err";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << read_file("card.err");
    std::string out = read_file("card.out");
    std::remove("card.out");
    std::remove("card.err");
    return out;
}

bool library_menu_up() {
    return row_text(5).find("RACE LIBRARY") != std::string::npos &&
           row_text(8).find(" 1  Save This Race") != std::string::npos;
}

struct LibraryTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        library_reset();
    }
    void TearDown() override {
        seams.write_race_file = nullptr;
        printer_reset();
        ShellTest::TearDown();
    }
    // From the main menu to the race library.
    Feed& to_library() { return feed.type("15"); }
    // From the race library to the main menu, and quit.
    Feed& quit_from_library() { return feed.type("787y"); }
};

}  // namespace

TEST_F(LibraryTest, TheMenuHasItsItemsAndLeadsBack) {
    to_library().check([] {
        EXPECT_TRUE(library_menu_up());
        const char* items[] = {"Save This Race",     "Load a Saved Race",  "Print the Rankings", "Delete a Saved Race",
                               "Import a Race Card", "Import Run History", "Handicapping Menu"};
        for (int i = 1; i <= 7; ++i) {
            EXPECT_NE(row_text(7 + i).find(" " + std::to_string(i) + "  " + items[i - 1]), std::string::npos)
                << row_text(7 + i);
            EXPECT_LE(std::string(items[i - 1]).size(), 19u);
        }
        EXPECT_NE(row_text(17).find("Current Race: None"), std::string::npos);
    });
    // The card import: no card in the folder, which it says; then back here.
    feed.type("5").check([] {
        bool said = false;
        for (int r = 1; r <= 25; ++r)
            if (row_text(r).find("There Are No Race Cards (*.CSV) in This Folder.") != std::string::npos) said = true;
        EXPECT_TRUE(said);
    });
    feed.type(" ").check([] { EXPECT_TRUE(library_menu_up()); });
    // The run history's import: no run file either.
    feed.type("6").check([] {
        bool said = false;
        for (int r = 1; r <= 25; ++r)
            if (row_text(r).find("There Are No Run Files (*.CSV) in This Folder.") != std::string::npos) said = true;
        EXPECT_TRUE(said);
    });
    feed.type(" ").check([] { EXPECT_TRUE(library_menu_up()); });
    feed.type("7").check([] { EXPECT_TRUE(handicap_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// Save, quit, start again, load: the race comes back field for field, with
// the same ratings, odds texts and marks, and racecard reads the saved file
// as the screen shows it.
TEST_F(LibraryTest, SavedRaceComesBackWhole) {
    struct Case {
        const char* what;
        RaceData value;
        bool scored;
    } cases[] = {
        {"sixteen dogs scored with this formula set", varied_race(16), true},
        {"two dogs marked x (another formula set)", varied_race(2, "Wheeling", "12/31/79", 16), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaceData before;
        std::vector<std::string> lines_before;
        std::string name;
        feed.type("1").check([&] {
            put_race(c.value, c.scored);
            lines_before = screen_rank_lines();
            name = proposed_race_name(race_in_memory());
        });
        feed.type("5").type("1").check([&] {
            // The proposal in the name window.
            EXPECT_TRUE(on_screen("SAVE THIS RACE"));
            EXPECT_TRUE(on_screen(name + ".RA2")) << name;
        });
        feed.key(ENTER).check([&] { EXPECT_TRUE(on_screen("Race Saved as " + name + ".RA2. Strike Any Key.")); });
        feed.type(" ").check([&] {
            before = race_copy(race_in_memory());  // with the stamp the save gave it
            EXPECT_EQ(before.race_stamp, c.scored ? formula.formula_stamp : "01-01-199000:00:00");
            EXPECT_TRUE(library_menu_up());
            EXPECT_EQ(race.race_file_name, name);
            EXPECT_EQ(race.race_label,
                      rtrim(c.value.race_date) + num_text(c.value.race_no) + " " + rtrim(c.value.track_name));
            EXPECT_TRUE(on_screen("Current Race: " + race.race_label));
        });
        quit_from_library();
        EXPECT_TRUE(rerun());
        ASSERT_TRUE(file_exists(name + ".RA2"));
        EXPECT_FALSE(file_exists(working_race_name()));  // a clean quit leaves no working file

        // racecard with the stored ratings gives the card of the screen.
        const std::vector<std::string> card = card_lines(before);
        EXPECT_EQ(std::vector<std::string>(card.begin() + 2, card.end()), lines_before);
        std::string want;
        for (const std::string& l : card) want += cp437_to_utf8(l) + "\n";
        EXPECT_EQ(racecard_out("--stored " + name + ".RA2"), want);

        // A fresh start, then the load.
        feed.type("15").type("2").check([&] {
            EXPECT_TRUE(on_screen("Load a Saved Race"));
            EXPECT_TRUE(on_screen(name + ".RA2"));
        });
        feed.key(ENTER);
        if (!c.scored) feed.check([] { EXPECT_TRUE(on_screen("This race was not handicapped")); }).type(" ");
        // The load ends on the race's rankings.
        feed.check([] { EXPECT_TRUE(on_screen("Race Loaded. Strike Any Key.")); }).type(" ").check([&] {
            EXPECT_EQ(race_in_memory(), before);  // every field, rating, odds text and mark
            EXPECT_EQ(screen_rank_lines(), lines_before);
            EXPECT_EQ(race.race_file_name, name);
            EXPECT_TRUE(on_screen("Dog Rankings for "));
        });
        feed.key(ESC).check([] {
            EXPECT_TRUE(handicap_menu_up());
            EXPECT_TRUE(on_screen("Current Race: " + race.race_label));
        });
        feed.type("87y");
        EXPECT_TRUE(rerun());
        EXPECT_TRUE(feed.items.empty());
        std::remove((name + ".RA2").c_str());
    }
}

// The proposal follows the 8.3 rule; the person may type another name of
// letters and digits, 1-8 of them.
TEST_F(LibraryTest, TheNameProposedAndTyped) {
    struct Case {
        const char* track;
        const char* date;
        int16_t no;
        const char* typed;  // keys typed in the name window before ENTER
        const char* file;
    } cases[] = {
        {"Sunset Downs", "08/23/93", 5, "", "S930823E.RA2"},
        {"wheeling", "01/05/00", 1, "", "W000105A.RA2"},
        {"1st Street Park", "12/31/99", 16, "", "X991231P.RA2"},
        {" Blank Start", "10/31/93", 16, "", "X931031P.RA2"},
        {"Sunset Downs", "08/23/93", 5, "my-race1", "MYRACE1.RA2"},     // a dash is refused
        {"Sunset Downs", "08/23/93", 5, "abcdefghij", "ABCDEFGH.RA2"},  // eight at most
        {"Sunset Downs", "08/23/93", 5, "ab\bc", "AC.RA2"},             // BACKSPACE corrects
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        feed.type("1").check([&] { put_race(varied_race(2, c.track, c.date, c.no), true); });
        feed.type("51").type(c.typed).key(ENTER).type(" ");
        quit_from_library();
        EXPECT_TRUE(rerun());
        EXPECT_TRUE(file_exists(c.file));
        EXPECT_EQ(race_list(".").size(), 1u);
        std::remove(c.file);
    }
    // ESC in the name window saves nothing; ENTER on an emptied name is refused.
    feed.type("1").check([&] { put_race(varied_race(2), true); });
    feed.type("51").key(27).check([] { EXPECT_TRUE(library_menu_up()); });
    feed.type("1").type("x\b").key(ENTER).key(27);
    quit_from_library();
    EXPECT_TRUE(rerun());
    EXPECT_TRUE(race_list(".").empty());
    EXPECT_EQ(race.race_file_name, "Not Saved");
}

// The race library's and the formula editor's name windows edit alike: the
// same keys give the same name in both, ESC saves nothing in either.
TEST_F(LibraryTest, BothNameWindowsEditAlike) {
    struct Case {
        const char* typed;  // keys typed in the name window before ENTER
        const char* stem;   // the name saved, "" for none
    } cases[] = {
        {"sharware\b\b\b\b\b\b\b\bbase", "BASE"},  // BACKSPACE takes back every character
        {"testab\b\b", "TEST"},
        {"test\b\bx", "TEX"},
        {"ab\b\b\bcd", "CD"},  // BACKSPACE on an empty name does nothing
        {"ab\x1b", ""},          // ESC cancels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The race: Race Library, Save This Race.
        feed.type("1").check([&] { put_race(varied_race(2), true); });
        feed.type("51").type(c.typed);
        if (*c.stem) feed.key(ENTER).type(" ");
        feed.type("7");
        // The formula set: Formula Sets, Edit Active Set, ESC, Y.
        feed.type("71").key(ESC).type("Y").type(c.typed);
        if (*c.stem)
            feed.key(ENTER).type("N");
        else
            feed.key(ESC).type("N");  // from the pages: ESC, and N to leave unsaved
        feed.type("687y");
        EXPECT_TRUE(rerun());
        EXPECT_TRUE(feed.items.empty());
        const std::string stem = c.stem;
        EXPECT_EQ(race_list(".").size(), stem.empty() ? 0u : 1u);
        if (!stem.empty()) {
            EXPECT_TRUE(file_exists(stem + ".RA2"));
            EXPECT_TRUE(file_exists(stem + ".DML"));
            std::remove((stem + ".RA2").c_str());
            std::remove((stem + ".DML").c_str());
        }
        EXPECT_EQ(matching_files(".", "*.DML").size(), 0u);
    }
}

// A refused key in either name window: a beep and the rule inside the
// window, whose frame stays whole.
TEST_F(LibraryTest, ANameWindowShowsItsRuleInsideItsFrame) {
    auto frame_whole = [](int col, int width) {
        EXPECT_EQ(text_at(16, col, 1), "\xC8");
        EXPECT_EQ(text_at(16, col + 1, width - 2), std::string(static_cast<std::size_t>(width - 2), '\xCD'));
        EXPECT_EQ(text_at(16, col + width - 1, 1), "\xBC");
    };
    feed.type("1").check([&] { put_race(varied_race(2), true); });
    feed.type("51").type("ab-").check([&] {
        EXPECT_TRUE(on_screen("SAVE THIS RACE"));
        EXPECT_EQ(row_with("A name is 1-8 letters or digits."), 15);
        frame_whole(20, 40);
    });
    feed.type("c").check([&] {
        EXPECT_FALSE(on_screen("A name is 1-8 letters or digits."));
        frame_whole(20, 40);
    });
    feed.key(ESC).check([] { EXPECT_TRUE(library_menu_up()); });
    feed.key(ESC).check([] { EXPECT_TRUE(handicap_menu_up()); });
    feed.type("71").check([] { EXPECT_TRUE(on_screen("Page 1 of 9")) << row_text(5); });
    feed.key(ESC).type("Y").type("-").check([&] {
        EXPECT_TRUE(on_screen("SAVE THE FORMULA SET"));
        EXPECT_EQ(row_with("A name is 1-8 letters or digits."), 15);
        frame_whole(13, 54);
    });
    run();
}

// A race of the library scored with another set: the warning advises the
// Formula Sets menu's Re-rate This Race (the demo race keeps its own).
TEST_F(LibraryTest, ARaceScoredWithAnotherSetAdvisesReRating) {
    RaceData other = varied_race(3);
    other.race_stamp = "01-01-199000:00:00";
    write_file("OTHER.RA2", race_file_text(other));
    to_library().type("2").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("WARNING!"));
        EXPECT_TRUE(on_screen("Re-rate This Race on the Formula Sets menu"));
        EXPECT_TRUE(on_screen("(Handicapping Menu, Formula Sets), or bring each dog's"));
        EXPECT_FALSE(on_screen("file you most recently loaded."));
    });
    // The warning is closed before the next notice opens.
    feed.type(" ").check([] {
        EXPECT_TRUE(on_screen("Race Loaded. Strike Any Key."));
        EXPECT_FALSE(on_screen("WARNING!"));
        EXPECT_FALSE(on_screen("Hit Any key to continue."));
    });
    run();
}

TEST_F(LibraryTest, AnExistingFileIsReplacedOnlyWhenThePersonAgrees) {
    const RaceData other = varied_race(3, "Derby Lane", "07/04/94", 2);
    write_file("S930823E.RA2", race_file_text(other));
    feed.type("1").check([] { put_race(varied_race(4), true); });
    feed.type("51").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("S930823E.RA2 Already Holds:"));
        EXPECT_TRUE(on_screen("Derby Lane 07/04/94 No. 2"));
        EXPECT_TRUE(on_screen("Replace It With the Race in Memory? (Y/N)"));
    });
    feed.type("n").check([] {
        EXPECT_TRUE(library_menu_up());
        EXPECT_EQ(race.race_file_name, "Not Saved");
    });
    feed.type("1").key(ENTER).type("y").type(" ");
    quit_from_library();
    ASSERT_TRUE(run());
    ParsedRace now = parse_race(read_file("S930823E.RA2"), "S930823E.RA2");
    ASSERT_TRUE(now) << now.error;
    EXPECT_EQ(now.race->dogs.size(), 4u);
    // A file of the same name in another case is the one replaced.
    std::filesystem::rename("S930823E.RA2", "s930823e.ra2");
    feed.type("1").check([] { put_race(varied_race(5), true); });
    feed.type("51").key(ENTER).check([] { EXPECT_TRUE(on_screen("s930823e.ra2 Already Holds:")); });
    feed.type("y ");
    quit_from_library();
    ASSERT_TRUE(rerun());
    EXPECT_FALSE(file_exists("S930823E.RA2"));
    EXPECT_EQ(parse_race(read_file("s930823e.ra2"), "x").race->dogs.size(), 5u);
}

// A save that fails shows the reason; the old file and the race in memory stay.
TEST_F(LibraryTest, AFailedSaveShowsItsReasonAndChangesNothing) {
    struct Case {
        const char* what;
        bool (*writer)(const std::string& path, std::string_view bytes, std::string& error);
        const char* reason;
    } cases[] = {
        {"a full disk",
         [](const std::string& path, std::string_view, std::string& error) {
             error = path + ": cannot write: No space left on device";
             return false;
         },
         "No space left on device"},
        {"a read-only folder",
         [](const std::string& path, std::string_view, std::string& error) {
             error = path + ": cannot create in folder /some/folder: Permission denied";
             return false;
         },
         "Permission"},
    };
    const std::string old_bytes = race_file_text(varied_race(3, "Derby Lane", "07/04/94", 2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("S930823E.RA2", old_bytes);
        Race race_before;
        feed.type("1").check([&] {
            put_race(varied_race(4), true);
            race_before = race;
            seams.write_race_file = c.writer;
        });
        feed.type("51").key(ENTER).type("y").check([&] {
            EXPECT_TRUE(on_screen("Not Saved: S930823E.RA2: cannot"));
            EXPECT_TRUE(on_screen(c.reason));
            EXPECT_FALSE(on_screen("Race Saved"));
        });
        feed.type(" ").check([&] {
            EXPECT_EQ(race, race_before);
            EXPECT_EQ(race.race_file_name, "Not Saved");
        });
        quit_from_library();
        EXPECT_TRUE(rerun());
        EXPECT_EQ(read_file("S930823E.RA2"), old_bytes);
        seams.write_race_file = nullptr;
    }
    // The real file layer: a folder that has the name.
    std::filesystem::create_directory("T930823E.RA2");
    feed.type("1").check([] { put_race(varied_race(2, "Tampa"), true); });
    feed.type("51").key(ENTER).check([] { EXPECT_TRUE(on_screen("the name is taken by a folder")); });
    feed.type(" ").check([] { EXPECT_EQ(race.race_file_name, "Not Saved"); });
    quit_from_library();
    EXPECT_TRUE(rerun());
    EXPECT_TRUE(std::filesystem::is_directory("T930823E.RA2"));
}

// The list: every race file of the folder (any case of .RA2), newest first
// by the century window, the result mark; a damaged file says why on ENTER
// and the list stays.
TEST_F(LibraryTest, TheLoadListAndADamagedFile) {
    RaceData with_result = varied_race(2, "Result Park", "08/23/93", 3);
    with_result.has_result = true;
    with_result.dogs[0].result.finish = 1;
    RaceData no_finish = varied_race(2, "Pending Park", "08/23/93", 2);
    no_finish.has_result = true;  // prices only: no result recorded yet
    no_finish.dogs[0].result.price = 3.5;
    write_file("A.RA2", race_file_text(varied_race(2, "Old Track", "12/31/99", 1)));
    write_file("b.ra2", race_file_text(varied_race(2, "Late Track", "12/31/79", 1)));
    write_file("C.Ra2", race_file_text(varied_race(2, "New Track", "01/05/00", 1)));
    write_file("D.RA2", race_file_text(with_result));
    write_file("E.RA2", race_file_text(no_finish));
    std::string damaged = race_file_text(varied_race(2, "Broken Track", "08/23/93", 1));
    damaged.replace(damaged.find(" 57 "), 4, "heavy");
    write_file("F.RA2", damaged);
    write_file("G.RA2", "just some text\r\n");
    write_file("WORK1.WRK", "a working file no start takes back\r\n");  // never listed
    write_file("NOTES.TXT", "x");

    feed.type("1").check([] { put_race(varied_race(2, "Mine"), true); });
    Race race_before;
    feed.type("52").check([&] {
        race_before = race;
        const char* order[] = {"Late Track", "New Track", "Old Track", "Result Park", "Pending Park", "Broken Track"};
        int last = 0;
        for (const char* t : order) {
            const int r = row_with(t);
            EXPECT_GT(r, last) << t;
            last = r;
        }
        EXPECT_EQ(row_text(row_with("Result Park")).substr(57, 1), "R");
        EXPECT_EQ(row_text(row_with("Pending Park")).substr(57, 1), " ");
        EXPECT_GT(row_with("-- cannot be read --"), last);  // the unreadable header last
        EXPECT_FALSE(on_screen("WORK1"));
        EXPECT_FALSE(on_screen("NOTES"));
    });
    // Down to the damaged file (the sixth line), ENTER: its reason, the list stays.
    for (int i = 0; i < 5; ++i) feed.ext(scan::DOWN);
    feed.key(ENTER).check([] {
        EXPECT_TRUE(on_screen("F.RA2: line 37: a number is due (the weight of dog 2), found \"heavy\"."));
        EXPECT_TRUE(on_screen("Hit Any Key."));
    });
    feed.type(" ").check([&] {
        EXPECT_TRUE(on_screen("Load a Saved Race"));
        EXPECT_EQ(race, race_before);
    });
    feed.ext(scan::DOWN).key(ENTER).check([] { EXPECT_TRUE(on_screen("G.RA2: line")); });
    // The first race with unsaved dogs in memory: the warning first; N keeps them.
    feed.type(" ").ext(scan::HOME).key(ENTER).check([] {
        EXPECT_TRUE(on_screen(" Loading a Saved Race Will Overwrite "));
        EXPECT_TRUE(on_screen(" Handicapping Menu, Race Library, Save This Race."));
    });
    feed.type("n").check([&] { EXPECT_EQ(race, race_before); });
    feed.key(ENTER).type("y").check([] { EXPECT_TRUE(on_screen("This race was not handicapped")); });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("Race Loaded.")); }).type(" ").check([] {
        EXPECT_TRUE(on_screen("Dog Rankings for Late Track"));
        EXPECT_EQ(rtrim(race.track_name), "Late Track");
        EXPECT_EQ(race.race_file_name, "B");
    });
    feed.key(ESC).type("87y");
    EXPECT_TRUE(run());
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(LibraryTest, AnEmptyFolderSaysSo) {
    feed.type("152").check([] { EXPECT_TRUE(on_screen("No Saved Races in This Folder. Hit Any Key.")); });
    feed.type(" 4").check([] { EXPECT_TRUE(on_screen("No Saved Races in This Folder. Hit Any Key.")); });
    feed.type(" ").check([] { EXPECT_TRUE(library_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(LibraryTest, DeleteAsksFirst) {
    write_file("A.RA2", race_file_text(varied_race(2, "Keep Track")));
    write_file("B.RA2", race_file_text(varied_race(2, "Gone Track", "09/01/93")));
    feed.type("154").check([] { EXPECT_TRUE(on_screen("Delete a Saved Race")); });
    feed.key(ENTER).check([] { EXPECT_TRUE(on_screen("Delete B.RA2? (Y/N)")); });
    feed.type("n").check([] { EXPECT_TRUE(file_exists("B.RA2")); });
    feed.key(ENTER).type("y").check([] {
        EXPECT_FALSE(file_exists("B.RA2"));
        EXPECT_TRUE(on_screen("Keep Track"));
        EXPECT_FALSE(on_screen("Gone Track"));
    });
    feed.key(27).check([] { EXPECT_TRUE(library_menu_up()); });
    run();
    EXPECT_TRUE(file_exists("A.RA2"));
}

// With a form model chosen, the printed card carries the model's chance and
// price after the fair-odds columns, as racecard --fair prints them; a chosen
// model the history cannot serve is said, and the card printed without it.
TEST_F(LibraryTest, PrintTheRankingsWithAFormModel) {
    copy_data_file("GRADES.CSV");
    copy_data_file("COMMENTS.CSV");
    write_file("FORM.CSV", "feature,mean,sd,coefficient,se\nbox,0,1,2,0.1\n");
    write_file("model.cfg", "FORM.CSV\r\n");
    feed.type("1").check([] { put_race(varied_race(6), true); });
    feed.type("51").key(ENTER).type(" ");
    // No history yet: the card without the model, and the reason.
    feed.type("3").check([] {
        EXPECT_TRUE(on_screen("The form model is not on the card: HISTORY.DB"));
        EXPECT_EQ(printer.recorded.find("MODEL"), std::string::npos);
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("Rankings Printed. Strike Any Key.")); });
    feed.type(" ").check([] {
        // Box 1 won both races at the track, box 2 neither.
        std::string runs = "date,track,race,distance,grade,box,dog,finish\n";
        for (const char* day : {"1993-08-01", "1993-08-02"})
            runs += std::string(day) + ",Sunset Downs,1,400,A3,1,Old One,1\n" + day +
                    ",Sunset Downs,1,400,A3,2,Old Two,2\n";
        write_file("runs.csv", runs);
        EXPECT_NE(racecard_out("--history-import runs.csv").find("rows refused: 0"), std::string::npos);
        printer.recorded.clear();
    });
    feed.type("3").check([] {
        EXPECT_TRUE(on_screen("Rankings Printed. Strike Any Key."));
        std::string printed;
        for (char ch : printer.recorded)
            if (ch != '\r') printed += ch;
        // The model's columns of each line as racecard --fair gives them.
        const std::string card_text = racecard_out("--fair --stored S930823E.RA2");
        EXPECT_NE(card_text.find("  MODEL   PRICE\n"), std::string::npos) << card_text;
        EXPECT_NE(printed.find("  MODEL   PRICE\n"), std::string::npos) << printed;
        for (int dog = 1; dog <= 6; ++dog) {
            auto line_of = [&](const std::string& text) {
                const std::size_t at = text.find(" Dog Number " + std::to_string(dog) + " ");
                const std::size_t start = text.rfind('\n', at) + 1;
                return text.substr(start, text.find('\n', at) - start);
            };
            const std::string want = line_of(card_text), got = line_of(printed);
            ASSERT_GE(got.size(), 15u);
            EXPECT_EQ(got.substr(got.size() - 15), want.substr(want.size() - 15)) << got;
        }
        // Box 1's share (2 + 1) / (2 + k) x k = 1.5 with k = 2, box 2's 0.5, the
        // others' 1: box 1's chance 1.5^2 / (1.5^2 + 0.5^2 + 4 x 1) = 0.346.
        EXPECT_NE(printed.find("0.346    2.89"), std::string::npos) << printed;
    });
    feed.type(" ").check([] { EXPECT_TRUE(library_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// The printed rankings: the card racecard --fair prints for the saved race, then the
// formula stamp and the time, one job closed by a form feed; a failed print
// says why and is never reported as printed.
TEST_F(LibraryTest, PrintTheRankings) {
    feed.type("1").check([] { put_race(varied_race(6), true); });
    static std::vector<std::string> menu_rows;
    feed.type("51").key(ENTER).type(" ").check([] {
        menu_rows.clear();
        for (int r = 1; r <= 25; ++r) menu_rows.push_back(row_text(r));
    });
    feed.type("3").check([] {
        EXPECT_TRUE(on_screen("Rankings Printed. Strike Any Key."));
        // The notice alone covers the menu: nothing of the "please wait" notice
        // before it is left around it, and the menu box keeps its frame.
        const std::string done = "Rankings Printed. Strike Any Key.";
        const int r = row_with(done);
        ASSERT_GT(r, 0);
        const std::size_t at = row_text(r).find(done);
        ASSERT_GE(at, 2u);
        for (int row = r - 1; row <= r + 1; ++row) {
            const std::string now = row_text(row), before = menu_rows[row - 1];
            EXPECT_EQ(now.substr(0, at - 2), before.substr(0, at - 2)) << now;
            EXPECT_EQ(now.substr(at + done.size() + 2), before.substr(at + done.size() + 2)) << now;
        }
        const std::string job = printer.recorded;
        ASSERT_FALSE(job.empty());
        EXPECT_EQ(job.back(), '\f');
        EXPECT_EQ(job.find('\f'), job.size() - 1);  // one job, one form feed
        std::string card_text = racecard_out("--fair --stored S930823E.RA2");
        std::string printed;
        for (char ch : job)
            if (ch != '\r') printed += ch;
        EXPECT_EQ(printed.substr(0, card_text.size()), card_text);
        EXPECT_NE(printed.find("\nFormula Set: " + formula.formula_stamp + "\nPrinted: "), std::string::npos);
        EXPECT_EQ(job.substr(card_text.size() + std::count(card_text.begin(), card_text.end(), '\n'), 2), "\r\n");
    });
    feed.type(" ").check([] {
        printer.recorded.clear();
        printer.fail_reason = "LPT1.PRN: No space left on device";
    });
    feed.type("3").check([] {
        EXPECT_TRUE(on_screen("Not Printed: LPT1.PRN: No space left on device."));
        EXPECT_FALSE(on_screen("Rankings Printed"));
    });
    feed.type(" ").check([] { EXPECT_TRUE(library_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A race left before its first dog was stored has no caption yet: the
// notice names it by its header.
TEST_F(LibraryTest, AWorkingFileOfAHeaderAloneIsNamedByItsHeader) {
    RaceData header;
    header.track_name = fixed_text("HOVE", 34);
    header.race_date = "10/31/93";
    header.race_no = 1;
    header.comments = std::string(56, ' ');
    std::filesystem::create_directory(state_folder);
    write_file(state_path("WORK99999999.WRK"), race_file_text(header));
    feed.check([] { EXPECT_TRUE(on_screen("10/31/93 1 HOVE (No Dogs Yet), not saved.")) << row_text(12); });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("Number of Dogs: 0")); });
    EXPECT_FALSE(run());
    EXPECT_EQ(rtrim(race.track_name), "HOVE");
}

// The working file: written after every change, removed by a clean quit,
// taken back at the next start when its copy no longer runs, never from a
// copy that does.
TEST_F(LibraryTest, TheWorkingFileKeepsWhatWasTyped) {
    const std::string mine = working_race_name();
    // Keys run out after a dog is deleted from the demo race: the file holds
    // the race as it was then.
    copy_data_file("Y930823E.RA2");
    feed.type("14 3").key(ENTER).type("Dy").key(27).check([&] {
        ParsedRace kept = parse_race(read_file(mine), mine);
        ASSERT_TRUE(kept) << kept.error;
        EXPECT_EQ(kept.race->dogs.size(), 7u);
        EXPECT_EQ(read_file(mine), race_file_text(race_to_save()));
    });
    EXPECT_FALSE(run());
    const RaceData left = race_copy(race_in_memory());

    // Left by a copy that ended (no process has that number): taken back,
    // and said once over the first main menu.
    std::filesystem::rename(mine, state_path("WORK99999999.WRK"));
    feed.check([&] {
        EXPECT_TRUE(on_screen("Taken Back from a Working File:"));
        EXPECT_TRUE(on_screen(", not saved."));
    });
    feed.type(" ").check([&] {
        EXPECT_TRUE(main_menu_up());
        EXPECT_FALSE(on_screen("Working File:"));
        EXPECT_EQ(race_in_memory(), left);
        EXPECT_EQ(race.race_file_name, "Not Saved");
        EXPECT_TRUE(on_screen("Number of Dogs: 7"));
        EXPECT_FALSE(file_exists(state_path("WORK99999999.WRK")));
        EXPECT_TRUE(file_exists(mine));
    });
    EXPECT_FALSE(rerun());

    // Left by a copy that ended, its number now another process's (process
    // 1 always runs): nobody holds the file, so it is taken back.
    std::filesystem::rename(mine, state_path("WORK1.WRK"));
    feed.check([&] {
        EXPECT_EQ(race_in_memory(), left);
        EXPECT_FALSE(file_exists(state_path("WORK1.WRK")));
        EXPECT_TRUE(file_exists(mine));
    });
    EXPECT_FALSE(rerun());

    // A working file of a copy still running (it holds the file's lock) is
    // never taken.
    release_held_file();  // the copy that wrote it has ended here; another runs
    std::filesystem::rename(mine, state_path("WORK1.WRK"));
    const int other_copy = ::open(state_path("WORK1.WRK").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other_copy, 0);
    ASSERT_EQ(::flock(other_copy, LOCK_EX | LOCK_NB), 0);
    feed.check([] { EXPECT_EQ(race.dog_count, 0); }).type("7y");
    EXPECT_TRUE(rerun());
    EXPECT_TRUE(file_exists(state_path("WORK1.WRK")));
    EXPECT_FALSE(file_exists(mine));
    ::close(other_copy);
}

// A race of the library taken back from a working file keeps its file's
// name (and what the file holds counts as saved), and the first main menu
// says so once.
TEST_F(LibraryTest, ARestoredRaceKeepsItsFileName) {
    const std::string mine = working_race_name();
    RaceData hove = varied_race(3, "Hove", "12/05/98", 14);
    hove.race_stamp = default_formula_set().formula_stamp;  // no formula warning at the load
    write_file("D981205N.RA2", race_file_text(hove));
    struct Case {
        const char* what;
        bool change;        // a dog deleted before the copy ends
        bool file_removed;  // the library file gone before the next start
    } cases[] = {
        {"as loaded", false, false},
        {"changed since", true, false},
        {"its file gone", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!file_exists("D981205N.RA2")) write_file("D981205N.RA2", race_file_text(hove));
        to_library().type("2").key(ENTER).type(" ");  // loaded, the rankings
        if (c.change) feed.key(ENTER).type("Dy");
        feed.check([] { EXPECT_EQ(race.race_file_name, "D981205N"); });
        EXPECT_FALSE(rerun());  // a fresh copy ends (keys run out) with its working file
        release_held_file();
        std::filesystem::rename(mine, state_path("WORK99999999.WRK"));
        if (c.file_removed) std::remove("D981205N.RA2");
        feed = Feed{};
        feed.check([&] {
            EXPECT_TRUE(on_screen("Taken Back from a Working File:"));
            EXPECT_TRUE(on_screen(c.file_removed ? "12/05/98 14 Hove, not saved." : "12/05/98 14 Hove, D981205N.RA2."))
                << row_text(11) << "|" << row_text(12) << "|" << row_text(13);
        });
        feed.type(" ").check([&] {
            EXPECT_TRUE(main_menu_up());
            EXPECT_EQ(race.race_file_name, c.file_removed ? "Not Saved" : "D981205N");
            EXPECT_EQ(race_unsaved(), c.change || c.file_removed);
            EXPECT_EQ(race.dog_count, c.change ? 2 : 3);
        });
        // Said once: the next main menu is the menu alone.
        feed.type("18").check([] {
            EXPECT_TRUE(main_menu_up());
            EXPECT_FALSE(on_screen("Taken Back"));
        });
        EXPECT_FALSE(rerun());
        feed = Feed{};
        release_held_file();
        std::remove(mine.c_str());
    }
}

// A working file an earlier version left in the working folder itself (no
// state folder yet) is given back by the first start: moved into the state
// folder as this copy's own, held at once, so no other start takes it
// again; one whose copy still runs stays where it is, untouched.
TEST_F(LibraryTest, AnOldLayoutWorkingFileIsGivenBackOnce) {
    const std::string mine = working_race_name();
    RaceData hove = varied_race(3, "Hove", "12/05/98", 14);
    hove.race_stamp = default_formula_set().formula_stamp;
    write_file("WORK99999999.WRK", race_file_text(hove));
    write_file("WORK1.WRK", race_file_text(varied_race(2, "Running Copy", "01/05/00", 1)));
    const int other_copy = ::open("WORK1.WRK", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other_copy, 0);
    ASSERT_EQ(::flock(other_copy, LOCK_EX | LOCK_NB), 0);
    ASSERT_FALSE(std::filesystem::exists(state_folder));
    feed.check([] { EXPECT_TRUE(on_screen("12/05/98 14 Hove, not saved.")); });
    feed.type(" ").check([&] {
        EXPECT_TRUE(main_menu_up());
        EXPECT_EQ(race.dog_count, 3);
        EXPECT_FALSE(file_exists("WORK99999999.WRK"));
        EXPECT_FALSE(file_exists(state_path("WORK99999999.WRK")));
        EXPECT_TRUE(file_held(mine));
        EXPECT_EQ(read_file("WORK1.WRK"), race_file_text(varied_race(2, "Running Copy", "01/05/00", 1)));
        EXPECT_FALSE(file_exists(state_path("WORK1.WRK")));
    });
    EXPECT_FALSE(run());
    ::close(other_copy);
    release_held_file();
}

// A link where the state folder goes is never followed: a start neither
// takes back nor sweeps what its target holds.
TEST_F(LibraryTest, AStateFolderLinkIsNotFollowed) {
    std::filesystem::create_directory("elsewhere");
    write_file("elsewhere/WORK99999999.WRK", race_file_text(varied_race(3, "Hove", "12/05/98", 14)));
    write_file("elsewhere/.X.RA2.5.tmp", "x");
    const timeval old_times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes("elsewhere/.X.RA2.5.tmp", old_times), 0);
    std::filesystem::create_directory_symlink("elsewhere", state_folder);
    feed.check([] {
        EXPECT_TRUE(main_menu_up());
        EXPECT_EQ(race.dog_count, 0);
        EXPECT_TRUE(file_exists("elsewhere/WORK99999999.WRK"));
        EXPECT_TRUE(file_exists("elsewhere/.X.RA2.5.tmp"));
    });
    EXPECT_FALSE(run());
}

// The running copy's own working file is held from its first write, and a
// working file taken back at the start is held at once: a copy starting
// next to it never takes either.
TEST_F(LibraryTest, ARunningCopyHoldsItsWorkingFile) {
    const std::string mine = working_race_name();
    copy_data_file("Y930823E.RA2");
    feed.type("14 ").check([&] {
        EXPECT_TRUE(file_exists(mine));
        EXPECT_TRUE(file_held(mine));
    });
    EXPECT_FALSE(run());
    EXPECT_TRUE(file_held(mine));
    // Left by a copy that ended, taken back: held before any change.
    feed = Feed{};
    release_held_file();
    std::filesystem::rename(mine, state_path("WORK99999999.WRK"));
    feed.check([&] {
        EXPECT_EQ(race.dog_count, 8);
        EXPECT_TRUE(file_held(mine));
    });
    EXPECT_FALSE(rerun());
    EXPECT_TRUE(file_held(mine));
    drop_working_race();
    EXPECT_FALSE(file_exists(mine));
}
