// The history's runs up to a day read once into memory: the snapshot the
// walk over every race and the form model work from, so that no other
// folder reads the database's tables.
//
// Every run a dog ran is held once, as the derivation reads it (`runs`,
// each dog's newest first, dog after dog), with what the walk needs beside
// it in `starts` (the same index: the dog, the race, the box, the price and
// the first sectional).  Non-runners are left out: no form or rating counts
// them.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../platform/result.h"
#include "history.h"

namespace history {

struct SnapshotRace {
    int64_t id = 0;
    int32_t day = 0;
    int64_t track_id = 0;
    std::string race_key, key_lower;
    int race_no = 0;
    int distance = 0;
    std::string grade;
    int race_class = 0;       // the grade's class; 0 none
    int order = 0;            // place in (day, race number, key) order: how a dog's runs are ordered
    float winner_time = 0;    // the fastest time of a dog placed first; 0 none
    float best_sectional = 0; // the fastest first sectional of its runners; 0 none (and for a race held in part)
    float chance_sum = 0;     // the sum of 1/price over its runners when every one is priced; 0 otherwise
                              // (and for a race held in part: its field is not known whole)
    int runners = 0;          // dogs that ran (of a race held in part, those the history holds)
    bool partial = false;     // held in part: known only through form guides' rows
};

struct SnapshotStart {
    int64_t dog_id = 0;
    uint32_t race = 0;  // index in RunsSnapshot::races
    int16_t box = 0;    // 0 none
    float price = 0;    // decimal odds; 0 none
    float sectional = 0;  // first sectional in seconds; 0 none
};

struct RunsSnapshot {
    std::unordered_map<int64_t, std::string> track_name, track_key, trainer_name;
    std::unordered_map<int64_t, std::pair<std::string, std::string>> dogs;  // id -> (name, key)
    std::vector<SnapshotRace> races;    // every race up to the last day, in the database's order
    std::vector<PastRun> runs;          // every run run, each dog's newest first, dog after dog
    std::vector<SnapshotStart> starts;  // beside runs, index for index
    std::unordered_map<int64_t, std::pair<uint32_t, uint32_t>> of_dog;  // dog id -> its runs [first, last)
};

// Every race and every run dated up to last_day.  `progress` hears the
// share read; a false from it stops the read ("stopped").  A database that
// fails while it is read is told with its name and SQLite's reason.
Result<RunsSnapshot> load_runs(Database& db, const Tables& tables, int32_t last_day,
                               const Progress& progress = {});

// A dog's runs in the snapshot, newest first; empty when it has none.
std::span<const PastRun> runs_of_dog(const RunsSnapshot& snapshot, int64_t dog_id);

// Of those, the ones dated strictly before the day.
std::span<const PastRun> runs_before(const RunsSnapshot& snapshot, int64_t dog_id, int32_t day);

// The index in snapshot.runs of the first run of a span runs_of_dog gave.
inline std::size_t run_index(const RunsSnapshot& snapshot, const PastRun& run) {
    return static_cast<std::size_t>(&run - snapshot.runs.data());
}

}  // namespace history
