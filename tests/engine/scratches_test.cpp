// Scratched dogs in the ranked list and on the fair-odds line: they keep a
// marked line, get no odds and no probability, are never the top pick, and
// the others' odds and probabilities are those of the field without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/fair_odds.h"
#include "engine/ranking.h"
#include "model/records.h"
#include "runtime/numtext.h"

namespace {

std::vector<DogRecord> field(const std::vector<float>& ratings, const std::vector<int>& scratched_boxes) {
    std::vector<DogRecord> dogs;
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        DogRecord d;
        d.box = static_cast<int16_t>(i + 1);
        d.dog_name = fixed_text(std::to_string(i + 1) + " Dog", 29);
        d.rating1 = ratings[i];
        d.rating2 = ratings[i] - 5;
        d.weight = 68;
        d.scored_flag = 1;
        for (int b : scratched_boxes) d.result.scratched |= b == d.box;
        dogs.push_back(d);
    }
    return dogs;
}

RaceData race_value(const std::vector<DogRecord>& dogs) {
    RaceData r;
    r.track_name = "Sunset Downs";
    r.race_date = "08/23/93";
    r.race_no = 5;
    r.dogs = dogs;
    return r;
}

std::vector<int> boxes(const std::vector<DogRecord>& dogs) {
    std::vector<int> out;
    for (const DogRecord& d : dogs) out.push_back(d.box);
    return out;
}

std::vector<DogRecord> without_scratched(const std::vector<DogRecord>& dogs) {
    std::vector<DogRecord> out;
    for (const DogRecord& d : dogs)
        if (!d.result.scratched) out.push_back(d);
    return out;
}

}  // namespace

TEST(Scratches, RankedLastWithNoOddsAndTheOthersPricedWithoutThem) {
    struct Case {
        std::vector<float> ratings;
        std::vector<int> scratched;
        std::vector<int> order;         // boxes in ranked order
        std::vector<std::string> odds;  // of each place
    } cases[] = {
        // The top dog scratched: the second becomes the top pick, the gap is 118-114.
        {{126, 118, 114, 89, 85}, {1}, {2, 3, 4, 5, 1}, {" 2-1", " 5-2", " 3-1", " 4-1", " SCR"}},
        // Without it the gap of the first two is 20 (7-5); with it, 4.
        {{126, 130, 106, 100}, {2}, {1, 3, 4, 2}, {" 7-5", " 5-2", " 3-1", " SCR"}},
        // Two scratched of equal rating keep their order, after every other dog.
        {{90, 70, 90, 60, 90}, {1, 3}, {5, 2, 4, 1, 3}, {" 7-5", " 5-2", " 3-1", " SCR", " SCR"}},
        // Equal ratings among the dogs left keep their order too.
        {{80, 99, 80, 80}, {2}, {1, 3, 4, 2}, {" 2-1", " 2-1", " 3-1", " SCR"}},
        // One dog left: no rival, a gap of 0.
        {{100, 90, 80}, {1, 3}, {2, 1, 3}, {" 2-1", " SCR", " SCR"}},
        // Every dog scratched.
        {{100, 90}, {1, 2}, {1, 2}, {" SCR", " SCR"}},
    };
    for (const Case& c : cases) {
        const std::vector<DogRecord> ranked = ranked_order(field(c.ratings, c.scratched));
        EXPECT_EQ(boxes(ranked), c.order);
        std::vector<std::string> odds = odds_estimates(ranked);
        ASSERT_GE(odds.size(), ranked.size());
        odds.resize(ranked.size());
        EXPECT_EQ(odds, c.odds) << c.order[0];
        // The dogs left are priced as the field without the scratched ones.
        const std::vector<DogRecord> left = without_scratched(ranked);
        std::vector<std::string> alone = odds_estimates(ranked_order(left));
        alone.resize(left.size());
        EXPECT_EQ(std::vector<std::string>(odds.begin(), odds.begin() + static_cast<long>(left.size())), alone);
        // Never the top pick while a dog is left.
        if (!left.empty()) {
            EXPECT_FALSE(ranked[0].result.scratched);
            EXPECT_EQ(top_pick(race_outcome(race_value(field(c.ratings, c.scratched)))), ranked[0].box - 1);
        }
    }
}

