#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "model/records.h"
#include "platform/dosfile.h"
#include "racecard/command_line.h"
#include "racefile/racefile.h"
#include "raceform/rankings.h"
#include "runtime/cp437.h"
#include "racecard_run.h"
#include "test_support.h"

namespace {

// A failure said on one line of standard error, with status 1.
void expect_one_line_error(const CardRun& r, const std::string& part) {
    // An empty error stream would satisfy the last check too, since find gives npos and size() - 1
    // wraps round to the same value. The search for part is what demands that something was said.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace

TEST(Racecard, PrintsTheDemonstrationCardAndItsStoredRatingsAgree) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    CardRun scored = racecard("Y930823E.RA2");
    // The name is given in lower case and without its extension, and must still find Y930823E.RA2.
    CardRun stored = racecard("--stored y930823e");
    // The arguments go into a shell command as they stand, so the path is quoted here in case the
    // folder's name holds blanks.
    CardRun elsewhere = racecard("'" + source_data_folder() + "/Y930823E'");
    EXPECT_EQ(scored.status, 0);
    EXPECT_EQ(scored.err, "");
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(scored.out, stored.out);
    EXPECT_EQ(scored.out, elsewhere.out);
    EXPECT_EQ(scored.out.find('\r'), std::string::npos);
    // Scoring with the default set must leave no formula file behind in the user's folder.
    EXPECT_FALSE(file_exists("SHARWARE.DML"));

    // The card is the rankings screen's lines, as the handicapper builds them.
    records_reset();
    // The order matters: the set and the race are loaded first, the dogs flagged as scored, then
    // sorted, and only then are the lines built. The tables count from 1. No scoring step is run
    // here, so the lines rest on the ratings read from the file.
    formula = default_formula_set();
    READRACE("Y930823E");
    for (int k = 1; k <= race.dog_count; ++k) dog_table[k].scored_flag = 1;
    SORTDOGS();
    BUILDRNK();
    std::vector<std::string> expected = {"Dog Rankings for Sunset Downs 08/23/93 No. 5", rank_header};
    for (int i = 1; i <= race.dog_count; ++i) expected.push_back(rank_line[i]);
    EXPECT_EQ(lines_of(scored.out), expected);
    // lines_of gives the same lines with or without a final line end, so that is checked apart.
    EXPECT_EQ(scored.out.back(), '\n');
}

TEST(Racecard, ScoresWithAFormulaFileAndMarksStoredRatingsOfAnotherStamp) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    std::vector<std::string> f = WRITEDEF();
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the 01 of
    // the date would become part of \x81.
    f[0] =
        "TEN MORE BASE POINTS\x81"
        "01-02-199408:00:00";
    // Ten points more for each dog: the 126-118 of the default set becomes 136-128 below.
    f[13] = " 60 ";
    write_text_lines("richer.dml", f);

    // The file was saved as richer.dml, so this also checks that a formula file is found whatever
    // the case of its name.
    CardRun r = racecard("--formula RICHER.DML Y930823E.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    // The heading, the column header and eight dogs; the dogs' lines start at index 2.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2].substr(33, 7), "136-128");  // 126-118 with the defaults
    // Column 40 stays blank because these ratings were just worked out with the set in use.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i][40], ' ') << lines[i];

    // With --stored the file's own ratings stand, so the figures go back to 126-118, and every dog
    // gets an x because the set named is not the one they were made with. The option is also given
    // in its = form here.
    r = racecard("--stored --formula=richer.dml Y930823E.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2].substr(33, 7), "126-118");
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i][40], 'x') << lines[i];
}

// A dog without form (weight 0) keeps every column under its heading.
TEST(Racecard, ADogOfWeightZeroKeepsTheColumns) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    std::string race_text = read_file("Y930823E.RA2");
    write_file("NOFORM.RA2", race_text.replace(race_text.find(" 68 "), 4, " 0 "));
    CardRun r = racecard("NOFORM.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 10u);
    const std::string head = lines[1];
    int zero = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        ASSERT_EQ(l.size(), 72u) << l;  // every line ends under SH
        zero += l.substr(43, 3) == "  0";
        EXPECT_NE(std::string("SDU").find(l[head.find("CL")]), std::string::npos) << l;
        for (const char* h : {"BF", "KN", "SH"}) EXPECT_NE(std::string("YN").find(l[head.find(h)]), std::string::npos) << l;
    }
    EXPECT_EQ(zero, 1);
}

