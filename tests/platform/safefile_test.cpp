// The safe file layer: bounded reads of regular files, atomic replacement
// that never follows a link, where its temporary files go, exclusive
// creation, the folder lock.
#include "platform/safefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/dosfile.h"
#include "platform/fatal.h"
#include "test_support.h"

namespace {

// A write's result as its verdict and its reason.
bool written(const Result<Done>& write, std::string& error) {
    if (!write) error = write.error;
    return write.ok();
}

// A read's result as its verdict, its bytes ("" when refused) and its reason.
bool read_into(Result<std::string> read, std::string& bytes, std::string& error) {
    bytes = read ? std::move(*read) : std::string();
    if (!read) error = read.error;
    return read.ok();
}

// Exit status of an action run in a child process (128 + signal when one ended it).
int in_child(const std::function<int()>& action) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(action());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether a write of 10,000 bytes to path under a file size limit of 4 kB
// (as on a full disk) fails with "PATH: cannot write: File too large"
// instead of ending the program (tried in a child process).
template <typename Write>
bool fails_past_size_limit(const std::string& path, Write write) {
    return in_child([&] {
               rlimit lim{4096, 4096};
               ::setrlimit(RLIMIT_FSIZE, &lim);
               const Result<Done> w = write(path, std::string(10000, 'x'));
               return !w && w.error == path + ": cannot write: File too large" ? 0 : 1;
           }) == 0;
}

TEST(SafeRead, OnlyRegularFilesUpToTheLimit) {
    ScratchFolder f;
    write_file("race.ra2", "Track\r\n");
    write_file("limit.txt", std::string(FILE_READ_LIMIT, 'x'));
    write_file("over.txt", std::string(FILE_READ_LIMIT + 1, 'x'));
    std::filesystem::create_symlink("/dev/zero", "zero.ra2");
    std::filesystem::create_symlink("race.ra2", "link.ra2");
    std::filesystem::create_directory("folder.ra2");
    ASSERT_EQ(::mkfifo("pipe.ra2", 0600), 0);
    const struct {
        const char* name;
        const char* error;  // nullptr: read whole
        std::size_t size;
    } cases[] = {
        {"race.ra2", nullptr, 7},
        {"link.ra2", nullptr, 7},  // a link to a regular file is read
        {"limit.txt", nullptr, FILE_READ_LIMIT},
        {"zero.ra2", "zero.ra2: not a regular file (a character device)", 0},
        {"folder.ra2", "folder.ra2: not a regular file (a folder)", 0},
        {"pipe.ra2", "pipe.ra2: not a regular file (a named pipe)", 0},  // and never waited on
        {"over.txt", "over.txt: too large (more than 1 MiB)", 0},
        {"none.ra2", "none.ra2: cannot open for reading: No such file or directory", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "old", error;
        auto start = std::chrono::steady_clock::now();
        bool ok = read_into(read_file_bounded(c.name, FILE_READ_LIMIT), bytes, error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            EXPECT_TRUE(bytes.empty());
        } else {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(bytes.size(), c.size);
        }
        // The same file read as a file of its open folder: the same verdict
        // and bytes, the stamp of the file as it was opened.
        const OpenFolder here(".");
        std::string again = "old", error_again;
        FileStamp stamp, looked;
        EXPECT_EQ(read_into(read_folder_file(here, c.name, FILE_READ_LIMIT, &stamp), again, error_again), ok);
        EXPECT_EQ(again, bytes);
        EXPECT_EQ(error_again, c.error ? c.error : "");
        EXPECT_EQ(file_stamp(c.name, looked), stamp != FileStamp{});
        EXPECT_EQ(stamp, looked);
        EXPECT_EQ(folder_file_stamp(here, c.name, stamp), looked != FileStamp{});
        EXPECT_EQ(stamp, looked);
    }
    // A folder's files are named by their paths; a folder that cannot be
    // opened has its files looked for by path all the same.
    std::filesystem::create_directory("sub");
    write_file("sub/race.ra2", "Track\r\n08/23/93\r\n");
    for (const char* folder : {"sub", "sub/", "./sub"}) {
        const OpenFolder sub(folder);
        EXPECT_GE(sub.fd, 0) << folder;
        std::string bytes, error;
        EXPECT_TRUE(read_into(read_folder_file(sub, "race.ra2", FILE_READ_LIMIT), bytes, error)) << folder;
        EXPECT_EQ(bytes.size(), 17u);
        EXPECT_FALSE(read_into(read_folder_file(sub, "none.ra2", FILE_READ_LIMIT), bytes, error));
        EXPECT_EQ(error, sub.prefix + "none.ra2: cannot open for reading: No such file or directory");
    }
    EXPECT_EQ(OpenFolder("sub").prefix, "sub/");
    EXPECT_EQ(OpenFolder(".").prefix, "");
    const OpenFolder missing("nowhere");
    EXPECT_LT(missing.fd, 0);
    std::string bytes, error;
    FileStamp stamp;
    EXPECT_FALSE(read_into(read_folder_file(missing, "race.ra2", FILE_READ_LIMIT, &stamp), bytes, error));
    EXPECT_EQ(error, "nowhere/race.ra2: cannot open for reading: No such file or directory");
    EXPECT_FALSE(folder_file_stamp(missing, "race.ra2", stamp));
    EXPECT_EQ(stamp, FileStamp{});
}

// Every reader of data files goes through the bounded read: a catalog or race
// linked to /dev/zero is a one-line fatal error, not a freeze.
TEST(SafeRead, TextLinesOfADeviceAreFatal) {
    ScratchFolder f;
    std::filesystem::create_symlink("/dev/zero", "kvtcat.txt");
    EXPECT_EQ(fatal_message([] { read_text_lines("kvtcat.txt"); }),
              "kvtcat.txt: not a regular file (a character device)");
    write_file("big.ra2", std::string(FILE_READ_LIMIT + 10, '\n'));
    EXPECT_EQ(fatal_message([] { read_text_lines("big.ra2"); }), "big.ra2: too large (more than 1 MiB)");
}

// The start-up's formula file is written in place only where no entry has
// its name; anything already there (a link, a hard link to a kept file, an
// old file) is replaced, never written through.
TEST(TransientWrite, WritesANewNameInPlaceAndReplacesAnythingThere) {
    ScratchFolder f;
    std::string error;
    ASSERT_TRUE(written(write_transient_file("SHARWARE.DML", "formula"), error)) << error;
    EXPECT_EQ(read_file("SHARWARE.DML"), "formula");
    ASSERT_TRUE(written(write_transient_file("SHARWARE.DML", "again"), error)) << error;
    EXPECT_EQ(read_file("SHARWARE.DML"), "again");
    std::filesystem::remove("SHARWARE.DML");

    write_file("kept.txt", "precious");
    std::filesystem::create_symlink("kept.txt", "SHARWARE.DML");
    ASSERT_TRUE(written(write_transient_file("SHARWARE.DML", "formula"), error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink("SHARWARE.DML"));
    std::filesystem::remove("SHARWARE.DML");
    std::filesystem::create_hard_link("kept.txt", "SHARWARE.DML");
    ASSERT_TRUE(written(write_transient_file("SHARWARE.DML", "formula"), error)) << error;
    EXPECT_EQ(read_file("kept.txt"), "precious");
    EXPECT_EQ(read_file("SHARWARE.DML"), "formula");
    std::filesystem::remove("SHARWARE.DML");

    // Past the file size limit: the reason, and nothing left under the name.
    EXPECT_TRUE(fails_past_size_limit("SHARWARE.DML", write_transient_file));
    EXPECT_FALSE(std::filesystem::exists("SHARWARE.DML"));
    EXPECT_FALSE(written(write_transient_file("no-folder/SHARWARE.DML", "x"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(AtomicWrite, ReplacesTheFileOrLeavesItWhole) {
    ScratchFolder f;
    std::string error;
    // New file, then replaced; the permission bits of the old file stay.
    ASSERT_TRUE(written(write_file_atomic("cap.cfg", "M\r\n"), error)) << error;
    EXPECT_EQ(read_file("cap.cfg"), "M\r\n");
    ::chmod("cap.cfg", 0640);
    ASSERT_TRUE(written(write_file_atomic("cap.cfg", "C\r\n"), error)) << error;
    EXPECT_EQ(read_file("cap.cfg"), "C\r\n");
    struct stat st {};
    ::stat("cap.cfg", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A planted link is replaced by the file, its target untouched.
    write_file("target.txt", "precious");
    std::filesystem::create_symlink("target.txt", "SHARWARE.DML");
    ASSERT_TRUE(written(write_file_atomic("SHARWARE.DML", "formula"), error)) << error;
    EXPECT_EQ(read_file("target.txt"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink("SHARWARE.DML"));
    EXPECT_EQ(read_file("SHARWARE.DML"), "formula");

    // Failures: the reason, the old file whole, no temporary file left.
    std::filesystem::create_directory("RACE.RA2");
    EXPECT_FALSE(written(write_file_atomic("RACE.RA2", "x"), error));
    EXPECT_EQ(error, "RACE.RA2: cannot write: the name is taken by a folder");
    EXPECT_FALSE(written(write_file_atomic("no-folder/x.txt", "x"), error));
    EXPECT_EQ(error.rfind("no-folder/x.txt: cannot create in folder ", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // Past the file size limit (as on a full disk): EFBIG, not the end of the program.
    EXPECT_TRUE(fails_past_size_limit("cap.cfg", [](const std::string& p, std::string_view b) {
        return write_file_atomic(p, b);
    }));
    EXPECT_EQ(read_file("cap.cfg"), "C\r\n");
    if (::geteuid() != 0) {
        std::filesystem::create_directory("ro");
        ::chmod("ro", 0500);
        EXPECT_FALSE(written(write_file_atomic("ro/x.txt", "x"), error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        ::chmod("ro", 0700);
    }
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        ++entries;
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    EXPECT_GE(entries, 4);
}

TEST(AtomicWrite, SeveralFilesTogetherEachStandsOrFailsAlone) {
    ScratchFolder f;
    write_file("OLD.RA2", "old");
    ::chmod("OLD.RA2", 0640);
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory("FOLDER.RA2");
    write_file("target.txt", "precious");
    std::filesystem::create_symlink("target.txt", "LINK.RA2");
    std::vector<std::string> errors;
    for (const Result<Done>& w : write_files_atomic({{"OLD.RA2", "new"},
                                                      {"FOLDER.RA2", "x"},
                                                      {"sub/NEW.RA2", "made"},
                                                      {"no-folder/X.RA2", "x"},
                                                      {"LINK.RA2", "linked"}}))
        errors.push_back(w.error);
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(read_file("OLD.RA2"), "new");
    struct stat st {};
    ::stat("OLD.RA2", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(errors[1], "FOLDER.RA2: cannot write: the name is taken by a folder");
    EXPECT_EQ(errors[2], "");
    EXPECT_EQ(read_file("sub/NEW.RA2"), "made");
    EXPECT_EQ(errors[3].rfind("no-folder/X.RA2: cannot create in folder ", 0), 0u) << errors[3];
    EXPECT_EQ(errors[4], "");
    EXPECT_EQ(read_file("target.txt"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink("LINK.RA2"));
    for (const char* folder : {".", "sub"})
        for (const auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_TRUE(write_files_atomic({}).empty());
}

TEST(ExclusiveCreate, NeverThroughAnExistingName) {
    ScratchFolder f;
    write_file("target.txt", "precious");
    std::filesystem::create_symlink("target.txt", "link.txt");
    std::filesystem::create_symlink("nowhere.txt", "dangling.txt");
    const struct {
        const char* name;
        bool created;
    } cases[] = {{"new.txt", true}, {"target.txt", false}, {"link.txt", false}, {"dangling.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<int> created = create_exclusive(c.name, 0600);
        const std::string error = created.error;
        const int fd = created ? *created : -1;
        EXPECT_EQ(fd >= 0, c.created) << error;
        if (fd >= 0) ::close(fd);
        if (!c.created) {
            EXPECT_NE(error.find("File exists"), std::string::npos) << error;
        }
    }
    EXPECT_EQ(read_file("target.txt"), "precious");
    EXPECT_FALSE(std::filesystem::exists("nowhere.txt"));
}

TEST(FolderLock, OneCopyAtATimeAndAWorkingNameOfItsOwn) {
    ScratchFolder f;
    {
        FolderLock first(".");
        ASSERT_TRUE(first.held) << first.error;
        // Another copy waits, and gives up after its wait.
        int status = in_child([] {
            FolderLock second(".", 100);
            return second.held ? 1 : 0;
        });
        EXPECT_EQ(status, 0);
    }
    int status = in_child([] {
        FolderLock second(".", 100);
        return second.held ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "free again";
}

// A held file is held by the running copy that wrote it, through every
// rewrite, and by nobody once that copy is gone (even by SIGKILL), whatever
// process has its number then.
TEST(HeldFile, HeldWhileItsCopyRunsAndFreeAfter) {
    ScratchFolder f;
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        bool ok = written(write_held_file("WORK7.WRK", "first\r\n"), error);
        ok = ok && written(write_held_file("WORK7.WRK", "second\r\n"), error);  // the lock goes to the new file
        char c = ok ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(read_file("WORK7.WRK"), "second\r\n");
    EXPECT_TRUE(file_held("WORK7.WRK"));
    EXPECT_FALSE(hold_file("WORK7.WRK"));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(file_held("WORK7.WRK"));
    EXPECT_FALSE(file_held("NONE.WRK"));
    // Taken over: held by this copy, seen as held through another opening.
    EXPECT_TRUE(hold_file("WORK7.WRK"));
    EXPECT_TRUE(file_held("WORK7.WRK"));
    release_held_file();
    EXPECT_FALSE(file_held("WORK7.WRK"));
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
