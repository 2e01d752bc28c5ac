// The history commands on a file that is not what it should be: a damaged
// history stops every command with the file named, a named pipe is refused
// by name, --db is found by the folder's any-case rule by every command,
// --history-backup makes a copy that stands alone; and the writes of the
// commands: no formula set saved under the start-up's own names, and the
// old temporary files of a killed write cleared from the folder written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "racecard_run.h"
#include "test_support.h"
#include "tools/simulated_history.h"

namespace fs = std::filesystem;

namespace {

struct HistorySafety : ::testing::Test {
    ScratchFolder folder;
    void SetUp() override {
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
        simulated::HistoryOptions o;
        o.runs = 3000;
        o.tracks = 2;
        o.dogs_per_track = 60;
        write_file("runs.csv", simulated::history_csv(o));
        write_file("card.csv", "track,date,race_no,distance,grade,box,dog\n");
        ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
    }
};

// A command that might wait on a pipe, given at most 20 seconds.
CardRun racecard_within(const std::string& args) {
    const std::string cmd = "timeout 20 '" + std::string(BINARY_DIR) + "/racecard' " + args + " > card.out 2> card.err";
    const int rc = std::system(cmd.c_str());
    return CardRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file("card.out"), read_file("card.err")};
}

void age(const std::string& path, long seconds) {
    const std::time_t when = std::time(nullptr) - seconds;
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

}  // namespace

// One page of the history zeroed, as a failing disk leaves it: the report,
// the fit and the import stop with exit 1 and the file named, and the file
// is as it was.
TEST_F(HistorySafety, ADamagedHistoryStopsEveryCommand) {
    std::string bytes = read_file("HISTORY.DB");
    ASSERT_FALSE(file_exists("HISTORY.DB-wal"));
    ASSERT_GT(bytes.size(), 61u * 4096);
    std::fill(bytes.begin() + 60 * 4096, bytes.begin() + 61 * 4096, '\0');
    write_file("HISTORY.DB", bytes);
    for (const char* args : {"--history-report", "--fit", "--history-import runs.csv", "--history-backup COPY.DB"}) {
        const CardRun r = racecard(args);
        EXPECT_EQ(r.status, 1) << args << ": " << r.out;
        EXPECT_EQ(r.err.substr(0, 30), "racecard: HISTORY.DB: damaged ") << args << ": " << r.err;
    }
    EXPECT_EQ(read_file("HISTORY.DB"), bytes);
    EXPECT_FALSE(file_exists("COPY.DB"));
}

// A named pipe in the history's place: refused by name, never waited on.
TEST_F(HistorySafety, ANamedPipeAsTheHistoryIsRefusedByName) {
    ASSERT_EQ(::mkfifo("PIPE.DB", 0600), 0);
    for (const char* args : {"--history-report --db PIPE.DB", "--fit --db PIPE.DB", "--from-history --db PIPE.DB card.csv",
                             "--history-import runs.csv --db PIPE.DB", "--history-backup COPY.DB --db PIPE.DB"}) {
        const CardRun r = racecard_within(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "racecard: PIPE.DB: not a regular file (a named pipe)\n") << args;
    }
}

// --db is found as the folder spells it, by every command.
TEST_F(HistorySafety, TheHistoryIsFoundInAnyCaseByEveryCommand) {
    const std::string report = racecard("--history-report").out;
    EXPECT_EQ(racecard("--history-report --db history.db").out, report);
    EXPECT_EQ(racecard("--fit --db History.Db").status, 0);
    EXPECT_EQ(racecard("--history-backup COPY.DB --db history.DB").status, 0);
    EXPECT_EQ(racecard("--history-import runs.csv --db history.db").out.substr(0, 14), "runs added: 0\n");
    EXPECT_FALSE(file_exists("history.db"));
}

// The copy: the same record read from it, no log beside it; a folder or
// the history itself is no place for it.
TEST_F(HistorySafety, TheBackupIsACopyToReadAsTheHistory) {
    const CardRun r = racecard("--history-backup saved/COPY.DB");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("saved/COPY.DB: cannot create in folder"), std::string::npos) << r.err;
    fs::create_directory("saved");
    const CardRun made = racecard("--history-backup saved/COPY.DB");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "copied: HISTORY.DB to saved/COPY.DB\n");
    EXPECT_FALSE(file_exists("saved/COPY.DB-wal"));
    EXPECT_EQ(std::distance(fs::directory_iterator("saved"), fs::directory_iterator()), 1);
    EXPECT_EQ(racecard("--history-report --db saved/COPY.DB").out, racecard("--history-report").out);
    EXPECT_EQ(racecard("--history-backup history.db").err,
              "racecard: HISTORY.DB: the run history itself; a copy goes to another file\n");
    EXPECT_EQ(racecard("--history-backup saved").err, "racecard: saved: not a regular file (a folder)\n");
}

// The start-up writes SHARWARE.DML and deletes it at every start, and
// formula.cfg names the active set: a fitted set is never saved as either.
TEST_F(HistorySafety, AFittedSetIsNeverSavedUnderTheStartUpsNames) {
    for (const char* name : {"SHARWARE.DML", "sharware.dml", "sets/Sharware.DML"}) {
        const CardRun r = racecard(std::string("--fit --to ") + name);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, std::string("racecard: --to ") + name + ": SHARWARE.DML is the start-up's own file.\n");
        EXPECT_FALSE(file_exists(name));
    }
}

// A write killed between its temporary file and the rename leaves the
// temporary behind: the next write into that folder removes those older
// than five minutes (a younger one may be another copy's write under way).
TEST_F(HistorySafety, OldTemporariesAreClearedFromTheFolderWritten) {
    fs::create_directory("cards");
    write_file("CARD.CSV",
               "Track,Date,Race_No,Name,Sex,Weight,Time1,High_Class,Race_Class,Box,Inside,Outside,Turn1,Turn2,Turn3,"
               "Turn4,Beaten_Fav,Top_Kennel,Last_Raced,Shipper\r\n"
               "Sunset,1993-08-23,5,ALPHA,M,62,30.50,B,C,1,2,0,2,3,1,5,Y,N,08/20/93,N\r\n");
    write_file("cards/.S930823E.RA2.123.tmp", "killed");
    age("cards/.S930823E.RA2.123.tmp", 600);
    write_file("cards/.S930823F.RA2.77.tmp", "under way");
    age("cards/.S930823F.RA2.77.tmp", 10);
    write_file("cards/.notes.tmp", "mine");
    age("cards/.notes.tmp", 600);
    ASSERT_EQ(racecard("--import CARD.CSV --to cards").status, 0);
    EXPECT_FALSE(file_exists("cards/.S930823E.RA2.123.tmp"));
    EXPECT_TRUE(file_exists("cards/.S930823F.RA2.77.tmp"));
    EXPECT_TRUE(file_exists("cards/.notes.tmp"));
    EXPECT_TRUE(file_exists("cards/S930823E.RA2"));

    // The fitted set's folder too.
    fs::create_directory("sets");
    write_file("sets/.FITK.DML.5.tmp", "killed");
    age("sets/.FITK.DML.5.tmp", 900);
    const CardRun fitted = racecard("--fit --to sets/FITK.DML");
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_FALSE(file_exists("sets/.FITK.DML.5.tmp"));
}
