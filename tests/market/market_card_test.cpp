#include "market/market_card.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/ranking.h"
#include "market/market_report.h"

namespace {

std::vector<DogRecord> field(const std::vector<std::pair<int, std::string>>& dogs) {
    std::vector<DogRecord> out;
    for (const auto& [box, name] : dogs) {
        DogRecord d;
        d.box = static_cast<int16_t>(box);
        d.dog_name = name;
        out.push_back(d);
    }
    return out;
}

// A runner is named by its box alone while its box is its own; boxes that
// repeat add what tells their dogs apart.
TEST(RunnerLabels, EachRunnerOfAFieldIsNamedOnce) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> dogs;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"eight boxes", {{1, "Rex Ruler"}, {8, "Ivy Hill"}, {5, "Sam"}}, {"1", "8", "5"}},
        {"two in a box: initials", {{8, "Rex Ruler"}, {3, "Sam"}, {8, "Ivy Hill"}}, {"8RR", "3", "8IH"}},
        {"initials that agree: first letters", {{8, "Swift Rex"}, {8, "Swift Ray"}, {2, "Ann"}},
         {"8SwiftRe", "8SwiftRa", "2"}},
        {"a name that begins another", {{4, "Rex"}, {4, "Rex Two"}}, {"4R", "4RT"}},
        {"the box written into the name", {{1, "1 Velvet Rocket"}, {1, "Velvet Lady"}}, {"1VR", "1VL"}},
        {"the same name twice: the places", {{6, "Ivy"}, {2, "Bo"}, {6, "Ivy"}}, {"6#1", "2", "6#3"}},
        {"no letters at all", {{7, ""}, {7, "  "}}, {"7#1", "7#2"}},
        {"three in a box", {{1, "Ann Bee"}, {1, "Ann Cee"}, {1, "Bob"}}, {"1AB", "1AC", "1B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> labels = runner_labels(field(c.dogs));
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    }
}

// The bets of a field of ten (boxes 1 and 2 twice) name every runner
// uniquely, and the label column widens to the widest label.
TEST(RunnerLabels, ExoticsOfTenDogs) {
    RaceExotics x;
    x.ranked = field({{1, "Rex Ruler"}, {1, "Ivy Hill"}, {8, "Sam"}, {2, "Bo Peep"}, {2, "Bo Diddley"}});
    market::Exotic f, t;
    f.order = {0, 1};
    t.order = {3, 4, 2};
    x.forecasts = {f};
    x.tricasts = {t};
    EXPECT_EQ(exotic_label(x, f), "1RR-1IH");
    EXPECT_EQ(exotic_label(x, t), "2BP-2BD-8");
    EXPECT_EQ(exotic_label_width(x, x.forecasts, 8), 8);
    EXPECT_EQ(exotic_label_width(x, x.tricasts, 8), 9);
}

// A race of four, ranked by rating 1, and the form model's chances of its
// dogs, which put them the other way round.
RaceData model_race() {
    RaceData race;
    race.track_name = "Aston";
    race.race_date = "06/22/21";
    const double prices[] = {2.5, 3.5, 6, 9};
    for (int b = 1; b <= 4; ++b) {
        DogRecord d;
        d.box = static_cast<int16_t>(b);
        d.dog_name = "Dog " + std::to_string(b);
        d.rating1 = static_cast<float>(110 - 10 * b);
        d.result.price = prices[b - 1];
        race.dogs.push_back(d);
    }
    return race;
}
const std::vector<double> model_p = {0.1, 0.2, 0.3, 0.4};

market::MarketFits model_fits(bool blend) {
    market::MarketFits fits;
    fits.form_model = true;
    fits.rating_beta = 1;
    fits.counted_races = 400;
    if (blend) {
        fits.blend.status = FitStatus::converged;
        fits.blend.races = 400;
        fits.blend.beta = 0.5;
        fits.blend.gamma = 0.5;
        fits.blend.log_likelihood = -700;
        fits.power.status = FitStatus::converged;
        fits.power.log_likelihood = -710;
    }
    return fits;
}

