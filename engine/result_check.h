// The checks of a race's result: what a result form or a race card may
// hold, with the message the form shows.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../model/dog.h"

// Field numbers of the result form: three fields per dog, eight dogs a page.
namespace result_field {
constexpr int16_t FINISH = 1, PRICE = 2, SCRATCHED = 3;
constexpr int16_t PER_DOG = 3;
constexpr int DOGS_PER_PAGE = 8;
// The field of `what` (FINISH, PRICE, SCRATCHED) of the k-th dog of the page (1..8).
constexpr int16_t of(int k, int16_t what) {
    return static_cast<int16_t>(PER_DOG * (k - 1) + what);
}
}  // namespace result_field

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
