// The catalog viewer, its file, and starting the order program.
#include "library/state_folder.h"
#include "shell/catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/safefile.h"
#include "shell_fixture.h"

namespace {

// Rows of the viewer's list: window 2 from row 2 with a title bar, so list
// line n (of the first page) is on screen row 4 + n.
std::string list_row(int n) {
    // Column 9 with width 62 is the inside of the frame, whose sides stand in columns 8 and 71, so
    // an empty line is 62 blanks.
    return text_at(4 + n, 9, 62);
}

struct CatalogTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        // Only the screens from the data folder; the catalog is each test's own.
        copy_data_file("grlib");
        // With no data folders left to search, kvtcat.txt is found only when the test has put it
        // in its own folder, which is what the test without a catalog depends on.
        data_folders.clear();
    }
};

}  // namespace

TEST_F(CatalogTest, ACatalogOfThreeLinesScrollsThroughTwoHundredAndEighty) {
    write_file("kvtcat.txt", "Kestrel 2.0\r\nKestrel Pro\r\nQuillon\r\n");
    // The keys and checks are queued here and do nothing until run(), which plays them in order; a
    // check sees the screen as the keys before it left it. An empty feed.items afterwards shows
    // that the program did not end before the last check.
    feed.type("3")
        .check([] {
            EXPECT_EQ(screen_driver.last_shown, "BACKGRD");
            EXPECT_EQ(row_with("Velmarsh Software Catalog"), 3);
            std::string hint = " Use Cursor, PgUP, PgDn, Home and End to View. Hit ESC for menu ";
            EXPECT_EQ(text_at(24, centre_col(hint), static_cast<int>(hint.size())), hint);
            EXPECT_NE(list_row(1).find("Kestrel 2.0"), std::string::npos) << list_row(1);
            EXPECT_NE(list_row(2).find("Kestrel Pro"), std::string::npos);
            EXPECT_NE(list_row(3).find("Quillon"), std::string::npos);
            EXPECT_EQ(list_row(4), std::string(62, ' '));
            EXPECT_EQ(attr_at(20, 20), 15);  // monochrome list: bright white on black
        })
        .ext(scan::END)
        .key(ENTER)
        .check([] {
            EXPECT_TRUE(main_menu_up());
            EXPECT_EQ(rank_sel, 280);  // the last of 280 entries, whatever the file's length
        })
        .type("3")
        .ext(scan::HOME)
        .ext(scan::DOWN)
        .ext(scan::DOWN)
        .key(ENTER)
        .check([] { EXPECT_EQ(rank_sel, 3); })
        .type("3")
        .ext(scan::PGDN)
        .key(ESC)
        .check([] {
            EXPECT_TRUE(main_menu_up());
            // ESC gives up the choice: the selection is 0, not the line PgDn had reached.
            EXPECT_EQ(rank_sel, 0);
        });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(catalog_line[3], "Quillon");
    // The array counts from 1, and the entries past the file's three lines must be empty. ASSERT
    // ends the loop at the first that is not.
    for (int i = 4; i <= CATALOG_LINES; ++i) ASSERT_EQ(catalog_line[i], "") << i;
}

