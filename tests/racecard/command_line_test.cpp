// The racecard commands' shared reading of the command line: flags, values
// given next or after "=", operands, and the two refusals.
#include "racecard/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
    bool stored = false, import = false;
    std::string formula, file;
    std::vector<std::string> operands;
    std::string refused;
};

Read read(std::vector<std::string> args) {
    args.insert(args.begin(), "racecard");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Read r;
    read_command_line(
        static_cast<int>(argv.size()), argv.data(),
        {{"--stored", &r.stored}, {"--formula", nullptr, &r.formula, "a file"}, {"--import", &r.import, &r.file, "a card"}},
        [&](std::string_view arg) { r.operands.emplace_back(arg); },
        [&](const std::string& why) { r.refused = why; });
    return r;
}

}  // namespace

TEST(CommandLine, OptionsByTheTable) {
    Read r = read({"--stored", "A.RA2", "--formula", "EARLY.DML", "-", ""});
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(r.formula, "EARLY.DML");
    EXPECT_EQ(r.operands, (std::vector<std::string>{"A.RA2", "-", ""}));
    EXPECT_EQ(r.refused, "");

    r = read({"--formula=LATE.DML", "--import", "CARD.CSV"});
    EXPECT_EQ(r.formula, "LATE.DML");
    EXPECT_TRUE(r.import);  // a row may set a flag and take a value
    EXPECT_EQ(r.file, "CARD.CSV");
    EXPECT_TRUE(r.operands.empty());

    // A flag takes no "=": "--stored=x" is no option of the table.
    EXPECT_EQ(read({"--stored=x"}).refused, "unknown option --stored=x");
    EXPECT_EQ(read({"A.RA2", "--bogus", "B.RA2"}).refused, "unknown option --bogus");
    EXPECT_EQ(read({"A.RA2", "--bogus", "B.RA2"}).operands, std::vector<std::string>{"A.RA2"});  // reading ends there
    EXPECT_EQ(read({"--formula"}).refused, "--formula needs a file");
    EXPECT_EQ(read({"--formula="}).formula, "");
    EXPECT_EQ(read({"--formula="}).refused, "");
}
