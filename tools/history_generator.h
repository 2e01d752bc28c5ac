// A generator of realistic run histories, as public results pages write
// them: meetings at each track on its racing days, races of six or eight
// dogs over the track's distances in its grades, dogs of drawn abilities that
// race every week or so through careers of a year or two, with times,
// sectionals, bend positions, comments, starting prices with favourite marks,
// weights, trainers, falls and non-runners.  Nothing here is anyone's data:
// every name and figure is drawn.  The values are written in the forms the
// sources use, varied from file to file (dates ISO, day first or in words;
// positions 1 or 1st; prices as fractions with marks or decimals).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace history_generator {

// With the same standard library, the same settings always give the same history, since all chance
// comes from the seed.
struct Settings {
    int tracks = 20;
    int days = 3 * 365;        // from 2019-01-01
    int races_per_meeting = 15;
    // Compared with a day number from 0 to 6, so 0 means no racing and 7 or more means racing
    // every day.
    int meetings_per_week = 3;  // per track
    unsigned seed = 1;
};

// A dog is known by its index in the generator's dog list. Entries are never removed from that
// list, so an index stays good after the dog retires.
struct Dog {
    std::string name;
    double ability = 0;  // seconds faster than the grade's par, about -0.6 .. 0.6
    char sex = 'M';
    double weight = 30;
    int trainer = 0;
    int track = 0;
    // Days count from 2019-01-01 as 0, and a dog may still run on last_day itself. The first dogs
    // get a first_day of 0 or below.
    int first_day = 0, last_day = 0;
    // The earliest day the dog may run again.
    int next_day = 0;
    // Used less one as a row of the grade names, so it has to stay within 1 to 7.
    int grade = 4;  // 1 best .. 7 maidens
};

inline const char* const syllables[] = {"Swift", "Blue", "Jet",   "Bolt",  "Dawn",  "Lane",  "Star",  "Fire",
                                         "Moon",  "Sky",  "Rush",  "King",  "Queen", "Rose",  "Lucky", "Dash",
                                         "Flash", "Ace",  "Silver","Gold",  "Storm", "River", "Hill",  "Glen",
                                         "Misty", "Dancer","Flyer","Rocket","Shadow","Magic", "Wild",  "Brave",
                                         "Ballin","Droopy","Kilty","Slippy","Boher", "Coolavanny","Ardnasool","Drumcrow"};

// A name no dog of the history has yet: two or three words of the list and a
// number-free suffix drawn until unique (the caller keeps the set).
inline std::string dog_name(std::mt19937& rng, int serial) {
    // The count comes from the array itself, so words can be added without changing anything here.
    const int n = static_cast<int>(sizeof syllables / sizeof *syllables);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::string s = std::string(syllables[pick(rng)]) + " " + syllables[pick(rng)];
    // A serial spelt in letters keeps every name distinct.
    std::string tag;
    // Writes the serial in base 26 with the lowest digit first: 26 gives "ab", shown as "Ab", and
    // 27 gives "Bb". Different serials give different letters, so names stay distinct even when
    // the drawn words repeat. Serial 0 would give no tag, and the generator counts from 1.
    for (int v = serial; v > 0; v /= 26) tag += static_cast<char>('a' + v % 26);
    if (!tag.empty()) {
        tag[0] = static_cast<char>(tag[0] - 'a' + 'A');
        s += " " + tag;
    }
    return s;
}

// Takes off whole years and then whole months, for a day of 0 or more. Day 424 loses the 365 days
// of 2019, leaving 59, then 31 for January, leaving 28, which fits in the 29 days of February
// 2020: 2020-02-29.
inline std::string iso(int day_from_2019) {
    // Days from 2019-01-01 to a calendar date.
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 2019, d = day_from_2019;
    for (;;) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        const int len = leap ? 366 : 365;
        if (d < len) break;
        d -= len;
        ++y;
    }
    int m = 0;
    // The remainder is shorter than the year, so the loop stops by December and never reads past
    // the table.
    for (;; ++m) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        const int len = mdays[m] + (m == 1 && leap);
        if (d < len) break;
        d -= len;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m + 1, d + 1);
    return buf;
}

