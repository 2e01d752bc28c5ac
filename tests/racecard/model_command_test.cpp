// racecard --model-fit and --model-report as a shell runs them: the keys,
// the model file saved and read back rating the test races as the fit
// reported, the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/folder.h"
#include "racecard_run.h"
#include "test_support.h"
#include "tools/form_history.h"

namespace {

// Runs the racecard program in a scratch folder and checks its exit status, its printed lines and
// the files it leaves. SetUp imports a generated history, which the tests then fit, report on or
// rate a card with. What one run passes to the next lies in files (HISTORY.DB, FORM.CSV,
// model.cfg), so the order of steps within a test matters. Printed figures are found through value
// and has, or cut from fixed columns at the end of a card line.
struct ModelCommands : ::testing::Test {
    ScratchFolder folder;
    void SetUp() override {
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
        form_history::Options o;
        o.runs = 12000;
        o.races_per_meeting = 3;
        write_file("runs.csv", form_history::history_csv(o));
        // A failed ASSERT in SetUp keeps gtest from running the test body, so no test goes on
        // without its history.
        ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
    }
};

// The first line that begins with the key and ": " answers, so "beta" does not match a
// "blend_beta: " line. For "races: 24" the key has 5 characters and the text from position 7 on,
// "24", is returned.
std::string value(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& l : lines)
        if (l.rfind(key + ": ", 0) == 0) return l.substr(key.size() + 2);
    return "(none)";
}

// The prefix has to stand at the start of a line; the test for no "beta:" beside a present
// "blend_beta:" relies on that.
bool has(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST_F(ModelCommands, TheFitSavesAModelThatRatesTheTestRacesAsReported) {
    const CardRun fit = racecard("--model-fit --to FORM.CSV");
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::vector<std::string> lines = lines_of(fit.out);
    EXPECT_EQ(value(lines, "status"), "converged");
    EXPECT_TRUE(has(lines, "measure,model,formula"));
    EXPECT_TRUE(has(lines, "pseudo_r2,"));
    EXPECT_TRUE(has(lines, "top_pick_win_rate,"));
    EXPECT_TRUE(has(lines, "feature,coefficient,se,test_log_likelihood_lost"));
    EXPECT_TRUE(has(lines, "speed_mean,"));
    EXPECT_EQ(value(lines, "saved"), "FORM.CSV");
    EXPECT_EQ(read_file("FORM.CSV").rfind("feature,mean,sd,coefficient,se\r\n", 0), 0u);

    // The model read back over the test races: the fit's test log-likelihood.
    const CardRun report = racecard("--model-report --model FORM.CSV --from " + value(lines, "split"));
    ASSERT_EQ(report.status, 0) << report.err;
    const std::vector<std::string> rated = lines_of(report.out);
    // Compared as printed text: the coefficients must survive the trip through FORM.CSV well
    // enough that no printed digit changes.
    EXPECT_EQ(value(rated, "log_likelihood"), value(lines, "test_log_likelihood"));
    EXPECT_EQ(value(rated, "races"), value(lines, "test_races"));
    EXPECT_FALSE(has(rated, "beta:"));
    EXPECT_TRUE(has(rated, "blend_beta:"));
    EXPECT_TRUE(has(rated, "no_form_dogs: "));
    // With a model file given, the report rates by that file alone and refits nothing; the report
    // without --model in the next test has to refit.
    EXPECT_EQ(value(rated, "model_refits"), "0");
}

TEST_F(ModelCommands, TheWalkForwardAndTheRefusals) {
    const CardRun walked = racecard("--model-report --stakes");
    ASSERT_EQ(walked.status, 0) << walked.err;
    const std::vector<std::string> lines = lines_of(walked.out);
    EXPECT_NE(value(lines, "model_refits"), "0");
    EXPECT_TRUE(has(lines, "stakes_bank: "));
    EXPECT_TRUE(has(lines, "bin,dogs,expected,actual"));

    // The error is looked for anywhere in standard error, so only the telling part is given. Month
    // 13 has the right shape and is still refused, while 2000-01-01 is a real date that leaves no
    // race to fit on.
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {"--model-fit --stakes", "(--model, --from and --stakes go with --model-report)"},
        {"--model-report --formula X.DML", "(--formula and --force go with --model-fit)"},
        {"--model-fit --split 2021-13-01", "--split 2021-13-01: a date is YYYY-MM-DD"},
        {"--model-report --model NONE.CSV", "NONE.CSV"},
        {"--model-fit --split 2000-01-01", "too few races to fit: 0 before 2000-01-01"},
        {"--model-report --db MISSING.DB", "MISSING.DB"},
    };
    for (const auto& c : cases) {
        const CardRun r = racecard(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    }
    write_file("BAD.CSV", "feature,mean,sd,coefficient,se\nspeed,0,1,1,0\n");
    const CardRun bad = racecard("--model-report --model BAD.CSV");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("BAD.CSV: line 2: no feature \"speed\""), std::string::npos) << bad.err;
}