// A race of ten dogs (boxes 1 and 2 twice): every forecast and tricast
// names its runners uniquely, the dogs of a repeated box by their initials.
TEST(Racecard, ExoticsOfMoreDogsThanBoxesNameEachRunnerOnce) {
    ScratchFolder here;
    write_file("TEN.RA2", demo_race_of_ten());
    CardRun r = racecard("--exotics TEN.RA2");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    std::vector<std::string> bets;
    std::size_t section = 0;
    for (const std::string& l : lines) {
        if (l.rfind("FORECAST", 0) == 0 || l.rfind("TRICAST", 0) == 0) {
            ++section;
            continue;
        }
        if (section == 0 || l.empty()) continue;
        const std::string label = l.substr(0, l.find(' '));
        const std::size_t dashes = static_cast<std::size_t>(std::count(label.begin(), label.end(), '-'));
        EXPECT_EQ(dashes, section) << l;
        // No runner twice in a bet: its labels differ pairwise.
        std::vector<std::string> runners;
        for (std::size_t at = 0;;) {
            const std::size_t dash = label.find('-', at);
            runners.push_back(label.substr(at, dash - at));
            if (dash == std::string::npos) break;
            at = dash + 1;
        }
        std::sort(runners.begin(), runners.end());
        EXPECT_EQ(std::adjacent_find(runners.begin(), runners.end()), runners.end()) << l;
        for (const std::string& runner : runners)
            EXPECT_TRUE(runner != "1" && runner != "2") << l;  // a repeated box is never alone
        bets.push_back(label);
    }
    ASSERT_EQ(bets.size(), 20u);
    EXPECT_EQ(bets[0], "1VR-1VL");  // the two copies of the favourite
    EXPECT_EQ(std::set<std::string>(bets.begin(), bets.end()).size(), bets.size());
}

TEST(Racecard, WritesUtf8) {
    ScratchFolder here;
    // Byte 82 hex is e acute in code page 437 and must come out as the two UTF-8 bytes C3 A9. The
    // race has no dogs, so the card is just its heading and header.
    write_text_lines("CAFE.RA2", {"Caf\x82 Downs", "01/02/03", "7", "", "0"});
    CardRun r = racecard("cafe");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"Dog Rankings for Caf\xc3\xa9 Downs 01/02/03 No. 7", rank_header}));
}

TEST(Racecard, ErrorsAreOneLineOnStandardErrorWithStatusOne) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    std::string race_text = read_file("Y930823E.RA2");
    std::size_t weight = race_text.find(" 68 ");
    write_file("BAD.RA2", race_text.replace(weight, 4, "sixty-eight"));
    std::vector<std::string> short_formula = WRITEDEF();
    short_formula.resize(100);
    write_text_lines("SHORT.DML", short_formula);

    expect_one_line_error(racecard("BAD.RA2"), "BAD.RA2: line 8: a number is due (the weight of dog 1)");
    expect_one_line_error(racecard("--stored bad"), "BAD.RA2: line 8:");
    expect_one_line_error(racecard("--formula SHORT.DML Y930823E.RA2"), "SHORT.DML: line 101: the file ends early");
    expect_one_line_error(racecard("NOSUCH.RA2"), "NOSUCH.RA2: cannot open");
    expect_one_line_error(racecard(""), "usage: racecard");
    expect_one_line_error(racecard("--fast Y930823E.RA2"), "unknown option --fast");
    expect_one_line_error(racecard("Y930823E.RA2 --formula"), "--formula needs a file");
}

// Every command says what is wrong with its command line after its usage,
// with status 1 and nothing on standard output.
TEST(Racecard, EachCommandNamesTheFaultOfItsCommandLine) {
    // A.RA2, B.RA2 and R.CSV are not created: the messages expected are about the command line,
    // not about files that cannot be opened.
    ScratchFolder here;
    const struct {
        const char* args;
        const char* said;
    } cases[] = {
        {"A.RA2 B.RA2", "usage: racecard [--formula FILE.DML] [--stored] [--fair | --exotics] RACEFILE | racecard "
                        "--report [--formula FILE.DML] [--stored] [--split YYYY-MM-DD] [--stakes] FOLDER (one race "
                        "file only)"},
        {"--report . .", " (one folder only)"},
        {"--report --split", " (--split needs a date YYYY-MM-DD)"},
        {"--report --split=1998-13-01 .", "--split: 1998-13-01 is not a date YYYY-MM-DD of 1980-2079"},
        {"--csv A.RA2 B.RA2", "[--stored] FOLDER\n(one file only)"},
        {"--import", "\n(--import needs a card)"},
        {"--fit extra", "\n(unknown option extra)"},
        {"--history-report --db", "\n(--db needs a file)"},
        {"--history-import R.CSV --bogus", "\n(unknown option --bogus)"},
    };
    for (const auto& c : cases) {
        const CardRun r = racecard(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        // Several of these messages put the fault on a second line after the usage, so
        // expect_one_line_error would not fit.
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
    }
    const CardRun help = racecard("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: racecard", 0), 0u) << help.out;
}

