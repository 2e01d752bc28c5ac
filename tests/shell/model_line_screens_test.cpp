// The Fair Odds Line and the forecasts and tricasts on the form model's
// line: with a model chosen (model.cfg) and HISTORY.DB in the folder, the
// chance columns are the model's, the blend and the stakes on its line, the
// places on its win line, and row 2 names the model; cleared, the screens
// are the formula's again; a model or a history that cannot be read is said
// and the formula's lines are used; ESC on the reading goes back.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/card.h"
#include "engine/ranking.h"
#include "fitting/form_card.h"
#include "fitting/form_model.h"
#include "fitting/history_line.h"
#include "fitting/model_line.h"
#include "history/history.h"
#include "history/snapshot.h"
#include "market/kelly.h"
#include "market/market_card.h"
#include "market/market_report.h"
#include "platform/dosfile.h"
#include "racefile/racefile.h"
#include "results/race_lines.h"
#include "results/result_exotics.h"
#include "results/result_fair.h"
#include "runtime/numtext.h"
#include "shell_fixture.h"
#include "tools/form_history.h"

namespace {

std::string figure(const char* pattern, double v) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, v);
    return text;
}

struct ModelLineScreens : ShellTest {
    RaceData field;                   // the race put in memory
    std::vector<DogRecord> ranked;    // its dogs ranked
    std::vector<double> p;            // each ranked dog's chance under the model
    fitting::ModelLine line;          // the model's line of the race's day
    const double prices[8] = {3.5, 4, 6, 9, 12, 15, 21, 30};

    void SetUp() override {
        ShellTest::SetUp();
        fitting::forget_model_lines();
        fitting::forget_model_chances();
        fitting::forget_history_lines();
        copy_data_file("GRADES.CSV");
        copy_data_file("COMMENTS.CSV");
        form_history::Options o;
        o.runs = 12000;
        o.races_per_meeting = 3;
        {
            Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
            ASSERT_TRUE(h) << h.error;
            const history::RunsText t{"runs.csv", form_history::history_csv(o)};
            ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *history::load_tables()).refused, 0);
        }
        // The model fitted on the whole history, saved and chosen.
        const history::Tables tables = *history::load_tables();
        Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
        ASSERT_TRUE(h) << h.error;
        const history::DaySpan span = *history::history_days(**h);
        const history::RunsSnapshot all = *history::load_runs(**h, tables, span.last);
        const fitting::ModelRaces races = fitting::model_races(all, nullptr, span.first, span.last);
        fitting::ModelFitOptions fit_options;
        fit_options.leave_out = false;
        const fitting::ModelFit fit = fitting::fit_form_model(races.races, fit_options);
        ASSERT_EQ(fit.error, "");
        ASSERT_TRUE(fitting::write_model_file("FORM.CSV", fit.model));
        write_file("model.cfg", "FORM.CSV\r\n");

        // A race at Aston two thirds of the way through the history, of
        // eight of its dogs, on the board's prices.
        const int32_t day = span.first + (span.last - span.first) * 2 / 3;
        copy_data_file("Y930823E.RA2");
        field = *parse_race(read_file("Y930823E.RA2"), "Y930823E.RA2").race;
        ASSERT_EQ(field.dogs.size(), 8u);
        field.track_name = "Aston";
        field.race_date = history::mmddyy_date(day);
        for (std::size_t d = 0; d < 8; ++d) {
            field.dogs[d].dog_name = std::to_string(field.dogs[d].box) + " Form Dog " + std::to_string(11 * d + 3);
            field.dogs[d].result.price = prices[d];
        }
        field.has_result = true;
        ranked = rank_race(field).dogs;

        // What the screens must show, worked out here: the chances from
        // the history's runs before the day, the line on its races before it.
        fitting::CardRace card;
        card.track = "Aston";
        card.day = day;
        for (const DogRecord& d : ranked) {
            if (card.race_class == 0) card.race_class = static_cast<int>(d.race_class);
            card.runners.push_back(fitting::CardRunner{d.box, rtrim(d.dog_name).substr(d.dog_name.find(" ") + 1), false});
        }
        const history::RunsSnapshot before = *history::load_runs(**h, tables, day - 1);
        p = fitting::model_card_chances(before, fit.model, card);
        line = fitting::model_line(before, fit.model, day);
        ASSERT_GE(line.races, 100);
        ASSERT_TRUE(market::blend_in_use(line.fits.blend));
    }
    void TearDown() override {
        fitting::forget_model_lines();
        fitting::forget_model_chances();
        fitting::forget_history_lines();
        ShellTest::TearDown();
    }

    // The race in memory, ranked.
    std::function<void()> put_in_memory(const RaceData& race) {
        return [race] {
            commit_race(race);
            SORTDOGS();
            BUILDRNK();
        };
    }

    std::string lines_source() const {
        return "Lines of the form model FORM.CSV, fitted on " + market::count_text(line.races) +
               " history races to " + history::mmddyy_date(line.last_day) + ".";
    }

    // The blended line, worked out from the fits' beta and gamma on ln p
    // and the board's ln chance.
    std::vector<double> blended() const {
        double over = 0;
        for (double price : prices) over += 1 / price;
        std::vector<double> b;
        double sum = 0;
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            const double q = (1 / ranked[i].result.price) / over;
            b.push_back(std::exp(line.fits.blend.beta * std::log(p[i]) + line.fits.blend.gamma * std::log(q)));
            sum += b.back();
        }
        for (double& v : b) v /= sum;
        return b;
    }
};

}  // namespace

