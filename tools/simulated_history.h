// A generated run history as CSV text (the import's canonical columns), for
// the tests and the benchmarks of the record over the history and the fit.
// Each dog has a drawn ability, sex, weight, trainer, home track and running
// line; each track holds meetings of graded races over its distances, the
// runners of a race drawn from its dogs that are rested; the finishing order
// follows the abilities (Plackett-Luce), and the times, first sectionals,
// bend positions, comments ("Rls", "Wide", ...), prices with the
// favourite's mark, and now and then a faller or a non-runner follow from it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace simulated {

// Turns a seed and a few sizes into the text of a run history. One generator feeds every draw in a
// fixed sequence, so a draw added, dropped or moved changes what comes after it. Dogs are made
// once per track; then days, tracks and races are walked in turn, each race choosing its field,
// drawing the places and writing its rows. Writing a row also stores the dog's last racing day,
// which decides who may be picked at later meetings.
struct HistoryOptions {
    // Checked between races and not between rows, so the last race is always completed: at 9999
    // rows of 10000 a field of 8 still runs and gives 10007.
    int runs = 10000;  // about this many rows
    // Names come from a table of 20, so a track numbered 20 shares its name with track 0.
    int tracks = 4;
    int dogs_per_track = 120;
    unsigned seed = 1;
    int first_year = 2021;
    int meeting_every = 3;  // days between a track's meetings
    int races_per_meeting = 10;
    bool finishing_order = true;  // a race's rows in finishing order, as results pages list them; else by box
};

struct HistoryDog {
    std::string name, sex, trainer;
    double ability = 0, weight = 0, rails = 0;
    // Far enough back that every dog counts as rested on day 0.
    int last_day = -100;
};

// The day counts from 0 and may run past the year's end: day 59 of 2021 is 2021-03-01, and day 365
// is 2022-01-01.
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