// --help and -h, wherever they stand, print every command's forms and every
// option those forms name, with status 0; the text is the one help_text() makes.
TEST(Racecard, HelpListsEveryCommandWithItsOptions) {
    ScratchFolder here;
    const std::string help = help_text();
    for (const char* args : {"--help", "-h", "--fit --help", "--history-import R.CSV -h", "Y930823E.RA2 --help"}) {
        const CardRun r = racecard(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.err, "") << args;
        EXPECT_EQ(r.out, help) << args;
    }
    for (const CommandHelp& c : racecard_commands()) {
        for (std::string_view form : c.forms) {
            EXPECT_NE(help.find(std::string(form) + "\n"), std::string::npos) << form;
            // Every option of the form is explained on a line of its own,
            // under Commands or Options.
            for (std::size_t at = form.find("--"); at != std::string_view::npos; at = form.find("--", at + 2)) {
                const std::string_view option = form.substr(at, form.find_first_of(" ]|=", at) - at);
                EXPECT_NE(help.find("\n  " + std::string(option)), std::string::npos) << option << " in " << form;
            }
        }
        if (!c.key.empty()) {
            EXPECT_NE(help.find("\n  " + std::string(c.key) + " "), std::string::npos) << c.key;
        }
    }
    // The commands a person may look for are all there.
    for (const char* key : {"--report", "--import", "--csv", "--history-import", "--history-backup", "--from-history",
                            "--from-guide", "--history-report", "--fit",
                            "--model-fit", "--model-report"}) {
        bool listed = false;
        for (const CommandHelp& c : racecard_commands()) listed = listed || c.key == key;
        EXPECT_TRUE(listed) << key;
    }
}

// A fault of the command line prints the usage of the command the line names
// and of no other (the card and the report share the one line of a command
// line that names neither).
TEST(Racecard, AFaultPrintsTheUsageOfItsCommandOnly) {
    ScratchFolder here;
    const struct {
        const char* args;
        const char* command;
        const char* reason;
    } cases[] = {
        {"--fair A.RA2 B.RA2", "RACEFILE", " (one race file only)"},
        {"--exotics --fair A.RA2", "RACEFILE", " (--fair or --exotics, not both)"},
        {"--report . .", "--report", " (one folder only)"},
        {"--report --fair .", "--report", " (--fair is for a race file)"},
        {"--import", "--import", "\n(--import needs a card)"},
        {"--import C.CSV --stored", "--import", "\n(--stored goes with --csv)"},
        {"--csv A.RA2 B.RA2", "--csv", "\n(one file only)"},
        {"--history-import R.CSV --bogus", "--history-import", "\n(unknown option --bogus)"},
        {"--from-history A.CSV B.CSV", "--from-history", "\n(one card only)"},
        {"--history-report --stakes --bogus", "--history-report", "\n(unknown option --bogus)"},
        {"--fit --stakes", "--fit", "\n(--stakes goes with --history-report)"},
        {"--fit extra", "--fit", "\n(unknown option extra)"},
    };
    for (const auto& c : cases) {
        const CardRun r = racecard(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err, "racecard: " + usage_of(c.command) + c.reason + "\n") << c.args;
        for (const CommandHelp& other : racecard_commands())
            for (std::string_view form : other.forms)
                if (usage_of(c.command).find(form) == std::string::npos) {
                    EXPECT_EQ(r.err.find(form), std::string::npos) << c.args << " names " << form;
                }
    }
    // A command line that names no command: the card's form and the report's.
    EXPECT_EQ(racecard("").err, "racecard: " + usage_of("") + "\n");
}

