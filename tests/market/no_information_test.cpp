// Fits the data cannot support are reported as not fitted, with the reason,
// and the line falls back as it does with too few races: every price equal
// (the board says nothing, the blend's gamma has no information), and win
// lines nearly equal in every field (the discounts have none).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "market/blend.h"
#include "market/harville.h"
#include "market/market_record.h"
#include "market/market_report.h"
#include "tools/market_races.h"

namespace {

std::map<std::string, std::string> values_of(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> v;
    for (const std::string& l : lines)
        if (l.find(": ") != std::string::npos) v[l.substr(0, l.find(": "))] = l.substr(l.find(": ") + 2);
    return v;
}

TEST(NoInformation, EveryPriceEqualLeavesTheBlendUnfitted) {
    std::vector<RaceOutcome> races = market_races::generated_races({}, 200, 4);
    for (RaceOutcome& race : races)
        for (RunnerOutcome& r : race.runners) r.price = 6;
    const market::BlendFit b = market::fit_blend(races);
    EXPECT_EQ(b.status, FitStatus::flat);
    EXPECT_EQ(b.estimate[1], stats::Estimate::no_information);
    EXPECT_FALSE(market::blend_in_use(b));
    const market::MarketFits fits = market::fit_market(races, default_beta);
    const auto v = values_of(market::market_lines(fits, market::market_figures(races, fits)));
    EXPECT_EQ(v.at("blend_fit"), "not fitted (no information)");
    EXPECT_EQ(v.at("blend_gamma_se"), "no information");
    EXPECT_EQ(market::blend_source(fits), "Rating only: the blend's fit of 200 priced races is flat: the prices carry no information.");
    // The line falls back to the rating alone.
    EXPECT_EQ(market::win_line(races[0], fits), fair_probabilities(races[0], default_beta));
}

TEST(NoInformation, NearlyEqualLinesLeaveTheDiscountsUnfitted) {
    std::vector<market::PlacedField> fields;
    for (const RaceOutcome& race : market_races::generated_races({}, 200, 8)) {
        market::PlacedField f;
        ASSERT_EQ(market::first_three_of(race, f.placed), market::FirstThree::known);
        // Every dog within a part in a thousand of an even share.
        f.p.assign(race.runners.size(), 1.0 / race.runners.size());
        for (std::size_t i = 0; i < f.p.size(); ++i) f.p[i] *= 1 + 1e-4 * std::sin(double(i * 7 + f.placed[0]));
        fields.push_back(f);
    }
    const market::HarvilleFit h = market::fit_discounts(fields);
    EXPECT_EQ(h.races, 200);
    EXPECT_NE(h.l2_status, FitStatus::converged);
    EXPECT_FALSE(market::discounts_fitted(h));
    const market::Discounts d = market::discounts_in_use(h);
    EXPECT_EQ(d.l2, 0.81);
    EXPECT_EQ(d.l3, 0.65);
    market::MarketFits fits;
    fits.harville = h;
    EXPECT_NE(market::discounts_fault(h), "");
    EXPECT_NE(market::discount_source(fits).find("is not used: l2: "), std::string::npos) << market::discount_source(fits);
}

}  // namespace
