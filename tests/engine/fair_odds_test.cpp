#include "engine/fair_odds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

RunnerOutcome dog(double rating, int finish = 0, double price = 0, bool scratched = false) {
    return RunnerOutcome{rating, finish, price, scratched};
}

// The sum of ln p(winner) over the counted races, worked out from the line itself.
double log_likelihood(const std::vector<RaceOutcome>& races, double beta) {
    double ll = 0;
    for (const RaceOutcome& r : races)
        if (counted(r)) ll += std::log(fair_probabilities(r, beta)[winner_of(r)]);
    return ll;
}

// Races drawn from the line: fields of 6 and 8 with whole ratings 60-130 and
// the winner drawn with the line's probabilities.  The draws are made from
// the raw generator so that they are the same with every standard library.
std::vector<RaceOutcome> simulated(double beta, int count, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    auto uniform = [&] { return double(gen() >> 11) * 0x1p-53; };
    std::vector<RaceOutcome> races;
    for (int k = 0; k < count; ++k) {
        RaceOutcome race;
        int n = k % 2 ? 8 : 6;
        for (int i = 0; i < n; ++i) race.runners.push_back(dog(60 + std::floor(uniform() * 71)));
        std::vector<double> p = fair_probabilities(race, beta);
        double u = uniform(), sum = 0;
        int winner = n - 1;
        for (int i = 0; i < n; ++i)
            if (u < (sum += p[i])) {
                winner = i;
                break;
            }
        for (int i = 0, place = 2; i < n; ++i) race.runners[i].finish = i == winner ? 1 : place++;
        races.push_back(race);
    }
    return races;
}

std::vector<std::string> bins_of(const std::vector<std::string>& lines) {
    return std::vector<std::string>(lines.end() - 7, lines.end());
}

TEST(FairOdds, ProbabilitiesShareOneAmongTheDogsNotScratched) {
    // The scratched favourite takes nothing, and the others come out as if it
    // had never been entered.
    std::vector<double> p = fair_probabilities({100, 140, 90}, {false, true, false}, 0.05);
    std::vector<double> alone = fair_probabilities({100, 90}, {false, false}, 0.05);
    EXPECT_EQ(p[1], no_probability);
    EXPECT_EQ(fair_price(p[1]), 0);
    EXPECT_DOUBLE_EQ(p[0], alone[0]);
    EXPECT_DOUBLE_EQ(p[2], alone[1]);
    EXPECT_NEAR(p[0], 1 / (1 + std::exp(-0.5)), 1e-15);
    EXPECT_NEAR(fair_price(p[0]), 1 + std::exp(-0.5), 1e-12);

    // Ratings far from 0 and steep lines neither overflow nor lose the order.
    std::vector<double> big = fair_probabilities({30000, 29990, 29000}, {}, 2);
    EXPECT_NEAR(big[0], 1, 1e-8);
    EXPECT_GT(big[1], 0);
    EXPECT_EQ(big[2], 0);
    std::vector<double> neg = fair_probabilities({30000, 29990}, {}, -2);
    EXPECT_NEAR(neg[1], 1, 1e-8);

    // An infinite beta splits the line among the dogs at the top.
    std::vector<double> inf = fair_probabilities({80, 90, 90}, {}, INFINITY);
    EXPECT_EQ(inf, (std::vector<double>{0, 0.5, 0.5}));
    EXPECT_EQ(fair_probabilities({80, 90}, {true, true}, 0.02), (std::vector<double>{no_probability, no_probability}));
}

