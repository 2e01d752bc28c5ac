// The history file's safety: a damaged file is never read as healthy nor
// written into, a file with the program's mark but other tables is left as
// it is, a log beside the file that is not its own is never applied, a
// named pipe is refused before it is opened, and reading needs no write
// access and leaves nothing beside the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "history/history.h"
#include "history_fixture.h"
#include "platform/fatal.h"
#include "tools/simulated_history.h"

using namespace history;
namespace fs = std::filesystem;

namespace {

// One SQL statement on a file, outside the program: its first value, or
// "(error: ...)".
std::string sql_on(const std::string& file, const std::string& sql) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string v = "(no row)";
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        v = std::string("(error: ") + sqlite3_errmsg(h) + ")";
    } else if (int rc = sqlite3_step(s); rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        v = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc != SQLITE_DONE) {
        v = std::string("(error: ") + sqlite3_errmsg(h) + ")";
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    return v;
}

// Every race of the history and its runners read, as the record reads them.
std::size_t runners_read(Database& db, const Tables& tables) {
    std::size_t n = 0;
    for (const HistoryRace& r : races_between(db, 0, 40000, tables)) n += r.runners.size();
    return n;
}

struct FileSafety : HistoryTest {
    // A history of 3,000 generated runs, closed (its log folded in).
    void make_history() {
        simulated::HistoryOptions o;
        o.runs = 3000;
        ASSERT_EQ(import(simulated::history_csv(o)).refused, 0);
        db.reset();
        ASSERT_FALSE(file_exists("HISTORY.DB-wal"));
    }
};

}  // namespace

// A page zeroed and bits flipped, as a failing disk or a bad copy leaves
// them: every read that meets the damage stops with the file named, and an
// import refuses a damaged file whole, leaving it as it was.
TEST_F(FileSafety, ADamagedHistoryIsNeitherReadAsHealthyNorWrittenInto) {
    make_history();
    const std::string sound = read_file("HISTORY.DB");
    ASSERT_GT(sound.size(), 61u * 4096);

    std::string zeroed = sound;
    std::fill(zeroed.begin() + 60 * 4096, zeroed.begin() + 61 * 4096, '\0');
    write_file("HISTORY.DB", zeroed);
    Result<DatabasePtr> reader = open_history("HISTORY.DB", OpenMode::read);
    ASSERT_TRUE(reader) << reader.error;
    const std::string message = fatal_message([&] { runners_read(**reader, tables); });
    EXPECT_EQ(message.substr(0, 20), "HISTORY.DB: damaged ") << message;
    reader->reset();
    Result<DatabasePtr> writer = open_history("HISTORY.DB", OpenMode::import);
    EXPECT_FALSE(writer);
    EXPECT_EQ(writer.error.substr(0, 20), "HISTORY.DB: damaged ") << writer.error;
    EXPECT_NE(writer.error.find("nothing was imported"), std::string::npos) << writer.error;
    EXPECT_EQ(read_file("HISTORY.DB"), zeroed);

    // One flipped bit each: an import either refuses the file or finds it
    // sound by SQLite's own whole check; a read either stops with the file
    // named or reads every runner.
    std::mt19937 rng(35);
    int refused = 0;
    for (int k = 0; k < 24; ++k) {
        std::string flipped = sound;
        const std::size_t at = std::uniform_int_distribution<std::size_t>(4096, sound.size() - 1)(rng);
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (k % 8)));
        write_file("HISTORY.DB", flipped);
        const std::string verdict = sql_on("HISTORY.DB", "PRAGMA integrity_check");
        write_file("HISTORY.DB", flipped);  // as it was before the look
        Result<DatabasePtr> w = open_history("HISTORY.DB", OpenMode::import);
        if (w) {
            EXPECT_EQ(verdict, "ok") << "byte " << at << ": imported into a damaged file";
        } else {
            ++refused;
            EXPECT_NE(verdict, "ok") << "byte " << at << ": " << w.error;
            EXPECT_EQ(w.error.substr(0, 12), "HISTORY.DB: ") << w.error;
            EXPECT_EQ(read_file("HISTORY.DB"), flipped) << "byte " << at;
        }
    }
    EXPECT_GT(refused, 0);

    // A flip in the unique index that says a run is held, one SQLite's quick
    // check passes (through it a re-import "added" a held run again): the
    // import refuses the file all the same.
    write_file("HISTORY.DB", sound);
    const std::string leaves = sql_on("HISTORY.DB",
                                      "SELECT group_concat(pageno) FROM dbstat"
                                      " WHERE name = 'sqlite_autoindex_runs_1' AND pagetype = 'leaf'");
    std::string index_flipped;
    for (std::size_t from = 0; from < leaves.size() && index_flipped.empty();) {
        const std::size_t comma = std::min(leaves.find(',', from), leaves.size());
        const std::size_t page = std::stoul(leaves.substr(from, comma - from));
        from = comma + 1;
        for (std::size_t back = 1; back < 400 && index_flipped.empty(); back += 3) {
            std::string flipped = sound;
            flipped[page * 4096 - back] = static_cast<char>(flipped[page * 4096 - back] ^ 1);
            write_file("HISTORY.DB", flipped);
            if (sql_on("HISTORY.DB", "PRAGMA quick_check") == "ok" &&
                sql_on("HISTORY.DB", "PRAGMA integrity_check") != "ok")
                index_flipped = flipped;
        }
    }
    ASSERT_FALSE(index_flipped.empty()) << "no flip of the index that only the whole check sees";
    write_file("HISTORY.DB", index_flipped);
    writer = open_history("HISTORY.DB", OpenMode::import);
    EXPECT_FALSE(writer);
    EXPECT_EQ(writer.error.substr(0, 20), "HISTORY.DB: damaged ") << writer.error;
    EXPECT_EQ(read_file("HISTORY.DB"), index_flipped);
}

