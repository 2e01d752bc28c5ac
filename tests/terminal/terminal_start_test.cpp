// Taking over the terminal: the handicapper started on a pseudo-terminal
// with different terminal types.  A terminal it cannot draw on must end the
// program with a one-line reason instead of leaving the user in front of a
// scrambled screen that still waits for keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct PtyRun {
    bool ended = false;
    int status = -1;     // exit status when ended
    std::string output;  // what reached the terminal
    std::string errors;  // standard error
};

// Runs handicap with stdin and stdout on a pseudo-terminal of 80x25 and the
// environment given.  Each time the terminal output contains the text of a
// step, the step's keys are typed.  Gives the program `seconds` to end; one
// that has not ended by then is killed.
PtyRun run_on_pty(const std::vector<std::string>& env, const std::vector<std::pair<std::string, std::string>>& steps,
                  double seconds) {
    PtyRun run;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    std::string slave = ::ptsname(master);
    int err[2];
    if (::pipe(err) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    std::string program = std::string(BINARY_DIR) + "/handicap";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        int s = ::open(slave.c_str(), O_RDWR);
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ::ioctl(s, TIOCSWINSZ, &ws);
        ::dup2(s, 0);
        ::dup2(s, 1);
        ::dup2(err[1], 2);
        ::close(master);
        std::vector<char*> envp;
        std::vector<std::string> e = env;
        // A sanitizer build runs its programs with the test's settings.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) e.push_back(std::string(name) + "=" + v);
        for (auto& v : e) envp.push_back(v.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(err[1]);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    std::size_t step = 0, looked_from = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{master, POLLIN, 0}, {err[0], POLLIN, 0}};
        ::poll(fds, 2, 50);
        char buf[4096];
        ssize_t n;
        if (fds[0].revents & POLLIN && (n = ::read(master, buf, sizeof buf)) > 0)
            run.output.append(buf, static_cast<std::size_t>(n));
        if (fds[1].revents & POLLIN && (n = ::read(err[0], buf, sizeof buf)) > 0)
            run.errors.append(buf, static_cast<std::size_t>(n));
        if (step < steps.size()) {
            auto at = run.output.find(steps[step].first, looked_from);
            if (at != std::string::npos) {
                looked_from = at + steps[step].first.size();
                ::usleep(100000);  // typed after the program waits for it
                (void)!::write(master, steps[step].second.data(), steps[step].second.size());
                ++step;
            }
        }
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.ended = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
    }
    if (!run.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0) run.errors.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    ::close(master);
    return run;
}

}  // namespace

TEST(TerminalStart, ATerminalThatCannotPlaceTheCursorIsRefusedWithAReason) {
    if (!std::filesystem::exists(std::string(BINARY_DIR) + "/handicap")) GTEST_SKIP() << "handicap is not built";
    ScratchFolder f;
    const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    struct Case {
        const char* term;  // nullptr: TERM not set
        const char* reason;
    } cases[] = {
        {"dumb", "handicap: the terminal type \"dumb\" cannot place the cursor\n"},
        {"nosuchterminal", "handicap: the terminal type \"nosuchterminal\" is not known\n"},
        {nullptr, "handicap: the terminal type is not known: TERM is not set\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = {path, "LANG=C.UTF-8"};
        if (c.term) env.push_back(std::string("TERM=") + c.term);
        PtyRun r = run_on_pty(env, {}, 5);
        SCOPED_TRACE(c.term ? c.term : "TERM unset");
        EXPECT_TRUE(r.ended) << "still running, waiting for keys on a terminal it cannot draw on";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, c.reason);
        EXPECT_FALSE(file_exists("cap.cfg")) << "refused before the program starts its work";
        std::filesystem::remove("cap.cfg");
    }
    // The same run on a terminal that can be drawn on starts the program,
    // which then ends through its own menu.
    PtyRun ok =
        run_on_pty({path, "LANG=C.UTF-8", "TERM=xterm-256color"}, {{"Quit the Program", "7"}, {"(Y/N)", "y"}}, 20);
    EXPECT_TRUE(ok.ended) << ok.errors;
    EXPECT_EQ(ok.status, 0) << ok.errors;
    EXPECT_TRUE(file_exists("cap.cfg"));
}
