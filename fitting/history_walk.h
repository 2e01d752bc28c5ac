// Every race of the run history with each runner's form as it stood on the
// race's morning: the walk behind the record over the history and the fit.
//
// The history's runs are read once into memory (history::load_runs: each
// dog's runs once, newest first), the races put in the order they are shown
// with their runners in box order, and
// every race's forms are derived from its dogs' runs dated strictly before
// its day by the derivation "Build a Race from History" uses
// (history::derive_dog), with the same race facts (the track, the distance,
// the grade's class, the four top trainers of the track's year before).  A
// run on the race's own day or later never reaches a form.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../history/history.h"
#include "../history/snapshot.h"

namespace fitting {

struct WalkedRunner {
    int box = 0;
    std::string dog;
    int finish = 0;    // 0: ran and did not finish
    double price = 0;  // decimal odds; 0 none
    history::DerivedDog derived;
    uint32_t run = 0;  // its run in the snapshot walked (history::RunsSnapshot::runs)
};

struct WalkedRace {
    int32_t day = 0;
    std::string track, race_key;
    int race_no = 0;
    int distance = 0;
    std::string grade;
    int race_class = 0;
    std::vector<WalkedRunner> runners;  // the dogs that ran, in box order
    uint32_t race = 0;                  // its place in the snapshot walked (history::RunsSnapshot::races)
};

struct WalkSummary {
    int64_t races = 0;     // races in the dates
    int64_t partial = 0;   // of them, races held in part (known only through form guides), left out
    int64_t walked = 0;    // of the others, races whose grade has a class, given to `each`
    bool stopped = false;  // `each` or the progress asked to stop, or the history could not be read
    std::string error;     // the history could not be read: the reason (then stopped too)
};

// Calls `each` for every race from first_day to last_day (both included)
// whose grade has a class, in date order, then track, then race number; a
// false from `each` stops the walk.  `progress` hears the share done.
// A race held in part is left out: its field is known only as far as the
// guides name it (most often the winner among few), so it would count as
// a smaller race than was run; its runs are still its dogs' earlier form.
WalkSummary walk_history(history::Database& db, const history::Tables& tables, int32_t first_day, int32_t last_day,
                         const std::function<bool(const WalkedRace&)>& each,
                         const std::function<bool(double)>& progress = {});

// The same over a snapshot already read (history::load_runs up to at least
// last_day); `progress` hears done_before plus the share of the rest.
WalkSummary walk_history(const history::RunsSnapshot& snapshot, int32_t first_day, int32_t last_day,
                         const std::function<bool(const WalkedRace&)>& each,
                         const std::function<bool(double)>& progress = {}, double done_before = 0);

}  // namespace fitting
