/*
 * Sends print jobs to files, named pipes and a fake lp command, and checks both what arrives and
 * the reason given when a job fails. lpt_send takes its destination as an argument, whereas
 * lpt_print gets it from the LPT1 setting and, with the script backend, only records the bytes. To
 * reach a real destination, a test calls printer_reset, clears record_only, prints, and resets
 * again. PrinterFolder gives each such test its own folder and environment, since environment
 * variables belong to the whole process.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/screen.h"
#include "test_support.h"

namespace {

// A scratch folder with a bin/ folder first on PATH and LPT1 unset; both
// settings are put back afterwards.
struct PrinterFolder : ScratchFolder {
    std::string old_path, old_lpt1;
    // Tells a variable that was not set from one set to an empty string, which must be restored
    // differently.
    bool had_lpt1 = false;
    PrinterFolder() {
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv changes the variable.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        if (const char* v = std::getenv("LPT1")) had_lpt1 = true, old_lpt1 = v;
        ::unsetenv("LPT1");
        std::filesystem::create_directory("bin");
        ::setenv("PATH", (path + "/bin").c_str(), 1);
        ::setenv("FAKE_LP_DIR", path.c_str(), 1);
    }
    ~PrinterFolder() {
        ::setenv("PATH", old_path.c_str(), 1);
        if (had_lpt1)
            ::setenv("LPT1", old_lpt1.c_str(), 1);
        else
            ::unsetenv("LPT1");
        ::unsetenv("FAKE_LP_DIR");
    }
    // A stand-in for CUPS's lp: a shell script in bin/.
    void fake_lp(const std::string& body) {
        // PATH holds bin/ alone while the script runs, so a body has to call outside programs such
        // as /bin/cat by their full path. The shell's own commands, such as echo and exit, still
        // work.
        write_file("bin/lp", "#!/bin/sh\n" + body);
        ::chmod("bin/lp", 0755);
    }
};

// Gives the permission bits only, or -1 if the file cannot be examined, which no real mode equals.
int mode_of(const std::string& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

}  // namespace

TEST(Printer, DestinationIsTheLpt1SettingOrLpt1Prn) {
    PrinterFolder f;
    EXPECT_EQ(lpt_destination(), "LPT1.PRN");
    ::setenv("LPT1", "/tmp/somewhere.txt", 1);
    EXPECT_EQ(lpt_destination(), "/tmp/somewhere.txt");
    ::setenv("LPT1", "", 1);
    // A setting that is present but empty counts as not set.
    EXPECT_EQ(lpt_destination(), "LPT1.PRN");
}

TEST(Printer, FileIsAppendedAndCreatedPrivate) {
    PrinterFolder f;
    ::umask(0);  // even so, no one else may read what is printed
    PrintResult r = lpt_send("out.prn", "first\r\n");
    ::umask(022);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(lpt_send("out.prn", "second\r\n").ok);
    EXPECT_EQ(read_file("out.prn"), "first\r\nsecond\r\n");
    EXPECT_EQ(mode_of("out.prn"), 0600);

    // Through lpt_print with the default destination.
    printer_reset();
    // Cleared after the reset, so that lpt_print writes to the file instead of recording the
    // bytes.
    printer.record_only = false;
    EXPECT_TRUE(lpt_print("job\r\n").ok);
    EXPECT_EQ(read_file("LPT1.PRN"), "job\r\n");
    EXPECT_EQ(mode_of("LPT1.PRN"), 0600);
    printer_reset();
}

TEST(Printer, FileThatCannotBeOpenedIsAnErrorWithItsReason) {
    PrinterFolder f;
    PrintResult r = lpt_send("no-such-folder/out.prn", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no-such-folder/out.prn: No such file or directory");
    std::filesystem::create_directory("locked");
    ::chmod("locked", 0500);
    // Root may write into a folder whatever its permission bits say, so this case holds only for
    // other users.
    if (::geteuid() != 0) {
        r = lpt_send("locked/out.prn", "x");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("Permission denied"), std::string::npos) << r.error;
    }
    r = lpt_send("locked", "x");  // a folder
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("locked: "), std::string::npos) << r.error;
}

TEST(Printer, LpGetsTheBytesAndAnArgumentVectorNeverAShell) {
    PrinterFolder f;
    f.fake_lp("printf '%s\\n' \"$@\" > \"$FAKE_LP_DIR/args\"\n/bin/cat > \"$FAKE_LP_DIR/job\"\n");
    std::string bytes = "ORDER FORM\r\n\xAF line\r\n\f";
    PrintResult r = lpt_send("lp", bytes);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(read_file("job"), bytes);
    // With no arguments, printf still goes through its format once, which leaves a single line end
    // in the file.
    EXPECT_EQ(read_file("args"), "\n") << "plain lp: no arguments";

    r = lpt_send("lp:office; touch pwned", bytes);
    EXPECT_TRUE(r.ok) << r.error;
    // The script writes one argument to a line, so the two lines show that the whole queue name,
    // with its space and semicolon, arrived as one argument after -d.
    EXPECT_EQ(read_file("args"), "-d\noffice; touch pwned\n");
    EXPECT_FALSE(file_exists("pwned")) << "the queue name went through a shell";

    ::setenv("LPT1", "lp:laser", 1);
    printer_reset();
    printer.record_only = false;
    EXPECT_TRUE(lpt_print("x").ok);
    EXPECT_EQ(read_file("args"), "-d\nlaser\n");
    printer_reset();
}

TEST(Printer, LpFailureIsReportedWithItsMessage) {
    PrinterFolder f;
    // The script reads the whole job first, so the failure reported comes from its exit status and
    // message and not from a pipe closed early.
    f.fake_lp("/bin/cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    PrintResult r = lpt_send("lp:nowhere", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "lp: The printer or class does not exist.");

    f.fake_lp("/bin/cat > /dev/null\necho 'lp: error - scheduler not responding' >&2\necho 'try later' >&2\nexit 1\n");
    r = lpt_send("lp", "x");
    EXPECT_EQ(r.error, "lp: error - scheduler not responding; try later") << "one line";

    f.fake_lp("/bin/cat > /dev/null\nexit 3\n");
    r = lpt_send("lp", "x");
    EXPECT_FALSE(r.ok);
    // With nothing on the error output to quote, a fixed message is used.
    EXPECT_EQ(r.error, "lp: lp failed");

    f.fake_lp("kill -9 $$\n");
    r = lpt_send("lp", "x");
    EXPECT_FALSE(r.ok);
}

TEST(Printer, LpThatEndsWithoutReadingIsAnErrorNotACrash) {
    PrinterFolder f;
    f.fake_lp("exit 0\n");
    // More than a pipe holds: the writer meets a closed pipe.
    PrintResult r = lpt_send("lp", std::string(1 << 20, 'x'));
    // The script exits with 0, so its status alone would look like success; the bytes left
    // unwritten are what make the print fail.
    EXPECT_FALSE(r.ok) << "not all bytes reached lp";
    EXPECT_NE(r.error.find("lp"), std::string::npos);
}

TEST(Printer, MissingLpIsAnErrorWithItsReason) {
    PrinterFolder f;  // bin/ holds no lp, and PATH is only bin/
    PrintResult r = lpt_send("lp", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot run lp"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("No such file or directory"), std::string::npos) << r.error;
}

TEST(Printer, ScriptBackendRecordsAndFailsOnRequest) {
    use_script_backend();
    EXPECT_TRUE(lpt_print("abc").ok);
    EXPECT_TRUE(lpt_print("def").ok);
    EXPECT_EQ(printer.recorded, "abcdef");
    printer.fail_reason = "out of paper";
    PrintResult r = lpt_print("ghi");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "out of paper");
    EXPECT_EQ(printer.recorded, "abcdef") << "a failed print records nothing";
}

TEST(PrintScreen, TwentyFiveRowsOfEightyColumnsWithCrLf) {
    use_script_backend();
    set_colour(14, 1);
    locate(1, 1);
    print_text("\xC9\xCD\xBB");
    locate(25, 78);
    print_text("end");
    locate(12, 40);
    print_text("mid   ");
    std::string bytes = screen_print_bytes();
    // Each row is 80 cells plus CR and LF, so row r, counted from 0, starts at byte r * 82 and the
    // whole print is 2050 bytes.
    ASSERT_EQ(bytes.size(), 25u * 82u);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(bytes.substr(r * 82 + 80, 2), "\r\n") << "row " << r + 1;
    EXPECT_EQ(bytes.substr(0, 5), "\xC9\xCD\xBB  ") << "CP437 bytes as they are";
    // Row 12 starts at byte 11 * 82. Column 40 leaves 39 blanks before "mid", and 38 more after it
    // fill the 80 columns.
    EXPECT_EQ(bytes.substr(11 * 82, 82), std::string(39, ' ') + "mid" + std::string(38, ' ') + "\r\n")
        << "trailing blanks kept";
    EXPECT_EQ(bytes.substr(24 * 82 + 77, 5), "end\r\n");
    print_screen();
    EXPECT_EQ(printer.recorded, bytes);
}

namespace {

// A print through lpt_print with the real destination, and how long it took.
struct Timed {
    PrintResult result;
    double seconds = 0;
};
// The print runs while t is being initialised, between the two clock readings. The second reset
// leaves the printer state clean for whatever prints next.
Timed timed_print(std::string_view bytes) {
    printer_reset();
    printer.record_only = false;
    auto start = std::chrono::steady_clock::now();
    Timed t{lpt_print(bytes), 0};
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printer_reset();
    return t;
}

}  // namespace

// Destinations that cannot take a print: each fails within about a second
// with its reason, and nothing is written through a planted link.
TEST(Printer, DestinationsThatCannotTakeThePrintFailWithAReason) {
    PrinterFolder f;
    // Both links lead to this file. It has to stay empty through the failing cases, so the one
    // case that prints into it comes last in the table.
    write_file("cards.txt", "");
    ASSERT_EQ(::mkfifo("nobody.fifo", 0600), 0);
    ASSERT_EQ(::mkfifo("stalled.fifo", 0600), 0);
    // O_NONBLOCK lets the read end open without waiting for a writer. While it stays open the pipe
    // has a reader, so a writer gets in, fills the pipe and then stalls, as the 1 MiB job is far
    // more than a pipe normally holds.
    int stalled_reader = ::open("stalled.fifo", O_RDONLY | O_NONBLOCK);  // never reads
    ASSERT_GE(stalled_reader, 0);
    const std::string big(1 << 20, 'x');
    // The job member is a reference, so the string it is bound to must outlive the table.
    const struct {
        const char* what;
        const char* lpt1;  // nullptr: unset
        const char* link;  // planted as LPT1.PRN, to cards.txt
        const std::string& job;
        const char* error;  // nullptr: printed
    } cases[] = {
        {"planted default printer file", nullptr, "cards.txt", big,
         "LPT1.PRN: is a symbolic link; not printed through it"},
        {"a named pipe with no reader", "nobody.fifo", nullptr, big, "nobody.fifo: a named pipe with no reader"},
        {"a reader that stops reading", "stalled.fifo", nullptr, big,
         "stalled.fifo: takes no more bytes (nothing read for a second)"},
        {"a link the person set is theirs", "mine.prn", "", big, nullptr},
    };
    std::filesystem::create_symlink("cards.txt", "mine.prn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link itself and not the file it leads to, so each case starts without a
        // default printer file.
        std::filesystem::remove("LPT1.PRN");
        // Both nullptr and an empty string mean that no link is planted.
        if (c.link && *c.link) std::filesystem::create_symlink(c.link, "LPT1.PRN");
        if (c.lpt1)
            ::setenv("LPT1", c.lpt1, 1);
        else
            ::unsetenv("LPT1");
        Timed t = timed_print(c.job);
        EXPECT_LT(t.seconds, 2.0);
        if (c.error) {
            EXPECT_FALSE(t.result.ok);
            EXPECT_EQ(t.result.error, c.error);
            EXPECT_EQ(read_file("cards.txt"), "");
        } else {
            EXPECT_TRUE(t.result.ok) << t.result.error;
            EXPECT_EQ(read_file("cards.txt").size(), c.job.size());
        }
    }
    ::close(stalled_reader);
    ::unsetenv("LPT1");
}

// Past the file size limit (ulimit -f): the print fails with its reason, the
// program goes on, and the file keeps only what it held before.
TEST(Printer, FileSizeLimitFailsThePrintNotTheProgram) {
    PrinterFolder f;
    write_file("LPT1.PRN", "earlier\r\n");
    // The limit is set in a child because it applies to the whole process, and a lowered hard
    // limit cannot normally be raised again. The child reports its verdict through its exit
    // status, 0 for the expected failure.
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit lim{1536, 1536};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        // The file already holds 9 bytes, so 1527 of these 2050 would fit below the limit of 1536.
        // A partial write is therefore possible, and the last check expects no trace of it.
        Timed t = timed_print(std::string(2050, 's'));
        ::_exit(!t.result.ok && t.result.error == "LPT1.PRN: File too large" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process; a normal exit shows
    // that the signal did not.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("LPT1.PRN"), "earlier\r\n");
}
