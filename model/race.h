// The race: the record of the race in memory, a race as a plain value
// (its header and its dogs), as a race file holds it, and a view of either
// for what only reads a race.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// A race as the writers, the cards and the checks read it, without a copy:
// the header and the dogs of a RaceData, or of the race in memory
// (race_in_memory(), model/records.h).  A view reads what it was made
// from, which must outlive it: never keep one of a race returned by value.
struct RaceView {
    std::string_view track_name;
    std::optional<std::string_view> race_stamp;
    std::string_view race_date;
    int16_t race_no = 0;
    std::string_view comments;
    std::span<const DogRecord> dogs;
    bool has_result = false;

    RaceView() = default;
    RaceView(const RaceData& race)  // NOLINT: every RaceData reads as a view
        : track_name(race.track_name),
          race_date(race.race_date),
          race_no(race.race_no),
          comments(race.comments),
          dogs(race.dogs),
          has_result(race.has_result) {
        if (race.race_stamp) race_stamp = *race.race_stamp;
    }

    // Every item alike, the dogs whole (their ratings, odds texts and results).
    friend bool operator==(const RaceView& a, const RaceView& b) {
        return a.track_name == b.track_name && a.race_stamp == b.race_stamp && a.race_date == b.race_date &&
               a.race_no == b.race_no && a.comments == b.comments && a.has_result == b.has_result &&
               std::ranges::equal(a.dogs, b.dogs);
    }
};

// The race a view reads, as a value of its own.
RaceData race_copy(const RaceView& race);
