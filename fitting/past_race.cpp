/*
 * Rates each runner's form through rate_dog and copies finish and price unchanged, so a runner
 * keeps its index from race to outcome.
 */
#include "past_race.h"

#include "../engine/rating.h"

namespace fitting {

RaceOutcome outcome(const PastRace& race, const FormulaSet& formula_set) {
    RaceOutcome out;
    out.runners.reserve(race.runners.size());
    for (const PastRunner& r : race.runners) {
        RunnerOutcome o;
        o.rating = rate_dog(r.form, formula_set).rating1;
        o.finish = r.finish;
        o.price = r.price;
        out.runners.push_back(o);
    }
    return out;
}

}  // namespace fitting
