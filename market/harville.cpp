/*
 * Extends a win line to second and third places, ranks the likeliest orders and fits the two
 * discounts from past results. conditional is the step the chances share: forecast_chance
 * multiplies the win chance by it once, and tricast_chance multiplies that result by it again.
 * Dogs are named by their index in p throughout, and a negative entry marks one that does not run.
 * Fitted discounts replace the defaults only through discounts_in_use, which asks discounts_fitted
 * first.
 */
#include "harville.h"

#include <algorithm>
#include <cmath>

#include "logit.h"

namespace market {

namespace {

// The index is tested before the cast, since -1 would become a huge unsigned number. A chance of
// exactly 0 still counts as running here; usable_field is the stricter test.
bool runs(const std::vector<double>& p, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < p.size() && p[static_cast<std::size_t>(i)] >= 0;
}

// p_k^l / sum over the runners but the excluded of p_m^l.
double conditional(const std::vector<double>& p, int k, int not1, int not2, double l) {
    // The caller must have checked that k runs and is not excluded; -1 for not2 matches no dog.
    // With p = 0.5, 0.3, 0.2 and dog 0 out, dog 1 gets 0.3 / 0.5 = 0.6 at l = 1 and about 0.58 at
    // l = 0.81.
    double sum = 0;
    for (int m = 0; m < static_cast<int>(p.size()); ++m)
        if (runs(p, m) && m != not1 && m != not2) sum += std::pow(p[static_cast<std::size_t>(m)], l);
    return sum > 0 ? std::pow(p[static_cast<std::size_t>(k)], l) / sum : 0;
}

bool distinct_runners(const std::vector<double>& p, std::initializer_list<int> dogs) {
    for (int a : dogs) {
        if (!runs(p, a)) return false;
        int same = 0;
        // Each dog matches itself once, so a count above 1 means it is named twice.
        for (int b : dogs) same += a == b;
        if (same > 1) return false;
    }
    return true;
}

std::vector<Exotic> likeliest(std::vector<Exotic> all, int count) {
    // The stable sort keeps equal chances in the order the caller's loops made them.
    std::stable_sort(all.begin(), all.end(), [](const Exotic& a, const Exotic& b) { return a.chance > b.chance; });
    // A negative count also comes through here and leaves an empty list.
    if (static_cast<int>(all.size()) > count) all.resize(static_cast<std::size_t>(std::max(0, count)));
    return all;
}

// The fit of one place's discount: each usable field's runners as rows of
// one feature, ln p, and its first three as the finishing order, of which
// the sets of `place` alone (the dogs placed before it left out).
LogitFit fit_place(const std::vector<PlacedField>& fields, int place) {
    ChoiceSets sets;
    // ChoiceSets::begin_set normally copies this, but the rows below go directly into layout, so
    // it has to be done by hand.
    sets.layout.parameters = sets.dims;
    std::vector<stats::Row> rows;
    std::vector<std::size_t> order;
    for (const PlacedField& f : fields) {
        if (!usable_field(f)) continue;
        rows.clear();
        order.assign(3, 0);
        for (int k = 0; k < static_cast<int>(f.p.size()); ++k) {
            if (!runs(f.p, k)) continue;
            // order takes row numbers, not dog indexes, so this must run before the dog's own row
            // is pushed. With dog 1 not running and placed = {3, 0, 2}, dogs 0, 2 and 3 are rows
            // 0, 1 and 2, and order becomes {2, 0, 1}.
            for (std::size_t at = 0; at < 3; ++at)
                if (f.placed[at] == k) order[at] = rows.size();
            rows.push_back({{{0, std::log(f.p[static_cast<std::size_t>(k)])}}, 0});
        }
        stats::add_places(sets.layout, rows, order, place, place);
    }
    return fit_logit(sets, {1, 0}, discount_cap);
}

}  // namespace

double forecast_chance(const std::vector<double>& p, int first, int second, double l2) {
    if (!distinct_runners(p, {first, second})) return 0;
    return p[static_cast<std::size_t>(first)] * conditional(p, second, first, -1, l2);
}

double tricast_chance(const std::vector<double>& p, int first, int second, int third, const Discounts& d) {
    if (!distinct_runners(p, {first, second, third})) return 0;
    return forecast_chance(p, first, second, d.l2) * conditional(p, third, first, second, d.l3);
}

PlaceChances place_chances(const std::vector<double>& p, const Discounts& d) {
    const int n = static_cast<int>(p.size());
    PlaceChances out{std::vector<double>(p.size(), no_probability), std::vector<double>(p.size(), no_probability)};
    // Both totals start from the win chance; the loops below add the ways of coming second and
    // third. For p = 0.5, 0.3, 0.2 and l2 = 1, dog 1's top-two chance is 0.3 + 0.5 * 0.3 / 0.5 +
    // 0.2 * 0.3 / 0.8 = 0.675.
    for (int i = 0; i < n; ++i)
        if (runs(p, i)) out.top_two[static_cast<std::size_t>(i)] = out.top_three[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i)];
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const double ab = forecast_chance(p, a, b, d.l2);
            // forecast_chance gives 0 when a and b are the same dog or one does not run, so such
            // pairs end here.
            if (ab <= 0) continue;
            out.top_two[static_cast<std::size_t>(b)] += ab;
            out.top_three[static_cast<std::size_t>(b)] += ab;
            for (int c = 0; c < n; ++c)
                if (c != a && c != b && runs(p, c)) out.top_three[static_cast<std::size_t>(c)] += ab * conditional(p, c, a, b, d.l3);
        }
    return out;
}

