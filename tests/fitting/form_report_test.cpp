// The form model's record over the history: the walk-forward's monthly
// refits see nothing of the month they rate nor of anything later.
#include "fitting/form_report.h"

#include "fitting/form_card.h"

#include <gtest/gtest.h>

#include <cctype>

#include "tests/history/history_fixture.h"
#include "tools/form_history.h"

using namespace fitting;

namespace {

struct FormReportTest : HistoryTest {
    history::DaySpan span;
    void SetUp() override {
        HistoryTest::SetUp();
        form_history::Options o;
        o.runs = 12000;
        o.races_per_meeting = 3;  // about 250 days
        ASSERT_EQ(import(form_history::history_csv(o)).refused, 0);
        span = *history::history_days(*db);
    }
    ModelReport report(int32_t first, int32_t last, const std::optional<FormModel>& model = std::nullopt) {
        Result<history::RunsSnapshot> h = history::load_runs(*db, tables, last);
        EXPECT_TRUE(h) << h.error;
        const ModelRaces races = model_races(*h, nullptr, span.first, last);
        ModelReportOptions o;
        o.model = model;
        o.first_day = first;
        o.last_day = last;
        return model_report(races.races, races.unclassed, o);
    }
    // Runs of the history's dogs on a day, winning in record times.
    void plant(int32_t on) {
        const std::string date = history::iso_date(on);
        std::string rows = "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,price\n";
        for (int k = 0; k < 8; ++k)
            rows += date + ",Aston,99,400m,A1," + std::to_string(k + 1) + ",Form Dog " + std::to_string(k) + "," +
                    std::to_string(k + 1) + ",20.0" + std::to_string(k) + ",3.00,11,1.50\n";
        ASSERT_EQ(import(rows).refused, 0);
    }
};

std::vector<double> ratings(const ModelReport& r, int32_t before_day) {
    std::vector<double> out;
    for (const RaceOutcome& race : r.races)
        if (race.day < before_day)
            for (const RunnerOutcome& d : race.runners) out.push_back(d.rating);
    return out;
}

TEST_F(FormReportTest, RunsPlantedAfterAWindowLeaveItsRecordUnchanged) {
    const int32_t first = span.first + 100, last = span.last - 30;
    const ModelReport before = report(first, last);
    ASSERT_GT(before.refits, 0);
    const std::vector<std::string> lines = model_report_lines(before, market::ReportOptions{});
    plant(last + 1);
    plant(span.last + 5);
    const ModelReport after = report(first, last);
    EXPECT_EQ(model_report_lines(after, market::ReportOptions{}), lines);
    EXPECT_EQ(ratings(after, last + 1), ratings(before, last + 1));
}

TEST_F(FormReportTest, ARunPlantedInAMonthChangesNoRatingBeforeIt) {
    const int32_t first = span.first + 100, last = span.last;
    const int32_t planted = span.first + 160;
    const ModelReport before = report(first, last);
    plant(planted);
    const ModelReport after = report(first, last);
    // Every race before the planted day is rated as it was: neither the
    // month's refit nor any earlier form sees it.
    EXPECT_EQ(ratings(after, planted), ratings(before, planted));
    // Later races see it.
    EXPECT_NE(ratings(after, last + 1), ratings(before, last + 1));
}

TEST_F(FormReportTest, AModelGivenRatesEveryRaceAndTheWalkForwardRefitsMonthly) {
    const ModelReport walked = report(span.first, span.last);
    // Months before 50 earlier races are unrated; one refit per later month.
    EXPECT_GT(walked.unrated, 0);
    EXPECT_GE(walked.refits, (span.last - span.first) / 31 - 1);
    EXPECT_EQ(walked.not_converged, 0);
    FormModel plain;
    const ModelReport given = report(span.first, span.last, plain);
    EXPECT_EQ(given.unrated, 0);
    EXPECT_EQ(given.refits, 0);
    // With every coefficient 0 each dog's chance is one in its field's.
    for (const RaceOutcome& race : given.races)
        for (const RunnerOutcome& d : race.runners) EXPECT_NEAR(d.rating, -std::log(double(race.runners.size())), 1e-12);
    const std::vector<std::string> lines = model_report_lines(walked, market::ReportOptions{});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "model_refits: " + std::to_string(walked.refits)), lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("beta:", 0) == 0; }),
              0);
}

TEST_F(FormReportTest, ACardRaceIsRatedAsTheRecordRatesThatRace) {
    Result<history::RunsSnapshot> h = history::load_runs(*db, tables, span.last);
    ASSERT_TRUE(h) << h.error;
    const ModelRaces races = model_races(*h, nullptr, span.first, span.last);
    const PlainFit fit = fit_on(races.races, 1e-3);
    // A late race of the history, its dogs named as a card names them (any case).
    const ModelRace& race = races.races[races.races.size() - 5];
    CardRace card;
    card.track = "  " + race.track + " ";
    card.day = race.day;
    for (const history::SnapshotRace& r : h->races)
        if (r.day == race.day && r.race_key == race.race_key && h->track_name.at(r.track_id) == race.track)
            card.distance = r.distance, card.race_class = r.race_class;
    ASSERT_GT(card.distance, 0);
    std::vector<std::array<float, feature_count>> field;
    for (const ModelRunner& r : race.runners) {
        std::string upper = r.dog;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        card.runners.push_back({r.box, upper, false});
        field.push_back(r.x);
    }
    const std::vector<double> want = model_chances(fit.model, field);
    const Result<std::vector<double>> got = model_card_chances(*db, tables, fit.model, card);
    ASSERT_TRUE(got) << got.error;
    ASSERT_EQ(got->size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR((*got)[k], want[k], 1e-6) << k;
    // A scratched dog has no chance; the others share it all.
    card.runners[0].scratched = true;
    const Result<std::vector<double>> less = model_card_chances(*db, tables, fit.model, card);
    ASSERT_TRUE(less);
    EXPECT_EQ((*less)[0], 0);
    double sum = 0;
    for (double p : *less) sum += p;
    EXPECT_NEAR(sum, 1, 1e-12);
}

}  // namespace