// The CSV text of the history: header line, then one line per dog per race.
inline std::string history_csv(const HistoryOptions& o) {
    std::mt19937 gen(o.seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    static const char* const syllables[] = {"Ba", "Ro", "Ki", "Lu", "Me", "Do", "Fa", "Ze", "Pi", "Wo",
                                            "Sa", "Ty", "Qu", "Ne", "Vi", "Ha", "Jo", "Cy", "Gu", "Ex"};
    static const char* const grades[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    static const int distances[] = {400, 450, 480};
    // Tracks of different first letters: their races' file names differ.
    static const char* const track_names[] = {"Aston",  "Brent",   "Colne",  "Derby",  "Ewell", "Frome",  "Goole",
                                              "Hythe",  "Ilkley",  "Jarrow", "Kendal", "Leeds", "Marlow", "Newark",
                                              "Oakham", "Penrith", "Quorn",  "Ripon",  "Selby", "Thirsk"};
    std::vector<std::vector<HistoryDog>> kennels(static_cast<std::size_t>(o.tracks));
    int serial = 0;
    for (int t = 0; t < o.tracks; ++t)
        for (int d = 0; d < o.dogs_per_track; ++d) {
            HistoryDog g;
            // The serial runs on across tracks and is written in base 20 through the syllables, so
            // no two dogs share a name: 0 gives "BaBa Ba0", 421 "RoRo Ro0", 8000 "BaBa Ba1".
            const int n = serial++;
            g.name = std::string(syllables[n % 20]) + syllables[n / 20 % 20] + " " + syllables[n / 400 % 20] +
                     std::to_string(n / 8000);
            g.sex = unit(gen) < 0.5 ? "D" : "B";
            g.ability = normal(gen);
            g.weight = g.sex == "D" ? 32 + 2 * normal(gen) : 28 + 2 * normal(gen);
            g.rails = unit(gen);
            g.trainer = "Trainer " + std::to_string(t) + "-" + std::to_string(static_cast<int>(unit(gen) * 12));
            kennels[static_cast<std::size_t>(t)].push_back(g);
        }
    std::string out =
        "date,track,race,distance,grade,box,dog,finish,time,sectional,bends,comment,price,weight,sex,trainer\n";
    int rows = 0;
    char line[512];
    for (int day = 0; rows < o.runs; ++day) {
        for (int t = 0; t < o.tracks && rows < o.runs; ++t) {
            // The track number staggers the meetings: at every 3 days, track 0 races on days 0 and
            // 3, track 1 on 2 and 5, track 2 on 1 and 4.
            if ((day + t) % o.meeting_every != 0) continue;
            std::vector<HistoryDog>& pool = kennels[static_cast<std::size_t>(t)];
            // Holds indexes into the pool, not copies, so the last day set while writing rows
            // reaches the kennel itself.
            std::vector<std::size_t> rested;
            for (std::size_t k = 0; k < pool.size(); ++k)
                if (day - pool[k].last_day >= 5) rested.push_back(k);
            // Strongest first, so that neighbours in the list are of like ability; the erasing
            // below keeps this order for the next race.
            std::sort(rested.begin(), rested.end(),
                      [&](std::size_t a, std::size_t b) { return pool[a].ability > pool[b].ability; });
            const std::string date = iso(o.first_year, day);
            for (int race = 1; race <= o.races_per_meeting && rested.size() >= 8 && rows < o.runs; ++race) {
                // Dogs of like ability: a block of the rested, sorted list.
                const std::size_t from = static_cast<std::size_t>(unit(gen) * double(rested.size() - 7));
                // The start was drawn with room for 8, whichever size comes up here: of 10 rested
                // dogs it is 0 to 2.
                const int field = unit(gen) < 0.85 ? 8 : 6;
                std::vector<std::size_t> runners(rested.begin() + static_cast<long>(from),
                                                 rested.begin() + static_cast<long>(from) + field);
                // Taken out at once, so a dog runs at most once in a meeting.
                rested.erase(rested.begin() + static_cast<long>(from),
                             rested.begin() + static_cast<long>(from) + field);
                // From here the position in runners is the box less one; unshuffled, box 1 would
                // always hold the ablest dog.
                std::shuffle(runners.begin(), runners.end(), gen);  // the draw for boxes
                double level = 0;
                for (std::size_t k : runners) level += pool[k].ability;
                level /= field;
                // Abler fields get lower grade numbers: a mean of 1 gives 2.4, index 2, A3; a mean
                // of 0 gives A5. The clamp keeps extreme means inside the table.
                const int grade = std::clamp(static_cast<int>(std::floor(4 - 1.6 * level)), 0, 7);
                const int distance = distances[static_cast<int>(unit(gen) * 3)];
                std::vector<double> strength(static_cast<std::size_t>(field));
                double total = 0;
                for (int i = 0; i < field; ++i) {
                    const HistoryDog& g = pool[runners[static_cast<std::size_t>(i)]];
                    // Inside boxes suit railers, outside ones wide runners.
                    const double draw = (i < field / 2 ? 1 : -1) * (g.rails - 0.5) * 0.4;
                    total += strength[static_cast<std::size_t>(i)] = std::exp(1.3 * g.ability + draw);
                }
                std::vector<int> place(static_cast<std::size_t>(field), 0);
                std::vector<int> left;
                for (int i = 0; i < field; ++i) left.push_back(i);
                // Each place goes to one of the dogs left, with a chance in proportion to
                // strength. With strengths 2, 1, 1 and u = 2.5, taking off 2 leaves 0.5, taking
                // off 1 goes below zero, so the second dog is chosen. The bound on k gives the
                // last dog the place if rounding leaves u above zero.
                for (int p = 1; !left.empty(); ++p) {
                    double s = 0;
                    for (int i : left) s += strength[static_cast<std::size_t>(i)];
                    double u = unit(gen) * s;
                    std::size_t k = 0;
                    while (k + 1 < left.size() && (u -= strength[static_cast<std::size_t>(left[k])]) > 0) ++k;
                    place[static_cast<std::size_t>(left[k])] = p;
                    left.erase(left.begin() + static_cast<long>(k));
                }
                // Found by strength, not by the rounded price, so equal prices still leave a
                // single favourite; on a tie the lower box has it.
                int shortest = 0;
                for (int i = 1; i < field; ++i)
                    if (strength[static_cast<std::size_t>(i)] > strength[static_cast<std::size_t>(shortest)])
                        shortest = i;
                std::vector<int> listed;
                for (int i = 0; i < field; ++i) listed.push_back(i);
                if (o.finishing_order)
                    std::sort(listed.begin(), listed.end(), [&](int a, int b) {
                        return place[static_cast<std::size_t>(a)] < place[static_cast<std::size_t>(b)];
                    });
                for (int i : listed) {
                    HistoryDog& g = pool[runners[static_cast<std::size_t>(i)]];
                    g.last_day = day;
                    const std::size_t at = static_cast<std::size_t>(i);
                    const double win = strength[at] / total;
                    // A chance of 0.25 pays 0.8 / 0.25 = 3.20; very strong dogs stop at 1.20.
                    const double price = std::max(1.2, std::round(100 * 0.8 / win) / 100);
                    char price_text[40];
                    std::snprintf(price_text, sizeof price_text, "%.2f%s", price, i == shortest ? "F" : "");
                    // Decided after the places, which are not closed up: a non-runner or faller
                    // leaves a gap in the finishing numbers.
                    const bool non_runner = unit(gen) < 0.01;
                    const bool fell = !non_runner && unit(gen) < 0.01;
                    std::string finish = non_runner ? "NR" : fell ? "F" : std::to_string(place[at]);
                    const double base = distance == 400 ? 24.2 : distance == 450 ? 27.4 : 29.4;
                    const double time = base - 0.25 * g.ability + 0.08 * place[at] + 0.12 * normal(gen);
                    const double sectional = 3.6 - 0.06 * g.ability + 0.05 * normal(gen);
                    const int bend1 =
                        std::clamp(place[at] + static_cast<int>(std::lround(1.5 * normal(gen))), 1, field);
                    // Halfway from the first bend to the finish, rounded down: 5th at the bend and
                    // 2nd home gives 3, written as "53". Fields of at most 8 keep each position to
                    // one digit.
                    const int bend2 = std::clamp((bend1 + place[at]) / 2, 1, field);
                    std::string comment = unit(gen) < g.rails ? "Rls" : "Wide";
                    if (place[at] == 1) comment += ",Led";
                    if (unit(gen) < 0.2) comment += ",Crd1";
                    const bool timed = !non_runner && !fell;
                    // Rounding comes before the cut, since to_string writes six decimals: 29.48
                    // becomes "29.480000", then "29.48". The comment is quoted because it can hold
                    // commas. A faller loses only the time; a non-runner also loses sectional,
                    // bends and comment.
                    std::snprintf(
                        line, sizeof line, "%s,%s,%d,%dm,%s,%d,%s,%s,%s,%s,%s,\"%s\",%s,%.1f,%s,%s\n", date.c_str(),
                        track_names[t % 20], race, distance, grades[grade], i + 1, g.name.c_str(), finish.c_str(),
                        timed ? std::to_string(std::round(time * 100) / 100).substr(0, 5).c_str() : "",
                        non_runner ? "" : std::to_string(std::round(sectional * 100) / 100).substr(0, 4).c_str(),
                        non_runner ? "" : (std::to_string(bend1) + std::to_string(bend2)).c_str(),
                        non_runner ? "" : comment.c_str(), price_text, g.weight + 0.3 * normal(gen), g.sex.c_str(),
                        g.trainer.c_str());
                    out += line;
                    ++rows;
                }
            }
        }
    }
    return out;
}

}  // namespace simulated
