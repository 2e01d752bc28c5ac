// The screens that read the run history, on a file that is not what it
// should be: a damaged page stops Record over the History and Fit a Set to
// History with the file named and the reason (not a record of the races
// before the damage, not the program's end), and a named pipe in the
// history's place is refused by name instead of waited on.
#include <sys/stat.h>

#include <algorithm>

#include <sqlite3.h>

#include "history/history.h"
#include "shell_fixture.h"
#include "tools/simulated_history.h"

namespace {

struct HistoryFile : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
    }
    // A generated history with one page in its runs zeroed.
    void make_damaged_history() {
        simulated::HistoryOptions o;
        o.runs = 3000;
        o.tracks = 2;
        o.dogs_per_track = 60;
        {
            Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
            ASSERT_TRUE(h) << h.error;
            const history::RunsText t{"runs.csv", simulated::history_csv(o)};
            ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *history::load_tables()).refused, 0);
        }
        std::string bytes = read_file("HISTORY.DB");
        ASSERT_GT(bytes.size(), 61u * 4096);
        std::fill(bytes.begin() + 60 * 4096, bytes.begin() + 61 * 4096, '\0');
        write_file("HISTORY.DB", bytes);
    }
};

}  // namespace

TEST_F(HistoryFile, ADamagedHistoryStopsBothScreensWithItsReason) {
    make_damaged_history();
    feed.type("166").check([] {
        EXPECT_TRUE(on_screen("HISTORY.DB: damaged"));
        EXPECT_FALSE(on_screen("THE FORMULA'S RECORD"));
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RESULTS AND RECORD")); });
    feed.key(ESC).type("75").check([] {
        EXPECT_TRUE(on_screen("FIT A SET TO HISTORY"));
        EXPECT_TRUE(on_screen("HISTORY.DB: damaged"));
    });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("FORMULA SETS")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(HistoryFile, ANamedPipeAsTheHistoryIsRefusedByName) {
    ASSERT_EQ(::mkfifo("HISTORY.DB", 0600), 0);
    feed.type("166").check([] { EXPECT_TRUE(on_screen("HISTORY.DB: not a regular file (a named pipe)")); });
    feed.type(" ").check([] { EXPECT_TRUE(on_screen("RESULTS AND RECORD")); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A race built from a history whose runs table is damaged (its one page
// zeroed; the tracks and dogs are sound, so it opens): the dog's form cannot
// be read, and the build ends with the file named instead of a dog with no
// form.
TEST_F(HistoryFile, ADamagedPageEndsTheRaceBuiltFromTheHistory) {
    {
        Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
        ASSERT_TRUE(h) << h.error;
        const history::RunsText t{"runs.csv",
                                  "date,track,race,distance,grade,trap,dog,position,time\n"
                                  "2020-02-01,Romford,1,280,A3,1,Swift Jet,1st,16.20\n"
                                  "2020-02-01,Romford,1,280,A3,2,Swan Lake,2nd,16.40\n"};
        ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *history::load_tables()).added, 2);
    }
    sqlite3* h = nullptr;
    sqlite3_open("HISTORY.DB", &h);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT rootpage FROM sqlite_schema WHERE name = 'runs'", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const int page = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(h);
    std::string bytes = read_file("HISTORY.DB");
    std::fill(bytes.begin() + (page - 1) * 4096, bytes.begin() + page * 4096, '\0');
    write_file("HISTORY.DB", bytes);

    feed.type("11").check([] { EXPECT_TRUE(on_screen("Race Date:")); });
    feed.type("ROMFORD").key(ENTER).type("030120").key(ESC);
    feed.type("YY").check([] { EXPECT_TRUE(on_screen("Build This Race from the Run History? (Y/N)")); });
    feed.type("Y").check([] { EXPECT_TRUE(on_screen("Distance in Metres:")); });
    // The track is looked up among the runs first: the damage is met there.
    feed.type("280").key(ENTER).type("A3").key(ENTER).check([] {
        EXPECT_TRUE(on_screen("HISTORY.DB: damaged"));
        EXPECT_FALSE(on_screen("Box No. and Name"));
    });
    run();
}
