// Signals and the terminal: handlers only record what happened (and wake
// the key wait through a pipe); the key wait acts on it.  Termination
// signals that arrive while the program is busy, and crash signals, restore
// the terminal from the handler with async-signal-safe calls only.
// Standard error is held back while the screen is up, so that no message
// lands in the middle of a screen, and written out when the terminal is
// given back.
#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../platform/child.h"
#include "terminal.h"
#include "terminal_parts.h"

volatile sig_atomic_t term_screen_up = 0;
volatile sig_atomic_t term_suspended = 0;
volatile sig_atomic_t term_in_key_wait = 0;
volatile sig_atomic_t term_got_end = 0;
volatile sig_atomic_t term_got_tstp = 0;
volatile sig_atomic_t term_got_cont = 0;
volatile sig_atomic_t term_got_winch = 0;
int term_wake_pipe[2] = {-1, -1};

namespace {

int saved_stderr = -1;  // the real standard error while it is captured
int capture_fd = -1;    // what was written to standard error meanwhile
termios shell_modes;
bool have_shell_modes = false;
char emergency[256];  // terminal reset sequence for the signal handlers
std::size_t emergency_len = 0;

// Every signal whose default action ends the process: those that end it
// without a core dump end the program in order from the key wait (the
// real-time signals among them), the others restore the terminal at once
// and take their course.
const int end_signals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGUSR1, SIGUSR2, SIGALRM,
                           SIGPIPE, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT};
const int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP};
const int job_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction old_action[NSIG];

// The ending signals: the fixed ones and SIGRTMIN..SIGRTMAX (numbers the C
// library settles at run time).
template <typename F>
void each_end_signal(F f) {
    for (int s : end_signals) f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX && s < NSIG; ++s) f(s);
}

void wake() {
    int saved_errno = errno;
    if (term_wake_pipe[1] >= 0) {
        char c = 0;
        (void)!::write(term_wake_pipe[1], &c, 1);
    }
    errno = saved_errno;
}

// The terminal back to the shell's modes from a signal handler.
void emergency_restore() {
    if (term_screen_up) {
        term_screen_up = 0;
        term_write_all(1, emergency, emergency_len);
        if (have_shell_modes) ::tcsetattr(0, TCSANOW, &shell_modes);
    }
    term_give_back_stderr();
    term_replay_capture();
}

void on_end_signal(int sig) {
    if (term_suspended && running_child > 0) {
        // A child program has the terminal: it gets the signal, is waited
        // for, and then this program ends (when the terminal is taken back).
        int saved_errno = errno;
        ::kill(static_cast<pid_t>(running_child), sig);
        term_got_end = sig;
        errno = saved_errno;
        return;
    }
    if (term_in_key_wait) {
        term_got_end = sig;
        wake();
        return;
    }
    emergency_restore();
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered when the handler returns
}

void on_crash_signal(int sig) {
    emergency_restore();
    ::sigaction(sig, &old_action[sig], nullptr);
    ::raise(sig);
}

void on_job_signal(int sig) {
    if (sig == SIGTSTP) {
        if (term_suspended) {
            // A child program has the terminal: only this process stops.
            ::raise(SIGSTOP);
            return;
        }
        term_got_tstp = 1;
    } else if (sig == SIGCONT) {
        term_got_cont = 1;
    } else {
        term_got_winch = 1;
    }
    wake();
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void term_write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void term_set_emergency_reset(const std::string& bytes) {
    emergency_len = std::min(bytes.size(), sizeof emergency);
    std::memcpy(emergency, bytes.data(), emergency_len);
}

void term_keep_shell_modes() {
    have_shell_modes = ::tcgetattr(0, &shell_modes) == 0;
}

void term_restore_shell_modes() {
    if (have_shell_modes) ::tcsetattr(1, TCSADRAIN, &shell_modes);
}

void term_save_signal_actions() {
    each_end_signal([](int s) { ::sigaction(s, nullptr, &old_action[s]); });
    for (int s : crash_signals) ::sigaction(s, nullptr, &old_action[s]);
    for (int s : job_signals) ::sigaction(s, nullptr, &old_action[s]);
}

void term_install_signal_handlers() {
    each_end_signal([](int s) {
        if (old_action[s].sa_handler != SIG_IGN) install(s, on_end_signal);  // nohup stays in force
    });
    for (int s : crash_signals) install(s, on_crash_signal);
    for (int s : job_signals) install(s, on_job_signal);
}

void term_restore_signal_actions() {
    each_end_signal([](int s) { ::sigaction(s, &old_action[s], nullptr); });
    for (int s : crash_signals) ::sigaction(s, &old_action[s], nullptr);
    for (int s : job_signals) ::sigaction(s, &old_action[s], nullptr);
}

void term_stop_by_default() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, nullptr);
    ::raise(SIGTSTP);
    // continued
    install(SIGTSTP, on_job_signal);
}

void term_capture_stderr() {
    int fd = static_cast<int>(::memfd_create("captured-stderr", MFD_CLOEXEC));
    if (fd < 0) {
        char name[] = "/tmp/captured-stderr-XXXXXX";
        fd = ::mkostemp(name, O_CLOEXEC);
        if (fd >= 0) ::unlink(name);
    }
    if (fd < 0) return;  // messages then reach the terminal directly
    saved_stderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_stderr < 0) {
        ::close(fd);
        return;
    }
    std::fflush(stderr);
    ::dup2(fd, 2);
    capture_fd = fd;
}

void term_give_back_stderr() {
    if (saved_stderr >= 0) {
        ::dup2(saved_stderr, 2);
        ::close(saved_stderr);
        saved_stderr = -1;
    }
}

bool term_stderr_held() {
    return capture_fd >= 0 && ::lseek(capture_fd, 0, SEEK_END) > 0;
}

void term_replay_capture() {
    if (capture_fd < 0) return;
    char buf[1024];
    off_t off = 0;
    ssize_t n;
    while ((n = ::pread(capture_fd, buf, sizeof buf, off)) > 0) {
        term_write_all(2, buf, static_cast<std::size_t>(n));
        off += n;
    }
    ::close(capture_fd);
    capture_fd = -1;
}

void term_end_by_signal(int sig) {
    terminal_stop(true);
    terminal_replay_stderr();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    ::_exit(128 + sig);
}
