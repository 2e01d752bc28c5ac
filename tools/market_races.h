// Races generated from a known blended line and place rule, for the market
// benchmark and the tests that recover the coefficients: whole ratings
// 60-130; the board's chances q from the ratings and a hidden part the
// formula does not see, priced with an over-round of 18% and rounded to two
// decimals as a board shows them; the winner drawn from
// p = exp(beta r + gamma ln q) / sum (q taken from the rounded prices), the
// second and third by the discounted Harville rule with l2 and l3, the rest
// in a random order.  The draws come from the raw 64-bit generator, so the
// races are the same with every standard library.
#pragma once
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/fair_odds.h"
#include "market/blend.h"

namespace market_races {

struct TrueLine {
    double beta = 0.03, gamma = 0.85, l2 = 0.75, l3 = 0.6;
};

inline double uniform(std::mt19937_64& gen) {
    return double(gen() >> 11) * 0x1p-53;
}

inline double normal(std::mt19937_64& gen) {
    const double u = 1 - uniform(gen), v = uniform(gen);
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
}

// An index drawn with the weights given (not all 0).
inline int draw(std::mt19937_64& gen, const std::vector<double>& weights) {
    double sum = 0;
    for (double w : weights) sum += w;
    double u = uniform(gen) * sum;
    int last = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0) continue;
        last = static_cast<int>(i);
        if (u < weights[i]) return last;
        u -= weights[i];
    }
    return last;
}

inline RaceOutcome generated_race(std::mt19937_64& gen, const TrueLine& line, int runners) {
    RaceOutcome race;
    std::vector<double> board;
    double board_sum = 0;
    for (int i = 0; i < runners; ++i) {
        RunnerOutcome r;
        r.rating = 60 + std::floor(uniform(gen) * 71);
        board.push_back(std::exp(0.03 * r.rating + 0.7 * normal(gen)));
        board_sum += board.back();
        race.runners.push_back(r);
    }
    for (int i = 0; i < runners; ++i) {
        const double q = board[static_cast<std::size_t>(i)] / board_sum;
        race.runners[static_cast<std::size_t>(i)].price = std::max(1.01, std::round(100 / (q * 1.18)) / 100);
    }
    const std::vector<double> p = market::blend_probabilities(race, line.beta, line.gamma);
    std::vector<double> left = p;
    int place = 1;
    for (double l : {1.0, line.l2, line.l3}) {
        std::vector<double> w(left.size());
        for (std::size_t i = 0; i < left.size(); ++i) w[i] = left[i] > 0 ? std::pow(left[i], l) : 0;
        const int k = draw(gen, w);
        race.runners[static_cast<std::size_t>(k)].finish = place++;
        left[static_cast<std::size_t>(k)] = 0;
    }
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] > 0) left[i] = 1;
    while (place <= runners) {
        const int k = draw(gen, left);
        race.runners[static_cast<std::size_t>(k)].finish = place++;
        left[static_cast<std::size_t>(k)] = 0;
    }
    return race;
}

// `count` races of 6 and 8 dogs, `per_day` to a day from day `first_day` on.
inline std::vector<RaceOutcome> generated_races(const TrueLine& line, int count, std::uint64_t seed,
                                                int per_day = 40, int32_t first_day = 16000) {
    std::mt19937_64 gen(seed);
    std::vector<RaceOutcome> races;
    races.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        races.push_back(generated_race(gen, line, k % 2 ? 8 : 6));
        races.back().day = first_day + k / per_day;
    }
    return races;
}

}  // namespace market_races