TEST(Scratches, TheLineIsMarkedAndOtherwiseUnchanged) {
    std::vector<DogRecord> dogs = field({126, 118}, {});
    const std::string running = ranked_line(dogs[0], " 7-5", "08/23/93", 0);
    dogs[0].result.scratched = true;
    const std::string scratched = ranked_line(dogs[0], scratched_odds, "08/23/93", 0);
    ASSERT_EQ(running.size(), scratched.size());
    EXPECT_EQ(running[2], ' ');
    EXPECT_EQ(scratched[2], scratch_mark);
    EXPECT_EQ(scratched.substr(59, 4), " SCR");
    for (std::size_t i = 0; i < running.size(); ++i)
        if (i != 2 && (i < 59 || i > 62)) {
            EXPECT_EQ(running[i], scratched[i]) << i;
        }
    // A price or a finish without a scratch changes nothing.
    dogs[0].result = DogResult{1, 2.5, false};
    EXPECT_EQ(ranked_line(dogs[0], " 7-5", "08/23/93", 0), running);
}

TEST(Scratches, TheRaceInMemoryIsRankedTheSameWay) {
    records_reset();
    const std::vector<DogRecord> dogs = field({126, 118, 114, 89}, {1, 3});
    race.dog_count = 4;
    race.race_date = "08/23/93";
    for (int k = 1; k <= 4; ++k) dog_table[k] = dogs[static_cast<std::size_t>(k - 1)];
    SORTDOGS();
    BUILDRNK();
    const RankedRace value = rank_race(race_value(dogs));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(dog_table[i], value.dogs[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_EQ(dog_odds[i], value.odds[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_EQ(rank_line[i], value.lines[static_cast<std::size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(dog_table[1].box, 2);
    EXPECT_EQ(dog_odds[1], " 7-5");  // 118 against 89
    EXPECT_EQ(rank_line[3][2], scratch_mark);
    EXPECT_EQ(rank_line[4].substr(59, 4), " SCR");
}

TEST(Scratches, ProbabilitiesAndFairColumnsAreThoseOfTheFieldWithoutThem) {
    const std::vector<DogRecord> dogs = field({126, 118, 114, 89}, {2});
    const std::vector<double> p = dog_probabilities(dogs, 0.05);
    const std::vector<double> alone = dog_probabilities(without_scratched(dogs), 0.05);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], no_probability);
    EXPECT_DOUBLE_EQ(p[0], alone[0]);
    EXPECT_DOUBLE_EQ(p[2], alone[1]);
    EXPECT_DOUBLE_EQ(p[3], alone[2]);
    EXPECT_NEAR(p[0] + p[2] + p[3], 1.0, 1e-12);

    const std::vector<std::string> plain = card_lines(race_value(dogs));
    const std::vector<std::string> fair = card_lines(race_value(dogs), CardOptions{.fair = true, .beta = 0.05});
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(fair.size(), 6u);
    EXPECT_EQ(fair[0], plain[0]);
    EXPECT_EQ(fair[1], plain[1] + fair_header);
    // Ranked: 126, 114, 89, then the scratched 118 with nothing appended.
    // The columns start under their titles, after the header's last column.
    auto padded = [](std::string line) {
        return line + std::string(std::string_view(rank_header).size() - line.size(), ' ');
    };
    EXPECT_EQ(fair[2], padded(plain[2]) + fair_columns(p[0]));
    EXPECT_EQ(fair[3], padded(plain[3]) + fair_columns(p[2]));
    EXPECT_EQ(fair[4], padded(plain[4]) + fair_columns(p[3]));
    EXPECT_EQ(fair[5], plain[5]);
    EXPECT_EQ(fair[1].size(), fair[2].size());
}

TEST(Scratches, FairColumnsText) {
    struct Case {
        double p;
        const char* text;
    } cases[] = {
        {0.25, "  0.250    4.00"}, {1.0, "  1.000    1.00"}, {0.0004, "  0.000  2500.00"},
        {1e-9, "  0.000       -"}, {0.0, "  0.000       -"}, {no_probability, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fair_columns(c.p), c.text) << c.p;
}