TEST_F(ModelCommands, WithAModelChosenTheCardGainsItsChanceAndPrice) {
    ASSERT_EQ(racecard("--model-fit --to FORM.CSV").status, 0);
    std::string card = "track,date,race_no,distance,grade,box,dog\n";
    for (int b = 1; b <= 8; ++b)
        card += "Aston,2030-01-15,1,450,A4," + std::to_string(b) + ",Form Dog " + std::to_string(b * 7) + "\n";
    write_file("card.csv", card);
    ASSERT_EQ(mkdir("built", 0755), 0);
    ASSERT_EQ(racecard("--from-history --to built card.csv").status, 0);
    const std::vector<std::string> files = matching_files("built", "*.RA2");
    ASSERT_EQ(files.size(), 1u);
    const std::string race = "built/" + files[0];
    // Taken before built/model.cfg exists: this output is the measure for the rated card's columns
    // and, at the end, for the whole card once the choice is removed.
    const CardRun plain = racecard(race);
    ASSERT_EQ(plain.status, 0) << plain.err;

    // The model chosen in the race file's folder.
    write_file("built/FORM.CSV", read_file("FORM.CSV"));
    write_file("built/model.cfg", "FORM.CSV\r\n");
    const CardRun rated = racecard(race + " --db HISTORY.DB");
    ASSERT_EQ(rated.status, 0) << rated.err;
    const std::vector<std::string> before = lines_of(plain.out), after = lines_of(rated.out);
    // The model widens lines but adds none here, so after[k] and before[k] can be compared one to
    // one.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[1].substr(after[1].size() - 15), "  MODEL   PRICE");
    double sum = 0;
    std::vector<double> chances;
    for (std::size_t k = 2; k < after.size() && !after[k].empty(); ++k) {
        EXPECT_EQ(after[k].rfind(before[k], 0), 0u) << after[k];  // today's columns as they were
        // The last 15 characters are the two model columns: 7 for the chance, 8 for the price.
        // stod skips the leading blanks.
        chances.push_back(std::stod(after[k].substr(after[k].size() - 15, 7)));
        sum += chances.back();
    }
    ASSERT_EQ(chances.size(), 8u);
    EXPECT_NEAR(sum, 1, 0.01);
    // Eight equal chances of 0.125 would also sum to 1; this asks that the model tells the dogs
    // apart.
    EXPECT_NE(*std::max_element(chances.begin(), chances.end()), *std::min_element(chances.begin(), chances.end()));

    // --fair keeps the formula's fair columns with the model's after them;
    // the stakes and the exotics are on the model's line, named first.
    const CardRun fair = racecard(race + " --fair --stakes --db HISTORY.DB");
    ASSERT_EQ(fair.status, 0) << fair.err;
    const std::vector<std::string> f = lines_of(fair.out);
    // At least two lines more than the rated card, for the two "Lines" headings. With eight dogs
    // that card has 10 lines or more, so f has at least 12 and f[11], the last dog read below,
    // exists.
    ASSERT_GT(f.size(), after.size() + 1);
    EXPECT_EQ(f[0].rfind("Lines fitted on ", 0), 0u) << f[0];
    EXPECT_EQ(f[1].rfind("Lines of the form model FORM.CSV, fitted on ", 0), 0u) << f[1];
    EXPECT_EQ(f[3].substr(f[3].size() - 30), "   PROB    FAIR  MODEL   PRICE") << f[3];
    for (std::size_t k = 0; k < chances.size(); ++k)
        EXPECT_EQ(f[k + 4].substr(f[k + 4].size() - 15), after[k + 2].substr(after[k + 2].size() - 15)) << k;
    EXPECT_TRUE(has(f, "Stakes on the model's line: ")) << fair.out;
    const CardRun exotics = racecard(race + " --exotics --db HISTORY.DB");
    ASSERT_EQ(exotics.status, 0) << exotics.err;
    const std::vector<std::string> x = lines_of(exotics.out);
    EXPECT_EQ(x[0], f[1]);
    std::size_t win = 0;
    while (win < x.size() && x[win].rfind("BOX DOG", 0) != 0) ++win;
    // Also fails when no "BOX DOG" header was found, as win then equals x.size(); the reads below
    // stay within x.
    ASSERT_LT(win + chances.size(), x.size()) << exotics.out;
    for (std::size_t k = 0; k < chances.size(); ++k)
        EXPECT_NEAR(std::stod(x[win + 1 + k].substr(34, 5)), chances[k], 0.0015) << x[win + 1 + k];

    // Cleared, the card is as it was, byte for byte.
    ASSERT_EQ(std::remove("built/model.cfg"), 0);
    EXPECT_EQ(racecard(race).out, plain.out);
    // A chosen model that cannot be read is said.
    write_file("built/model.cfg", "GONE.CSV\r\n");
    // The run has to fail here, not fall back to the card without a model.
    const CardRun gone = racecard(race);
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("GONE.CSV"), std::string::npos) << gone.err;
}

}  // namespace
