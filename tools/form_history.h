// A generated run history where pace, ability and boxes decide, for the
// form model's tests and benchmark: each dog has a drawn ability and early
// pace, each track a draw bias (inside boxes favoured at some, outside at
// others), and a race's finishing order follows exp(ability_weight x
// ability + pace_weight x pace + the box's bias) (Plackett-Luce).  Times
// reflect ability and place, first sectionals and first-bend positions
// reflect pace, and the starting prices are the race's chances as a market
// sees them, with noise and an over-round.  The runners of a race are drawn
// at random from the track's rested dogs, so form tells dogs apart.  The
// CSV has the import's canonical columns; nothing here is anyone's data.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace form_history {

struct Options {
    int runs = 20000;  // about this many rows
    int tracks = 4;
    int dogs_per_track = 200;
    unsigned seed = 3;
    int first_year = 2021;
    int meeting_every = 2;  // days between a track's meetings
    int races_per_meeting = 10;
    double ability_weight = 1.0, pace_weight = 0.6, box_weight = 0.3;
    double market_noise = 0.5;  // sd of the market's error in ln chance
};

// The day's ISO date, day_of_year counted from 1 January of the year.
inline std::string iso(int year, int day_of_year) {
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = year, n = day_of_year, m = 0;
    auto leap = [](int v) { return v % 4 == 0 && (v % 100 != 0 || v % 400 == 0); };
    while (n >= (leap(y) ? 366 : 365)) n -= leap(y) ? 366 : 365, ++y;
    while (n >= month_days[m] + (m == 1 && leap(y))) n -= month_days[m] + (m == 1 && leap(y)), ++m;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m + 1, n + 1);
    return buf;
}

// A track's draw bias for box 1-8: inside boxes favoured at even tracks,
// outside ones at odd tracks, from +1 to -1 across the boxes.
inline double box_bias(int track, int box) {
    const double slope = (4.5 - box) / 3.5;
    return track % 2 == 0 ? slope : -slope;
}

struct Dog {
    std::string name, trainer;
    char sex = 'D';
    double ability = 0, pace = 0, weight = 30;
    int last_day = -100;
};

