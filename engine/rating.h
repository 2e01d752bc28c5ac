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

// Which of the formula's points a dog scores: the terms of its rating, with
// the formula's thresholds, baselines and class tables applied.
struct RatingTerms {
    char sex = 0;                 // 'M', 'F', or 0: neither scores
    int weight_band = 0;          // 1 heavy, -1 light (light wins), 0 neither; only for 'M' or 'F'
    double speed_seconds = 0;     // whole seconds under the speed baseline (negative when over)
    int class_band = 0;           // 1 or 2: class drop step; -1 or -2: class rise step; 0 none
    int box = 0;                  // 1-8; 0 when the box is out of range (no box or grid points)
    int outside = 0, inside = 0;  // the inside/outside counts capped to 0-3 (with a box)
    int turn_sum = 0;             // the sum of the three best turn positions
    bool beaten_fav = false;
    char kennel = 0;  // 'Y', 'N', or 0: no kennel points
    bool operator==(const RatingTerms&) const = default;
};
RatingTerms rating_terms(const WorkingDog& dog, const FormulaSet& formula);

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

// The highest rating 1 a dog can get with the set, over every value the
// dog form takes (at the ends of their ranges), rounded; and the most the
// ranked line's rating columns show.
double highest_rating(const FormulaSet& formula);
inline constexpr double ranked_rating_limit = 999;
