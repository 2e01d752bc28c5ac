// The checks of a race's result: what a result form or a race card may
// hold, with the message the form shows.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../model/dog.h"
#include "../model/form_tables.h"

// The finishing positions a result may give to more than one dog: dead
// heats.  The result form takes those the person confirms; a race card,
// which cannot ask, takes every one.
struct DeadHeats {
    bool every = false;
    std::vector<int> confirmed;
    bool allows(int finish) const;
};

// The first fault of a set of results (dog k is results[k]), as the message
// the form shows, or none: a finishing position given to two dogs (unless
// `dead_heats` allows it), a scratched dog with a position, a price between
// 0 and 1.  `dog` is the index the check is about; -1 checks every dog.
struct ResultFault {
    int dog = 0;          // index into the results
    int16_t what = 0;     // result_field::FINISH, PRICE or SCRATCHED
    std::string message;  // the row-25 message
    int repeated = 0;     // the position given twice, when that is the fault (a dead heat to confirm)
};
std::optional<ResultFault> result_fault(const std::vector<DogResult>& results, const std::vector<std::string>& names,
                                        int dog = -1, const DeadHeats& dead_heats = {});

// The positions above 0 given to more than one dog, in rising order.
std::vector<int> repeated_positions(const std::vector<DogResult>& results);