// Form 0 is ISO and form 1 is day first with slashes; any other form is written in words.
inline std::string date_text(int day, int form) {
    const std::string i = iso(day);
    if (form == 0) return i;
    const std::string y = i.substr(0, 4), m = i.substr(5, 2), d = i.substr(8, 2);
    if (form == 1) return d + "/" + m + "/" + y;
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    // The list starts on Tuesday because day 0, 2019-01-01, was a Tuesday.
    static const char* weekdays[] = {"Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Monday"};
    const int dd = std::stoi(d);
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22 and 23 follow the last
    // digit.
    const char* suffix = (dd % 10 == 1 && dd != 11) ? "st" : (dd % 10 == 2 && dd != 12) ? "nd"
                         : (dd % 10 == 3 && dd != 13) ? "rd" : "th";
    return std::string(weekdays[day % 7]) + " " + std::to_string(dd) + suffix + " " + months[std::stoi(m) - 1] +
           " " + y;
}

// Finds the listed fraction nearest to the price and gives back its text, with the decimal of that
// same fraction in shown_decimal, so the two forms agree. A price of 3.28 lies 0.03 from 9/4 and
// gives "9/4" and "3.25". Anything beyond the end of the list becomes 33/1.
inline std::string fraction_price(double decimal, std::string& shown_decimal) {
    static const int fractions[][2] = {{1, 4}, {2, 7}, {1, 3}, {2, 5}, {4, 9}, {1, 2}, {8, 13}, {4, 6},  {8, 11},
                                       {4, 5}, {5, 6}, {10, 11}, {1, 1}, {11, 10}, {6, 5}, {5, 4}, {11, 8}, {6, 4},
                                       {13, 8}, {7, 4}, {15, 8}, {2, 1}, {9, 4}, {5, 2}, {11, 4}, {3, 1}, {7, 2},
                                       {4, 1}, {9, 2}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {10, 1}, {12, 1}, {14, 1},
                                       {16, 1}, {20, 1}, {25, 1}, {33, 1}};
    int best = 0;
    double gap = 1e9;
    for (int k = 0; k < static_cast<int>(sizeof fractions / sizeof *fractions); ++k) {
        // A decimal price includes the stake, hence the 1 added to the fraction.
        const double d = 1.0 + static_cast<double>(fractions[k][0]) / fractions[k][1];
        if (std::fabs(d - decimal) < gap) {
            gap = std::fabs(d - decimal);
            best = k;
        }
    }
    const int a = fractions[best][0], b = fractions[best][1];
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1.0 + static_cast<double>(a) / b);
    shown_decimal = buf;
    // Only 1/1 has equal halves, and it is written as evens.
    if (a == b) return "Evs";
    return std::to_string(a) + "/" + std::to_string(b);
}

// distances and par run side by side: entry k of one belongs to entry k of the other.
struct TrackPlan {
    std::string name;
    std::vector<int> distances;
    std::vector<double> par;  // par seconds per distance
    int weekday_offset = 0;
};

