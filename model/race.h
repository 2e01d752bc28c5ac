// The race: the record of the race in memory, and a race as a plain value
// (its header and its dogs), as a race file holds it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dog.h"

// The race in memory: the header, the dog count and the state of the
// flows around it (its caption, where it came from, the dog being edited).
struct Race {
    std::string track_name;
    std::string race_date;
    int16_t race_no = 0;
    std::string comments;
    int16_t dog_count = 0;
    std::string race_label = "None";
    std::string race_file_name = "Not Saved";
    std::string race_stamp;
    int16_t demo_loaded = 0;
    int32_t race_day = 0;  // the day number of the race date
    int16_t current_dog = 0;
    bool has_result = false;  // the race carries a results block (each dog's result)

    bool operator==(const Race&) const = default;
};

// One race as a value: what a race file carries, nothing of the flows.
// Dog k of the race is dogs[k - 1]; a race file holds at most MAX_DOGS.
// When `has_result` is set the file carries a results block after the last
// dog: one line per dog, in this order, of the dog's `result`.
struct RaceData {
    std::string track_name;                 // the whole first line before the stamp
    std::optional<std::string> race_stamp;  // the formula stamp the dogs were scored with, when carried
    std::string race_date;                  // MM/DD/YY, a whole line
    int16_t race_no = 0;
    std::string comments;  // a whole line
    std::vector<DogRecord> dogs;
    bool has_result = false;

    bool operator==(const RaceData&) const = default;
};
