// The features of the form model: what a handicapper reads from a dog's
// runs before the race's day, as numbers (docs/model.md lists them).
//
// A feature tracker goes through the snapshot's days in order.  Before a
// day it takes in every race and run dated earlier: each run's speed figure
// and early-speed figure against its track and distance's standards as they
// stood before that run's own day, the boxes' wins at each track, the
// trainers' runs and wins of the year before.  A race's features are then
// read from its dogs' runs strictly before its day: a run of the race's own
// day or later never reaches them.
//
// A feature with nothing to say (no priced run, no figure, a newest run
// without a class, ...) is missing (NaN): standardised it is 0, the mean,
// and its indicator carries the difference.  A dog with no earlier run has
// only the no_form indicator and its box.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "../history/snapshot.h"

namespace fitting {

enum Feature {
    f_market,           // mean ln(implied chance) over the newest three priced runs
    f_market_none,      // 1: no priced run
    f_speed_best,       // best of the newest three speed figures
    f_speed_mean,       // mean of the newest three speed figures
    f_speed_none,       // 1: no speed figure
    f_early_sectional,  // mean of the newest three first-sectional figures
    f_early_bend,       // without a sectional figure: mean first-bend position of the newest three runs
    f_early_none,       // 1: neither
    f_beaten,           // mean of the newest three runs' time behind the winner (0 a win, at most 2 s)
    f_finish,           // mean finishing position of the newest three runs
    f_wins,             // wins in the newest five runs
    f_class_change,     // this race's class minus the newest run's
    f_rest,             // ln(1 + days since the newest run)
    f_rest_short,       // 1: 7 days or fewer
    f_rest_long,        // 1: more than 60 days
    f_distance_change,  // ln(this race's distance / the newest run's)
    f_box,              // ln of the box's smoothed win share at the track
    f_trainer,          // ln of the trainer's smoothed win share at the track in the year before
    f_no_form,          // 1: no earlier run
    feature_count
};

const char* feature_name(int feature);                 // "market", "market_none", ...
int feature_of(std::string_view name);                 // its index; -1 for none
using Features = std::array<double, feature_count>;  // NaN: missing

// The standards: at least this many races at a track and distance before a
// run's day give a figure.
inline constexpr int min_standard_races = 10;
// The number of a dog's newest runs most features read, and the wins' five.
inline constexpr int newest_runs = 3;
inline constexpr int newest_wins = 5;
inline constexpr double beaten_cap = 2.0;

// The median of a list of values, kept sorted as they come.
struct Median {
    std::vector<float> sorted;
    void add(float v);
    double value() const;  // NaN when empty
    std::size_t size() const { return sorted.size(); }
};

// One race as the features read it.
struct RaceFacts {
    int32_t day = 0;
    int64_t track_id = 0;  // 0: a track the history lacks
    int distance = 0;
    int race_class = 0;
};

struct FeatureTracker {
    const history::RunsSnapshot* h = nullptr;
    std::vector<uint32_t> by_order;   // race indexes in (day, race number, key) order
    std::vector<uint32_t> race_first; // per race index: its first place in race_runs
    std::vector<uint32_t> race_runs;  // run indexes, race after race
    std::vector<float> speed, early;  // per run: its figures (NaN none), set once its day is taken in
    std::size_t next = 0;             // place in by_order of the first race not taken in
    int32_t day = INT32_MIN;          // every race before this day is taken in
    std::unordered_map<uint64_t, Median> time_standard, sectional_standard;  // (track, distance)
    struct Count {
        int runs = 0, wins = 0;
    };
    struct Fields {
        int races = 0, runners = 0;
    };
    std::unordered_map<uint64_t, Count> box_count;      // (track, box)
    std::unordered_map<int64_t, Fields> track_fields;   // track: its races and their runners
    std::unordered_map<uint64_t, Count> trainer_count;  // (track, trainer), the window's
    std::vector<uint32_t> window;  // run indexes in day order, for the trainers' year
    std::size_t window_low = 0, window_high = 0;
};

FeatureTracker start_features(const history::RunsSnapshot& h);

// The usual field size at a track before the tracker's day: its mean
// runners per race, 6 when it has held none.
double usual_field(const FeatureTracker& t, int64_t track_id);
// ln of a smoothed win share against the field: (wins + 1) / (runs + k) x k;
// 0 when nothing is known (a share of 1/k).
inline double smoothed_share(int wins, int runs, double k) { return std::log((wins + 1) / (runs + k) * k); }

// Takes in every race dated before the day (days only go forward).
void advance_features(FeatureTracker& t, int32_t day);

// A track and distance's standard time and sectional before the tracker's day; NaN with too few races.
double time_standard(const FeatureTracker& t, int64_t track_id, int distance);
double sectional_standard(const FeatureTracker& t, int64_t track_id, int distance);

// A dog's features for a race on the tracker's day: `runs` its runs before
// the day, newest first (from the tracker's snapshot).
Features runner_features(const FeatureTracker& t, const RaceFacts& race, int box,
                         std::span<const history::PastRun> runs);

// A run's speed figure (standard - time) / standard x 100; NaN without a
// time or a standard.
inline double figure(double standard, double time) {
    if (!(standard > 0) || !(time > 0)) return NAN;
    return (standard - time) / standard * 100;
}

}  // namespace fitting
