// The money figures: Kelly stakes on prices less commission, the commission
// charged on a race's net winnings, figures that stay finite however the
// bank compounds, the market-only baseline and the interval beside the
// replay, and the rules that keep a stake off a line that cannot support one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "market/kelly.h"
#include "market/market_card.h"
#include "market/market_record.h"
#include "market/market_report.h"
#include "market/stakes_replay.h"
#include "tools/market_races.h"

namespace {

std::map<std::string, std::string> values_of(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> v;
    for (const std::string& l : lines)
        if (l.find(": ") != std::string::npos) v[l.substr(0, l.find(':'))] = l.substr(l.find(": ") + 2);
    return v;
}

TEST(KellyCommission, TheStakesAreThoseOfTheNetPrices) {
    struct Case {
        const char* what;
        std::vector<double> p, prices;
        double commission;
        std::vector<double> stakes;  // of a bank of 1000, full Kelly, no cap
    } cases[] = {
        // Net price 1 + 1.5 x 0.95 = 2.425: the single-runner rule (p o - 1) / (o - 1).
        {"one overlay at 5%", {0.5, 0.3, 0.2}, {2.5, 2.5, 4}, 0.05, {1000 * 0.2125 / 1.425, 0, 0}},
        {"the same without commission", {0.5, 0.3, 0.2}, {2.5, 2.5, 4}, 0, {1000 * 0.25 / 1.5, 0, 0}},
        // 0.5 x 2.2 = 1.1 is value; at 20% the net price 1.96 gives 0.98: none.
        {"a thin edge taken away", {0.5, 0.5}, {2.2, 1.5}, 0.2, {0, 0}},
        // At 10%: net 2.8, 3.25, 1.9.  Dog 2 first (1.1375), dog 1 joins
        // (1.12 above R = .65 / (1 - 1/3.25)); then R = .25 / (1 - 1/2.8 - 1/3.25).
        {"two overlays at 10%",
         {0.4, 0.35, 0.25},
         {3, 3.5, 2},
         0.1,
         {1000 * (0.4 - 0.25 / (1 - 1 / 2.8 - 1 / 3.25) / 2.8), 1000 * (0.35 - 0.25 / (1 - 1 / 2.8 - 1 / 3.25) / 3.25),
          0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> s = market::kelly_stakes(c.p, c.prices, {1000, 1, 1, c.commission});
        ASSERT_EQ(s.size(), c.stakes.size());
        for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], c.stakes[i], 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(market::net_price(3, 0.05), 2.9);
    EXPECT_DOUBLE_EQ(market::net_price(1, 0.05), 1);
}

TEST(KellyCommission, TheReplayChargesItOnEachRacesNetWinnings) {
    // Two races on two days, even chances at 3.0: both dogs staked at the
    // cap of .1 (net price 2.9, a book under one).  Race 1: 20 staked, 30
    // back, 10 won net, 0.50 commission: bank 109.50.  Race 2: 21.90 staked,
    // 32.85 back, 10.95 won, 0.5475 commission: 119.9025.
    const RaceOutcome a{{{80, 1, 3.0, false}, {80, 2, 3.0, false}}, 100};
    const RaceOutcome b{{{80, 2, 3.0, false}, {80, 1, 3.0, false}}, 101};
    const market::StakeSettings settings{100, 1, 0.1, 0.05};
    const market::ReplayFigures f = market::replay_stakes({a, b}, settings, 0, market::every_line);
    EXPECT_EQ(f.bets, 4);
    EXPECT_NEAR(f.staked, 41.9, 1e-9);
    EXPECT_NEAR(f.returned, 29.5 + 32.85 - 0.5475, 1e-9);
    EXPECT_NEAR(f.final_bank, 1.199025, 1e-12);
    EXPECT_NEAR(std::exp(f.log_commission) * 100, 1.0475, 1e-9);
    std::map<std::string, std::string> v = values_of(market::replay_lines(settings, f));
    EXPECT_EQ(v.at("stakes_commission"), "0.05");
    EXPECT_EQ(v.at("stakes_commission_paid"), "1.05");
    EXPECT_EQ(v.at("stakes_final_bank"), "1.1990");
    // A race lost wins nothing: no commission.
    const RaceOutcome lost{{{80, 2, 4.0, false}, {80, 3, 4.0, false}, {80, 1, 1.5, false}}, 100};
    EXPECT_EQ(market::replay_stakes({lost}, settings, 0, market::every_line).log_commission, -INFINITY);
}

TEST(StakesReplay, EveryFigureIsFiniteWhateverTheEdge) {
    // A rating far sharper than the board: full Kelly without a cap
    // compounds the bank past what a double holds.
    market_races::TrueLine sharp;
    sharp.beta = 0.2;
    sharp.gamma = 0.2;
    const std::vector<RaceOutcome> races = market_races::generated_races(sharp, 6000, 11, 40);
    market::ReportOptions options;
    options.stakes = true;
    options.settings = {100, 1, 1, 0};
    const std::vector<std::string> lines = market::report_lines(races, 0, options);
    const std::map<std::string, std::string> v = values_of(lines);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    }
    ASSERT_TRUE(v.count("stakes_final_bank"));
    // Past 1e15 times the start in exponent form, with its digits.
    const std::string bank = v.at("stakes_final_bank");
    EXPECT_NE(bank.find("e+"), std::string::npos) << bank;
    EXPECT_GT(std::stoi(bank.substr(bank.find("e+") + 2)), 15) << bank;
    EXPECT_GT(std::stod(v.at("stakes_log_growth")), 0);
    EXPECT_GE(std::stod(v.at("stakes_roi_high")), std::stod(v.at("stakes_roi")));
    EXPECT_LE(std::stod(v.at("stakes_roi_low")), std::stod(v.at("stakes_roi")));
    EXPECT_GT(std::stod(v.at("lr_formula_vs_market")), std::stod(v.at("lr_formula_vs_market_se")));
    // The writing of a bank beyond the doubles, from its logarithm.
    EXPECT_EQ(market::log_amount(1000 * std::log(10.0), 2), "1e+1000");
    EXPECT_EQ(market::log_amount(std::log(1.5) + 400 * std::log(10.0), 2), "1.5e+400");
    EXPECT_EQ(market::log_amount(std::log(2.5e10), 2), "2.5e+10");
    EXPECT_EQ(market::log_amount(std::log(12.5), 2), "12.50");
}

// The races of a rating that tells nothing: the winners drawn from the
// board alone, the ratings drawn apart from them.
std::vector<RaceOutcome> rating_blind(int count) {
    market_races::TrueLine board;
    board.beta = 0;
    board.gamma = 1;
    std::vector<RaceOutcome> races = market_races::generated_races(board, count, 5, 40);
    std::mt19937_64 gen(9);
    for (RaceOutcome& race : races)
        for (RunnerOutcome& r : race.runners) r.rating = 60 + static_cast<double>(gen() % 71);
    return races;
}

TEST(NoBet, TheRulesOfALineThatCannotSupportAStake) {
    market_races::TrueLine sharp;
    sharp.beta = 0.08;
    const std::vector<RaceOutcome> good = market_races::generated_races(sharp, 600, 3, 40);
    const std::vector<RaceOutcome> blind = rating_blind(600);
    struct Case {
        const char* what;
        std::vector<RaceOutcome> fitted;
        const char* reason;  // the start of it; "" for none
    } cases[] = {
        {"no race", {}, "the line is not fitted: 0 races, 30 needed"},
        {"29 races", std::vector<RaceOutcome>(good.begin(), good.begin() + 29),
         "the line is not fitted: 29 races, 30 needed"},
        {"a rating that tells nothing", blind, "the rating adds nothing to the board: LR "},
        {"a rating that tells", good, ""},
    };
    const RaceOutcome race = good.back();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const market::MarketFits fits = market::fit_market(c.fitted, default_beta);
        const bool blend = market::blend_in_force(race, fits);
        const std::string reason = market::no_bet_reason(fits, blend);
        EXPECT_EQ(reason.substr(0, std::string(c.reason).size()), c.reason) << reason;
        EXPECT_EQ(reason.empty(), std::string(c.reason).empty()) << reason;
        // The stakes of a race at long prices: none on a line refused.
        RaceOutcome long_prices = race;
        for (RunnerOutcome& r : long_prices.runners) r.price *= 3;
        const RaceStakes st = race_stakes(long_prices, fits, {});
        EXPECT_EQ(st.no_bet, reason);
        EXPECT_EQ(st.bets > 0, reason.empty());
        // The edges are still there to be shown: the line is the one in force.
        EXPECT_EQ(st.line, market::win_line(long_prices, fits));
    }
    // "on 600 races" with the count of the priced races fitted.
    const market::MarketFits fits = market::fit_market(blind, default_beta);
    EXPECT_NE(market::no_bet_reason(fits, true).find(" on 600 races"), std::string::npos)
        << market::no_bet_reason(fits, true);
    // The rating-only line (a race with a dog without a price) is not held
    // to the blend's ratio.
    EXPECT_EQ(market::no_bet_reason(fits, false), "");
    EXPECT_EQ(market::count_text(1816), "1,816");
    EXPECT_EQ(market::count_text(1000000), "1,000,000");
    EXPECT_EQ(market::count_text(999), "999");
}

TEST(NoBet, TheReplayFollowsTheRulesRaceByRace) {
    market_races::TrueLine sharp;
    sharp.beta = 0.08;
    const std::vector<RaceOutcome> good = market_races::generated_races(sharp, 400, 3, 40);
    const market::StakeSettings settings{100, 0.25, 0.05, 0};
    // The first day (40 races) has no fitted line under it: held.  Later
    // days are bet on a line of 40 and more races that tells.
    const market::ReplayFigures f = market::replay_stakes(good, settings);
    EXPECT_GE(f.held_races, 40);
    EXPECT_LT(f.held_races, 400);
    EXPECT_GT(f.bets, 0);
    const market::ReplayFigures all = market::replay_stakes(good, settings, 0, market::every_line);
    EXPECT_EQ(all.held_races, 0);
    EXPECT_GT(all.bets, f.bets);
    // A rating that tells nothing: every race held, the baseline still bets.
    const market::ReplayFigures blind = market::replay_stakes(rating_blind(400), settings);
    EXPECT_EQ(blind.held_races, blind.races);
    EXPECT_EQ(blind.bets, 0);
    std::map<std::string, std::string> v = values_of(market::replay_lines(settings, blind));
    EXPECT_EQ(v.count("stakes_roi"), 0u);
    EXPECT_EQ(v.at("stakes_final_bank"), "1.0000");
    EXPECT_TRUE(v.count("baseline_bets"));
    EXPECT_TRUE(v.count("baseline_final_bank"));
}

TEST(StakesReplay, TheBaselineIsTheMarketsOwnLineUnderTheSameRules) {
    // Over-round taken out and q^g at g = 1 gives every dog p x price = 1 /
    // (sum 1 / price): on a board of 18% over-round it never bets; with the
    // prices lifted above a fair book the board's own line finds value.
    market_races::TrueLine line;
    std::vector<RaceOutcome> races = market_races::generated_races(line, 400, 21, 40);
    const market::StakeSettings settings{100, 0.25, 0.05, 0};
    const market::ReplayFigures f = market::replay_stakes(races, settings);
    EXPECT_EQ(f.baseline.bank_curve.size(), static_cast<std::size_t>(f.races));
    EXPECT_EQ(f.line.bank_curve.size(), static_cast<std::size_t>(f.races));
    for (RaceOutcome& race : races)
        for (RunnerOutcome& r : race.runners) r.price *= 1.3;
    const market::ReplayFigures lifted = market::replay_stakes(races, settings);
    EXPECT_GT(lifted.baseline.bets, 0);
    const std::map<std::string, std::string> v = values_of(market::replay_lines(settings, lifted));
    EXPECT_TRUE(v.count("baseline_roi"));
}

}  // namespace
