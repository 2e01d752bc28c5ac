#include "market/market_card.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<DogRecord> field(const std::vector<std::pair<int, std::string>>& dogs) {
    std::vector<DogRecord> out;
    for (const auto& [box, name] : dogs) {
        DogRecord d;
        d.box = static_cast<int16_t>(box);
        d.dog_name = name;
        out.push_back(d);
    }
    return out;
}

// A runner is named by its box alone while its box is its own; boxes that
// repeat add what tells their dogs apart.
TEST(RunnerLabels, EachRunnerOfAFieldIsNamedOnce) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> dogs;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"eight boxes", {{1, "Rex Ruler"}, {8, "Ivy Hill"}, {5, "Sam"}}, {"1", "8", "5"}},
        {"two in a box: initials", {{8, "Rex Ruler"}, {3, "Sam"}, {8, "Ivy Hill"}}, {"8RR", "3", "8IH"}},
        {"initials that agree: first letters", {{8, "Swift Rex"}, {8, "Swift Ray"}, {2, "Ann"}},
         {"8SwiftRe", "8SwiftRa", "2"}},
        {"a name that begins another", {{4, "Rex"}, {4, "Rex Two"}}, {"4R", "4RT"}},
        {"the box written into the name", {{1, "1 Velvet Rocket"}, {1, "Velvet Lady"}}, {"1VR", "1VL"}},
        {"the same name twice: the places", {{6, "Ivy"}, {2, "Bo"}, {6, "Ivy"}}, {"6#1", "2", "6#3"}},
        {"no letters at all", {{7, ""}, {7, "  "}}, {"7#1", "7#2"}},
        {"three in a box", {{1, "Ann Bee"}, {1, "Ann Cee"}, {1, "Bob"}}, {"1AB", "1AC", "1B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> labels = runner_labels(field(c.dogs));
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    }
}

// The bets of a field of ten (boxes 1 and 2 twice) name every runner
// uniquely, and the label column widens to the widest label.
TEST(RunnerLabels, ExoticsOfTenDogs) {
    RaceExotics x;
    x.ranked = field({{1, "Rex Ruler"}, {1, "Ivy Hill"}, {8, "Sam"}, {2, "Bo Peep"}, {2, "Bo Diddley"}});
    market::Exotic f, t;
    f.order = {0, 1};
    t.order = {3, 4, 2};
    x.forecasts = {f};
    x.tricasts = {t};
    EXPECT_EQ(exotic_label(x, f), "1RR-1IH");
    EXPECT_EQ(exotic_label(x, t), "2BP-2BD-8");
    EXPECT_EQ(exotic_label_width(x, x.forecasts, 8), 8);
    EXPECT_EQ(exotic_label_width(x, x.tricasts, 8), 9);
}

}  // namespace
