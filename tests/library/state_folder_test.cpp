// The state folder of the working folder: where the temporary files of the
// atomic writes go once it is there, and the sweep of the old ones.
#include "library/state_folder.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/safefile.h"
#include "test_support.h"

namespace {

// Exit status of an action run in a child process.
int in_child(const std::function<int()>& action) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(action());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Where the temporary file of a write goes: into the state folder for a
// file of the working folder once that folder is there (a real folder, not
// a link or a file of that name), beside the file otherwise.
TEST(AtomicWrite, TheTemporaryFileOfEachPlace) {
    ScratchFolder f;
    std::filesystem::create_directory("sub");
    const struct {
        const char* path;
        const char* no_state_folder;
        const char* with_state_folder;
    } cases[] = {
        {"X.RA2", ".X.RA2.7.tmp", ".handicap/.X.RA2.7.tmp"},
        {"./X.RA2", ".X.RA2.7.tmp", ".handicap/.X.RA2.7.tmp"},
        {"sub/X.RA2", "sub/.X.RA2.7.tmp", "sub/.X.RA2.7.tmp"},
        {"/abs/X.RA2", "/abs/.X.RA2.7.tmp", "/abs/.X.RA2.7.tmp"},
        {"/X.RA2", "/.X.RA2.7.tmp", "/.X.RA2.7.tmp"},
        {".handicap/WORK5.WRK", ".handicap/.WORK5.WRK.7.tmp", ".handicap/.WORK5.WRK.7.tmp"},
    };
    const auto expect_all = [&](bool state, const char* what) {
        for (const auto& c : cases)
            EXPECT_EQ(temporary_path(c.path, 7), state ? c.with_state_folder : c.no_state_folder) << what << " " << c.path;
    };
    expect_all(false, "none");
    write_file(state_folder, "a file of that name");
    std::string error;
    EXPECT_FALSE(make_state_folder(error));
    EXPECT_NE(error.find("not a folder (a file)"), std::string::npos) << error;
    expect_all(false, "a file");
    std::filesystem::remove(state_folder);
    std::filesystem::create_directory_symlink("sub", state_folder);
    EXPECT_FALSE(make_state_folder(error));
    EXPECT_NE(error.find("not a folder (a symbolic link)"), std::string::npos) << error;
    expect_all(false, "a link");
    std::filesystem::remove(state_folder);
    ASSERT_TRUE(make_state_folder(error)) << error;
    EXPECT_TRUE(make_state_folder(error)) << "there already";
    expect_all(true, "the folder");
    EXPECT_EQ(working_race_name(), state_path("WORK" + std::to_string(::getpid()) + ".WRK"));
}

// Writes into the working folder and into another folder, their temporary
// files seen while a batch waits: each where temporary_path says, gone
// after the commit, and no state folder made in the other folder.
TEST(AtomicWrite, TemporaryFilesLitterNoFolder) {
    ScratchFolder f;
    std::filesystem::create_directory("sub");
    std::string error;
    ASSERT_TRUE(make_state_folder(error)) << error;
    {
        FileBatch batch;
        batch.add("A.RA2", "a\r\n");
        batch.add("sub/B.RA2", "b\r\n");
        ASSERT_EQ(batch.temporaries.size(), 2u);
        EXPECT_EQ(batch.temporaries[0].rfind(".handicap/.A.RA2.", 0), 0u) << batch.temporaries[0];
        EXPECT_EQ(batch.temporaries[1].rfind("sub/.B.RA2.", 0), 0u) << batch.temporaries[1];
        for (const std::string& t : batch.temporaries) EXPECT_TRUE(file_exists(t)) << t;
        for (const Result<Done>& w : batch.commit()) EXPECT_EQ(w.error, "");
    }
    EXPECT_EQ(write_file_atomic("sub/C.RA2", "c\r\n").error, "");
    EXPECT_EQ(write_file_atomic("D.RA2", "d\r\n").error, "");
    EXPECT_EQ(read_file("A.RA2"), "a\r\n");
    EXPECT_EQ(read_file("sub/B.RA2"), "b\r\n");
    const auto names = [](const char* folder) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names("."), (std::vector<std::string>{".handicap", "A.RA2", "D.RA2", "sub"}));
    EXPECT_EQ(names("sub"), (std::vector<std::string>{"B.RA2", "C.RA2"}));
    EXPECT_TRUE(names(state_folder).empty());
}

// A kill between a write and its rename leaves the temporary file: the next
// write into that folder removes the writers' own older than five minutes,
// the state folder's included, and sweeps again once five minutes have
// passed (a test forgets the sweeps to see that).
TEST(AtomicWrite, AWriteClearsOldTemporariesFromItsFolder) {
    ScratchFolder f;
    std::string error;
    ASSERT_TRUE(make_state_folder(error)) << error;
    std::filesystem::create_directory("cards");
    forget_swept_folders();
    const auto plant = [](const std::string& path, long age) {
        write_file(path, "left");
        const time_t when = ::time(nullptr) - age;
        const timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
    };
    struct Case {
        const char* path;
        long age;
        bool stays;
    } cases[] = {
        {"cards/.T930101A.RA2.931.tmp", STALE_TEMPORARY_AGE + 10, false},
        {"cards/.T930101B.RA2.12.tmp", 30, true},  // another copy may be writing it
        {"cards/.T930101B.RA2.tmp", 3600, true},   // no number: not the writers' name
        {".handicap/.FITK.DML.55.tmp", 3600, false},
        {"cards/T930101A.RA2", 3600, true},
    };
    for (const Case& c : cases) plant(c.path, c.age);
    ASSERT_EQ(write_file_atomic("cards/T930101C.RA2", "c\r\n").error, "");
    ASSERT_EQ(write_file_atomic("NEW.DML", "n\r\n").error, "");  // its temporary in the state folder
    for (const Case& c : cases) EXPECT_EQ(file_exists(c.path), c.stays) << c.path;

    plant("cards/.T930101D.RA2.3.tmp", 3600);
    ASSERT_EQ(write_file_atomic("cards/T930101C.RA2", "c\r\n").error, "");
    EXPECT_TRUE(file_exists("cards/.T930101D.RA2.3.tmp"));  // swept a moment ago
    forget_swept_folders();
    ASSERT_EQ(write_file_atomic("cards/T930101C.RA2", "c\r\n").error, "");
    EXPECT_FALSE(file_exists("cards/.T930101D.RA2.3.tmp"));
}


// Two copies running at once never share a working file.
TEST(StateFolder, EachCopyHasAWorkingFileOfItsOwn) {
    std::string mine = working_race_name();
    EXPECT_EQ(mine, working_race_name());
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    in_child([&] {
        std::string other = working_race_name();
        (void)!::write(pipefd[1], other.data(), other.size());
        return 0;
    });
    char buf[64] = {};
    ssize_t n = ::read(pipefd[0], buf, sizeof buf - 1);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    ASSERT_GT(n, 0);
    EXPECT_NE(mine, std::string(buf, static_cast<std::size_t>(n)));
}

}  // namespace
