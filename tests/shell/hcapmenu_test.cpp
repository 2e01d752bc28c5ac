// The handicapping menu, its warnings and the demonstration race.
#include "shell/hcapmenu.h"

#include <filesystem>

#include "forms/fields.h"
#include "runtime/numtext.h"
#include "shell_fixture.h"

namespace {

// Plays typed keys through the handicapping menu and compares the screen, the speaker log and the
// global race state with what is expected. A test queues keys and checks on feed, and nothing
// happens until run() or rerun() plays the queue from the main menu. The checks are lambdas called
// at their place in the script, so they see the screen of that moment, while expectations after
// the run see the globals it left behind. An empty feed.items at the end shows that the script was
// played out, checks included.
const char* const demo_caption = "Current Race: Test Race - Your Track 8/23/93 No. 5";

// The demonstration race file with another formula stamp after byte 129.
void write_demo_with_stamp(const std::string& stamp) {
    // The bytes come from the source data folder, not from the test's own copy, so an earlier
    // change to that copy cannot carry over into this one.
    std::string bytes = read_file(source_data_folder() + "/Y930823E.RA2");
    std::size_t mark = bytes.find('\x81');
    std::size_t end = bytes.find("\r\n");
    ASSERT_NE(mark, std::string::npos);
    // The mark has to stand in the first line, before its CR LF. A failed assertion returns before
    // write_file, which leaves the working copy as it was.
    ASSERT_LT(mark, end);
    // Byte 129 and the CR LF both stay; only what lies between them goes. With the mark at 10 and
    // the line end at 30, 19 bytes from 11 are replaced, and the new stamp may be longer or
    // shorter.
    bytes.replace(mark + 1, end - mark - 1, stamp);
    write_file("Y930823E.RA2", bytes);
}

struct HcapTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        // This copy in the working folder is the one the tests load, so those about a missing or
        // damaged file remove or overwrite it.
        copy_data_file("Y930823E.RA2");
    }
    // From the main menu to the handicapping menu, then "Load Demo Race".
    Feed& load_demo() { return feed.type("14"); }
};

}  // namespace

