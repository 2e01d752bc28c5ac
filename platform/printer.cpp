/*
 * Delivers print jobs to a file, a named pipe or the lp command, or keeps them in memory while
 * recording. lpt_print is the entry for a whole job: it checks the forced failure, then the
 * recording mode, and then picks the destination, which lpt_send resolves into to_file or to_lp.
 * Failures come back as a PrintResult with a one-line reason instead of ending the program. The
 * global printer holds the recording state and the print-screen errors.
 */
#include "printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "safefile.h"
#include "screen.h"
#include "speaker.h"

Printer printer;

static const char* const DEFAULT_LPT_FILE = "LPT1.PRN";

// Replacing the whole object also clears a forced fail_reason and the print-screen errors of an
// earlier run.
void printer_reset() {
    printer = Printer{};
    printer.record_only = true;
}

std::string lpt_destination() {
    const char* v = std::getenv("LPT1");
    // An LPT1 that is set but empty counts as not set.
    if (v && *v) return v;
    return DEFAULT_LPT_FILE;
}

// How long a destination may take no bytes before the print fails.
constexpr int STALL_MS = 1000;

// Append to a file destination.  The descriptor is non-blocking, so a named
// pipe without a reader fails at once and one whose reader stops taking
// bytes fails after STALL_MS; a regular file is never affected.  A print
// that fails part way is cut back off a regular file, which keeps what it
// held before.  follow_links false: a link at the path is refused.
static PrintResult to_file(const std::string& path, std::string_view bytes, bool follow_links) {
    WriteSignalsIgnored quiet;  // past the file size limit: EFBIG, reported
    // O_APPEND puts each write at the current end of the file; O_NONBLOCK makes opening a pipe
    // without a reader fail with ENXIO instead of waiting.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!follow_links) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        if (errno == ENXIO) return {false, path + ": a named pipe with no reader"};
        if (errno == ELOOP && !follow_links) return {false, path + ": is a symbolic link; not printed through it"};
        return {false, path + ": " + std::strerror(errno)};
    }
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The length to return to on failure: with 500 bytes before and 200 written when the disk
    // fills, the file is cut back to 500.
    off_t before = regular ? st.st_size : 0;
    std::size_t done = 0;
    std::string why;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n >= 0) {
            // A write may take only part of the bytes; the loop goes on from there.
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            // The wait starts anew each time the destination is full, so a slow reader that keeps
            // taking bytes does not run into the limit.
            int rc = ::poll(&p, 1, STALL_MS);
            if (rc > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
            if (rc < 0 && errno == EINTR) continue;
            why = rc == 0 ? path + ": takes no more bytes (nothing read for a second)" : path + ": the reader has gone";
            break;
        }
        why = path + ": " + std::strerror(errno);
        break;
    }
    if (why.empty()) {
        // close can be the first call to report a failed write, so its result counts too.
        if (::close(fd) != 0) return {false, path + ": " + std::strerror(errno)};
        return {};
    }
    if (regular && done > 0) (void)!::ftruncate(fd, before);
    ::close(fd);
    return {false, why};
}

// Runs lp with the job on its standard input and its standard error caught for the reason. The
// parent feeds the job, closes the pipe, reads the messages to their end and then collects the
// exit status.
static PrintResult to_lp(const std::string& queue, std::string_view bytes) {
    int in[2], err[2];
    // Close-on-exec removes the original pipe ends from lp, while the dup2 copies on 0 and 2
    // survive. An inherited write end of the input pipe would keep lp from seeing the end of its
    // job.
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
        // Without a queue "-d" is left out, and lp picks its own default destination.
        if (!q.empty()) {
            argv.push_back(a1.data());
            argv.push_back(q.data());
        }
        argv.push_back(nullptr);
        ::execvp("lp", argv.data());
        // Standard error is the pipe by now, so this text reaches the parent as the reason. _exit
        // then leaves without flushing stdio buffers copied from the parent.
        std::fprintf(stderr, "cannot run lp: %s", std::strerror(errno));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    // Set up after the fork, because ignored signals stay ignored across exec and lp would inherit
    // them.
    WriteSignalsIgnored quiet;  // an lp that ends early: EPIPE, reported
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
    // Reading comes after the input pipe is closed, which is what tells lp that the job is
    // complete. It ends when no process holds the write end, hence the parent's own copy was
    // closed above.
    std::string errtext;
    char buf[512];
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0) errtext.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    // Repeated when a signal interrupts it, so that the child is reaped and status is filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!errtext.empty() && (errtext.back() == '\n' || errtext.back() == '\r')) errtext.pop_back();
    // The reason is shown on one line.
    for (std::size_t p = errtext.find_first_of("\r\n"); p != std::string::npos; p = errtext.find_first_of("\r\n", p))
        errtext.replace(p, errtext.compare(p, 2, "\r\n") == 0 ? 2 : 1, "; ");
    // A job not fully written counts as failed even when lp itself exits with 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || write_failed) {
        // What lp wrote takes precedence; only when it wrote nothing is a reason made up, and
        // there death by signal overrides the short write, which overrides status 127.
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

// "lp" and "lp:" both mean the default queue, and "lp:office" the queue office. A file really
// called lp can be reached as "./lp".
PrintResult lpt_send(const std::string& destination, std::string_view bytes) {
    if (destination == "lp") return to_lp("", bytes);
    if (destination.rfind("lp:", 0) == 0) return to_lp(destination.substr(3), bytes);
    return to_file(destination, bytes, true);
}

PrintResult lpt_print(std::string_view bytes) {
    // Tested before recording, so a print made to fail leaves nothing in recorded.
    if (!printer.fail_reason.empty()) return {false, printer.fail_reason};
    if (printer.record_only) {
        printer.recorded.append(bytes);
        return {};
    }
    const char* v = std::getenv("LPT1");
    if (v && *v) return lpt_send(v, bytes);  // the person's own destination, links and all
    return to_file(DEFAULT_LPT_FILE, bytes, false);
}

std::string screen_print_bytes() {
    std::string out;
    // Rows count from 1. With 25 rows of 80 columns the job is 25 * 82 = 2050 bytes.
    for (int r = 1; r <= SCREEN_ROWS; ++r) out += row_text(r) + "\r\n";
    return out;
}

void print_screen() {
    PrintResult r = lpt_print(screen_print_bytes());
    // A failed print screen does not stop the program: it beeps, and the reason is kept for the
    // report at the end.
    if (!r.ok) {
        beep();
        printer.print_screen_errors.push_back("print screen failed: " + r.error);
        std::fprintf(stderr, "print screen failed: %s\n", r.error.c_str());
    }
}
