#include "market/market_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "market/stakes_replay.h"
#include "tools/market_races.h"

namespace {

std::vector<std::string> keys_of(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    for (const std::string& l : lines) keys.push_back(l.substr(0, l.find(':')));
    return keys;
}

std::map<std::string, std::string> values_of(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> v;
    for (const std::string& l : lines) v[l.substr(0, l.find(':'))] = l.substr(l.find(": ") + 2);
    return v;
}

std::vector<std::string> lines_of(const std::vector<RaceOutcome>& races) {
    const market::MarketFits fits = market::fit_market(races, default_beta);
    return market::market_lines(fits, market::market_figures(races, fits));
}

TEST(MarketRecord, TheKeysInTheirOrder) {
    const std::vector<std::string> full = lines_of(market_races::generated_races({}, 100, 1));
    EXPECT_EQ(keys_of(full),
              (std::vector<std::string>{"priced_races", "unpriced_races", "market_log_likelihood", "market_pseudo_r2",
                                        "blend_beta", "blend_beta_se", "blend_gamma", "blend_gamma_se",
                                        "blend_log_likelihood", "blend_pseudo_r2", "lr_formula_vs_market",
                                        "lr_formula_vs_market_se", "brier",
                                        "place_races", "place_dead_heats", "harville_source", "harville_l2",
                                        "harville_l2_se", "harville_l3", "harville_l3_se", "place_log_likelihood",
                                        "place_log_likelihood_plain"}));
    // Without a race: the counts and the default discounts only.
    EXPECT_EQ(lines_of({}), (std::vector<std::string>{"priced_races: 0", "unpriced_races: 0", "place_races: 0",
                                                       "place_dead_heats: 0", "harville_source: default",
                                                       "harville_l2: 0.81", "harville_l3: 0.65"}));
}

TEST(MarketRecord, RacesLeftOutAreCountedWithTheirReason) {
    std::vector<RaceOutcome> races = market_races::generated_races({}, 40, 2);
    races[0].runners[1].price = 0;  // a missing price: out of the blend, still placed
    for (RunnerOutcome& r : races[1].runners)
        if (r.finish == 3) r.finish = 2;  // a dead heat for second: out of the places, still in the blend
    for (RunnerOutcome& r : races[2].runners)
        if (r.finish == 2) r.finish = 1;  // a dead heat for first: out of both
    std::map<std::string, std::string> v = values_of(lines_of(races));
    EXPECT_EQ(v["priced_races"], "38");
    EXPECT_EQ(v["unpriced_races"], "1");
    EXPECT_EQ(v["place_races"], "38");
    EXPECT_EQ(v["place_dead_heats"], "2");
    EXPECT_EQ(v["harville_source"], "fitted");
}

TEST(MarketRecord, FiguresOnTheFittingRacesAreTheFitsOwn) {
    const std::vector<RaceOutcome> races = market_races::generated_races({}, 500, 3);
    const market::MarketFits fits = market::fit_market(races, default_beta);
    const market::MarketFigures f = market::market_figures(races, fits);
    EXPECT_NEAR(f.blend_log_likelihood, fits.blend.log_likelihood, 1e-8);
    EXPECT_NEAR(f.power_log_likelihood, fits.power.log_likelihood, 1e-8);
    // The blend nests the market-only line (beta 0, gamma g): the ratio is not negative.
    std::map<std::string, std::string> v = values_of(market::market_lines(fits, f));
    EXPECT_GT(std::stod(v["lr_formula_vs_market"]), 0);
    EXPECT_GT(std::stod(v["blend_pseudo_r2"]), std::stod(v["market_pseudo_r2"]));
    // Brier by hand over one race: the sum of (p - won)^2.
    const std::vector<RaceOutcome> one{races[0]};
    const std::vector<double> p = market::blend_probabilities(races[0], 0.02, 0.9);
    double brier = 0;
    for (std::size_t i = 0; i < p.size(); ++i) brier += std::pow(p[i] - (races[0].runners[i].finish == 1), 2);
    EXPECT_NEAR(market::blend_brier(one, 0.02, 0.9), brier, 1e-15);
}

TEST(MarketRecord, NumbersNeverShowAMinusZero) {
    EXPECT_EQ(market::fixed_figure(-0.00001, 1), "0.0");
    EXPECT_EQ(market::fixed_figure(-0.0, 4), "0.0000");
    EXPECT_EQ(market::fixed_figure(-0.06, 1), "-0.1");
    EXPECT_EQ(market::significant_figure(-0.0, 6), "0");
    EXPECT_EQ(market::significant_figure(-INFINITY, 6), "-inf");
}

// Several days of generated races; the last day holds one race.
std::vector<RaceOutcome> replay_races() {
    std::vector<RaceOutcome> races = market_races::generated_races({}, 241, 4, 40);
    return races;
}

TEST(StakesReplay, NoRaceSeesItsOwnResultOrALaterOne) {
    const market::StakeSettings settings{100, 0.25, 0.05};
    std::vector<RaceOutcome> races = replay_races();
    const market::ReplayFigures base = market::replay_stakes(races, settings);
    EXPECT_EQ(base.races, 241);
    EXPECT_EQ(base.refits, 7);  // each day: 40, 80, ... races, always a twentieth more than at the last fit
    EXPECT_GT(base.bets, 0);

    // The last race alone on its day: giving it another winner changes
    // what it returns, never what was staked on it (nor on any race).
    RaceOutcome& last = races.back();
    ASSERT_NE(last.day, races[races.size() - 2].day);
    for (RunnerOutcome& r : last.runners) r.finish = r.finish == 1 ? 2 : r.finish == 2 ? 1 : r.finish;
    const market::ReplayFigures changed = market::replay_stakes(races, settings);
    EXPECT_DOUBLE_EQ(changed.staked, base.staked);
    EXPECT_EQ(changed.bets, base.bets);

    // The races of the first day are bet on the default line of nothing
    // earlier: their stakes do not move when every later result changes.
    std::vector<RaceOutcome> first_day(races.begin(), races.begin() + 40);
    // (Every line is staked on here: under the rule of 30 counted races the
    // first day has no stake at all.)
    const market::ReplayFigures alone = market::replay_stakes(first_day, settings, 0, market::every_line);
    ASSERT_GT(alone.bets, 0);
    std::vector<RaceOutcome> shuffled = races;
    for (std::size_t k = 40; k < shuffled.size(); ++k)
        for (RunnerOutcome& r : shuffled[k].runners) r.finish = r.finish == 1 ? 3 : r.finish == 3 ? 1 : r.finish;
    shuffled.resize(40);
    EXPECT_DOUBLE_EQ(market::replay_stakes(shuffled, settings, 0, market::every_line).staked, alone.staked);

    // The file order within a day does not let a race see the others of
    // its day: reversing the days' races gives the same stakes per race.
    std::vector<RaceOutcome> reversed(races.rbegin(), races.rend());
    EXPECT_NEAR(market::replay_stakes(reversed, {1e6, 0.25, 1e-9}).staked,
                market::replay_stakes(races, {1e6, 0.25, 1e-9}).staked, 1e-6);
}

TEST(StakesReplay, TheFiguresOfTheBank) {
    // Two races on two days, even chances at long prices: each is bet (on
    // every line: the rule of counted races is tested on its own).
    const auto replay_stakes = [](const std::vector<RaceOutcome>& races, const market::StakeSettings& s) {
        return market::replay_stakes(races, s, 0, market::every_line);
    };
    RaceOutcome a{{{80, 1, 3.0, false}, {80, 2, 3.0, false}}, 100};
    RaceOutcome b{{{80, 2, 3.0, false}, {80, 1, 3.0, false}}, 101};
    // Both dogs are overlays at 3.0 on a line of .5 each: the book is under
    // one, so each gets its chance, .5 of the bank, capped at .1.
    const market::ReplayFigures f = replay_stakes({a, b}, {100, 1, 0.1});
    EXPECT_EQ(f.races, 2);
    EXPECT_EQ(f.bets, 4);
    // Race 1: 10 + 10 staked, 30 back: bank 110.  Race 2: 11 + 11, 33 back: 121.
    EXPECT_NEAR(f.staked, 42, 1e-9);
    EXPECT_NEAR(f.returned, 63, 1e-9);
    EXPECT_NEAR(f.final_bank, 1.21, 1e-12);
    EXPECT_EQ(f.max_drawdown, 0);
    // A dead heat for first pays half the price to each winner.
    RaceOutcome heat{{{80, 1, 3.0, false}, {80, 1, 3.0, false}}, 100};
    const market::ReplayFigures h = replay_stakes({heat}, {100, 1, 0.1});
    EXPECT_NEAR(h.returned, 30, 1e-9);
    // A lost race: dogs 1 and 2 (a third each at 4.0) get the cap of .1 each
    // and dog 3 wins; from the high of 110 the bank falls to 88.
    RaceOutcome lost{{{80, 2, 4.0, false}, {80, 3, 4.0, false}, {80, 1, 1.5, false}}, 102};
    const market::ReplayFigures l = replay_stakes({a, lost}, {100, 1, 0.1});
    EXPECT_NEAR(l.max_drawdown, 0.2, 1e-12);
    EXPECT_NEAR(l.final_bank, 0.88, 1e-12);
    const std::map<std::string, std::string> v = values_of(market::replay_lines({100, 1, 0.1}, f));
    EXPECT_EQ(v.at("stakes_roi"), "0.5000");
    EXPECT_EQ(v.at("stakes_final_bank"), "1.2100");
    EXPECT_EQ(v.at("stakes_log_growth"), "0.09531");
}

TEST(StakeSettings, TheFileAndItsFaults) {
    std::string error;
    struct Case {
        const char* text;
        bool ok;
        market::StakeSettings s;
        const char* error;
    } cases[] = {
        {"", true, {100, 0.25, 0.05}, ""},
        {"bank: 250\nfraction: 0.5\ncap: 0.1\n", true, {250, 0.5, 0.1}, ""},
        {"cap: 0.02\r\n\nbank:1000\n", true, {1000, 0.25, 0.02}, ""},
        {"bank: 100\nstake: 3\n", false, {}, "line 2: not bank, fraction, cap or commission"},
        {"fraction: half\n", false, {}, "line 1: fraction is not a number"},
        {"fraction: 0\n", false, {}, "The Kelly fraction is above 0 and at most 1."},
        {"bank: 0.5\n", false, {}, "The bank is from 1 to 10000000."},
        {"cap: 1.5\n", false, {}, "The cap is a share of the bank above 0 and at most 1."},
        {"bank: nan\n", false, {}, "line 1: bank is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        error.clear();
        const std::optional<market::StakeSettings> s = market::parse_stake_settings(c.text, error);
        ASSERT_EQ(s.has_value(), c.ok);
        EXPECT_EQ(error, c.error);
        if (!s) continue;
        EXPECT_EQ(s->bank, c.s.bank);
        EXPECT_EQ(s->fraction, c.s.fraction);
        EXPECT_EQ(s->cap, c.s.cap);
        // What is written reads back the same.
        const std::optional<market::StakeSettings> again =
            market::parse_stake_settings(market::stake_settings_text(*s), error);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->bank, s->bank);
        EXPECT_EQ(again->cap, s->cap);
    }
}

}  // namespace
