// The comparison table of two formula sets' records.
#include "formulas/formula_compare.h"

#include <gtest/gtest.h>

namespace {

// A race of three dogs rated 90, 80, 70 won by dog `winner` (1-3) at `price`.
RaceOutcome race_won_by(int winner, double price) {
    RaceOutcome r;
    for (int k = 1; k <= 3; ++k)
        r.runners.push_back({100.0 - 10 * k, k == winner ? 1 : k + (k < winner), price, false});
    return r;
}

// A row of the table: the label in 20 columns, each value right-aligned in 18 and a blank.
std::string row(const std::string& label, const std::string& a, const std::string& b) {
    auto cell = [](const std::string& v) { return std::string(18 - v.size(), ' ') + v + " "; };
    return label + std::string(20 - label.size(), ' ') + cell(a) + cell(b);
}

}  // namespace

TEST(FormulaCompare, TheTwoRecordsSideBySideWithTheReportsFigures) {
    // A: the top pick wins 2 of 3 at 3.0; B: no race counts.
    ComparedSet a{"EARLY.DML", record_report({race_won_by(1, 3.0), race_won_by(1, 3.0), race_won_by(2, 4.0)}), {}};
    ComparedSet b{"SHARWARE.DML", record_report({}, 2), {}};
    const std::vector<std::string> lines = comparison_lines(a, b);
    const std::vector<std::string> expected = {
        row("", "EARLY.DML", "SHARWARE.DML"),
        row("Races with a result", "3", "0"),
        row("Skipped", "0", "2"),
        row("Top-pick wins", "2", "0"),
        row("Top-pick win rate", "0.6667", "-"),
        row("Chance win rate", "0.3333", "-"),
        row("Bets with a price", "3", "0"),
        row("Top-pick ROI", "1.0000", "-"),
    };
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 58u) << l;
    // The fit's figures are those of the report lines.
    std::string beta_line;
    for (const std::string& l : record_lines(a.report))
        if (l.rfind("beta: ", 0) == 0) beta_line = l.substr(6);
    ASSERT_FALSE(beta_line.empty());
    EXPECT_EQ(lines[8], row("Beta", beta_line, "-"));
    EXPECT_EQ(lines[10].substr(39), row("", "", "-").substr(39));
}

TEST(FormulaCompare, TheMarketsRowsWhenTheRecordsHaveThem) {
    ComparedSet a{"EARLY.DML", record_report({race_won_by(1, 3.0)}),
                  {"priced_races: 1", "blend_beta: 0.05", "blend_pseudo_r2: 0.2000", "lr_formula_vs_market: 3.10",
                   "brier: 0.6000"}};
    ComparedSet b{"SHARWARE.DML", record_report({race_won_by(1, 3.0)}), {"priced_races: 1"}};
    const std::vector<std::string> lines = comparison_lines(a, b);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[11], row("Blend beta", "0.05", "-"));
    EXPECT_EQ(lines[12], row("Blend pseudo-R2", "0.2000", "-"));
    EXPECT_EQ(lines[13], row("LR vs market", "3.10", "-"));
    EXPECT_EQ(lines[14], row("Brier (blend)", "0.6000", "-"));
}
