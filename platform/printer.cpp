#include "printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen.h"
#include "speaker.h"

Printer printer;

void printer_reset() {
    printer = Printer{};
    printer.record_only = true;
}

std::string lpt_destination() {
    const char* v = std::getenv("LPT1");
    if (v && *v) return v;
    return "LPT1.PRN";
}

static PrintResult to_file(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return {false, path + ": " + std::strerror(errno)};
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = path + ": " + std::strerror(errno);
            ::close(fd);
            return {false, why};
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return {false, path + ": " + std::strerror(errno)};
    return {};
}

// SIGPIPE ignored while lp is fed: an lp that ends without reading all of
// the job makes the write fail (reported), instead of ending the program.
struct IgnoreSigpipe {
    struct sigaction old {};
    IgnoreSigpipe() {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        ::sigaction(SIGPIPE, &ign, &old);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old, nullptr); }
    IgnoreSigpipe(const IgnoreSigpipe&) = delete;
    IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;
};

static PrintResult to_lp(const std::string& queue, std::string_view bytes) {
    int in[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return {false, std::string("lp: ") + std::strerror(errno)};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return {false, std::string("lp: ") + std::strerror(errno)};
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], err[0], err[1]}) ::close(fd);
        return {false, std::string("lp: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        ::dup2(in[0], 0);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 1);
        ::dup2(err[1], 2);
        std::vector<char*> argv;
        std::string a0 = "lp", a1 = "-d";
        argv.push_back(a0.data());
        std::string q = queue;
        if (!q.empty()) {
            argv.push_back(a1.data());
            argv.push_back(q.data());
        }
        argv.push_back(nullptr);
        ::execvp("lp", argv.data());
        std::fprintf(stderr, "cannot run lp: %s", std::strerror(errno));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    IgnoreSigpipe no_sigpipe;
    std::size_t done = 0;
    bool write_failed = false;
    while (done < bytes.size()) {
        ssize_t n = ::write(in[1], bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            write_failed = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
    std::string errtext;
    char buf[512];
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0) errtext.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!errtext.empty() && (errtext.back() == '\n' || errtext.back() == '\r')) errtext.pop_back();
    // The reason is shown on one line.
    for (std::size_t p = errtext.find_first_of("\r\n"); p != std::string::npos; p = errtext.find_first_of("\r\n", p))
        errtext.replace(p, errtext.compare(p, 2, "\r\n") == 0 ? 2 : 1, "; ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || write_failed) {
        std::string why = errtext.empty() ? "lp failed" : errtext;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && errtext.empty()) why = "lp not found";
        if (errtext.empty() && write_failed) why = "lp did not take the whole job";
        if (errtext.empty() && WIFSIGNALED(status))
            why = std::string("lp ended by signal ") + std::to_string(WTERMSIG(status));
        // lp names itself in its messages ("lp: The printer or class does not exist.").
        if (why.rfind("lp: ", 0) == 0) return {false, why};
        return {false, "lp: " + why};
    }
    return {};
}

PrintResult lpt_send(const std::string& destination, std::string_view bytes) {
    if (destination == "lp") return to_lp("", bytes);
    if (destination.rfind("lp:", 0) == 0) return to_lp(destination.substr(3), bytes);
    return to_file(destination, bytes);
}

PrintResult lpt_print(std::string_view bytes) {
    if (!printer.fail_reason.empty()) return {false, printer.fail_reason};
    if (printer.record_only) {
        printer.recorded.append(bytes);
        return {};
    }
    return lpt_send(lpt_destination(), bytes);
}

std::string screen_print_bytes() {
    std::string out;
    for (int r = 1; r <= SCREEN_ROWS; ++r) out += row_text(r) + "\r\n";
    return out;
}

void print_screen() {
    PrintResult r = lpt_print(screen_print_bytes());
    if (!r.ok) {
        beep();
        printer.print_screen_errors.push_back("print screen failed: " + r.error);
        std::fprintf(stderr, "print screen failed: %s\n", r.error.c_str());
    }
}