// Without --formula every scoring command uses the folder's active set, the
// one formula.cfg names (as handicap keeps it), else the default; a named set
// that cannot be used is said on standard error and the default is used.
TEST(Racecard, ScoresWithTheFoldersActiveSet) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    std::vector<std::string> f = WRITEDEF();
    f[0] = "TEN MORE BASE POINTS\x81" "01-02-199408:00:00";
    f[13] = " 60 ";
    write_text_lines("RICHER.DML", f);
    std::string result = read_file("Y930823E.RA2");
    // Each line gives a finish, a price and the scratched mark, so dog 1 finishes first, dog 2
    // second and so on, all at 3.5. This gives the --report commands a race to count.
    result += "RESULT\r\n";
    for (int d = 1; d <= 8; ++d) result += std::to_string(d) + ",3.5,N\r\n";
    write_file("PAST.RA2", result);
    const char* const commands[] = {"Y930823E.RA2", "--fair Y930823E.RA2", "--csv Y930823E.RA2", "--report .",
                                    "--report --csv ."};
    // Both sets of outputs are taken before any formula.cfg exists, so the first is truly the
    // default's. Index k pairs them with the commands in the loop below.
    std::vector<std::string> with_default, with_richer;
    for (const char* c : commands) with_default.push_back(racecard(c).out);
    for (const char* c : commands) with_richer.push_back(racecard(std::string("--formula RICHER.DML ") + c).out);
    // If the two sets gave the same card, the cases below could not tell which one was used.
    EXPECT_NE(with_default[0], with_richer[0]);

    struct Case {
        const char* settings;  // formula.cfg, nullptr for none
        bool richer;
        const char* warning;  // on standard error, "" for none
    } cases[] = {
        {nullptr, false, ""},
        {"RICHER.DML\r\n", true, ""},
        {"richer.dml\r\n", true, ""},  // any case, as the file is found
        {"", false, ""},
        {"GONE.DML\r\n", false, "GONE.DML"},
        {"SHARWARE.DML\r\n", false, "the start-up's own file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(no formula.cfg)");
        // Each case starts without the settings file, so one case's choice cannot carry over to
        // the next.
        std::remove("formula.cfg");
        if (c.settings) write_file("formula.cfg", c.settings);
        for (std::size_t k = 0; k < std::size(commands); ++k) {
            const CardRun r = racecard(commands[k]);
            EXPECT_EQ(r.status, 0) << commands[k] << r.err;
            EXPECT_EQ(r.out, c.richer ? with_richer[k] : with_default[k]) << commands[k];
            // A set that cannot be used is only a warning: the status is still 0 and the output is
            // still the default's.
            if (*c.warning) {
                EXPECT_NE(r.err.find(c.warning), std::string::npos) << commands[k] << r.err;
                EXPECT_NE(r.err.find("the default set is used"), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.err, "") << commands[k];
            }
        }
    }
    // --formula says otherwise.
    write_file("formula.cfg", "RICHER.DML\r\n");
    write_text_lines("PLAIN.DML", WRITEDEF());
    // formula.cfg names RICHER.DML at this point, so getting the default's card shows that the
    // option wins.
    EXPECT_EQ(racecard("--formula PLAIN.DML Y930823E.RA2").out, with_default[0]);
}

// --formula with a set that can rate a dog beyond the card's three-digit
// columns: said on standard error, the card printed still.
TEST(Racecard, ASetBeyondTheRatingColumnsIsSaidOnStandardError) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    write_text_lines("PLAIN.DML", WRITEDEF());
    // The default set goes through a file to become a FormulaSet that can be changed field by
    // field and written out again.
    FormulaSet mid = read_formula_file("PLAIN.DML");
    mid.base_points = 400;
    mid.box_mult[1] = 9.99f;
    std::string error;
    // The runs below read MID.DML, so the test stops here if it was not written.
    ASSERT_TRUE(write_formula_file("MID.DML", mid, formula_description("MID.DML"), error)) << error;
    const CardRun r = racecard("--formula MID.DML Y930823E.RA2");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Velvet Rocket"), std::string::npos);
    EXPECT_NE(r.err.find("MID.DML: this set can rate a dog "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; the ranked card shows at most 999"), std::string::npos) << r.err;
    // The default set given by the same option draws no warning, so the message comes from the
    // set's values and not from the use of --formula.
    EXPECT_EQ(racecard("--formula PLAIN.DML Y930823E.RA2").err, "");
    EXPECT_NE(racecard("--csv --formula MID.DML Y930823E.RA2").err.find("this set can rate a dog"), std::string::npos);
}
