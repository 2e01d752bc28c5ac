/*
 * Checks a race's results, one dog or the whole set, and lists the positions that more than one
 * dog shares.
 */
#include "result_check.h"

#include <algorithm>

#include "../runtime/numtext.h"

using namespace result_field;

bool DeadHeats::allows(int finish) const {
    return every || std::find(confirmed.begin(), confirmed.end(), finish) != confirmed.end();
}

std::vector<int> repeated_positions(const std::vector<DogResult>& results) {
    std::vector<int> out;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int f = results[i].finish;
        // Zero means no position, so several dogs may have it. A value already in out is skipped:
        // finishes 3, 1, 3, 1, 3 give 3 and 1 once each, which the sort turns into 1, 3.
        if (f == 0 || std::find(out.begin(), out.end(), f) != out.end()) continue;
        for (std::size_t j = i + 1; j < results.size(); ++j)
            if (results[j].finish == f) {
                out.push_back(f);
                break;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<ResultFault> result_fault(const std::vector<DogResult>& results, const std::vector<std::string>& names,
                                        int dog, const DeadHeats& dead_heats) {
    const int n = static_cast<int>(results.size());
    // A dog index of 0 or more must be below n, since results[i] is read without a check.
    for (int i = dog < 0 ? 0 : dog; i < (dog < 0 ? n : dog + 1); ++i) {
        const DogResult& r = results[i];
        if (r.scratched && r.finish != 0)
            return ResultFault{i, FINISH, " A scratched dog has no finishing position. Please re-enter. "};
        if (r.price > 0 && r.price < 1)
            return ResultFault{i, PRICE, " A price is 0 (not known) or from 1 to 9999. Please re-enter. "};
        if (r.finish == 0 || dead_heats.allows(r.finish)) continue;
        // The comparison runs over the whole set even when one dog is checked. With finishes 1, 2,
        // 2 and dog -1 the fault is at index 1 and names the dog at index 2.
        for (int j = 0; j < n; ++j)
            if (j != i && results[j].finish == r.finish) {
                const std::string other = j < static_cast<int>(names.size()) ? rtrim(names[j]) : "another dog";
                return ResultFault{
                    i, FINISH,
                    " Finishing position " + std::to_string(r.finish) + " is already given to " + other + ". ",
                    r.finish};
            }
    }
    return std::nullopt;
}
