// One dog's runs as its form lines show them, with the winners' times of
// every race at the tracks and distances it ran, from which the speed
// figures' standards are made (fitting/form_lines.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/result.h"
#include "history.h"

namespace history {

struct DogRun {
    int32_t day = 0;
    int64_t track_id = 0;
    std::string track;     // as the history keeps it
    int distance = 0;      // 0 none
    std::string grade;
    int box = 0;           // 0 none
    int finish = 0;        // 0 none (fell, disqualified, ...)
    double time = 0;       // 0 none
    double sectional = 0;  // first sectional; 0 none
    double price = 0;      // decimal odds; 0 none
    std::string comment, trainer;
};

// A race's winning time (the fastest of a dog placed first) at a track and
// distance the dog ran.
struct WinnerTime {
    int32_t day = 0;
    int64_t track_id = 0;
    int distance = 0;
    float time = 0;
};

struct DogRuns {
    bool known = false;            // the history holds the dog
    std::vector<DogRun> runs;      // its runs, newest first (non-runners left out)
    std::vector<WinnerTime> winners;  // at its tracks and distances, oldest first
};

// The dog of that name (any case, blanks around it dropped).  A history
// that fails while it is read is told with its name and the reason.
Result<DogRuns> dog_runs(Database& db, std::string_view dog);

}  // namespace history