inline std::string history_csv(const Options& o) {
    std::mt19937 gen(o.seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    static const char* const grades[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    static const int distances[] = {400, 450, 480};
    static const char* const track_names[] = {"Aston", "Brent", "Colne", "Derby", "Ewell", "Frome", "Goole",
                                              "Hythe", "Ilkley", "Jarrow"};
    std::vector<std::vector<Dog>> kennels(static_cast<std::size_t>(o.tracks));
    int serial = 0;
    for (int t = 0; t < o.tracks; ++t)
        for (int d = 0; d < o.dogs_per_track; ++d) {
            Dog g;
            g.name = "Form Dog " + std::to_string(serial++);
            g.sex = unit(gen) < 0.5 ? 'D' : 'B';
            g.ability = normal(gen);
            g.pace = normal(gen);
            g.weight = (g.sex == 'D' ? 32 : 28) + 2 * normal(gen);
            g.trainer = "Trainer " + std::to_string(t) + "-" + std::to_string(static_cast<int>(unit(gen) * 10));
            kennels[static_cast<std::size_t>(t)].push_back(g);
        }
    std::string out =
        "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,comment,price,weight,sex,trainer\n";
    int rows = 0;
    char line[512];
    for (int day = 0; rows < o.runs; ++day) {
        for (int t = 0; t < o.tracks && rows < o.runs; ++t) {
            if ((day + t) % o.meeting_every != 0) continue;
            std::vector<Dog>& pool = kennels[static_cast<std::size_t>(t)];
            std::vector<std::size_t> rested;
            for (std::size_t k = 0; k < pool.size(); ++k)
                if (day - pool[k].last_day >= 4) rested.push_back(k);
            std::shuffle(rested.begin(), rested.end(), gen);
            const std::string date = iso(o.first_year, day);
            for (int race = 1; race <= o.races_per_meeting && rested.size() >= 8 && rows < o.runs; ++race) {
                const int field = unit(gen) < 0.85 ? 8 : 6;
                std::vector<std::size_t> runners(rested.end() - field, rested.end());
                rested.resize(rested.size() - static_cast<std::size_t>(field));
                const int distance = distances[static_cast<int>(unit(gen) * 3)];
                double level = 0;
                for (std::size_t k : runners) level += pool[k].ability;
                level /= field;
                const int grade = std::clamp(static_cast<int>(std::floor(4 - 3 * level)), 0, 7);
                std::vector<double> u(static_cast<std::size_t>(field)), seen(static_cast<std::size_t>(field));
                double total = 0, seen_total = 0;
                for (int i = 0; i < field; ++i) {
                    const Dog& g = pool[runners[static_cast<std::size_t>(i)]];
                    const std::size_t at = static_cast<std::size_t>(i);
                    u[at] = o.ability_weight * g.ability + o.pace_weight * g.pace + o.box_weight * box_bias(t, i + 1);
                    total += std::exp(u[at]);
                    seen[at] = std::exp(u[at] + o.market_noise * normal(gen));
                    seen_total += seen[at];
                }
                // The finishing order, and the order at the first bend by pace.
                std::vector<int> place(static_cast<std::size_t>(field), 0), left;
                for (int i = 0; i < field; ++i) left.push_back(i);
                for (int p = 1; !left.empty(); ++p) {
                    double s = 0;
                    for (int i : left) s += std::exp(u[static_cast<std::size_t>(i)]);
                    double pick = unit(gen) * s;
                    std::size_t k = 0;
                    while (k + 1 < left.size() && (pick -= std::exp(u[static_cast<std::size_t>(left[k])])) > 0) ++k;
                    place[static_cast<std::size_t>(left[k])] = p;
                    left.erase(left.begin() + static_cast<long>(k));
                }
                std::vector<double> early(static_cast<std::size_t>(field));
                for (int i = 0; i < field; ++i)
                    early[static_cast<std::size_t>(i)] = pool[runners[static_cast<std::size_t>(i)]].pace + 0.7 * normal(gen);
                for (int i = 0; i < field; ++i) {
                    Dog& g = pool[runners[static_cast<std::size_t>(i)]];
                    g.last_day = day;
                    const std::size_t at = static_cast<std::size_t>(i);
                    int bend = 1;
                    for (int j = 0; j < field; ++j) bend += early[static_cast<std::size_t>(j)] > early[at];
                    const double price = std::max(1.1, std::round(100 / (seen[at] / seen_total * 1.15)) / 100);
                    const bool fell = unit(gen) < 0.01;
                    const double base = distance == 400 ? 24.0 : distance == 450 ? 27.2 : 29.2;
                    const double time = base + 0.04 * t - 0.20 * g.ability - 0.05 * g.pace + 0.06 * (place[at] - 1) +
                                        0.10 * normal(gen);
                    const double sectional = 3.60 + 0.02 * t - 0.08 * g.pace + 0.03 * normal(gen);
                    std::snprintf(line, sizeof line, "%s,%s,%d,%dm,%s,%d,%s,%s,%s,%.2f,%d%d,%s,%.2f,%.1f,%c,%s\n",
                                  date.c_str(), track_names[t % 10], race, distance, grades[grade], i + 1,
                                  g.name.c_str(), fell ? "F" : std::to_string(place[at]).c_str(),
                                  fell ? "" : (std::to_string(std::round(time * 100) / 100).substr(0, 5)).c_str(),
                                  sectional, bend, std::clamp((bend + place[at]) / 2, 1, field),
                                  bend == 1 ? "Led" : "Mid", price, g.weight, g.sex, g.trainer.c_str());
                    out += line;
                    ++rows;
                }
            }
        }
    }
    return out;
}

}  // namespace form_history
