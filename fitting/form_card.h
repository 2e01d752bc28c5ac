// The form model's chance of each dog of a race on a card: its features
// from the history's runs before the race's day (the dogs and the track
// matched by name, without case), rated by a model.
#pragma once
#include <string>
#include <vector>

#include "../history/history.h"
#include "../platform/result.h"
#include "form_model.h"

namespace fitting {

struct CardRunner {
    int box = 0;
    std::string name;  // as the card spells it
    bool scratched = false;
};

struct CardRace {
    std::string track;
    int32_t day = 0;
    int distance = 0;    // 0: not known
    int race_class = 0;  // 0: not known
    std::vector<CardRunner> runners;
};

// Each runner's chance in the order given (0 for a scratched dog, which is
// not in the field).  A dog the history does not know is a dog with no
// form.  A history that cannot be read is told.
Result<std::vector<double>> model_card_chances(history::Database& db, const history::Tables& tables,
                                               const FormModel& model, const CardRace& race);

}  // namespace fitting