// The market layout, cell by cell: Rtg the formula's rating 1, Mdl % and
// Fair the model's chance, Mkt % the board's, Blend on ln p_model, the
// stakes on the blend; row 2 names the model and the races of its line.
TEST_F(ModelLineScreens, TheFairOddsLineIsTheModels) {
    const std::vector<double> b = blended();
    double over = 0;
    for (double price : prices) over += 1 / price;
    std::vector<double> board_prices;
    for (const DogRecord& d : ranked) board_prices.push_back(d.result.price);
    const std::string no_bet = market::no_bet_reason(line.fits, true);
    const std::vector<double> stakes =
        no_bet.empty() ? market::kelly_stakes(b, board_prices, {}) : std::vector<double>(8, 0);
    const auto shows_the_model = [&] {
        EXPECT_EQ(trim(row_text(2)), lines_source());
        EXPECT_NE(row_text(4).find(market_model_header), std::string::npos) << row_text(4);
        for (std::size_t i = 0; i < 8; ++i) {
            const int row = 6 + static_cast<int>(i);
            const DogRecord& d = ranked[i];
            std::string name = shown_name(d).substr(0, 14);
            name.resize(14, ' ');
            EXPECT_EQ(text_at(row, 2, 2), figure("%2.0f", static_cast<double>(d.box)));
            EXPECT_EQ(text_at(row, 5, 14), name);
            EXPECT_EQ(text_at(row, 20, 3), figure("%3.0f", static_cast<double>(std::lround(d.rating1))));
            EXPECT_EQ(text_at(row, 24, 5), figure("%5.1f", 100 * p[i])) << i;
            EXPECT_EQ(text_at(row, 30, 6), fair_price_text(p[i], 6)) << i;
            EXPECT_EQ(text_at(row, 37, 5), figure("%5.1f", 100 * (1 / d.result.price) / over)) << i;
            EXPECT_EQ(text_at(row, 43, 6), figure("%6.1f", 100 * b[i])) << i;
            EXPECT_EQ(text_at(row, 50, 6), fair_price_text(b[i], 6)) << i;
            EXPECT_EQ(text_at(row, 57, 7), figure("%7.2f", d.result.price)) << i;
            EXPECT_EQ(text_at(row, 65, 6), signed_percent(d.result.price * b[i] - 1, 6)) << i;
            EXPECT_EQ(text_at(row, 72, 8), stakes[i] > 0 ? figure("%8.2f", stakes[i]) : std::string(8, ' ')) << i;
        }
        EXPECT_EQ(trim(row_text(21)), market::blend_source(line.fits, "\xF1"));
        EXPECT_EQ(trim(row_text(22)).rfind(no_bet.empty() ? "Stakes: " : "No bet: the model adds nothing", 0), 0u)
            << row_text(22);
        EXPECT_EQ(trim(row_text(23)), "Fair = 1 / chance.  Edge = price x blend - 1; * above 0: an OVERLAY.");
    };
    feed.type("1").check(put_in_memory(field)).type("62").check(shows_the_model);
    // Cleared, the Fair Odds Line is the formula's line of the history.
    feed.type(" ").check([] { ASSERT_EQ(std::remove("model.cfg"), 0); }).type("2").check([&] {
        EXPECT_NE(row_text(4).find(market_screen_header), std::string::npos) << row_text(4);
        EXPECT_EQ(trim(row_text(2)).rfind("Lines fitted on ", 0), 0u) << row_text(2);
    });
    feed.type(" 7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A dog without a price: the rating-only layout, its chance the model's.
TEST_F(ModelLineScreens, WithoutTheBoardTheChanceIsTheModels) {
    RaceData unpriced = field;
    unpriced.dogs[3].result.price = 0;
    feed.type("1").check(put_in_memory(unpriced)).type("62").check([&] {
        EXPECT_EQ(trim(row_text(2)), "Chances of the form model FORM.CSV, from the history's runs before " +
                                         unpriced.race_date + ".");
        EXPECT_NE(row_text(4).find(fair_model_header), std::string::npos) << row_text(4);
        for (std::size_t i = 0; i < 8; ++i) {
            const int row = 6 + static_cast<int>(i);
            EXPECT_EQ(text_at(row, 35, 8), figure("  %5.1f%%", 100 * p[i])) << i;
            EXPECT_EQ(text_at(row, 43, 8), figure("  %6.2f", 1 / p[i])) << i;
        }
    });
    feed.type(" 7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// The Fair Odds Line of a field with a dog unpriced shows the model's chance
// alone, so its lines are read without the model's fits (the long part of a
// first reading); the forecasts read them all the same.
TEST_F(ModelLineScreens, AnUnpricedFieldReadsNoFitsForTheFairOddsLine) {
    RaceData unpriced = field;
    unpriced.dogs[3].result.price = 0;
    put_in_memory(unpriced)();
    const RaceLines fair = race_lines(LinesFor::fair_odds);
    EXPECT_FALSE(fair.stopped);
    EXPECT_EQ(fair.model, p);
    EXPECT_EQ(fair.fits.counted_races, 0);
    const RaceLines exotics = race_lines(LinesFor::exotics);
    EXPECT_EQ(exotics.model, p);
    EXPECT_EQ(exotics.fits.blend.beta, line.fits.blend.beta);
}

// The forecasts and tricasts: Win% the model's blend, the places and bets on
// it with the model's line's discounts; row 2 the lines, row 21 the win line.
TEST_F(ModelLineScreens, TheForecastsAreOnTheModelsLine) {
    const std::vector<double> b = blended();
    feed.type("1").check(put_in_memory(field)).type("64").check([&] {
        EXPECT_EQ(trim(row_text(2)), lines_source());
        EXPECT_EQ(trim(row_text(21)), market::blend_source(line.fits, "\xF1"));
        EXPECT_EQ(trim(row_text(22)), "Places: " + market::discount_source(line.fits, "\xF1"));
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(text_at(6 + static_cast<int>(i), 21, 5), figure("%5.1f", 100 * b[i])) << i;
        // The bets: those of the model's win line, not of the formula's.
        const RaceExotics on_model = race_exotics(field, line.fits, p);
        const RaceExotics on_formula = race_exotics(field, market::MarketFits{});
        const std::vector<std::string> bets = exotic_lines(on_model);
        EXPECT_NE(bets, exotic_lines(on_formula));
        for (std::size_t k = 0; k < bets.size(); ++k) EXPECT_TRUE(on_screen(bets[k])) << bets[k];
        EXPECT_EQ(on_model.discounts.l2, market::discounts_in_use(line.fits.harville).l2);
    });
    feed.type(" 7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A chosen model that cannot be read, a model without a history, a history
// that cannot be read: each said, and the formula's lines used.
TEST_F(ModelLineScreens, WhatCannotBeReadIsSaidAndTheFormulasLinesAreUsed) {
    write_file("BROKEN.CSV", "feature,mean,sd,coefficient,se\nspeed,0,1,1,0\n");
    write_file("model.cfg", "BROKEN.CSV\r\n");
    feed.type("1").check(put_in_memory(field)).type("62").check([] {
        EXPECT_TRUE(on_screen("BROKEN.CSV")) << row_text(12);
        EXPECT_TRUE(on_screen("The formula's lines are used.")) << row_text(12);
    });
    feed.type(" ").check([] {
        EXPECT_EQ(trim(row_text(2)).rfind("Lines fitted on ", 0), 0u) << row_text(2);
        EXPECT_NE(row_text(4).find(market_screen_header), std::string::npos) << row_text(4);
    });
    // The model chosen, the history gone.
    feed.type(" ").check([] {
        write_file("model.cfg", "FORM.CSV\r\n");
        std::filesystem::rename("HISTORY.DB", "HISTORY.OLD");
    });
    feed.type("2").check([] {
        EXPECT_TRUE(on_screen("The form model FORM.CSV is rated on the run history HISTORY.DB")) << row_text(12);
    });
    feed.type(" ").check([] {
        EXPECT_TRUE(on_screen("Blend") || on_screen("Beta ")) << row_text(2);
        EXPECT_FALSE(on_screen("form model")) << row_text(2);
        EXPECT_NE(row_text(4).find(market_screen_header), std::string::npos) << row_text(4);
    });
    // A history that is no history.
    feed.type(" ").check([] { write_file("HISTORY.DB", "not a database\n"); });
    feed.type("4").check([] {
        EXPECT_TRUE(on_screen("HISTORY.DB: not a run history")) << row_text(12);
        EXPECT_TRUE(on_screen("The race files of this folder are used.")) << row_text(12);
    });
    feed.type(" ").check([] { EXPECT_FALSE(on_screen("form model")) << row_text(2); });
    feed.type(" 7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// ESC on the model's reading: nothing to show, nothing kept; read again
// whole, the model's line.
TEST_F(ModelLineScreens, EscapeOnTheReadingGoesBack) {
    put_in_memory(field)();
    script.typeahead = true;
    script_key(ESC);
    const RaceLines stopped = race_lines(LinesFor::exotics);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(script.keys.empty());
    const RaceLines read = race_lines(LinesFor::exotics);
    EXPECT_FALSE(read.stopped);
    EXPECT_EQ(read.model, p);
    EXPECT_EQ(read.model_file, "FORM.CSV");
    EXPECT_EQ(read.fits.blend.beta, line.fits.blend.beta);
    EXPECT_EQ("Lines " + read.source + ".", lines_source());
}
