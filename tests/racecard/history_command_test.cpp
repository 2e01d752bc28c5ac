// racecard --history-import and --from-history: the summary and every
// refused row, a file imported again, the races built from a card (the same
// as the race files they are saved as), and the refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "racecard_run.h"
#include "test_support.h"

namespace {

// Four rows that between them exercise the reading of a results file: a distance with its unit
// (400m), finishes as 1st and 2nd, prices as 7/4F, 3/1 and Evs. NR makes Late Dog a non-runner, so
// the file counts as 3 runs and 1 non-runner. Going is a column the import ignores, and Z9 a grade
// that gets no class. The expected summaries below depend on these counts.
const char* const RUNS =
    "Date,Track,Race,Distance,Grade,Trap,Dog,Position,Time,SP,Weight,Sex,Trainer,Going\n"
    "2020-02-01,Romford,1,400m,A3,1,Swift Jet,1st,24.10,7/4F,30.2,d,J Smith,Good\n"
    "2020-02-01,Romford,1,400m,A3,2,Swan Lake,2nd,24.30,3/1,28.4,b,A Jones,Good\n"
    "2020-02-01,Romford,1,400m,A3,3,Late Dog,NR,,,,,,Good\n"
    "2020-02-08,Hove,4,400m,Z9,1,Swift Jet,2nd,24.20,Evs,30.0,d,J Smith,Good\n";

void setup_folder() {
    copy_data_file("GRADES.CSV");
    copy_data_file("COMMENTS.CSV");
    write_file("runs.csv", RUNS);
}

}  // namespace

// A good file and a bad one go in with one command. The bad one makes the exit status 1, yet the
// good one's rows stay, which the second import shows by finding them already held.
TEST(HistoryCommand, ImportSummaryEveryRefusedRowAndAgainNothingAdded) {
    ScratchFolder scratch;
    setup_folder();
    std::string bad = "date,track,race,dog,box,finish\n";
    // The day is k % 9 + 1 so that it stays one digit after the fixed 0: k = 8 gives 09 and k = 9
    // starts again at 01. Every date is therefore valid, and the box "x" is the one thing refused
    // in each row.
    for (int k = 0; k < 12; ++k) bad += "2020-02-0" + std::to_string(k % 9 + 1) + ",Hove,1,Dog " + std::to_string(k) + ",x,1\n";
    write_file("bad.csv", bad);
    CardRun r = racecard("--history-import runs.csv bad.csv");
    EXPECT_EQ(r.status, 1);
    // The twelve refusals share one reason, so the summary gives that reason once with its count,
    // while standard error names each row.
    EXPECT_EQ(r.out,
              "runs added: 3\nnon-runners added: 1\nruns already held: 0\nruns in conflict with the history: 0\n"
              "rows refused: 12\n"
              "  box: a box is 1 to 16: 12\nvalues dropped: 0\n"
              "columns ignored: Going\ngrades with no class: Z9\n");
    for (int k = 0; k < 12; ++k)
        EXPECT_NE(r.err.find("racecard: bad.csv: line " + std::to_string(k + 2) + ": column box: a box is 1 to 16: \"x\"\n"),
                  std::string::npos)
            << k;
    // The name in capitals must find runs.csv. The 4 already held are its 3 runs and its
    // non-runner; the same values again are no conflict, so the exit status is 0.
    r = racecard("--history-import RUNS.CSV");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("rows refused")),
              "runs added: 0\nnon-runners added: 0\nruns already held: 4\nruns in conflict with the history: 0\n");
    // A file of the history elsewhere.
    std::filesystem::create_directory("elsewhere");
    r = racecard("--history-import runs.csv --db elsewhere/H.DB");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(file_exists("elsewhere/H.DB"));
}