TEST_F(CatalogTest, WithoutACatalogTheSorryLinesAreSixToEight) {
    feed.type("3").check([] {
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(list_row(n), std::string(62, ' ')) << n;
        EXPECT_NE(list_row(6).find("Sorry, the catalog file KVT.TXT was not on this"), std::string::npos)
            << list_row(6);
        EXPECT_NE(list_row(7).find("Disk or in this directory. Please consult your"), std::string::npos) << list_row(7);
        EXPECT_NE(list_row(8).find("Manual for a list of Velmarsh Software Products."), std::string::npos)
            << list_row(8);
        EXPECT_EQ(list_row(9), std::string(62, ' '));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(CatalogTest, ALongCatalogKeepsItsFirstThreeHundredLines) {
    std::string bytes;
    for (int i = 1; i <= 350; ++i) bytes += "catalog line " + std::to_string(i) + "\r\n";
    write_file("kvtcat.txt", bytes);
    feed.type("3").ext(scan::END).check([] {
        EXPECT_EQ(row_with("catalog line 281"), 0);
        EXPECT_NE(row_with("catalog line 280"), 0);
    });
    run();
    EXPECT_EQ(catalog_line[1], "catalog line 1");
    EXPECT_EQ(catalog_line[300], "catalog line 300");
}

TEST_F(CatalogTest, TheCatalogShippedFitsTheViewer) {
    copy_data_file("kvtcat.txt");
    std::string bytes = read_file("kvtcat.txt");
    // CR LF lines, each short enough for the 62 columns inside the frame.
    std::size_t start = 0, lines = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        // Besides its message, this stop keeps the loop finite: npos + 2 wraps round to 1, and the
        // scan would start over from there again and again.
        ASSERT_NE(end, std::string::npos) << "the last line has no CR LF";
        std::string line = bytes.substr(start, end - start);
        // The frame holds 62 columns and the list sets a blank before each line, so 60 characters
        // leave one blank at the right as well.
        EXPECT_LE(line.size(), 60u) << line;
        // The split is at CR LF pairs, so a lone CR or LF stays inside line and is caught here.
        EXPECT_EQ(line.find_first_of("\r\n\t"), std::string::npos) << line;
        start = end + 2;
        ++lines;
    }
    EXPECT_LE(lines, static_cast<std::size_t>(CATALOG_SHOWN));
    for (const char* product :
         {"KESTREL 2.0", "KESTREL PRO", "TAMARIND 2.0", "TAMARIND PRO", "QUILLON", "SEXTANT STATS", "CARD PARLOR"})
        EXPECT_NE(bytes.find(product), std::string::npos) << product;
    feed.type("3").check([] { EXPECT_NE(row_with("VELMARSH SOFTWARE PRODUCT CATALOG"), 0); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(CatalogTest, TheCatalogInColourIsBrightWhiteOnBlue) {
    write_file("cap.cfg", "C\r\n");
    write_file("kvtcat.txt", "one\r\n");
    feed.type("3").check([] {
        // 31 is 1 * 16 + 15, bright white on blue, against the plain 15 of the test without
        // cap.cfg.
        EXPECT_EQ(attr_at(20, 20), 31);
        EXPECT_EQ(console.border, 0);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(CatalogTest, TheViewerIsASingleFramedTitledWindowShadowedBelowRight) {
    write_file("cap.cfg", "C\r\n");
    write_file("kvtcat.txt", "one\r\ntwo\r\n");
    feed.type("3").check([] {
        // Window rows 2-21, columns 8-71: the title row, the separator, 16
        // list rows with the bar on the first and the indicator beside it.
        auto framed = [](int left, const std::string& inside, int right) {
            // inside must not be longer than 62 characters, or the unsigned subtraction wraps
            // round. The title is 25 long, and (62 - 25) / 2 rounds down to the 18 blanks put
            // before it.
            return std::string(1, static_cast<char>(left)) + inside + std::string(62 - inside.size(), ' ') +
                   std::string(1, static_cast<char>(right));
        };
        const std::string single(62, static_cast<char>(196));
        std::vector<std::string> want = {
            std::string(1, static_cast<char>(218)) + single + static_cast<char>(191),
            framed(179, std::string(18, ' ') + "Velmarsh Software Catalog", 179),
            std::string(1, static_cast<char>(195)) + single + static_cast<char>(180),
            framed(179, " one", 25),
            framed(179, " two", 179),
        };
        // Fourteen empty rows, after the five above and before the bottom edge, make 20 entries,
        // one for each screen row from 2 to 21, which the index r - 2 needs.
        for (int n = 3; n <= 16; ++n) want.push_back(framed(179, "", 179));
        want.push_back(std::string(1, static_cast<char>(192)) + single + static_cast<char>(217));
        for (int r = 2; r <= 21; ++r) {
            EXPECT_EQ(text_at(r, 8, 64), want[static_cast<std::size_t>(r - 2)]) << "row " << r;
            // The bar on row 5 covers columns 9 to 70 only; the frame at 8 and 71 keeps its
            // attribute.
            for (int c = 8; c <= 71; ++c)
                ASSERT_EQ(attr_at(r, c), r == 5 && c > 8 && c < 71 ? 113 : 31) << r << "," << c;
        }
        // The shadow, one row down and two columns right.
        for (int r = 3; r <= 21; ++r)
            for (int c : {72, 73}) EXPECT_EQ(attr_at(r, c), 8) << r << "," << c;
        // The shadow's bottom row is the window's 8 to 71 moved right by two, so column 9 stays
        // uncovered.
        for (int c = 10; c <= 73; ++c) EXPECT_EQ(attr_at(22, c), 8) << c;
        EXPECT_NE(attr_at(22, 9), 8);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(CatalogTest, TheCatalogChoiceIsWhereTheRankingsStart) {
    // The selection is shared: leaving the catalog on line 2 makes the
    // rankings of the demonstration race start on its second dog.
    copy_data_file("Y930823E.RA2");
    write_file("kvtcat.txt", "one\r\ntwo\r\n");
    feed.type("3").ext(scan::DOWN).key(ENTER).type("14 3").check([] {
        EXPECT_EQ(rank_sel, 2);
        int r = row_with(dog_table[2].dog_name);
        ASSERT_NE(r, 0);
        EXPECT_NE(attr_at(r, 10), attr_at(row_with(dog_table[1].dog_name), 10));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// --- the order program --------------------------------------------------------

TEST_F(CatalogTest, RegistrationFormRunsTheOrderProgramBesideHandicap) {
    copy_data_file("Y930823E.RA2");
    feed.type("14 8").check([] { EXPECT_EQ(race.dog_count, 8); });
    feed.type("6").check([this] {
        ASSERT_EQ(child_starts.size(), 1u);
        EXPECT_EQ(child_starts[0], program_folder() + "/ordform");
        // Back from the order program, the main menu is drawn anew.
        EXPECT_TRUE(main_menu_up());
        EXPECT_EQ(text_at(17, centre_col("Current Race: Test Race - Your Track 8/23/93 No. 5"), 50),
                  "Current Race: Test Race - Your Track 8/23/93 No. 5");
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(race.dog_count, 8);
}

TEST_F(CatalogTest, AnOrderProgramThatCannotStartIsReported) {
    // A program that did not start gets the "not found" notice whatever the reason, permission
    // denied included; one that started and ended with code 1 gets the other.
    struct Case {
        ChildResult result;
        const char* notice;
    } cases[] = {
        {{false, 0, "ordform: No such file or directory"}, "Registration Form program not found. Hit Any Key."},
        {{false, 0, "ordform: Permission denied"}, "Registration Form program not found. Hit Any Key."},
        {{true, 1, ""}, "Registration Form program ended with an error. Hit Any Key."},
    };
    copy_data_file("Y930823E.RA2");
    for (const auto& c : cases) {
        child_result = c.result;
        feed.type("14 8").type("6");
        feed.check([&] {
            // The notice, centred on row 13.
            std::string text = c.notice;
            std::size_t at = row_text(13).find(text);
            ASSERT_NE(at, std::string::npos) << row_text(13);
            // at counts the columns to the left. The first notice is 49 characters, leaving 31, so
            // 15 and 16 on the two sides; an odd remainder is why a difference of 1 is allowed.
            int left = static_cast<int>(at), right = 80 - static_cast<int>(at + text.size());
            EXPECT_LE(std::abs(left - right), 1) << row_text(13);
        });
        feed.type(" ").check([] {
            EXPECT_TRUE(main_menu_up());
            EXPECT_EQ(race.dog_count, 8);  // the race in memory survives
            EXPECT_EQ(race.demo_loaded, 1);
        });
        // Each case starts afresh: no race left to take back from the run before.
        std::remove(working_race_name().c_str());
        // The queue is played inside the loop, while c, which the check holds by reference, is
        // still the current case.
        rerun();
        EXPECT_TRUE(feed.items.empty()) << c.notice;
    }
}

TEST_F(CatalogTest, TheRealRunnerReportsAMissingOrderProgram) {
    // The other tests see starts recorded in child_starts and answered from child_result; here a
    // real process start is tried.
    child_runner = spawn_and_wait;
    // A real ordform would be started and waited for, so the test gives way when one is there.
    if (std::filesystem::exists(program_folder() + "/ordform")) GTEST_SKIP() << "an ordform lies beside the tests";
    feed.type("6")
        .check([] { EXPECT_NE(row_with("Registration Form program not found. Hit Any Key."), 0); })
        .type(" ")
        .check([] { EXPECT_TRUE(main_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}
