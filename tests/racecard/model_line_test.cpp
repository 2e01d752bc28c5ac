// The form model's line of a race's day (fitting/model_line): its fits are
// those `racecard --model-report --model M --split DAY` reports for the
// history's races before the day; kept per history file, model and day; a
// stop and a history that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitting/form_model.h"
#include "fitting/model_line.h"
#include "history/history.h"
#include "market/market_record.h"
#include "market/market_report.h"
#include "racecard_run.h"
#include "test_support.h"
#include "tools/form_history.h"

namespace {

// Calls fitting::cached_model_line directly and holds its result against what racecard prints or
// against an earlier call. SetUp builds the history and model file with the program, then reads
// the tables and the model back for those calls. Kept lines outlive a single call, so they are
// dropped before and after each test. Whether a call read the history or was answered from a kept
// line shows in how often its progress callback ran.
struct ModelLines : ::testing::Test {
    ScratchFolder folder;
    history::Tables tables;
    fitting::FormModel model;
    void SetUp() override {
        // The tests all name their history HISTORY.DB, so each starts with nothing kept under that
        // name by another.
        fitting::forget_model_lines();
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
        form_history::Options o;
        o.runs = 12000;
        o.races_per_meeting = 3;
        write_file("runs.csv", form_history::history_csv(o));
        ASSERT_EQ(racecard("--history-import runs.csv").status, 0);
        ASSERT_EQ(racecard("--model-fit --to FORM.CSV").status, 0);
        // The tables and the model are dereferenced only after their ASSERT: a failed one leaves
        // SetUp at once, and gtest skips the test body.
        Result<history::Tables> t = history::load_tables();
        ASSERT_TRUE(t) << t.error;
        tables = *t;
        Result<fitting::FormModel> m = fitting::read_model_file("FORM.CSV");
        ASSERT_TRUE(m) << m.error;
        model = *m;
    }
    void TearDown() override { fitting::forget_model_lines(); }
};

// The keys of the report's lines that the fits alone decide.
std::vector<std::string> fit_keys(const std::vector<std::string>& lines) {
    // Lines keep the report's order, since the two lists are compared element by element. Counts
    // and scores of the reported races are left out: they depend on which races are reported, not
    // on the fits alone.
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("blend_beta", 0) == 0 || l.rfind("blend_gamma", 0) == 0 || l.rfind("blend_fit", 0) == 0 ||
            l.rfind("harville_", 0) == 0)
            out.push_back(l);
    return out;
}

TEST_F(ModelLines, TheFitsAreThoseOfTheModelReportSplitOnTheDay) {
    // Two days in one test: a line kept for the first must not answer for the second.
    for (const char* split : {"2021-05-03", "2021-07-01"}) {
        const CardRun report = racecard(std::string("--model-report --model FORM.CSV --split ") + split);
        ASSERT_EQ(report.status, 0) << report.err;
        const Result<fitting::ModelLine> line =
            fitting::cached_model_line("HISTORY.DB", tables, model, *history::parse_date(split));
        ASSERT_TRUE(line) << line.error;
        ASSERT_FALSE(line->stopped);
        // Compared exactly: the line has to carry 1 itself, where a fitted value would only come
        // near it.
        EXPECT_EQ(line->fits.rating_beta, 1.0);
        // The fits as the report prints them (figures of one priced race,
        // so that the blend's keys are printed).
        market::MarketFigures figures;
        figures.priced_races = 1;
        const std::vector<std::string> want = fit_keys(lines_of(report.out));
        EXPECT_EQ(fit_keys(market::market_lines(line->fits, figures)), want) << split;
        // Two empty lists would also be equal; this makes sure that there were lines to compare.
        ASSERT_GE(want.size(), 6u);
        // Fitted, not the defaults: the comparison says something.
        EXPECT_TRUE(market::blend_in_use(line->fits.blend)) << split;
        EXPECT_TRUE(market::discounts_fitted(line->fits.harville)) << split;
        EXPECT_GE(line->races, 100);
        // Strictly before: races of the day itself take no part in the fit.
        EXPECT_LT(line->last_day, *history::parse_date(split));
        EXPECT_EQ(fitting::model_line_source(*line, "FORM.CSV"),
                  "of the form model FORM.CSV, fitted on " + market::count_text(line->races) +
                      " history races to " + history::mmddyy_date(line->last_day));
    }
}

