// The form model on a generated history where pace, ability and boxes
// decide (tools/form_history.h): the features read them, the fit finds
// each with its sign and the model predicts the later races far better
// than the formula does.
#include <gtest/gtest.h>

#include "engine/formula.h"
#include "fitting/form_model.h"
#include "tests/history/history_fixture.h"
#include "tools/form_history.h"

using namespace fitting;

namespace {

struct FormHistoryTest : HistoryTest {
    ModelRaces races;
    void SetUp() override {
        HistoryTest::SetUp();
        form_history::Options o;
        o.runs = 20000;
        ASSERT_EQ(import(form_history::history_csv(o)).refused, 0);
        const history::DaySpan span = *history::history_days(*db);
        Result<history::RunsSnapshot> h = history::load_runs(*db, tables, span.last);
        ASSERT_TRUE(h) << h.error;
        const FormulaSet set = default_formula_set();
        races = model_races(*h, &set, span.first, span.last);
    }
};

TEST_F(FormHistoryTest, TheFitFindsPaceAbilityAndBoxes) {
    ASSERT_EQ(races.error, "");
    EXPECT_EQ(races.unclassed, 0);
    const ModelFit fit = fit_form_model(races.races, ModelFitOptions{});
    ASSERT_EQ(fit.error, "");
    EXPECT_EQ(fit.status, stats::Status::converged);
    // Faster figures, earlier pace, a better box and the market's earlier
    // opinion each raise a dog's chance; a later first bend lowers it.
    EXPECT_GT(fit.model.coefficient[f_speed_mean] + fit.model.coefficient[f_speed_best], 0);
    EXPECT_GT(fit.model.coefficient[f_early_sectional], 0);
    EXPECT_GT(fit.model.coefficient[f_box], 0);
    EXPECT_GT(fit.model.coefficient[f_market], 0);
    for (int f : {f_speed_mean, f_early_sectional, f_box, f_market}) EXPECT_GT(fit.lost[f], 0) << feature_name(f);
    EXPECT_GT(fit.model_test.pseudo_r2, 0.1);
    EXPECT_GT(fit.model_test.pseudo_r2, fit.formula_test.pseudo_r2 + 0.05);
    EXPECT_GT(fit.model_test.top_pick_win_rate, fit.formula_test.top_pick_win_rate);
}

}  // namespace
