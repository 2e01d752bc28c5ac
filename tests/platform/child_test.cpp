/*
 * Starts other programs for real and checks what comes back about how they ended. The first two
 * tests write files into a scratch folder and hand their paths to spawn_and_wait, which returns
 * started, status and error in one ChildResult. The last test replaces child_runner, so run_child
 * is checked only for the path it builds.
 */
#include "platform/child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/dosfile.h"
#include "test_support.h"

namespace {
int suspends = 0, resumes = 0;
void count_suspend() {
    ++suspends;
}
void count_resume() {
    ++resumes;
}
}  // namespace

TEST(ChildProgram, RunWithAnArgumentVectorAndTheTerminalHandedOver) {
    ScratchFolder f;
    use_script_backend();
    backend.suspend = count_suspend;
    backend.resume = count_resume;
    // The backend hooks count in globals, so both are zeroed before the spawn they measure.
    suspends = resumes = 0;
    write_file("child.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > args.txt\nexit 3\n");
    ::chmod("child.sh", 0755);
    ChildResult r = spawn_and_wait(f.path + "/child.sh", {"one two", "$HOME;x"});
    EXPECT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(read_file("args.txt"), "one two|$HOME;x|") << "arguments as given, no shell";
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);

    write_file("killed.sh", "#!/bin/sh\nkill -9 $$\n");
    ::chmod("killed.sh", 0755);
    r = spawn_and_wait(f.path + "/killed.sh", {});
    EXPECT_TRUE(r.started);
    // A child ended by a signal gives 128 plus the signal number, here 137 for SIGKILL.
    EXPECT_EQ(r.status, 128 + 9);
    use_script_backend();
}

TEST(ChildProgram, NotStartedWithAReason) {
    ScratchFolder f;
    use_script_backend();
    ChildResult r = spawn_and_wait(f.path + "/ordform", {});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, f.path + "/ordform: No such file or directory");
    write_file("plain.txt", "not a program");
    ::chmod("plain.txt", 0755);
    r = spawn_and_wait(f.path + "/plain.txt", {});
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find("Exec format error"), std::string::npos) << r.error;
}

TEST(ChildProgram, LookedForInTheFolderOfTheRunningProgram) {
    std::string seen;
    auto saved = child_runner;
    child_runner = [&](const std::string& path, const std::vector<std::string>&) {
        seen = path;
        return ChildResult{true, 0, ""};
    };
    run_child("ordform");
    // The lambda refers to the local seen, so the global runner must be put back before this test
    // returns.
    child_runner = saved;
    EXPECT_EQ(seen, program_folder() + "/ordform");
}