TEST(FairOdds, OverlayEdgeOnlyWithAPriceAndAProbability) {
    struct Case {
        double price, p;
        std::optional<double> edge;
        bool overlay;
    } cases[] = {
        {3.0, 0.4, 0.2, true},
        {2.0, 0.4, -0.2, false},
        {2.5, 0.4, 0.0, false},
        {0.0, 0.4, std::nullopt, false},
        {3.0, no_probability, std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::optional<double> edge = overlay_edge(c.price, c.p);
        ASSERT_EQ(edge.has_value(), c.edge.has_value()) << c.price << " " << c.p;
        if (edge) {
            EXPECT_NEAR(*edge, *c.edge, 1e-12);
        }
        EXPECT_EQ(is_overlay(edge), c.overlay) << c.price << " " << c.p;
    }
}

TEST(FairOdds, CountedRacesAndTopPick) {
    struct Case {
        const char* what;
        RaceOutcome race;
        bool counted;
        int top;
    } cases[] = {
        {"one winner", {{dog(90, 2), dog(100, 1), dog(95, 3)}}, true, 1},
        {"no result", {{dog(90), dog(100)}}, false, 1},
        {"dead heat", {{dog(90, 1), dog(100, 1)}}, false, 1},
        {"scratched winner is no winner", {{dog(90, 2), dog(100, 1, 0, true), dog(95, 3)}}, false, 2},
        {"a scratched dog in first does not count", {{dog(90, 1), dog(100, 1, 0, true), dog(95, 2)}}, true, 2},
        {"one dog left", {{dog(90, 1), dog(100, 2, 0, true)}}, false, 0},
        {"tie goes to the first", {{dog(80, 1), dog(100, 2), dog(100, 3)}}, true, 1},
        {"all scratched", {{dog(80, 0, 0, true)}}, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(counted(c.race), c.counted) << c.what;
        EXPECT_EQ(top_pick(c.race), c.top) << c.what;
    }
}

TEST(FairOdds, FitRecoversTheBetaOfSimulatedRaces) {
    for (double truth : {0.05, -0.03}) {
        std::vector<RaceOutcome> races = simulated(truth, 4000, 15);
        BetaFit fit = fit_beta(races);
        ASSERT_EQ(fit.status, FitStatus::converged) << truth;
        EXPECT_GT(fit.beta_se, 0);
        EXPECT_LT(fit.beta_se, 0.01);
        EXPECT_LT(std::fabs(fit.beta - truth), 3 * fit.beta_se) << fit.beta << " +- " << fit.beta_se;
        // The maximum: the likelihood is lower on either side, and it is the
        // one the line itself gives.
        EXPECT_NEAR(fit.log_likelihood, log_likelihood(races, fit.beta), 1e-6);
        EXPECT_GT(fit.log_likelihood, log_likelihood(races, fit.beta + fit.beta_se / 10));
        EXPECT_GT(fit.log_likelihood, log_likelihood(races, fit.beta - fit.beta_se / 10));

        RecordReport rep = record_report(races);
        EXPECT_EQ(rep.races, 4000);
        EXPECT_EQ(rep.bin_beta, fit.beta);  // enough races: the bins use the fit
        double expected = 0;
        int wins = 0;
        for (const ProbabilityBin& b : rep.bins) expected += b.expected, wins += b.wins;
        EXPECT_NEAR(expected, 4000, 1e-6);
        EXPECT_EQ(wins, 4000);
    }
}

TEST(FairOdds, TopPickAlwaysWinningDivergesWithoutOverflow) {
    // Winners always rated highest, by gaps from 1 to 40 points: the
    // likelihood rises for ever with beta.  The fit says so instead of
    // overflowing, and the report prints beta and beta_se as inf with the
    // limit of the likelihood (0: every winner certain).
    std::vector<RaceOutcome> races;
    for (int k = 0; k < 40; ++k) races.push_back({{dog(90, 2, 3.0), dog(91 + k, 1, 2.0), dog(70, 3, 9.0)}});
    BetaFit fit = fit_beta(races);
    EXPECT_EQ(fit.status, FitStatus::diverging);
    EXPECT_EQ(fit.beta, INFINITY);
    EXPECT_EQ(fit.log_likelihood, 0);

    RecordReport rep = record_report(races);
    EXPECT_EQ(rep.bin_beta, default_beta);  // the line falls back to the default
    std::vector<std::string> lines = record_lines(rep);
    std::vector<std::string> head(lines.begin(), lines.begin() + 12);
    EXPECT_EQ(head,
              (std::vector<std::string>{"races: 40", "skipped: 0", "dead_heats: 0", "top_pick_wins: 40", "top_pick_win_rate: 1.0000",
                                        "chance_win_rate: 0.3333", "roi_bets: 40", "top_pick_roi: 1.0000", "beta: inf",
                                        "beta_se: inf", "log_likelihood: 0.0", "pseudo_r2: 1.0000"}));
    for (const std::string& l : lines) EXPECT_EQ(l.find("nan"), std::string::npos) << l;

    // Shared top ratings: the limit keeps the winner's share of the tie.
    races.push_back({{dog(100, 1), dog(100, 2), dog(50, 3)}});
    fit = fit_beta(races);
    EXPECT_EQ(fit.status, FitStatus::diverging);
    EXPECT_NEAR(fit.log_likelihood, std::log(0.5), 1e-12);

    // The lowest always winning diverges the other way.
    std::vector<RaceOutcome> upsets;
    for (int k = 0; k < 5; ++k) upsets.push_back({{dog(90, 2), dog(80 - k, 1)}});
    EXPECT_EQ(fit_beta(upsets).beta, -INFINITY);

    // One upset by a single point in a thousand races: a very steep but
    // finite line, found without overflow.
    std::vector<RaceOutcome> steep(999, RaceOutcome{{dog(90, 2), dog(100, 1)}});
    steep.push_back({{dog(100, 2), dog(99, 1)}});
    fit = fit_beta(steep);
    ASSERT_EQ(fit.status, FitStatus::converged);
    EXPECT_TRUE(std::isfinite(fit.beta) && fit.beta > 0.5) << fit.beta;
    EXPECT_TRUE(std::isfinite(fit.beta_se) && std::isfinite(fit.log_likelihood));
    EXPECT_GT(fit.log_likelihood, log_likelihood(steep, fit.beta * 1.01));
    EXPECT_GT(fit.log_likelihood, log_likelihood(steep, fit.beta * 0.99));
}

TEST(FairOdds, NoCountedRaceReportsZeroRacesAndNoBeta) {
    std::vector<RaceOutcome> races = {{{dog(90), dog(100)}}, {{dog(90, 1), dog(100, 1)}}};
    RecordReport rep = record_report(races, 1);
    EXPECT_EQ(rep.fit.status, FitStatus::no_races);
    std::vector<std::string> want = {
        "races: 0",         "skipped: 3",       "dead_heats: 1",    "top_pick_wins: 0", "roi_bets: 0",
        "bin,dogs,expected,actual",
        "0.0-0.1,0,0.00,0", "0.1-0.2,0,0.00,0", "0.2-0.3,0,0.00,0", "0.3-0.4,0,0.00,0", "0.4-0.5,0,0.00,0",
        "0.5-1.0,0,0.00,0"};
    EXPECT_EQ(record_lines(rep), want);
    want[1] = "skipped: 0";
    want[2] = "dead_heats: 0";
    EXPECT_EQ(record_lines(record_report({})), want);

    // Every counted race alike in its ratings: beta tells nothing.
    BetaFit flat = fit_beta({{{dog(90, 1), dog(90, 2)}}, {{dog(80, 2), dog(80, 1), dog(80, 3)}}});
    EXPECT_EQ(flat.status, FitStatus::flat);
    EXPECT_EQ(flat.beta, 0);
    EXPECT_EQ(flat.beta_se, INFINITY);
    EXPECT_NEAR(flat.log_likelihood, std::log(0.5) + std::log(1.0 / 3), 1e-12);
}

TEST(FairOdds, ReportLinesOfAHandCheckedFolder) {
    // Three counted two-dog races 10 points apart, the higher rated winning
    // two: the likelihood is highest at p = 2/3, so beta = ln 2 / 10, the
    // information 3 * 2/9 * 10^2 = 66.7 (se 0.122), ln L = 2 ln 2/3 + ln 1/3
    // = -1.910 against 3 ln 1/2 = -2.079.  Top picks priced 2.5: (2.5 + 2.5) / 3 - 1.
    // Fewer than 30 races, so the bins use the default 0.02: p = 0.5498 and 0.4502.
    // The scratched 200 with a 1 beside it changes nothing; the race with no
    // result and one file the caller could not read are skipped.
    std::vector<RaceOutcome> races = {
        {{dog(110, 1, 2.5), dog(100, 2, 4.0), dog(200, 1, 1.5, true)}},
        {{dog(100, 2, 0), dog(110, 1, 2.5)}},
        {{dog(110, 2, 2.5), dog(100, 1, 0)}},
        {{dog(110), dog(100)}},
    };
    std::vector<std::string> want = {"races: 3",
                                     "skipped: 2",
                                     "dead_heats: 0",
                                     "top_pick_wins: 2",
                                     "top_pick_win_rate: 0.6667",
                                     "chance_win_rate: 0.5000",
                                     "roi_bets: 3",
                                     "top_pick_roi: 0.6667",
                                     "beta: 0.0693147",
                                     "beta_se: 0.122",
                                     "log_likelihood: -1.9",
                                     "pseudo_r2: 0.0817",
                                     "bin,dogs,expected,actual",
                                     "0.0-0.1,0,0.00,0",
                                     "0.1-0.2,0,0.00,0",
                                     "0.2-0.3,0,0.00,0",
                                     "0.3-0.4,0,0.00,0",
                                     "0.4-0.5,3,1.35,1",
                                     "0.5-1.0,3,1.65,2"};
    RecordReport rep = record_report(races, 1);
    EXPECT_EQ(record_lines(rep), want);
    EXPECT_NEAR(rep.fit.beta, std::log(2.0) / 10, 1e-12);
    EXPECT_EQ(rep.bin_beta, default_beta);

    // No top pick with a price: no roi line.
    for (RaceOutcome& r : races)
        for (RunnerOutcome& d : r.runners) d.price = 1.0;
    std::vector<std::string> lines = record_lines(record_report(races, 1));
    EXPECT_EQ(lines[6], "roi_bets: 0");
    EXPECT_EQ(lines[7], "beta: 0.0693147");
    EXPECT_EQ(bins_of(lines), std::vector<std::string>(want.end() - 7, want.end()));
}

TEST(FairOdds, TheLineUsesTheFitFromThirtyRaces) {
    BetaFit converged{FitStatus::converged, 0.04, 0.01, -10, 5};
    BetaFit diverging{FitStatus::diverging, INFINITY, INFINITY, 0, 0};
    EXPECT_EQ(line_beta(29, converged), default_beta);
    EXPECT_EQ(line_beta(30, converged), 0.04);
    EXPECT_EQ(line_beta(500, diverging), default_beta);
}

}  // namespace
