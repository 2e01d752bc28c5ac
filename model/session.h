// The state of the handicapper's flows, in one value with one reset: the
// race in memory, the formula set in force, the rankings as shown, what the
// race library knows of the files, the main menu's machine state and the
// result form's entry.  The names the flows use for its
// parts (race, dog_table, work_dog, formula, rank_line, ...) are references
// into it.  Below the flows, functions take and return values.
//
// The stand-ins of tests go in one place too: `seams`, empty in the program.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dog.h"
#include "form_tables.h"
#include "formula_set.h"
#include "race.h"

// The race being handicapped: its record, the dog table (positions
// 1..dog_count), the working dog the dog form edits and the form's values as
// that dog came into it (what the person has not touched).
struct RaceMemory {
    Race race;
    DogRecord dog_table[TABLE_SIZE];
    WorkingDog work_dog;
    std::vector<std::string> work_dog_shown;  // [1..field_count] of the dog form
};

// The formula set every dog is scored with, and the file it came from.
struct FormulaInForce {
    FormulaSet formula;
    std::string formula_file;
};

// The rankings view's texts: each position's line and odds, and the last
// position chosen (0 after ESC).
struct RankingsShown {
    std::string rank_line[TABLE_SIZE];  // [1..30]
    std::string dog_odds[TABLE_SIZE];   // [1..]
    int16_t rank_sel = 0;
};

// The race library's knowledge of the files: the race as the last save or
// load left it (a copy of its own, which "unsaved changes?" compares with
// the race in memory), and the working file's last failure (shown once a run).
struct LibraryFiles {
    RaceData saved_race;
    std::string working_race_error;
    bool working_failure_shown = false;
    std::string restored_race_notice;  // the race a start took back, for the main menu to tell
};

// The main menu's state of the machine and its files: the drive letter,
// the catalog's lines, the length of the name the last FEXISTS found.
constexpr int CATALOG_LINES = 300;  // lines kept from the catalog file
struct MachineShown {
    std::string drive_letter = "C";
    std::string catalog_line[CATALOG_LINES + 1];  // [1..300]
    int16_t file_found = 0;
};

// The result form's entry: the results being entered (dog_table position k
// is results[k - 1]), the dogs' names and the page shown.
struct ResultEntry {
    std::vector<DogResult> results;
    std::vector<std::string> names;
    std::vector<int> dead_heats;  // positions confirmed as given to more than one dog
    int page = 0;

    int pages() const {
        return (static_cast<int>(results.size()) + result_field::DOGS_PER_PAGE - 1) / result_field::DOGS_PER_PAGE;
    }
    int first() const { return page * result_field::DOGS_PER_PAGE; }  // index of the page's first dog
    int on_page() const { return std::min(result_field::DOGS_PER_PAGE, static_cast<int>(results.size()) - first()); }
};

struct Session {
    RaceMemory memory;
    FormulaInForce in_force;
    RankingsShown rankings;
    LibraryFiles library;
    MachineShown machine;
    ResultEntry result_entry;
};

extern Session session;

// Every part of the session as new (the day tables too), as the program's
// start builds it: the first step of program_reset.
void session_reset();

// Where tests put stand-ins for what the flows call; empty, the program's own.
struct Seams {
    // Writes a race file (the library's save, the result's save).
    std::function<bool(const std::string& path, std::string_view bytes, std::string& error)> write_race_file;
    // The formula editor run on a copy of a set; the file saved, or "".
    std::function<std::string(FormulaSet& set)> edit_formula;
};

extern Seams seams;
