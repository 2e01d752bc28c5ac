// Australian form guides: one CSV per upcoming race, each dog of the race
// with its last runs.  The guide read row by row, its runs written into the
// history, and the race's name read from the guide's file name.
//
// The header names the columns (any order, any case): Dog Name, Sex, PLC,
// BOX, WGT, DIST, DATE, TRACK, G, TIME, WIN, BON, 1 SEC, 2 SEC, 3 SEC, MGN,
// W/2G, PIR, SP, TRAINER; a file whose header holds Dog Name and PLC is a
// guide.  A row whose Dog Name is "N. NAME" opens dog N of the race (N its
// rug, 1-10); a row with an empty Dog Name is another run of the dog above
// it; every row is one past run of its dog (a dog's row with no date and no
// track gives the dog and no run).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history.h"
#include "run_values.h"

namespace history {

// One dog of the upcoming race.
struct GuideDog {
    int rug = 0;       // 1-10; 9 and 10 are reserves
    std::string name;  // as written after "N. "
    int line = 0;
};

// One past run of a dog, as its row gives it.
struct GuideRun {
    int line = 0;
    int rug = 0;
    std::string dog;
    int32_t day = 0;
    std::string track;  // the history's spelling (TRACKS.CSV applied)
    int distance = 0;   // metres; 0 none
    std::string grade;
    Finish finish;
    int box = 0;
    double weight = 0, time = 0, winner_time = 0, best_time = 0, sectional = 0, sectional2 = 0, sectional3 = 0;
    std::optional<double> margin;   // lengths
    std::optional<std::string> bends;
    double price = 0;  // decimal odds; 0 none
    char sex = 0;
    std::string trainer, other_dog;  // W/2G: the winner, or the second when this dog won
};

struct Guide {
    std::vector<GuideDog> dogs;        // in file order
    std::vector<GuideRun> runs;        // the rows taken, in file order
    std::vector<RowRefusal> refusals;  // each row refused (file, line, column as written, reason, cell)
    std::vector<RowRefusal> drops;     // each bad value of an optional column, left out of its run
    std::optional<RowRefusal> error;   // the file refused whole (then no dogs and no runs)
};

// Whether the text's header (its first record) holds Dog Name and PLC.
bool is_guide(std::string_view text);

// Reads a guide; `file` names it in refusals.  A row with a bad date, track,
// place or box (or no dog) is refused on its own: the rows before and after
// it are read as if it were not there (a refused row that opens a dog
// refuses that dog's other rows too).  A bad value of any other column is
// dropped: the run goes in without it.
Guide read_guide(std::string_view text, const std::string& file, const Tables& tables);

// The race a guide's file name gives: "Race N - CODE - D Month YYYY.csv"
// (any case, "_" in CODE read as "/", the code through TRACKS.CSV).
struct GuideName {
    int race_no = 0;
    std::string track;
    int32_t day = 0;
};
std::optional<GuideName> guide_file_name(std::string_view path, const Tables& tables);

// Writes a guide's runs into the history inside the import's transaction.
// A run is named by its day, track and dog: one the history holds already
// (from any file) adds nothing.  Its race, named by the distance and the
// winner's time, is held in part: no favourite by price and no ranks by
// sectional are taken from it.  Refusals and grades with no class go into
// the summary; a database failure is thrown (std::runtime_error).
struct GuideCounts {
    int64_t added = 0, held = 0;
};
GuideCounts import_guide(Database& db, const std::string& file, std::string_view text, const Tables& tables,
                         ImportSummary& summary);

}  // namespace history
