// Places, forecasts and tricasts by the discounted Harville rule: from a
// win line p, P(i first) = p_i, P(j second | i first) = p_j^l2 / sum over
// the dogs left of p_k^l2, P(k third | i, j) = p_k^l3 / sum over the dogs
// left of p_m^l3.  With l2 = l3 = 1 it is the plain Harville rule; below 1
// the second and third places go more evenly than the win line says.
// l2 and l3 are fitted by maximum likelihood on races whose results give
// the first three: the second place is a choice among the dogs left after
// the winner with covariate ln p, the third among those left after both,
// so the two fits stand apart.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "../engine/fair_odds.h"

namespace market {

struct Discounts {
    double l2 = 0.81, l3 = 0.65;  // the defaults, used with fewer than min_place_races races
};
inline constexpr int min_place_races = 30;
// A discount is a power of the win chances; the fit holds it within
// +-discount_cap (one that runs there is diverging, one whose standard
// error spans the range has no information: both not fitted).
inline constexpr double discount_cap = 10;

// A field for the rule: the win line p in the race's order, with
// no_probability (or 0) for a dog that does not run.
double forecast_chance(const std::vector<double>& p, int first, int second, double l2);
double tricast_chance(const std::vector<double>& p, int first, int second, int third, const Discounts& d);

struct PlaceChances {
    std::vector<double> top_two, top_three;  // per dog in the field's order; no_probability for one not running
};
PlaceChances place_chances(const std::vector<double>& p, const Discounts& d);

struct Exotic {
    std::vector<int> order;  // the dogs' places in the field, first to last
    double chance = 0;
};
// The `count` likeliest forecasts (two dogs in order) or tricasts (three),
// likeliest first; a tie goes to the order that comes first.
std::vector<Exotic> likeliest_forecasts(const std::vector<double>& p, double l2, int count);
std::vector<Exotic> likeliest_tricasts(const std::vector<double>& p, const Discounts& d, int count);

// What a race's result says of its first three.
enum class FirstThree {
    known,      // one dog not scratched in each of positions 1, 2 and 3
    dead_heat,  // two dogs not scratched share one of positions 1-3
    unknown,    // fewer than three runners, or a position 1-3 not given
};
FirstThree first_three_of(const RaceOutcome& race, std::array<int, 3>& placed);

// A race for the fit: its win line and its first three (indexes of p).
struct PlacedField {
    std::vector<double> p;
    std::array<int, 3> placed{};
};

struct HarvilleFit {
    FitStatus l2_status = FitStatus::no_races, l3_status = FitStatus::no_races;
    int races = 0;
    double l2 = 1, l2_se = 0, l3 = 1, l3_se = 0;
};
// Fitted from l = 1.  A field where a runner has no chance above 0 is left out.
HarvilleFit fit_discounts(const std::vector<PlacedField>& fields);

// The discounts the line uses: the fitted ones from min_place_races races
// on with both fits converged, else the defaults.  discounts_fault says
// why a fit on enough races is not used ("l2: no information"), else "".
bool discounts_fitted(const HarvilleFit& fit);
Discounts discounts_in_use(const HarvilleFit& fit);
std::string discounts_fault(const HarvilleFit& fit);

// Sum over the fields of ln P(first) + ln P(second | first) + ln P(third | first, second).
double place_log_likelihood(const std::vector<PlacedField>& fields, const Discounts& d);

// Whether a field has a chance above 0 for every runner (ln p is finite).
bool usable_field(const PlacedField& field);

}  // namespace market
