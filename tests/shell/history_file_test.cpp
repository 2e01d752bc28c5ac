// The screens that read the run history, on a file that is not what it
// should be: a damaged page stops Record over the History and Fit a Set to
// History with the file named and the reason (not a record of the races
// before the damage, not the program's end), and a named pipe in the
// history's place is refused by name instead of waited on.
#include <sys/stat.h>

#include <algorithm>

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
            history::Opened h = history::open_history("HISTORY.DB", history::OpenMode::import);
            ASSERT_TRUE(h.db) << h.error;
            const history::RunsText t{"runs.csv", simulated::history_csv(o)};
            ASSERT_EQ(history::import_texts(*h.db, std::span(&t, 1), history::load_tables().tables).refused, 0);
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