// Writes the history month by month: calls `file(month_index, text)` with
// the CSV text of each month.  Returns the number of rows written.
template <class OnFile>
long generate(const Settings& s, OnFile file) {
    // This one generator serves every draw, so an extra draw anywhere changes everything generated
    // after it.
    std::mt19937 rng(s.seed);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    static const char* track_words[] = {"Oakfield", "Riverside", "Kingsmead", "Hollow Park", "Westgate",
                                        "Marsh Lane", "Harbour",  "Elmstead",  "Brookvale",   "Stonebridge",
                                        "Highcross", "Ferrybank", "Lakeshore", "Millbrook",   "Thornhill",
                                        "Ashworth", "Greyfield", "Northport", "Southend Vale", "Eastmoor",
                                        "Cliffside", "Redhill"};
    std::vector<TrackPlan> tracks;
    for (int t = 0; t < s.tracks; ++t) {
        TrackPlan p;
        // The 22 names are used again with a number once they run out: track 22 is "Oakfield 1".
        p.name = track_words[t % 22] + (t >= 22 ? " " + std::to_string(t / 22) : std::string());
        // The shortest distance runs from 260 to 320 m by track. Track 0 gets 260, 400, 480 and
        // 640 m, and track 4 gets 300, 450, 520 and 680 m.
        const int base = 260 + 10 * (t % 7);
        for (int d : {base, base + 140 + 10 * (t % 3), base + 220, base + 380}) {
            p.distances.push_back(d);
            p.par.push_back(d * 0.0592 + 0.6);  // about 16 s at 260 m, 27.6 s at 450 m
        }
        p.weekday_offset = t % 7;
        tracks.push_back(p);
    }
    // The row is the grade less one and the column is the track number modulo 3, so a track keeps
    // to one column of names.
    static const char* grades_of[7][3] = {{"A1", "OR", "S1"}, {"A2", "HP", "S2"}, {"A3", "A4", "S3"}, {"A5", "A6", "S4"},
                                          {"A7", "A8", "S5"}, {"A9", "A10", "D5"}, {"M", "Mdn", "P"}};
    const int trainers_per_track = 30;
    std::vector<Dog> dogs;
    // Holds indices and not pointers, because the dog list grows during the run and may move in
    // memory.
    std::vector<std::vector<int>> kennel(static_cast<std::size_t>(s.tracks));  // dogs by track
    int serial = 0;
    // Adds a dog to the list and to its track's kennel together, so its id is the last index. The
    // list may move, so no reference to a dog may be held across a call.
    auto new_dog = [&](int track, int day) {
        Dog d;
        d.name = dog_name(rng, ++serial);
        d.ability = normal(rng) * 0.25;
        d.sex = unit(rng) < 0.5 ? 'M' : 'F';
        d.weight = (d.sex == 'M' ? 33.0 : 28.5) + normal(rng) * 1.6;
        // The power bends the even draw towards low numbers, so some trainers have many more dogs:
        // a draw of 0.5 gives 0.31 x 30, trainer 9 instead of 15. The result stays below 30.
        d.trainer = static_cast<int>(std::pow(unit(rng), 1.7) * trainers_per_track);
        d.track = track;
        d.first_day = day;
        // A career lasts 200 to 799 days.
        d.last_day = day + 200 + static_cast<int>(unit(rng) * 600);
        d.next_day = day;
        d.grade = 7;
        dogs.push_back(d);
        kennel[static_cast<std::size_t>(track)].push_back(static_cast<int>(dogs.size() - 1));
    };
    for (int t = 0; t < s.tracks; ++t)
        for (int k = 0; k < 150; ++k) {
            // Each track opens with 150 dogs. New dogs start in grade 7, so these are spread over
            // all seven grades; back() is the dog just added.
            new_dog(t, 0);
            dogs.back().grade = 1 + static_cast<int>(unit(rng) * 7);
            dogs.back().first_day = -static_cast<int>(unit(rng) * 300);
        }
    static const char* comments[] = {"Led1",   "QAw",      "SAw",  "Crd1",  "Bmp1",  "RlsRnIn", "MidToRls", "Wide",
                                     "MidW",   "RanOn",    "EvCh", "Fcd3",  "BCrd2", "Rls",     "VW2",      "FcdWide",
                                     "MidTW3", "ALed",     "Chl4", "Blk1",  "Stb",   "RnUp",    "Mid",      "W1"};
    // The three headers name the same 16 columns in the same order, so one row writer serves them
    // all. A column added to the row has to go into each header.
    const char* const header_forms[3] = {
        "date,track,race,distance,grade,trap,dog,position,time,sectional,bends,comment,sp,weight,sex,trainer\n",
        "meetingDate,trackName,raceNumber,distanceInMetres,raceClass,boxNumber,dogName,resultPosition,"
        "resultRunTime,firstSplitTime,bendPositions,resultComment,startPrice,weightInKg,colour,trainerName\n",
        "race_date,venue,race_no,dist,class,box,greyhound,place,run_time,split,pir,remarks,starting_price,"
        "weight_kg,dog_sex,kennel\n"};
    long rows = 0;
    std::string text;
    int month = -1, form = 0;
    for (int day = 0; day < s.days; ++day) {
        // A month is numbered year x 12 + month, so January 2019 is 24229, and this is the number
        // handed to the callback.
        const int this_month = static_cast<int>(std::stoi(iso(day).substr(0, 4)) * 12 + std::stoi(iso(day).substr(5, 2)));
        if (this_month != month) {
            // The finished month goes out before its number is replaced. The text is empty only
            // before the first month.
            if (!text.empty()) file(month, text);
            month = this_month;
            // The form changes with each month: January 2019 is form 1, February form 2 and March
            // form 0. It governs the header, dates, positions, prices and sex alike, so a month's
            // text is consistent.
            form = month % 3;
            text = header_forms[form];
        }
        for (int t = 0; t < s.tracks; ++t) {
            TrackPlan& tp = tracks[static_cast<std::size_t>(t)];
            // A track races on consecutive days of its own week: with offset 0 and three meetings,
            // on days 0, 1 and 2, then 7, 8 and 9. The offset spreads the tracks over the week.
            const int weekday = (day + tp.weekday_offset) % 7;
            if (weekday >= s.meetings_per_week) continue;
            // Dogs ready to run at this track today, by grade.
            std::vector<int>& pool = kennel[static_cast<std::size_t>(t)];
            std::vector<int> ready;
            std::vector<int> keep;
            for (int id : pool) {
                Dog& d = dogs[static_cast<std::size_t>(id)];
                // A retired dog is left out of keep and so leaves the kennel for good.
                if (d.last_day < day) continue;
                keep.push_back(id);
                if (d.next_day <= day) ready.push_back(id);
            }
            // The swap comes before the top-up because pool refers to the kennel itself, where
            // new_dog adds its dogs; swapping later would lose them. Newcomers are ready to run
            // the same day.
            pool.swap(keep);
            while (static_cast<int>(pool.size()) < 500) new_dog(t, day), ready.push_back(static_cast<int>(dogs.size() - 1));
            // Sorting by grade lets consecutive slices form races of dogs of like standard.
            std::sort(ready.begin(), ready.end(), [&](int a, int b) {
                return dogs[static_cast<std::size_t>(a)].grade < dogs[static_cast<std::size_t>(b)].grade;
            });
            std::size_t at = 0;
            for (int r = 1; r <= s.races_per_meeting; ++r) {
                // In 85% of races the field is full: 6 dogs at every fourth track, 8 at the
                // others. The rest run one short.
                const int field = unit(rng) < 0.85 ? (t % 4 != 0 ? 8 : 6) : (t % 4 != 0 ? 7 : 5);
                // The meeting ends early when too few ready dogs are left. No dog runs twice on a
                // day, because at only moves forward.
                if (at + static_cast<std::size_t>(field) > ready.size()) break;
                std::vector<int> runners(ready.begin() + static_cast<long>(at), ready.begin() + static_cast<long>(at + field));
                at += static_cast<std::size_t>(field);
                // Distance 1 is the track's usual one. It comes up 77.5% of the time: 70%
                // directly, plus a quarter of the remaining 30%.
                const int di = unit(rng) < 0.7 ? 1 : static_cast<int>(unit(rng) * 4);
                const int distance = tp.distances[static_cast<std::size_t>(di)];
                const double par = tp.par[static_cast<std::size_t>(di)];
                // Read before the shuffle, while the first runner still has the best grade of the
                // slice. The whole race is labelled with it.
                const int grade = dogs[static_cast<std::size_t>(runners[0])].grade;
                const std::string grade_text = grades_of[grade - 1][t % 3];
                std::shuffle(runners.begin(), runners.end(), rng);  // boxes
                struct Run {
                    int id, box;
                    double time, sectional;
                    bool fell, non_runner;
                    double price;
                };
                std::vector<Run> run;
                double total = 0;
                std::vector<double> strength;
                for (int b = 0; b < field; ++b) {
                    const Dog& d = dogs[static_cast<std::size_t>(runners[static_cast<std::size_t>(b)])];
                    // Braces evaluate from left to right, so the fall is drawn before the
                    // non-runner. Both can be true, and the row writer then tests the non-runner
                    // first.
                    Run x{runners[static_cast<std::size_t>(b)], b + 1, 0, 0, unit(rng) < 0.01, unit(rng) < 0.03, 0};
                    const double scale = distance / 450.0;
                    // Better grades and abler dogs are faster, and the effects grow with the
                    // distance, being whole at 450 m. There a grade 2 dog of ability 0.25 runs
                    // 27.24 - 0.16 - 0.25 = 26.83 s before the random part.
                    x.time = par + (grade - 4) * 0.08 * scale - d.ability * scale + normal(rng) * 0.18 * scale;
                    x.sectional = 3.6 + distance / 2000.0 - d.ability * 0.2 + normal(rng) * 0.08;
                    run.push_back(x);
                    // An ability 0.25 s higher gives e, about 2.7, times the strength.
                    strength.push_back(std::exp(d.ability * 4));
                    total += strength.back();
                }
                for (int b = 0; b < field; ++b) {
                    const double p = strength[static_cast<std::size_t>(b)] / total;
                    // The decimal price is 0.82 over the dog's share of the strength, so the
                    // prices carry a margin: a share of 0.25 gives 3.28. The limits keep prices
                    // between 1.2 and 82.
                    run[static_cast<std::size_t>(b)].price = std::max(1.2, 0.82 / std::max(p, 0.01));
                }
                std::vector<int> order(static_cast<std::size_t>(field));
                for (int b = 0; b < field; ++b) order[static_cast<std::size_t>(b)] = b;
                // Finishers come first by time, then fallers, then non-runners. The loop below
                // counts places in this order and needs the finishers in front.
                std::sort(order.begin(), order.end(), [&](int a, int b) {
                    const Run &x = run[static_cast<std::size_t>(a)], &y = run[static_cast<std::size_t>(b)];
                    if (x.non_runner != y.non_runner) return y.non_runner;
                    if (x.fell != y.fell) return y.fell;
                    return x.time < y.time;
                });
                // The sectional order gives the first bend.
                std::vector<int> by_sectional = order;
                std::sort(by_sectional.begin(), by_sectional.end(), [&](int a, int b) {
                    return run[static_cast<std::size_t>(a)].sectional < run[static_cast<std::size_t>(b)].sectional;
                });
                std::vector<std::string> prices(static_cast<std::size_t>(field));
                // Non-runners cannot be favourite. The value is copied from one of the prices, so
                // the exact comparison below finds its dog again, and dogs at the same price all
                // get the mark.
                double shortest = 1e9;
                for (const Run& x : run)
                    if (!x.non_runner) shortest = std::min(shortest, x.price);
                // Goes up only for finishers, so it is still 0 further down if nobody has
                // finished.
                int place = 0;
                const double winner_time = run[static_cast<std::size_t>(order[0])].time;
                for (int k : order) {
                    Run& x = run[static_cast<std::size_t>(k)];
                    Dog& d = dogs[static_cast<std::size_t>(x.id)];
                    std::string position, time, sectional, bends, price;
                    std::string shown;
                    price = fraction_price(x.price, shown);
                    // Form 2 shows the decimal of the chosen fraction and has no favourite mark.
                    if (form == 2) price = shown;
                    if (x.price == shortest && !x.non_runner && form != 2) price += "F";
                    if (x.non_runner) {
                        position = "NR";
                        time = sectional = bends = price = "";
                    } else if (x.fell) {
                        position = form == 1 ? "F" : "Fell";
                        time = "";
                        char buf[16];
                        std::snprintf(buf, sizeof buf, "%.2f", x.sectional);
                        sectional = buf;
                        // A faller gets a single bend position, where a finisher gets four.
                        bends = std::to_string(1 + static_cast<int>(unit(rng) * field));
                    } else {
                        ++place;
                        position = form == 0 ? std::to_string(place)
                                   : std::to_string(place) + (place == 1 ? "st" : place == 2 ? "nd" : place == 3 ? "rd" : "th");
                        char buf[32];
                        // Form 0 adds the gap to the winner after the time of each beaten dog, at
                        // 12 to the second: 0.25 s behind shows as (3.0). The winner's time stands
                        // alone.
                        if (place == 1 || form != 0)
                            std::snprintf(buf, sizeof buf, "%.2f", x.time);
                        else
                            std::snprintf(buf, sizeof buf, "%.2f (%.1f)", x.time, (x.time - winner_time) * 12);
                        time = buf;
                        std::snprintf(buf, sizeof buf, "%.2f", x.sectional);
                        // About one sectional in fifty is text instead of a number, so a reader of
                        // the file has to cope with both.
                        sectional = unit(rng) < 0.02 ? "Scr" : buf;
                        const int first =
                            1 + static_cast<int>(std::find(by_sectional.begin(), by_sectional.end(), k) - by_sectional.begin());
                        // Four digits: the first bend by sectional order, a small random move from
                        // it, the midpoint between first and place, and the finish. First 3, no
                        // move and place 1 give 3321. Fields have at most 8 dogs, so each position
                        // is one digit.
                        bends = std::to_string(first) + std::to_string(std::max(1, std::min(field, first + static_cast<int>(normal(rng))))) +
                                std::to_string(std::max(1, std::min(field, (first + place) / 2))) + std::to_string(place);
                        if (form == 2 && unit(rng) < 0.3) bends.clear();  // some sources print none
                    }
                    std::string comment = comments[static_cast<int>(unit(rng) * 24)];
                    // A second remark brings a comma into the field, which is why the row puts the
                    // comment in quotes.
                    if (unit(rng) < 0.6) comment += std::string(",") + comments[static_cast<int>(unit(rng) * 24)];
                    char weight[16];
                    // The weight moves a little around the dog's own from race to race, and the
                    // change is not kept.
                    std::snprintf(weight, sizeof weight, "%.1f", d.weight + normal(rng) * 0.2);
                    const char* sex = form == 0 ? (d.sex == 'M' ? "D" : "B")
                                      : form == 1 ? (d.sex == 'M' ? "bk d" : "b - bk")
                                                  : (d.sex == 'M' ? "dog" : "bitch");
                    // The order must match the headers above. Only the comment is quoted, so no
                    // other value may contain a comma; the dates in words are written without one
                    // for that reason.
                    text += date_text(day, form) + "," + tp.name + "," + std::to_string(r) + "," +
                            std::to_string(distance) + (form == 0 ? "m" : "") + "," + grade_text + "," +
                            std::to_string(x.box) + "," + d.name + "," + position + "," + time + "," + sectional +
                            "," + bends + ",\"" + comment + "\"," + price + "," + weight + "," + sex + ",Trainer " +
                            tp.name.substr(0, 3) + std::to_string(d.trainer) + "\n";
                    ++rows;
                    // The next run is 5 to 10 days away, for fallers and non-runners too.
                    d.next_day = day + 5 + static_cast<int>(unit(rng) * 6);
                    // Winners go up a grade, the last two down.
                    if (place == 1 && d.grade > 1 && unit(rng) < 0.6) --d.grade;
                    // The limit of 6 means a dog that has left the maidens never goes back to
                    // grade 7.
                    if (place >= field - 1 && d.grade < 6 && unit(rng) < 0.4) ++d.grade;
                    // A maiden that finishes first or second moves to grade 6, whatever the draws
                    // above gave.
                    if (d.grade == 7 && place > 0 && place <= 2) d.grade = 6;
                }
            }
        }
    }
    // The loop hands over a month only when the next one begins, so the last is sent here. With no
    // days there is no call and the count is 0.
    if (!text.empty()) file(month, text);
    return rows;
}

}  // namespace history_generator
