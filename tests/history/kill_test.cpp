// An import killed with SIGKILL at any moment leaves the history as it was
// before the import or as after it, never between: a real racecard is
// killed at growing delays while it imports.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "history_fixture.h"

// The test first imports a small file to set a baseline, then starts the same import of a larger
// file again and again, letting each attempt run longer before it is killed. After each kill the
// run count in the database must equal the baseline or the full total. Since an undone import
// leaves the baseline in place, the next attempt starts from the same state, and the loop ends
// once the full total is seen.
extern char** environ;

namespace {

std::string runs_text(int races, int first_day_of_month) {
    std::string text = "date,track,race,distance,grade,box,dog,finish,time,sectional,price,trainer\n";
    for (int r = 0; r < races; ++r)
        for (int b = 1; b <= 8; ++b) {
            // The date moves on after 1200 races, so 3000 races starting on day 10 cover days 10,
            // 11 and 12.
            const int day = first_day_of_month + r / 1200;
            text += "2021-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ",Track " +
                    std::to_string(r % 10) + "," + std::to_string(r % 120 + 1) + ",480,A" + std::to_string(b % 6 + 1) +
                    "," + std::to_string(b) + ",Dog " + std::to_string((r * 8 + b) % 30011) + "," + std::to_string(b) +
                    "," + std::to_string(28 + b * 0.11).substr(0, 5) + ",4." + std::to_string(10 + b) + "," +
                    std::to_string(b + 1) + "/2,Trainer " + std::to_string(b) + "\n";
        }
    return text;
}

// Starts racecard importing the file; its process id.
pid_t start_import(const std::string& file) {
    const std::string program = BINARY_DIR "/racecard";
    std::vector<std::string> args = {program, "--history-import", file};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must neither change nor go away before the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno; a failure becomes -1, which
    // callers must rule out before kill(), where -1 addresses every process they may signal.
    return rc == 0 ? pid : -1;
}

}  // namespace

TEST_F(HistoryTest, AnImportKilledAtAnyMomentLeavesTheHistoryBeforeOrAfter) {
    db.reset();
    copy_data_file("GRADES.CSV");
    copy_data_file("COMMENTS.CSV");
    write_file("first.csv", runs_text(50, 1));
    pid_t pid = start_import("first.csv");
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string before = query("SELECT count(*) FROM runs");
    ASSERT_EQ(before, "400");
    const int big_races = 3000;
    write_file("big.csv", runs_text(big_races, 10));
    // 3000 races of 8 runs on top of the first 400 make 24400.
    const std::string after = std::to_string(400 + big_races * 8);

    int killed_between = 0, killed_before = 0;
    bool finished = false;
    // Delays grow by half in whole milliseconds: 10, 15, 22, 33 and so on.
    for (int delay_ms = 10; !finished && delay_ms < 60000; delay_ms = delay_ms * 3 / 2) {
        pid = start_import("big.csv");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        // A child that has already exited keeps its process id until waitpid, so a late kill
        // cannot hit another process.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        const std::string runs = query("SELECT count(*) FROM runs");
        EXPECT_EQ(query("PRAGMA integrity_check"), "ok") << "killed after " << delay_ms << " ms";
        if (WIFSIGNALED(status)) {
            ++killed_between;
            // The full count is allowed too: a kill can land after the data is stored but before
            // the process exits.
            EXPECT_TRUE(runs == before || runs == after) << "killed after " << delay_ms << " ms: " << runs << " runs";
            if (runs == before) {
                ++killed_before;
                EXPECT_EQ(query("SELECT count(*) FROM races"), "50");
                EXPECT_EQ(query("SELECT count(*) FROM runs WHERE day > " + std::to_string(day("2021-03-09"))), "0");
            }
        }
        if (runs == after) finished = true;
    }
    EXPECT_TRUE(finished) << "the import never completed";
    // Without this check the test could pass with no import really interrupted.
    EXPECT_GE(killed_before, 3) << "too few kills landed during the import (" << killed_between << " kills)";
    // The completed import is whole: every race's facts worked out.
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE sectional_rank IS NULL"), "0");
}