// Bad optional values are dropped, each named on standard error (its cell
// quoted as the screens quote it: control bytes as glyphs, at most 40
// characters) and counted by reason; with no row refused the exit is 0.
TEST(HistoryCommand, DroppedValuesAreListedAndCountedAndExitZero) {
    ScratchFolder scratch;
    setup_folder();
    // One bad value in each row: a price above 10000, a price holding control bytes, and a weight
    // that is no number. The rows themselves are sound, so all three runs are added.
    write_file("drops.csv",
               "date,track,race,dog,box,finish,price,weight\n"
               "2020-02-01,Hove,1,Alpha,1,1,30971.60,30\n"
               "2020-02-01,Hove,1,Bravo,2,2,\x1b]0;t\x07,31\n"
               "2020-02-01,Hove,1,Charlie,3,3,2.5,heavy" + std::string(60, 'y') + "\n");
    CardRun r = racecard("--history-import drops.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string price = "a price is decimal odds from 1.01 to 10000 (2.75), a fraction within them (7/4) or Evs";
    // The two bad prices fail for the same reason and are counted together, 2 and 1 making the 3
    // values dropped.
    EXPECT_EQ(r.out,
              "runs added: 3\nnon-runners added: 0\nruns already held: 0\nruns in conflict with the history: 0\n"
              "rows refused: 0\nvalues dropped: 3\n"
              "  price: " + price + ": 2\n  weight: a weight is 10 to 60 kg (31.5, 31.5kg): 1\n");
    EXPECT_NE(r.err.find("racecard: drops.csv: line 2: column price: " + price + ": \"30971.60\" (value dropped)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no control byte reaches the terminal";
    EXPECT_EQ(r.err.find('\x07'), std::string::npos);
    // The cell is 65 characters long; the 40 kept are "heavy" (5) and 35 of the y's, with the dots
    // after them.
    EXPECT_NE(r.err.find("line 4: column weight: a weight is 10 to 60 kg (31.5, 31.5kg): \"heavy" +
                         std::string(35, 'y') + "...\""),
              std::string::npos)
        << r.err;
}

// A card of races to build reads its slash dates day first, as the results
// pages write them, unless the card shows otherwise or an option decides;
// the order taken is named.
TEST(HistoryCommand, ACardOfRacesToBuildReadsSlashDatesDayFirst) {
    ScratchFolder scratch;
    setup_folder();
    ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
    write_file("card.csv", "track,date,race_no,distance,grade,box,dog\nRomford,01/07/2025,1,400,A3,1,Swift Jet\n");
    CardRun r = racecard("--from-history card.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    // The heading prints month first whatever the card's order, so 01/07/2025 read as 1 July shows
    // as 07/01/25. Under --month-first below, the same cell is 7 January and shows as 01/07/25.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Dog Rankings for Romford 07/01/25 No. 1");
    EXPECT_EQ(r.err, "racecard: card.csv: slash dates read day first: each could be either (--month-first reads them "
                     "month first)\n");
    r = racecard("--from-history card.csv --month-first");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Dog Rankings for Romford 01/07/25 No. 1");
    // With the order given by an option nothing was assumed, so there is no notice.
    EXPECT_EQ(r.err, "");
    write_file("card.csv", "track,date,race_no,distance,grade,box,dog\nRomford,01/07/2025,1,400,A3,1,Swift Jet\n"
                           "Romford,07/13/2025,1,400,A3,2,Swan Lake\nRomford,13/07/2025,2,400,A3,1,Swan Lake\n");
    r = racecard("--from-history card.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "racecard: card.csv: the slash dates are written in both orders: day first on line 4 "
                     "(\"13/07/2025\"), month first on line 3 (\"07/13/2025\") (--day-first or --month-first reads "
                     "them in one order)\n");
    r = racecard("--history-import runs.csv --day-first --month-first");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(--day-first or --month-first, not both)"), std::string::npos) << r.err;
}

// A row of a run held with other values is a conflict: named with both
// values, the held run kept and exit 1; --replace takes the file's values.
TEST(HistoryCommand, AConflictingRunIsNamedAndKeptUnlessReplaced) {
    ScratchFolder scratch;
    setup_folder();
    write_file("a.csv", "date,track,race,dog,box,finish,time\n2021-01-01,Aston,1,Rex,1,1,29.50\n");
    // Same date, track, race and dog as a.csv, so it is the same run; box and time differ. The
    // finish agrees and is therefore not named in the message.
    write_file("b.csv", "date,track,race,dog,box,finish,time\n2021-01-01,Aston,1,Rex,5,1,30.90\n");
    ASSERT_EQ(racecard("--history-import a.csv").status, 0);
    CardRun r = racecard("--history-import b.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("runs added: 0\nnon-runners added: 0\nruns already held: 0\n"
                         "runs in conflict with the history: 1 (the runs held kept)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "racecard: b.csv: line 2: the history holds this run with box 1 (this file 5), time 29.5 "
                     "(this file 30.9): the run held is kept (--replace takes the file's)\n");
    r = racecard("--history-import b.csv --replace");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("runs in conflict with the history: 1 (the file's values taken)\n"), std::string::npos);
    // The same file once more shows that --replace stored its values: what was a conflict is now a
    // run already held.
    r = racecard("--history-import b.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("runs already held: 1\nruns in conflict with the history: 0\n"), std::string::npos) << r.out;
}

TEST(HistoryCommand, RefusalsOfTheCommand) {
    ScratchFolder scratch;
    setup_folder();
    write_file("card.csv", "track,date,race_no,distance,grade,box,dog\nRomford,2020-03-01,1,400,A3,1,Swift Jet\n");
    CardRun r = racecard("--from-history card.csv");
    EXPECT_EQ(r.status, 1);
    // This must come before the import further down, which creates the history.
    EXPECT_EQ(r.err, "racecard: HISTORY.DB: no such run history (import runs first: racecard --history-import)\n");
    write_file("NOTES.DB", "my notes\n");
    // The two loops below use args differently: in the first it is a command line, in the second
    // the text of card.csv.
    struct Case {
        const char* args;
        const char* err;
    };
    for (const Case& c : {
             Case{"--history-import runs.csv --db NOTES.DB",
                  "racecard: NOTES.DB: not a run history (not an SQLite database)\n"},
             {"--history-import none.csv", "racecard: none.csv: no such file\n"},
             {"--from-history none.csv", "racecard: none.csv: cannot open for reading"},
         }) {
        const CardRun r = racecard(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        // Only the start of the message is compared, as the last case's text stops before the end
        // of its line.
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << c.args << ": " << r.err;
    }
    EXPECT_EQ(read_file("NOTES.DB"), "my notes\n");
    // The cards below need a history, or each would be refused for the lack of one before its own
    // fault was reached.
    ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
    for (const Case& c : {
             Case{"track,date,race_no,distance,grade,box,dog\nRomford,2020-03-01,1,400,Q9,1,Swift Jet\n",
                  "racecard: card.csv: line 2: the grade \"Q9\" is not in the grade table (GRADES.CSV)\n"},
             {"track,date,race_no,grade,box,dog\nRomford,2020-03-01,1,A3,1,Swift Jet\n",
              "racecard: card.csv: no column for distance\n"},
             {"track,date,race_no,distance,grade,box,dog\nRomford,2020-03-01,1,400,A3,17,Swift Jet\n",
              "racecard: card.csv: line 2: column box: a box is 1 to 16\n"},
             {"track,date,race_no,distance,grade,box,dog\nRomford,2020-03-01,1,far,A3,1,Swift Jet\n",
              "racecard: card.csv: line 2: column distance: a distance is a whole number of metres\n"},
         }) {
        write_file("card.csv", c.args);
        r = racecard("--from-history card.csv");
        EXPECT_EQ(r.status, 1) << c.args;
        // The whole of standard error is compared, so each card must give its one message and
        // nothing more.
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

// Two routes to the same ranking are compared: straight from the history, and from the race files
// that --to saved on the way.
TEST(HistoryCommand, ACardBecomesRankedRacesTheSameAsTheirRaceFiles) {
    ScratchFolder scratch;
    setup_folder();
    ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
    write_file("card.csv",
               "track,date,race_no,distance,grade,box,dog\n"
               "ROMFORD,2020-03-01,4,400m,A3,1,swift jet\n"
               "ROMFORD,2020-03-01,4,400m,A3,2,Swan Lake\n"
               "ROMFORD,2020-03-01,4,400m,A3,3,Newcomer\n"
               "Hove,02/03/20,1,400,A5,6,Swift Jet\n");  // day first, as the results pages write it
    std::filesystem::create_directory("out");
    const CardRun r = racecard("--from-history card.csv --to out");
    ASSERT_EQ(r.status, 0) << r.err;
    // A blank line parts the races. The + 1 keeps the first race's own line end, so that the text
    // can equal the output for a single race file below.
    const std::string first = r.out.substr(0, r.out.find("\n\n") + 1);
    EXPECT_EQ(first.substr(0, first.find('\n')), "Dog Rankings for ROMFORD 03/01/20 No. 4");
    EXPECT_NE(first.find("1 swift jet"), std::string::npos) << "the card's spelling";
    EXPECT_NE(first.find("3 Newcomer"), std::string::npos);
    // The dog with no earlier run is marked; no other is.
    std::size_t marks = 0;
    for (std::size_t at = first.find("no form"); at != std::string::npos; at = first.find("no form", at + 1)) ++marks;
    EXPECT_EQ(marks, 1u);
    const std::size_t newcomer = first.find("3 Newcomer");
    // The mark is 9 characters with its two leading spaces and must end Newcomer's line, hence the
    // step back of 9 from the line end.
    EXPECT_EQ(first.substr(first.find('\n', newcomer) - 9, 9), "  no form");
    // The race files saved hold the same races: racecard ranks them alike.
    ASSERT_TRUE(file_exists("out/R200301D.RA2"));
    // The name is the track's initial, the date as yymmdd and a letter for the race number:
    // 02/03/20 read day first is 200302, and race 1 is A, as race 4 is D above.
    ASSERT_TRUE(file_exists("out/H200302A.RA2"));
    const CardRun again = racecard("out/R200301D.RA2");
    ASSERT_EQ(again.status, 0) << again.err;
    std::string unmarked = first;
    // A ranking made from a race file carries no such mark, so it is cut out before the two texts
    // are compared.
    for (std::size_t at; (at = unmarked.find("  no form")) != std::string::npos;) unmarked.erase(at, 9);
    EXPECT_EQ(again.out, unmarked);
    // A second run keeps the files unless --force.
    EXPECT_EQ(racecard("--from-history card.csv --to out").status, 1);
    EXPECT_EQ(racecard("--from-history card.csv --to out --force").status, 0);
}