std::vector<Exotic> likeliest_forecasts(const std::vector<double>& p, double l2, int count) {
    std::vector<Exotic> all;
    const int n = static_cast<int>(p.size());
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (distinct_runners(p, {a, b})) all.push_back({{a, b}, forecast_chance(p, a, b, l2)});
    return likeliest(std::move(all), count);
}

std::vector<Exotic> likeliest_tricasts(const std::vector<double>& p, const Discounts& d, int count) {
    std::vector<Exotic> all;
    const int n = static_cast<int>(p.size());
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c)
                if (distinct_runners(p, {a, b, c})) all.push_back({{a, b, c}, tricast_chance(p, a, b, c, d)});
    return likeliest(std::move(all), count);
}

FirstThree first_three_of(const RaceOutcome& race, std::array<int, 3>& placed) {
    placed = {-1, -1, -1};
    bool shared = false;
    for (std::size_t i = 0; i < race.runners.size(); ++i) {
        const RunnerOutcome& r = race.runners[i];
        if (r.scratched || r.finish < 1 || r.finish > 3) continue;
        int& slot = placed[static_cast<std::size_t>(r.finish - 1)];
        // A later dog overwrites the slot, so placed is meaningful only when the result is known.
        if (slot >= 0) shared = true;
        slot = static_cast<int>(i);
    }
    // Tested before the gaps, because two dogs sharing first may leave second empty and would
    // otherwise be reported as unknown.
    if (shared) return FirstThree::dead_heat;
    if (runners_left(race) < 3 || placed[0] < 0 || placed[1] < 0 || placed[2] < 0) return FirstThree::unknown;
    return FirstThree::known;
}

bool usable_field(const PlacedField& field) {
    // An exact 0 is refused because ln 0 is not finite, while no_probability passes as a dog that
    // does not run.
    for (double v : field.p)
        if (v == 0 || (v < 0 && v != no_probability) || !std::isfinite(v)) return false;
    for (int k : field.placed)
        if (!runs(field.p, k)) return false;
    return true;
}

HarvilleFit fit_discounts(const std::vector<PlacedField>& fields) {
    HarvilleFit out;
    for (const PlacedField& f : fields) out.races += usable_field(f);
    // Both fits pass over the same unusable fields that the count leaves out. With none usable,
    // fit_logit hands back its start, so l2 and l3 stay 1 with status no_races.
    const LogitFit second = fit_place(fields, 2), third = fit_place(fields, 3);
    out.l2_status = second.status, out.l3_status = third.status;
    out.l2 = second.theta[0], out.l2_se = second.se[0];
    out.l3 = third.theta[0], out.l3_se = third.se[0];
    return out;
}

bool discounts_fitted(const HarvilleFit& fit) {
    return fit.races >= min_place_races && fit.l2_status == FitStatus::converged &&
           fit.l3_status == FitStatus::converged;
}

std::string discounts_fault(const HarvilleFit& fit) {
    if (fit.races < min_place_races || discounts_fitted(fit)) return "";
    std::string why;
    if (fit.l2_status != FitStatus::converged) why = std::string("l2: ") + stats::status_text(fit.l2_status);
    if (fit.l3_status != FitStatus::converged)
        why += (why.empty() ? "" : ", ") + std::string("l3: ") + stats::status_text(fit.l3_status);
    return why;
}

Discounts discounts_in_use(const HarvilleFit& fit) {
    // The discounts are taken as a pair: if only one fit converged, both defaults are used.
    return discounts_fitted(fit) ? Discounts{fit.l2, fit.l3} : Discounts{};
}

double place_log_likelihood(const std::vector<PlacedField>& fields, const Discounts& d) {
    double ll = 0;
    for (const PlacedField& f : fields) {
        if (!usable_field(f)) continue;
        // The tricast chance is already the product of the three place chances, so its logarithm
        // is their sum. placed must name three different dogs, as a repeat gives chance 0 and a
        // total of minus infinity.
        ll += std::log(tricast_chance(f.p, f.placed[0], f.placed[1], f.placed[2], d));
    }
    return ll;
}

}  // namespace market
