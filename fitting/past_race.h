// A race of the past as the record over the history and the fit take it:
// its date and its runners in box order, each with the form it had on the
// race's morning and its result.
#pragma once
#include <string>
#include <vector>

#include "../engine/fair_odds.h"
#include "../model/dog.h"
#include "../model/formula_set.h"

namespace fitting {

struct PastRunner {
    WorkingDog form;
    int finish = 0;        // 1-8..., 0 = no finish
    double price = 0;      // decimal odds, 0 = none
    bool no_form = false;  // the dog had no earlier run
};

struct PastRace {
    std::string date;  // YYYY-MM-DD
    std::vector<PastRunner> runners;
};

// The race as the record counts it: each runner rated with the set (its
// first rating), its finish and its price.
RaceOutcome outcome(const PastRace& race, const FormulaSet& formula_set);

}  // namespace fitting
