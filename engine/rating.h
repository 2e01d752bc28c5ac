// The rating computation: two whole-number ratings of a dog under a formula set.
#pragma once
#include <cstdint>

#include "../model/dog.h"
#include "../model/formula_set.h"

struct DogRatings {
    int16_t rating1 = 0;  // with the sex and weight points (and the custom variables when in use)
    int16_t rating2 = 0;  // without the sex and weight points
    bool operator==(const DogRatings&) const = default;
};

// The two ratings of a dog under a formula set; changes nothing.  A yes/no
// multiplier of 0 counts as 1; custom numbers count clamped into the ranges
// of their variables (with_custom_clamped).
DogRatings rate_dog(const WorkingDog& dog, const FormulaSet& formula);

// The dog with its custom numbers of the variables in use clamped into their
// ranges, as a dog keeps them once scored (only with the custom variables in use).
WorkingDog with_custom_clamped(WorkingDog dog, const FormulaSet& formula);

// Scores work_dog with the loaded formula set: sets work_dog.rating1 and
// rating2 and keeps the clamped custom numbers; in the custom yes/no branch
// the loaded formula set keeps 1 for each yes/no multiplier of 0.
void RATEDOG();
