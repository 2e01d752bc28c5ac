// The form model's fit: known coefficients found again on races drawn from
// a conditional logit, the standards of the training races, the ridge's
// choice, and the model file read back rating as the fit reported.
#include "fitting/form_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/test_support.h"

using namespace fitting;

namespace {

// Races of eight runners whose winner is drawn from exp(sum beta_f x_f);
// the features of `used` drawn as mean + sd x N(0, 1), the others missing.
struct Drawn {
    std::vector<int> used{f_speed_mean, f_early_sectional, f_box};
    std::vector<double> beta{0.4, -0.6, 1.5};  // per raw unit
    std::vector<double> mean{-1.0, 2.0, 0.0}, sd{2.0, 1.0, 0.3};
};

std::vector<ModelRace> drawn_races(const Drawn& d, int count, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<ModelRace> races;
    for (int k = 0; k < count; ++k) {
        ModelRace race;
        race.day = 1000 + k / 20;
        std::vector<double> strength;
        double total = 0;
        for (int j = 0; j < 8; ++j) {
            ModelRunner r;
            r.x.fill(NAN);
            r.box = j + 1;
            double u = 0;
            for (std::size_t f = 0; f < d.used.size(); ++f) {
                const double x = d.mean[f] + d.sd[f] * normal(gen);
                r.x[d.used[f]] = static_cast<float>(x);
                u += d.beta[f] * x;
            }
            r.x[f_no_form] = 0;
            total += strength.emplace_back(std::exp(u));
            race.runners.push_back(r);
        }
        double pick = unit(gen) * total;
        std::size_t w = 0;
        while (w + 1 < strength.size() && (pick -= strength[w]) > 0) ++w;
        int place = 2;
        for (std::size_t j = 0; j < race.runners.size(); ++j) race.runners[j].finish = j == w ? 1 : place++;
        races.push_back(std::move(race));
    }
    return races;
}

TEST(FormModelFit, KnownCoefficientsAreFoundAgain) {
    const Drawn d;
    const std::vector<ModelRace> races = drawn_races(d, 4000);
    // With the grid's lightest ridge, each within three standard errors.
    const PlainFit plain = fit_on(races, 1e-4);
    EXPECT_EQ(plain.fit.status, stats::Status::converged);
    for (std::size_t f = 0; f < d.used.size(); ++f) {
        const int k = d.used[f];
        // Standardised on the races: the coefficient per raw unit is the
        // coefficient over the feature's sd.
        EXPECT_NEAR(plain.model.sd[k], d.sd[f], 0.05 * d.sd[f]) << feature_name(k);
        EXPECT_NEAR(plain.model.mean[k], d.mean[f], 0.05 + 0.05 * std::abs(d.mean[f])) << feature_name(k);
        const double raw = plain.model.coefficient[k] / plain.model.sd[k];
        const double se = plain.model.se[k] / plain.model.sd[k];
        EXPECT_EQ(plain.model.se_note[k], "") << feature_name(k);
        EXPECT_LT(std::abs(raw - d.beta[f]), 3 * se) << feature_name(k) << " " << raw << " se " << se;
    }

    // The whole fit: split, ridge chosen, each feature's worth on the test races.
    const ModelFit fit = fit_form_model(races, ModelFitOptions{});
    ASSERT_EQ(fit.error, "");
    EXPECT_EQ(fit.status, stats::Status::converged);
    EXPECT_EQ(fit.training + fit.test, 4000);
    for (std::size_t f = 0; f < d.used.size(); ++f) {
        const int k = d.used[f];
        EXPECT_GT(fit.model.coefficient[k] * d.beta[f], 0) << feature_name(k);
        EXPECT_GT(fit.lost[k], 5) << feature_name(k);  // each carries information on the test races
    }
    // A feature that never varies is held at 0 and said to be.
    EXPECT_EQ(fit.model.coefficient[f_market], 0);
    EXPECT_EQ(fit.model.se_note[f_market], "fixed");
    // The model beats chance on the test races; the formula (every rating 0) does not.
    EXPECT_GT(fit.model_test.pseudo_r2, 0.1);
    EXPECT_NEAR(fit.formula_test.pseudo_r2, 0, 1e-9);
    // The ridge's trials run down to 1e-4.
    ASSERT_EQ(fit.ridge_trials.size(), std::size(model_ridge_weights));
    EXPECT_EQ(fit.ridge_trials.back().first, 1e-4);
}

TEST(FormModelFit, TheSplitAndTooFewRaces) {
    const std::vector<ModelRace> races = drawn_races(Drawn{}, 400);
    ModelFitOptions o;
    o.leave_out = false;
    o.split = history::iso_date(1000 + 300 / 20);
    ModelFit fit = fit_form_model(races, o);
    ASSERT_EQ(fit.error, "");
    EXPECT_EQ(fit.training, 300);
    EXPECT_EQ(fit.test, 100);
    o.split = history::iso_date(1000 + 2);
    fit = fit_form_model(races, o);
    EXPECT_NE(fit.error.find("too few races to fit: 40 before"), std::string::npos) << fit.error;
    EXPECT_NE(fit_form_model({}, o).error.find("no race to fit"), std::string::npos);
}

TEST(FormModelFile, ReadBackItRatesAsTheFitReported) {
    ScratchFolder folder;
    const std::vector<ModelRace> races = drawn_races(Drawn{}, 1000);
    ModelFitOptions o;
    o.leave_out = false;
    const ModelFit fit = fit_form_model(races, o);
    ASSERT_EQ(fit.error, "");
    ASSERT_TRUE(write_model_file("FORM.CSV", fit.model));
    Result<FormModel> back = read_model_file("FORM.CSV");
    ASSERT_TRUE(back) << back.error;
    const std::span<const ModelRace> test = std::span(races).subspan(static_cast<std::size_t>(fit.training));
    EXPECT_EQ(model_record(*back, test).log_likelihood, fit.model_test.log_likelihood);
    EXPECT_EQ(back->se_note[f_market], "fixed");
    EXPECT_EQ(model_file_text(*back), model_file_text(fit.model));

    // A coefficient a diverging fit left infinite is never written.
    FormModel diverged = fit.model;
    diverged.coefficient[f_box] = INFINITY;
    const Result<> refused = write_model_file("FORM.CSV", diverged);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("the coefficient of box is not a finite number"), std::string::npos) << refused.error;
    EXPECT_TRUE(read_model_file("FORM.CSV"));  // the file as it was
}

