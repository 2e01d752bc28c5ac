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

// The first fault of a set of results (dog k is results[k]), as the message
// the form shows, or none: a finishing position given to two dogs, a
// scratched dog with a position, a price between 0 and 1.  `dog` is the
// index the check is about; -1 checks every dog.
struct ResultFault {
    int dog = 0;          // index into the results
    int16_t what = 0;     // result_field::FINISH, PRICE or SCRATCHED
    std::string message;  // the row-25 message
};
std::optional<ResultFault> result_fault(const std::vector<DogResult>& results, const std::vector<std::string>& names,
                                        int dog = -1);