// A database marked as a history of this version whose tables are not the
// history's: refused as it is, its journal mode untouched (byte 18 of the
// header is 1 for a rollback journal, 2 for a write-ahead log).
TEST_F(FileSafety, AFileWithTheMarkButOtherTablesIsLeftAsItIs) {
    sqlite3* h = nullptr;
    sqlite3_open("MARKED.DB", &h);
    sqlite3_exec(h, "PRAGMA application_id = 1212371528; PRAGMA user_version = 1; CREATE TABLE notes(x);"
                 "INSERT INTO notes VALUES ('mine')", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    const std::string before = read_file("MARKED.DB");
    ASSERT_EQ(before[18], 1);
    for (OpenMode mode : {OpenMode::import, OpenMode::read}) {
        Result<DatabasePtr> o = open_history("MARKED.DB", mode);
        EXPECT_FALSE(o);
        EXPECT_EQ(o.error, "MARKED.DB: not a run history (its tables are not a run history's)");
    }
    EXPECT_EQ(read_file("MARKED.DB"), before);
    EXPECT_FALSE(file_exists("MARKED.DB-wal"));
}

// A log and its index left by a crash of the history, beside a copy of the
// history restored over it: the log is not the copy's and is not applied.
// The history's own log left by a kill (the file older than the log, or a
// copy of the log into the file under way) is applied as SQLite applies it.
TEST_F(FileSafety, ALogThatIsNotTheFilesOwnIsNeverApplied) {
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,A,1,1\n");
    db.reset();
    const std::string restored = read_file("HISTORY.DB");
    // A program killed with a write in the log: a child that never closes.
    int writes = 0;
    const auto killed_writer = [&writes](bool copied_in) {
        const std::string insert = "PRAGMA wal_autocheckpoint = 0; INSERT INTO sources(name) VALUES ('after the copy " +
                                   std::to_string(++writes) + "')";
        const pid_t child = ::fork();
        if (child == 0) {
            sqlite3* h = nullptr;
            sqlite3_open("HISTORY.DB", &h);
            if (sqlite3_exec(h, insert.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(1);
            if (copied_in) {
                // The copy a clock tick after the log's write, as a large one is.
                sqlite3_sleep(20);
                sqlite3_exec(h, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(killed_writer(false));
    ASSERT_GT(fs::file_size("HISTORY.DB-wal"), 32u);
    const std::string wal = read_file("HISTORY.DB-wal"), shm = read_file("HISTORY.DB-shm");

    // The copy restored after the crash.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write_file("HISTORY.DB", restored);
    const std::string refusal =
        "HISTORY.DB: HISTORY.DB-wal beside it is older than the file: a log of another copy of it (a copy restored "
        "over it?), not applied. Move HISTORY.DB-wal and HISTORY.DB-shm away to use the history as the file holds it";
    for (OpenMode mode : {OpenMode::import, OpenMode::read}) {
        Result<DatabasePtr> o = open_history("HISTORY.DB", mode);
        EXPECT_FALSE(o);
        EXPECT_EQ(o.error, refusal);
    }
    EXPECT_EQ(read_file("HISTORY.DB"), restored);
    EXPECT_EQ(read_file("HISTORY.DB-wal"), wal);
    // Moved away as the message says: the history as restored.
    fs::remove("HISTORY.DB-wal");
    fs::remove("HISTORY.DB-shm");
    Result<DatabasePtr> o = open_history("HISTORY.DB", OpenMode::read);
    ASSERT_TRUE(o) << o.error;
    o->reset();
    EXPECT_EQ(sql_on("HISTORY.DB", "SELECT count(*) FROM sources WHERE name LIKE 'after the copy%'"), "0");

    // The history's own log, the file older than it: applied.
    ASSERT_TRUE(killed_writer(false));
    o = open_history("HISTORY.DB", OpenMode::read);
    ASSERT_TRUE(o) << o.error;
    o->reset();
    EXPECT_EQ(sql_on("HISTORY.DB", "SELECT count(*) FROM sources WHERE name LIKE 'after the copy%'"), "1");
    EXPECT_FALSE(file_exists("HISTORY.DB-wal"));

    // Killed while its log was being copied into the file (the file newer
    // than the log): the index says so, and the log is applied.
    ASSERT_TRUE(killed_writer(true));
    ASSERT_GT(fs::file_size("HISTORY.DB-wal"), 32u);
    o = open_history("HISTORY.DB", OpenMode::import);
    ASSERT_TRUE(o) << o.error;
    o->reset();
    EXPECT_EQ(sql_on("HISTORY.DB", "SELECT count(*) FROM sources WHERE name LIKE 'after the copy%'"), "2");
    EXPECT_EQ(sql_on("HISTORY.DB", "PRAGMA integrity_check"), "ok");
}

// A named pipe as the history (or as the log beside it) would hold the
// program until some writer opened it: refused by name, never opened.
TEST_F(FileSafety, ANamedPipeIsRefusedBeforeItIsOpened) {
    db.reset();
    ::alarm(30);  // a wait on the pipe ends the test
    ASSERT_EQ(::mkfifo("PIPE.DB", 0600), 0);
    for (OpenMode mode : {OpenMode::read, OpenMode::import})
        EXPECT_EQ(open_history("PIPE.DB", mode).error, "PIPE.DB: not a regular file (a named pipe)");
    fs::create_directory("FOLDER.DB");
    EXPECT_EQ(open_history("FOLDER.DB", OpenMode::import).error, "FOLDER.DB: not a regular file (a folder)");
    ASSERT_EQ(::mkfifo("HISTORY.DB-wal", 0600), 0);
    for (OpenMode mode : {OpenMode::read, OpenMode::import})
        EXPECT_EQ(open_history("HISTORY.DB", mode).error,
                  "HISTORY.DB: not opened: HISTORY.DB-wal: not a regular file (a named pipe)");
    ::alarm(0);
}

// Reading needs no write access and leaves nothing beside the file: a
// writable file, a file of mode 0444, and a folder the reader cannot write
// (read by another user when the tests run as root).  An import there is
// told the history is read-only.
TEST_F(FileSafety, AReadOnlyHistoryIsReadAndLeavesNothingBehind) {
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,A,1,1\n2020-02-15,R,1,B,2,2\n");
    db.reset();
    const auto read_leaves_nothing = [&](const char* what) {
        Result<DatabasePtr> o = open_history("HISTORY.DB", OpenMode::read);
        ASSERT_TRUE(o) << what << ": " << o.error;
        EXPECT_EQ(runners_read(**o, tables), 2u) << what;
        o->reset();
        EXPECT_FALSE(file_exists("HISTORY.DB-wal")) << what;
        EXPECT_FALSE(file_exists("HISTORY.DB-shm")) << what;
    };
    read_leaves_nothing("writable");
    ::chmod("HISTORY.DB", 0444);
    read_leaves_nothing("mode 0444");

    // Another user, in a folder it cannot write.
    ::chmod("HISTORY.DB", 0644);
    ::chmod(".", 0555);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string report;
        Result<DatabasePtr> o = open_history("HISTORY.DB", OpenMode::read);
        report += o ? "read " + std::to_string(runners_read(**o, tables)) : "refused: " + o.error;
        o.value.reset();  // closed (or never opened) before the import is tried
        report += "\n" + open_history("HISTORY.DB", OpenMode::import).error;
        report += "\n" + open_history("NEW.DB", OpenMode::import).error;
        const ssize_t n = ::write(pipe_ends[1], report.data(), report.size());
        ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 3);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(".", 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(report,
              "read 2\n"
              "HISTORY.DB: read-only (the file or its folder cannot be written); nothing was imported\n"
              "NEW.DB: cannot be made: the folder is read-only; nothing was imported");
    EXPECT_FALSE(file_exists("HISTORY.DB-wal"));
    EXPECT_FALSE(file_exists("HISTORY.DB-shm"));
}

// A copy made with SQLite's online backup: the same runs, no log beside it,
// and never over the history itself.
TEST_F(FileSafety, ABackupIsAWholeCopyThatStandsAlone) {
    import("date,track,race,dog,box,finish\n2020-02-15,R,1,A,1,1\n2020-02-15,R,1,B,2,2\n");
    ASSERT_TRUE(backup_history(*db, "COPY.DB")) << "";
    EXPECT_FALSE(file_exists("COPY.DB-wal"));
    const std::string copy = read_file("COPY.DB");
    EXPECT_EQ(copy[18], 1);  // a rollback journal: the file alone is the history
    Result<DatabasePtr> o = open_history("COPY.DB", OpenMode::read);
    ASSERT_TRUE(o) << o.error;
    EXPECT_EQ(runners_read(**o, tables), 2u);
    EXPECT_EQ(backup_history(*db, "HISTORY.DB").error, "HISTORY.DB: the run history itself; a copy goes to another file");
    ASSERT_EQ(::mkfifo("PIPE.DB", 0600), 0);
    EXPECT_EQ(backup_history(*db, "PIPE.DB").error, "PIPE.DB: not a regular file (a named pipe)");
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
