// Generated past races for the fit's tests and benchmark: each dog's
// ability is drawn, its form follows from it (faster times, better turns,
// higher classes for an able dog; sex, weight, comments, favourite and
// kennel marks by chance), and the winner of each race is drawn from
// p_i = exp(beta * rating_i) / sum_j exp(beta * rating_j), the ratings those
// of a known formula set.  A fit on these races should find that set's
// points and beta again.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/rating.h"
#include "fitting/past_race.h"

namespace simulated {

struct Options {
    int races = 1000;
    double beta = 0.05;
    unsigned seed = 1;
    bool informative_turns = true;  // false: turns drawn by chance and left out of the winners' law
    int first_day = 0;              // days after 2020-01-01 of the first race
    int races_per_day = 40;
};

// YYYY-MM-DD of the day `n` days after 2020-01-01.
inline std::string date_of(int n) {
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 2020, m = 0;
    for (;;) {
        const int in_year = (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
        if (n < in_year) break;
        n -= in_year;
        ++y;
    }
    for (;;) {
        const int d = month_days[m] + (m == 1 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
        if (n < d) break;
        n -= d;
        ++m;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m + 1, n + 1);
    return buf;
}

// One dog's form in a race of class `race_class` from box `box`.
inline WorkingDog drawn_form(std::mt19937& gen, double ability, int race_class, int box, bool informative_turns) {
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    WorkingDog w;
    w.dog_name = std::to_string(box) + " DOG";
    w.sex = unit(gen) < 0.5 ? "M" : "F";
    w.weight = static_cast<int16_t>(std::lround(w.sex == "M" ? 65 + 5 * normal(gen) : 58 + 4 * normal(gen)));
    for (int k = 1; k <= 4; ++k)
        w.times[k] = static_cast<float>(std::round((30.6 - 0.45 * ability + 0.35 * normal(gen)) * 100) / 100);
    w.race_class = static_cast<int16_t>(race_class);
    const int high = race_class - static_cast<int>(std::lround(std::max(0.0, 0.8 * ability + normal(gen))));
    w.high_class = static_cast<int16_t>(std::clamp(high, 1, 7));
    w.box = static_cast<int16_t>(box);
    const double rails = unit(gen);  // the dog's running line
    std::binomial_distribution<int> inside(6, 0.6 * rails), outside(6, 0.6 * (1 - rails));
    w.inside_count = static_cast<int16_t>(inside(gen));
    w.outside_count = static_cast<int16_t>(outside(gen));
    for (int k = 1; k <= 4; ++k) {
        const double t = informative_turns ? 4.5 - 1.6 * ability + 1.5 * normal(gen) : 1 + 8 * unit(gen);
        w.turns[k] = static_cast<int16_t>(std::clamp(static_cast<int>(std::floor(t)), 1, 8));
    }
    w.beaten_fav = unit(gen) < 0.12 + 0.08 * (ability > 0.5) ? "Y" : "N";
    w.top_kennel = unit(gen) < 0.3 ? "Y" : "N";
    w.shipper = "N";
    w.last_raced = "01/01/20";
    for (int k = 1; k <= 3; ++k) w.custom_yn[k] = "N";
    return w;
}

// The races, in date order, their winners drawn with the set's ratings;
// the other runners' places follow by the same law among those left, and
// every runner has a price (decimal odds) of the true line with a margin.
inline std::vector<fitting::PastRace> races(const FormulaSet& truth, const Options& o) {
    std::mt19937 gen(o.seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<fitting::PastRace> out;
    out.reserve(o.races);
    for (int r = 0; r < o.races; ++r) {
        fitting::PastRace race;
        race.date = date_of(o.first_day + r / o.races_per_day);
        const int runners = unit(gen) < 0.8 ? 6 + 2 * (unit(gen) < 0.5) : 5;
        const int race_class = 1 + static_cast<int>(unit(gen) * 7);
        std::vector<double> weight(runners);
        double sum = 0;
        for (int i = 0; i < runners; ++i) {
            fitting::PastRunner runner;
            runner.form = drawn_form(gen, normal(gen), race_class, i + 1, o.informative_turns);
            double rating = rate_dog(runner.form, truth).rating1;
            if (!o.informative_turns) rating += rating_terms(runner.form, truth).turn_sum;  // no turn points
            weight[i] = o.beta * rating;
            race.runners.push_back(runner);
        }
        const double top = *std::max_element(weight.begin(), weight.end());
        for (double& w : weight) sum += w = std::exp(w - top);
        for (int i = 0; i < runners; ++i) race.runners[i].price = std::round(100 / (1.2 * weight[i] / sum)) / 100;
        std::vector<int> left(runners);
        for (int i = 0; i < runners; ++i) left[i] = i;
        for (int place = 1; !left.empty(); ++place) {
            double total = 0;
            for (int i : left) total += weight[i];
            double u = unit(gen) * total;
            std::size_t k = 0;
            while (k + 1 < left.size() && (u -= weight[left[k]]) > 0) ++k;
            race.runners[left[k]].finish = place;
            left.erase(left.begin() + static_cast<long>(k));
        }
        out.push_back(std::move(race));
    }
    return out;
}

}  // namespace simulated
