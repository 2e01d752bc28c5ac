// The races of a card saved in a folder as the card is read: each race
// file's temporary written as soon as its race is taken, so that neither
// the races nor their files wait in memory, and all of them flushed and
// renamed at the end (none of them when the reading is stopped).  What asks
// before a file is replaced, and what shows the progress, is the caller's.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../model/formula_set.h"
#include "../model/race.h"
#include "card_csv.h"

// What to do with a race whose file exists.
enum class Replace { Yes, No };

// One race file written (or not: error says why).
struct SavedRace {
    std::string path;
    std::string description;  // "TRACK DATE No.N", the race it holds
    int dogs = 0;
    std::string error;
};

struct CardSave {
    CardRead read;                  // refusals and the card's error; races stays empty
    std::vector<SavedRace> saved;   // every race file written or tried, in card order
    std::vector<std::string> kept;  // the paths of existing files not replaced
    std::optional<RaceData> first;  // the first race given to be written, when it was
    std::string first_name;         // its file name
    bool stopped = false;           // stopped by the progress: nothing was written
};

// `replace` is asked for each race whose file exists (its path, the race);
// `progress` gets the races' groups done and in all, and answers true to
// stop (then no file is replaced or left behind).
CardSave save_card_races(std::string text, std::string_view file, const FormulaSet& set,
                         const std::string& folder,
                         const std::function<Replace(const RacePath&, const CardRace&)>& replace,
                         const std::function<bool(std::size_t done, std::size_t all)>& progress,
                         std::optional<DateOrder> date_order = std::nullopt);