TEST_F(HcapTest, TheMenuShowsItsItemsUnderTheStatusLines) {
    feed.type("1").check([] {
        EXPECT_TRUE(handicap_menu_up());
        EXPECT_EQ(text_at(6, 19, 41), "Use ARROWS to Select. Hit ENTER to Choose");
        const char* const lines[] = {" 1  Start a New Race    ", " 2  Add A Dog           ", " 3  View/Update Entries ",
                                     " 4  Load Demo Race      ", " 5  Race Library        ", " 6  Results and Record  ",
                                     " 7  Formula Sets        ", " 8  Main Menu           "};
        // Item i stands on row 7 + i, so the eight items fill rows 8 to 15.
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(text_at(7 + i, 26, 24), lines[i - 1]) << i;
        EXPECT_EQ(highlighted_item(5, 26), 1);
        EXPECT_EQ(text_at(17, 31, 18), "Current Race: None");
        EXPECT_EQ(text_at(18, 31, 17), "Number of Dogs: 0");
        EXPECT_EQ(text_at(16, 26, 1), "\xC4");  // below item 8's row only the box's bottom frame
    });
    feed.check([] {
        // All eight items inside the box: its bottom on row 16, with the BOX
        // and ODDS boxes' bottoms; row 15 is item 8's, framed on both sides.
        EXPECT_EQ(screen_driver.last_shown, "grlibhm");
        EXPECT_EQ(text_at(15, 18, 1), "\xB3");
        EXPECT_EQ(text_at(15, 62, 1), "\xB3");
        EXPECT_EQ(text_at(16, 18, 1), "\xC0");
        EXPECT_EQ(text_at(16, 62, 1), "\xD9");
        EXPECT_EQ(text_at(16, 4, 1), "\xC0");
        EXPECT_EQ(text_at(16, 77, 1), "\xD9");
    });
    // UP from the first item wraps round to the last, and the ENTER that follows must take the
    // highlighted item 8, Main Menu.
    feed.ext(scan::UP).check([] { EXPECT_EQ(highlighted_item(8, 26), 8); });
    feed.key(ENTER).check([] { EXPECT_TRUE(main_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HcapTest, EscLeavesEachNewMenuForTheHandicappingMenuWhichKeepsItsBell) {
    struct Case {
        const char* item;
        const char* title;  // the menu's title, centred on row 5
    };
    const Case cases[] = {{"5", "RACE LIBRARY"}, {"6", "RESULTS AND RECORD"}, {"7", "FORMULA SETS"}};
    for (const Case& c : cases) {
        feed.type("1").type(c.item).ext(scan::DOWN).check([&] {
            EXPECT_NE(row_text(5).find(c.title), std::string::npos) << c.item;
        });
        feed.key(ESC).check([&] {
            EXPECT_TRUE(handicap_menu_up()) << c.item;
            // The highlight is back on item 1, not on the item that opened the menu just left.
            EXPECT_EQ(highlighted_item(8, 26), 1) << c.item;
            // ESC in the inner menu is silent. The next ESC, on the handicapping menu, must then
            // make exactly one sound, so the two checks together tell which menu rang.
            EXPECT_TRUE(speaker.log.empty()) << c.item;
        });
        // The handicapping menu itself, as the main menu, rings on ESC.
        feed.key(ESC).check([&] {
            EXPECT_TRUE(handicap_menu_up()) << c.item;
            EXPECT_EQ(speaker.log.size(), 1u) << c.item;
        });
        rerun();
        EXPECT_TRUE(feed.items.empty()) << c.item;
    }
}

TEST_F(HcapTest, AddADogWithoutARaceIsRefusedWithATone) {
    feed.type("12")
        .check([] {
            EXPECT_EQ(text_at(11, 17, 49), "You Must Start or Load a Race First. Hit Any Key.");
            // An ASSERT, because the next line reads log[0], which must exist. It ends only this
            // check, and the script plays on.
            ASSERT_EQ(speaker.log.size(), 1u);
            EXPECT_EQ(speaker.log[0], (Tone{800, 2}));
        })
        .type("x")
        .check([] {
            EXPECT_TRUE(handicap_menu_up());
            EXPECT_FALSE(on_screen("You Must Start"));
        });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// The race library's items that need a race refuse as Add A Dog does: the
// notice in the menu's box, its tone, the library menu again after a key.
TEST_F(HcapTest, LibraryItemsWithoutARaceAreRefusedWithATone) {
    for (const char* item : {"1", "3"}) {  // Save This Race, Print the Rankings
        // Each pass expects exactly one tone, so sounds left by the pass before must go first.
        speaker.log.clear();
        feed.type("15").type(item)
            .check([&] {
                EXPECT_EQ(text_at(11, 17, 49), "You Must Start or Load a Race First. Hit Any Key.") << item;
                ASSERT_EQ(speaker.log.size(), 1u) << item;
                EXPECT_EQ(speaker.log[0], (Tone{800, 2})) << item;
            })
            .type("x")
            .check([&] {
                // The key that ends the notice leads back to the library menu, not out to the
                // handicapping menu; the ESC and "8" that follow then walk back to the main menu.
                EXPECT_NE(row_text(5).find("RACE LIBRARY"), std::string::npos) << item;
                EXPECT_FALSE(on_screen("You Must Start")) << item;
            })
            .key(ESC)
            .type("8");
        // The script is played inside the loop body because its checks hold item by reference, and
        // that variable ends with the pass.
        rerun();
        EXPECT_TRUE(feed.items.empty()) << item;
    }
}

TEST_F(HcapTest, NoDemoFileIsReportedAndNothingChanges) {
    ::remove("Y930823E.RA2");
    // With data_folders emptied, a file can no longer be found there, so grlib has to be in the
    // working folder. Emptying the list is needed too: removing the local race alone would still
    // let the installed copy load.
    copy_data_file("grlib");
    data_folders.clear();
    feed.type("14")
        .check([] {
            EXPECT_EQ(text_at(13, 32, 39), "No Test File on This Disk. Hit Any Key.");
            // This notice comes without a tone, unlike the refusals for want of a race.
            EXPECT_TRUE(speaker.log.empty());
        })
        .type(" ")
        .check([] {
            EXPECT_TRUE(handicap_menu_up());
            EXPECT_EQ(race.dog_count, 0);
            EXPECT_EQ(race.race_label, "None");
            EXPECT_EQ(race.demo_loaded, 0);
        });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HcapTest, LoadingTheDemoWithoutDogsAsksNothing) {
    int dogs = 0;
    load_demo()
        .check([&] {
            EXPECT_FALSE(on_screen("WARNING!"));
            EXPECT_EQ(text_at(13, 22, 33), "Demo Race Loaded. Strike Any Key.");
            dogs = race.dog_count;
        })
        .type(" ")
        .check([&] {
            EXPECT_TRUE(handicap_menu_up());
            EXPECT_EQ(text_at(17, centre_col(demo_caption), 50), demo_caption);
            // The caption is centred by its length, so the expected column is worked out from the
            // text with the count in it.
            std::string count = "Number of Dogs: " + std::to_string(dogs);
            EXPECT_EQ(text_at(18, centre_col(count), static_cast<int>(count.size())), count);
        });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(dogs, 8);
    EXPECT_EQ(race.race_file_name, "y930823e");
    EXPECT_EQ(race.demo_loaded, 1);
    // The file's stamp equals that of the loaded formula, which is why no formula warning came up
    // and the dogs below count as scored.
    EXPECT_EQ(race.race_stamp, formula.formula_stamp);
    for (int i = 1; i <= race.dog_count; ++i) {
        // The dog table and the rankings lines are numbered from 1. Index 40 of a rankings line
        // holds the mark: a blank for a scored dog, "x" for one that is not.
        EXPECT_EQ(dog_table[i].scored_flag, 1) << i;
        EXPECT_EQ(rank_line[i].substr(40, 1), " ") << rank_line[i];
        if (i > 1) {
            EXPECT_GE(dog_table[i - 1].rating1, dog_table[i].rating1);  // sorted
        }
    }
}

TEST_F(HcapTest, LoadingTheDemoOverDogsWarnsFirst) {
    // "KEPT" marks the race in memory. It must outlast the answer N and be gone after Y, which
    // shows whether the file was read over it.
    load_demo()
        .type(" ")
        .check([] { race.track_name = "KEPT"; })
        .type("4")
        .check([] {
            EXPECT_TRUE(on_screen("WARNING!"));
            EXPECT_EQ(text_at(11, 13, 38), " Loading the Demo Race Will Overwrite ");
            EXPECT_EQ(text_at(15, 13, 45), " Do you want to load the Test Race Now? (Y/N)");
        })
        .type("x")  // ignored: only Y or N answers
        .type("n")
        .check([] {
            EXPECT_TRUE(handicap_menu_up());
            EXPECT_EQ(race.track_name, "KEPT");
        })
        .type("4y")
        .check([] {
            EXPECT_EQ(text_at(13, 22, 33), "Demo Race Loaded. Strike Any Key.");
            EXPECT_NE(race.track_name, "KEPT");
        });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HcapTest, AnotherFormulaStampWarnsThenMarksEveryDog) {
    // First the race as scored with the loaded formula: every dog scored.
    load_demo().type(" ").check([] {
        for (int i = 1; i <= race.dog_count; ++i) EXPECT_EQ(dog_table[i].scored_flag, 1) << i;
        // The file is rewritten inside a check so that the change falls between the two loads of
        // one run. Written before the run, it would already have changed the first load.
        write_demo_with_stamp("07-04-1993 12:00:00");
    });
    // Then the same race stamped by another formula set, over it.
    feed.type("4y")
        .check([] {
            // The formula warning has its own key to wait for, and the loaded notice may appear
            // only after that key.
            EXPECT_TRUE(on_screen("This race was not handicapped using the formula"));
            EXPECT_FALSE(on_screen("Demo Race Loaded."));
        })
        .type(" ")
        .check([] { EXPECT_EQ(text_at(13, 22, 33), "Demo Race Loaded. Strike Any Key."); })
        .type(" 3")
        .check([] {
            ASSERT_EQ(race.dog_count, 8);
            for (int i = 1; i <= race.dog_count; ++i) {
                EXPECT_EQ(dog_table[i].scored_flag, 0) << i;
                EXPECT_EQ(rank_line[i].substr(40, 1), "x") << rank_line[i];
                // Each rankings line is on the screen with its mark.
                std::string shown = rank_line[i].substr(3, 37);  // name and ratings
                // The piece taken is indexes 3 to 39, so the mark at index 40 comes right after it
                // and shown + "x" must stand unbroken on the screen. row_with gives 0 when no row
                // has the text.
                int r = row_with(shown);
                EXPECT_NE(r, 0) << rank_line[i];
                // Screen rows start at 1, so row 0 is not read; the missing line has already been
                // reported above.
                if (r) {
                    EXPECT_NE(row_text(r).find(shown + "x"), std::string::npos) << row_text(r);
                }
            }
        });
    run();
    EXPECT_TRUE(feed.items.empty());
    // The race keeps the stamp from its file and does not take over that of the loaded formula.
    EXPECT_EQ(race.race_stamp, "07-04-1993 12:00:00");
}

TEST_F(HcapTest, AStampDifferingOnlyInATrailingBlankStillWarns) {
    std::string stamp;
    // The stamp is picked up by a check while the program runs, so the first run serves only to
    // fetch it. The file is then written with one blank more, and the second run loads it.
    feed.check([&] { stamp = formula.formula_stamp; });
    run();
    write_demo_with_stamp(stamp + " ");
    // A comparison that trimmed trailing blanks would find the two stamps equal and show no
    // warning, so the stamps must be compared whole.
    load_demo().check([] { EXPECT_TRUE(on_screen("This race was not handicapped using the formula")); });
    rerun();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HcapTest, ADamagedDemoRaceIsReportedAndTheRaceStays) {
    // A race in memory first: the demonstration race, then changed.
    load_demo().type(" ");
    // The race is changed in memory after a good load, so that a damaged file read partly into it
    // would show in these fields.
    feed.check([] {
        race.track_name = "KEPT";
        race.race_label = "My Race";
        race.demo_loaded = 0;
        // Now the file goes bad: text where the dog count is due.
        write_file("Y930823E.RA2", "Broken Downs\r\n08/23/93\r\n 5 \r\nA comment\r\nseven\r\n");
    });
    // The eight dogs still in memory bring up the overwrite warning although demo_loaded was
    // cleared, hence the "y" before the file is read.
    feed.type("4y").check([] {
        int r = row_with("Hit Any Key.");
        ASSERT_NE(r, 0);
        std::string line = row_text(r);
        // The name is compared in capitals, so the case in which the notice writes it does not
        // matter.
        EXPECT_NE(upper(line).find("Y930823E.RA2"), std::string::npos) << line;
        EXPECT_NE(line.find("line 5"), std::string::npos) << line;
        EXPECT_EQ(line.find("/"), std::string::npos) << line;  // no folders
    });
    feed.type(" ").check([] {
        EXPECT_TRUE(handicap_menu_up());
        EXPECT_EQ(text_at(17, centre_col("Current Race: My Race"), 21), "Current Race: My Race");
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(race.track_name, "KEPT");
    // The eight dogs come from the first load; the failed one may neither clear nor reduce them.
    EXPECT_EQ(race.dog_count, 8);
    EXPECT_EQ(race.demo_loaded, 0);
    EXPECT_EQ(race.race_file_name, "y930823e");
}

TEST_F(HcapTest, ADamagedDemoRaceInTheDataFolderFitsItsNotice) {
    // The installed copy, found through the data folder under a long path.
    ::remove("Y930823E.RA2");
    // The path is made long so that a notice showing it in full would not leave room for the file
    // name, the line number and "Hit Any Key.".
    std::string share = folder.path + "/a-rather-long-folder-name/of-installed-data/share/handicap";
    std::filesystem::create_directories(share);
    std::filesystem::copy(source_data_folder() + "/grlib", share + "/grlib", std::filesystem::copy_options::recursive);
    write_file(share + "/Y930823E.RA2", "Broken Downs\r\n");
    // This folder replaces the list instead of joining it, so the damaged race is the only one to
    // be found, and grlib had to be copied beside it.
    data_folders = {share};
    load_demo().check([] {
        int r = row_with("Hit Any Key.");
        ASSERT_NE(r, 0);
        std::string line = row_text(r);
        EXPECT_NE(upper(line).find("Y930823E.RA2"), std::string::npos) << line;
        EXPECT_NE(line.find("line 2"), std::string::npos) << line;
        EXPECT_EQ(line.find("/"), std::string::npos) << line;
    });
    feed.type(" ").check([] { EXPECT_TRUE(handicap_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
    // No race was loaded before, so the failed load must leave the values of an empty memory.
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_EQ(race.race_label, "None");
    EXPECT_EQ(race.race_file_name, "Not Saved");
    EXPECT_EQ(race.demo_loaded, 0);
}

TEST_F(HcapTest, TheDemoRaceInTheDataFolderLoads) {
    ::remove("Y930823E.RA2");
    load_demo().check([] { EXPECT_EQ(text_at(13, 22, 33), "Demo Race Loaded. Strike Any Key."); });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(race.dog_count, 8);
    // The name is kept in small letters and without folder or extension, the same as when the file
    // lies in the working folder.
    EXPECT_EQ(race.race_file_name, "y930823e");
}

TEST_F(HcapTest, StartingANewRaceWarnsOnlyWhenARaceIsInMemory) {
    // No race: straight to the race form.
    feed.type("11").check([] {
        EXPECT_FALSE(on_screen("WARNING!"));
        EXPECT_EQ(form.form_no, 1);
    });
    run();
    EXPECT_TRUE(feed.items.empty());

    // After the demonstration race: the warning, and "N" keeps the race.
    load_demo().type(" ");
    // Only Y or N answers the warning: the DOWN and ENTER after these checks must not close it or
    // start a race, and the "n" then finds it still up.
    feed.type("1")
        .check([] {
            EXPECT_EQ(text_at(9, 34, 8), "WARNING!");
            EXPECT_EQ(text_at(11, 13, 36), " Starting a New Race Will Overwrite ");
            EXPECT_EQ(text_at(12, 13, 45), " Any Race Currently in Memory! If you want to");
            EXPECT_EQ(text_at(13, 13, 41), " Record Your Current Race, Return to the ");
            // The advice names the race library's save instead of the print-screen key.
            EXPECT_EQ(text_at(14, 13, 49), " Handicapping Menu, Race Library, Save This Race.");
            EXPECT_EQ(text_at(15, 13, 43), " Do you want to Start a New Race Now? (Y/N)");
            EXPECT_EQ(attr_at(15, 14), 112);
        })
        .ext(scan::DOWN)
        .key(ENTER)
        .type("n")
        .check([] {
            EXPECT_TRUE(handicap_menu_up());
            EXPECT_EQ(race.dog_count, 8);
        });
    // Even with every dog gone, the demonstration race still warns.
    feed.check([] { race.dog_count = 0; })
        .type("1")
        .check([] { EXPECT_TRUE(on_screen(" Starting a New Race Will Overwrite ")); })
        .type("y")
        .check([] { EXPECT_EQ(form.form_no, 1); });
    rerun();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HcapTest, TheOverwriteWarningIsADoubleFramedTitledWindowShadowedBelowLeft) {
    // Colour monitor, so the shadow attribute (8) differs from the menu image.
    write_file("cap.cfg", "C\r\n");
    std::vector<Cell> under;
    // The picture of the menu is taken in the same run, just before the warning opens, row by row
    // from the top left.
    load_demo().type(" ").check([&] {
        for (int r = 1; r <= SCREEN_ROWS; ++r)
            for (int c = 1; c <= SCREEN_COLS; ++c) under.push_back(cell_at(r, c));
    });
    feed.type("1").check([&] {
        // Rows and columns count from 1, the vector from 0: with 80 columns, row 9 column 10 is
        // cell 8 * 80 + 9 = 649.
        auto before = [&](int r, int c) { return under[static_cast<std::size_t>((r - 1) * SCREEN_COLS + c - 1)]; };
        // Window rows 8-17, columns 12-63: a title bar under the top line,
        // then the separator, the five lines and a blank row.
        const std::string lines[] = {
            " Starting a New Race Will Overwrite ", " Any Race Currently in Memory! If you want to",
            " Record Your Current Race, Return to the ", " Handicapping Menu, Race Library, Save This Race.",
            " Do you want to Start a New Race Now? (Y/N)"};
        // Pads the text to 50 columns between its two edges, 52 in all. The text may be at most 50
        // long, as the subtraction is unsigned; the longest line here has 49.
        auto framed = [](char left, const std::string& inside, char right) {
            return std::string(1, left) + inside + std::string(50 - inside.size(), ' ') + std::string(1, right);
        };
        const std::string dbl(50, static_cast<char>(205));
        // The top line, the title bar and the separator. The title's 8 letters are centred in 50
        // columns by (50 - 8) / 2 = 21 blanks, which puts "WARNING!" at column 34.
        std::vector<std::string> want = {
            std::string(1, static_cast<char>(201)) + dbl + static_cast<char>(187),
            framed(static_cast<char>(186), std::string(21, ' ') + "WARNING!", static_cast<char>(186)),
            std::string(1, static_cast<char>(204)) + dbl + static_cast<char>(185),
        };
        for (const auto& l : lines) want.push_back(framed(static_cast<char>(186), l, static_cast<char>(186)));
        want.push_back(framed(static_cast<char>(186), "", static_cast<char>(186)));
        // With the bottom line there are 3 + 5 + 1 + 1 = 10 rows, one for each screen row from 8
        // to 17, so want[r - 8] stays in range.
        want.push_back(std::string(1, static_cast<char>(200)) + dbl + static_cast<char>(188));
        for (int r = 8; r <= 17; ++r) {
            EXPECT_EQ(text_at(r, 12, 52), want[static_cast<std::size_t>(r - 8)]) << "row " << r;
            for (int c = 12; c <= 63; ++c) ASSERT_EQ(attr_at(r, c), 112) << r << "," << c;
        }
        // The shadow, one row down and two columns left: its cells keep
        // their characters and take attribute 8; the cells beside it are untouched.
        for (int r = 8; r <= 19; ++r)
            for (int c = 9; c <= 65; ++c) {
                bool window = r <= 17 && c >= 12 && c <= 63;
                if (window) continue;
                // The window moved down one row and left two columns would cover rows 9 to 18 and
                // columns 10 to 61. What the window does not hide of it is columns 10 and 11
                // beside it and the whole strip on row 18.
                bool shadow = (r >= 9 && r <= 17 && (c == 10 || c == 11)) || (r == 18 && c >= 10 && c <= 61);
                Cell was = before(r, c);
                if (shadow) was.attr = 8;
                // The whole cell is compared, character and attribute. The loops reach past window
                // and shadow on the sides and below, so a shadow drawn too wide or too low fails
                // here.
                EXPECT_EQ(cell_at(r, c), was) << r << "," << c;
            }
    });
    feed.type("n");
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HcapTest, ViewingEntriesWithoutDogsComesBack) {
    // With no dogs, item 3 returns to the menu without waiting for a key, and the "8" shows that
    // the menu still takes choices afterwards.
    feed.type("13").check([] { EXPECT_TRUE(handicap_menu_up()); }).type("8").check([] { EXPECT_TRUE(main_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}