TEST(FormModelFile, AFaultyFileIsRefusedWithItsLine) {
    const std::string head = "feature,mean,sd,coefficient,se\n";
    const struct {
        std::string text, error;
    } cases[] = {
        {head + "speed,0,1,0.5,0.1\n", "line 2: no feature \"speed\""},
        {head + "box,0,1,0.5,0.1\nbox,0,1,0.5,0.1\n", "line 3: the feature \"box\" is given twice"},
        {head + "box,x,1,0.5,0.1\n", "line 2: mean: not a number"},
        {head + "box,0,-1,0.5,0.1\n", "line 2: sd: not a number of 0 or more"},
        {head + "box,0,1,0.5,wide\n", "line 2: se: not a number"},
        {"feature,mean,sd,coefficient\nbox,0,1,0.5\n", "line 1: no column \"se\""},
        {head, "no feature in the file"},
    };
    for (const auto& c : cases) {
        const Result<FormModel> m = parse_model_file(c.text);
        EXPECT_FALSE(m) << c.text;
        EXPECT_NE(m.error.find(c.error), std::string::npos) << m.error;
    }
    // A feature left out of the file counts for nothing.
    const Result<FormModel> m = parse_model_file(head + "box,0.5,2,1.5,at bound\n");
    ASSERT_TRUE(m) << m.error;
    EXPECT_EQ(m->coefficient[f_box], 1.5);
    EXPECT_EQ(m->coefficient[f_market], 0);
    EXPECT_EQ(m->se_note[f_box], "at bound");
    std::array<float, feature_count> x{};
    x.fill(NAN);
    x[f_box] = 2.5;
    EXPECT_DOUBLE_EQ(model_score(*m, x), 1.5 * (2.5 - 0.5) / 2);
}

// A file edited by hand to coefficients past any fitted one (or an sd so
// small that a standard value overflows) still rates a field: the scores
// stay finite and the chances add to 1; a dog the box puts last gets none,
// and the two whose terms both reach the most a term counts share the race.
TEST(FormModelFile, HugeCoefficientsStillGiveChances) {
    const std::string head = "feature,mean,sd,coefficient,se\n";
    const Result<FormModel> m =
        parse_model_file(head + "box,0,1,1e308,fixed\nmarket,0,1e-300,-1e308,fixed\n");
    ASSERT_TRUE(m) << m.error;
    std::vector<std::array<float, feature_count>> field(3);
    for (std::size_t k = 0; k < field.size(); ++k) {
        field[k].fill(NAN);
        field[k][f_box] = static_cast<float>(k);
        field[k][f_market] = 1;                    // every market term overflows alike
    }
    const std::vector<double> p = model_chances(*m, field);
    ASSERT_EQ(p.size(), 3u);
    double sum = 0;
    for (double c : p) {
        EXPECT_TRUE(std::isfinite(c)) << c;
        sum += c;
    }
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_LT(p[0], 1e-12);
    EXPECT_NEAR(p[1], 0.5, 1e-12);
    EXPECT_NEAR(p[2], 0.5, 1e-12);
}

}  // namespace
