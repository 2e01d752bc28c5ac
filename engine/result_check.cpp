#include "result_check.h"

#include "../runtime/numtext.h"

using namespace result_field;

std::optional<ResultFault> result_fault(const std::vector<DogResult>& results, const std::vector<std::string>& names,
                                        int dog) {
    const int n = static_cast<int>(results.size());
    for (int i = dog < 0 ? 0 : dog; i < (dog < 0 ? n : dog + 1); ++i) {
        const DogResult& r = results[i];
        if (r.scratched && r.finish != 0)
            return ResultFault{i, FINISH, " A scratched dog has no finishing position. Please re-enter. "};
        if (r.price > 0 && r.price < 1)
            return ResultFault{i, PRICE, " A price is 0 (not known) or from 1 to 9999. Please re-enter. "};
        if (r.finish == 0) continue;
        for (int j = 0; j < n; ++j)
            if (j != i && results[j].finish == r.finish) {
                const std::string other = j < static_cast<int>(names.size()) ? rtrim(names[j]) : "another dog";
                return ResultFault{
                    i, FINISH,
                    " Finishing position " + std::to_string(r.finish) + " is already given to " + other + ". "};
            }
    }
    return std::nullopt;
}
