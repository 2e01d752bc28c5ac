// A race built from the run history (HISTORY.DB): the handicapping flow's
// two steps for it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "../history/history.h"
#include "../windows/steps.h"

// A race being built: the history it is built from and what the person
// gave besides the race form.  The program's loop holds it while the race's
// dogs are taken (Step::HistoryDog) and drops it at any other step.
struct HistoryBuild {
    history::DatabasePtr db;
    history::Tables tables;
    std::string track;
    int32_t day = 0;
    int distance = 0;
    std::string grade;
};

// After a new race's header is accepted and its handicapping begun: when
// the folder holds a run history, the question whether to build the race
// from it, then its distance and grade; the race to build, its first dog
// next (Step::HistoryDog).  None (no history, N, a refusal, ESC): the dog
// form as for any new race (Step::NewDog).
std::optional<HistoryBuild> history_race();
// The next dog of `building`: its box and name, its form filled from the
// history, then the dog form as for a new dog (Step::HistoryDog again when
// it is taken); ESC at the box ends the race in the rankings.
Step history_dog(const HistoryBuild& building);

// Whether a file is an Australian form guide (its header holds Dog Name
// and PLC).
bool is_form_guide(const std::string& path);
// After Import Run History took a form guide's runs: the question whether
// to build its race; then its distance and grade (and the track, date and
// race number when the file name does not give them), the race built from
// the history (rugs 1-8 in boxes 1-8) into memory, the reserves (rugs 9 and
// 10) named, and the rankings view.  ESC or N: the race library.
Step guide_race(const std::string& path);