// Without a blend the line in force is the model's chance itself: the card's
// fair columns, the stakes and the places are on it, and the texts say the
// model's.
TEST(ModelLine, WithoutABlendTheLineIsTheModelsChance) {
    const RaceData race = model_race();
    const market::MarketFits fits = model_fits(false);
    const RaceExotics x = race_exotics(race, fits, model_p);
    ASSERT_EQ(x.win.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(x.win[i], model_p[i], 1e-12) << i;
    EXPECT_NE(race_exotics(race, fits).win, x.win);  // the formula's rating on beta 1 is another line
    EXPECT_EQ(x.forecasts.front().order, (std::vector<int>{3, 2}));  // the model's favourite first

    // The card: the formula's fair columns on its own beta, then the model's.
    const std::vector<std::string> card = market_card_lines(race, fits, model_p, 0.05);
    const std::vector<std::string> formula_card = card_lines(race, {true, 0.05});
    ASSERT_EQ(card.size(), formula_card.size());
    EXPECT_EQ(card[1], std::string(rank_header) + fair_header + model_header);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(card[i + 2], formula_card[i + 2] + fair_columns(model_p[i])) << card[i + 2];
    }

    const market::StakeSettings settings{100, 0.25, 0.05, 0};
    const std::vector<std::string> stakes = stake_lines(race, fits, settings, model_p);
    EXPECT_EQ(stakes[1].rfind("Stakes on the model's line: bank 100.00", 0), 0u) << stakes[1];
    const std::vector<double> want = market::kelly_stakes(model_p, {2.5, 3.5, 6, 9}, settings);
    for (std::size_t i = 0; i < 4; ++i) {
        char stake[32], text[80];
        std::snprintf(stake, sizeof stake, "%.2f", want[i]);
        std::snprintf(text, sizeof text, "%3d Dog %-24d %10s", static_cast<int>(i + 1), static_cast<int>(i + 1),
                      want[i] > 0 ? stake : "-");
        EXPECT_EQ(stakes[2 + i], text);
    }

    EXPECT_EQ(win_line_source(fits, false), "Model only: 0 priced races here, 30 needed for a blend.");
    EXPECT_EQ(exotics_lines(race, fits, model_p)[1], "Model only: 0 priced races here, 30 needed for a blend.");
    EXPECT_EQ(model_outcome(race_outcome(race), model_p).runners[2].rating, std::log(0.3));
}

// With a blend the line is exp(beta ln p + gamma ln q) over the field; a dog
// without a price takes it back to the model's chance; a blend the board
// explains is not staked on, in the model's words.
TEST(ModelLine, TheBlendIsOnLnPModel) {
    RaceData race = model_race();
    market::MarketFits fits = model_fits(true);
    double over = 0;
    for (const DogRecord& d : race.dogs) over += 1 / d.result.price;
    std::vector<double> want;
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        want.push_back(std::exp(0.5 * std::log(model_p[i]) + 0.5 * std::log(1 / race.dogs[i].result.price / over)));
        sum += want.back();
    }
    const RaceExotics x = race_exotics(race, fits, model_p);
    EXPECT_TRUE(x.blend);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(x.win[i], want[i] / sum, 1e-12) << i;
    const RaceStakes st = race_stakes(model_outcome(race_outcome(race), model_p), fits, {});
    EXPECT_EQ(st.no_bet, "");
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(st.line[i], want[i] / sum, 1e-12) << i;

    // The card: the formula's fair columns, the model's blend, the model's chance.
    const std::vector<std::string> card = market_card_lines(race, fits, model_p, 0.05);
    EXPECT_EQ(card[1], std::string(rank_header) + fair_header + blend_header + model_header);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string& line = card[i + 2];
        EXPECT_EQ(line.rfind(card_lines(race, {true, 0.05})[i + 2], 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 15), fair_columns(model_p[i])) << line;
        EXPECT_NEAR(std::stod(line.substr(line.size() - 31, 8)), want[i] / sum, 0.0006) << line;
    }

    fits.power.log_likelihood = -700.5;  // LR 1: the model adds nothing
    EXPECT_EQ(race_stakes(model_outcome(race_outcome(race), model_p), fits, {}).no_bet,
              "the model adds nothing to the board: LR 1.0 on 400 races");

    race.dogs[1].result.price = 0;
    const RaceExotics unpriced = race_exotics(race, fits, model_p);
    EXPECT_FALSE(unpriced.blend);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(unpriced.win[i], model_p[i], 1e-12) << i;
    EXPECT_EQ(win_line_source(fits, false), "Model only: a dog of this race has no price.");
    EXPECT_EQ(market::blend_source(fits).rfind("Blend: beta 0.5", 0), 0u);
}

}  // namespace
