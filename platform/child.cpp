/*
 * Starts a program file, lends it the terminal and waits for it to end. run_child builds the path
 * and goes through child_runner, which is spawn_and_wait unless replaced. After the fork a pipe
 * reports whether the exec worked, and the terminal, handed over before the fork, is taken back on
 * every path that follows.
 */
#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backend.h"
#include "dosfile.h"

volatile sig_atomic_t running_child = 0;

std::function<ChildResult(const std::string&, const std::vector<std::string>&)> child_runner = spawn_and_wait;

ChildResult spawn_and_wait(const std::string& path, const std::vector<std::string>& args) {
    ChildResult r;
    if (::access(path.c_str(), X_OK) != 0) {
        r.error = path + ": " + std::strerror(errno);
        return r;
    }
    int fds[2];
    // Close-on-exec makes a successful exec close the child's write end, so the parent's read ends
    // with no data; a failed exec sends its errno instead.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.error = std::strerror(errno);
        return r;
    }
    backend_suspend();
    // Signals held until running_child names the child, so none is lost
    // between fork and the assignment.
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child ends with this program: a hang-up when it goes (kept
        // across exec), and none started when it has gone already.
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        if (::getppid() != parent) ::_exit(129);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::close(fds[0]);
        // The first argument is the path itself. argv points into these strings, so the vector
        // must not change before the exec.
        std::vector<std::string> a{path};
        a.insert(a.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        int e = errno;
        (void)!::write(fds[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid > 0) running_child = pid;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        ::close(fds[0]);
        backend_resume();
        r.error = std::strerror(errno);
        return r;
    }
    int exec_errno = 0;
    ssize_t n = ::read(fds[0], &exec_errno, sizeof exec_errno);
    ::close(fds[0]);
    int status = 0;
    // A signal can interrupt the wait; it is repeated so that the child is still reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    running_child = 0;
    backend_resume();
    if (n == static_cast<ssize_t>(sizeof exec_errno)) {
        r.error = path + ": " + std::strerror(exec_errno);
        return r;
    }
    r.started = true;
    // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137, while a
    // normal exit with 3 gives 3.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

ChildResult run_child(const std::string& program, const std::vector<std::string>& args) {
    return child_runner(program_folder() + "/" + program, args);
}