TEST_F(ModelLines, KeptPerHistoryModelAndDayAStopIsNotKept) {
    const int32_t day = *history::parse_date("2021-08-02");
    int calls = 0;
    // The comma counts the call and then returns true, which lets the reading go on; false asks it
    // to stop.
    auto counting = [&](double) { return ++calls, true; };
    const Result<fitting::ModelLine> first = fitting::cached_model_line("HISTORY.DB", tables, model, day, counting);
    ASSERT_TRUE(first) << first.error;
    EXPECT_GT(calls, 0);
    calls = 0;
    const Result<fitting::ModelLine> again = fitting::cached_model_line("HISTORY.DB", tables, model, day, counting);
    ASSERT_TRUE(again);
    EXPECT_EQ(calls, 0);  // nothing read
    EXPECT_EQ(again->fits.blend.beta, first->fits.blend.beta);

    // Another model is another line.
    fitting::FormModel other = model;
    // One coefficient is moved while the history and the day stay the same, so the model's
    // contents have to be part of what a kept line is found by.
    other.coefficient[0] += 0.5;
    calls = 0;
    const Result<fitting::ModelLine> moved = fitting::cached_model_line("HISTORY.DB", tables, other, day, counting);
    ASSERT_TRUE(moved);
    EXPECT_GT(calls, 0);
    EXPECT_NE(moved->fits.blend.beta, first->fits.blend.beta);

    // Stopped at the start of the reading, and later in the rating: nothing kept.
    for (double at : {0.0, 0.5}) {
        // A fresh day for each stop, so that no kept line answers: 0.0 gives day + 1, and 0.5
        // gives day + 1 + 5 = day + 6.
        const int32_t next = day + 1 + static_cast<int32_t>(at * 10);
        const Result<fitting::ModelLine> stopped =
            fitting::cached_model_line("HISTORY.DB", tables, model, next, [&](double done) { return done < at; });
        // A stop is no error: the Result holds a line, and its stopped flag has to be looked at
        // before the fits are used.
        ASSERT_TRUE(stopped) << stopped.error;
        EXPECT_TRUE(stopped->stopped) << at;
        calls = 0;
        // The same day asked again has to read the history anew and come out whole; had the
        // stopped line been kept, calls would stay 0.
        const Result<fitting::ModelLine> read = fitting::cached_model_line("HISTORY.DB", tables, model, next, counting);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->stopped);
        EXPECT_GT(calls, 0) << at;
    }
}

TEST_F(ModelLines, ADayBeforeTheHistoryAndAHistoryThatCannotBeRead) {
    const int32_t day = *history::parse_date("2020-06-01");
    const Result<fitting::ModelLine> early = fitting::cached_model_line("HISTORY.DB", tables, model, day);
    // No race before the day is a valid answer with zero counts, unlike a history that cannot be
    // read, which gives an error.
    ASSERT_TRUE(early) << early.error;
    EXPECT_EQ(early->races, 0);
    EXPECT_EQ(early->fits.counted_races, 0);
    // An unfitted line has to give a reason not to bet, so its default figures are not staked on.
    EXPECT_NE(market::no_bet_reason(early->fits, false), "");
    EXPECT_EQ(fitting::model_line_source(*early, "FORM.CSV"),
              "of the form model FORM.CSV, not fitted: no history race before 06/01/20");

    // Same model and day as the call that just succeeded: the history's name alone has to keep
    // that line from being returned here.
    const Result<fitting::ModelLine> missing = fitting::cached_model_line("NONE.DB", tables, model, day);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error.find("NONE.DB"), std::string::npos) << missing.error;
    write_file("BROKEN.DB", "not a database at all, but long enough to be looked at as one ......");
    const Result<fitting::ModelLine> broken = fitting::cached_model_line("BROKEN.DB", tables, model, day);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error.find("BROKEN.DB"), std::string::npos) << broken.error;
}

}  // namespace
