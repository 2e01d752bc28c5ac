// Race cards as CSV: a card's rows read into races (every value checked by
// the rules of the race form and the dog form, the races scored and ranked),
// and a race written back as a card.  No screen and no file here: the
// callers read the card and save the races.
//
// The card: a header row naming the columns (any order, any case, unknown
// ones ignored), then one row per dog.  Race columns, the same on every row
// of a race: track, date, race_no, comments (optional).  Dog columns: name,
// sex, weight, time1 (time2..time4 optional), high_class, race_class, box,
// inside, outside, turn1..turn4, beaten_fav, top_kennel, last_raced, shipper,
// custom_yn1..custom_yn3 and custom_num1..custom_num3 (optional).  Result
// columns (optional): finish, price, scratched.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../model/formula_set.h"
#include "../model/race.h"
#include "../platform/safefile.h"
#include "../runtime/date_forms.h"

// A row refused, or a card refused as a whole (line 0 when no line is at
// fault; column empty when no one column is).
struct CardRefusal {
    std::string file;
    int line = 0;
    std::string column;
    std::string message;  // the form's own message where a form rule refused it
    bool operator==(const CardRefusal&) const = default;
};

// "FILE: line N: column COLUMN: MESSAGE" (blanks around the message dropped).
std::string refusal_text(const CardRefusal& refusal);

// One race of a card: scored, its dogs ranked, stamped with the formula set.
struct CardRace {
    RaceData race;
    std::string name;  // the file name it is saved under: the 8.3 name with ".RA2"
    int line = 0;      // the line of its first row
};

struct CardRead {
    std::vector<CardRace> races;       // in the order of their first row
    std::vector<CardRefusal> refused;  // the first refused row of each race not taken, in file order
    std::optional<CardRefusal> error;  // the whole card refused (then no races)
    int dogs = 0;                      // the dogs of the races taken
    int taken = 0;                     // the races taken (handed over, or in races)
    bool stopped = false;              // the taker stopped the reading
    std::string date_note;             // the order its slash dates were read in, when each could be either
};

// The races of a card's text; `file` names the card in refusals.  A race is
// taken whole or not at all: one refused row (a value the forms refuse, a
// row of the wrong width, comments unlike its race's) refuses its race, and
// so do more than 16 dogs and a race whose file name is that of a race
// before it in the card.
// Slash dates are read in one order for the whole card: the card's own
// (runtime/date_forms.h, usually month first) unless `date_order` is given.
CardRead read_card(std::string_view text, std::string_view file, const FormulaSet& set,
                   std::optional<DateOrder> date_order = std::nullopt);

// The same, each race handed over as soon as it is taken (with the number of
// its group of rows and the groups of the card, for a progress bar), so
// that no race need wait in memory; races stays empty.  The taker answers
// false to stop the reading there (then `stopped`).
using CardRaceSink = std::function<bool(CardRace&&, std::size_t group, std::size_t groups)>;
// The text is read in its own bytes (taken, not copied).
CardRead read_card_races(std::string text, std::string_view file, const FormulaSet& set, const CardRaceSink& take,
                         std::optional<DateOrder> date_order = std::nullopt);

// The card's value rules one cell at a time: the message a value of a
// column gets ("" when taken).  The column names as in the card.
std::string card_value_message(std::string_view column, std::string_view text);

// The card columns of a race, and those that follow them in an exported
// card.
extern const std::vector<std::string> card_columns;         // the format, results included
extern const std::vector<std::string> card_ranked_columns;  // rank, rating1, ...

// The ranked card of a race as CSV: the header, then one row per dog in
// ranked order with every column of the format (the result columns when the
// race carries results) and its rank, ratings, odds estimate, layoff, class
// move, and probability and fair price on the line of this beta.  Imported
// again it gives the same race.
std::string card_csv_text(const RaceData& race, double beta);

// The paths the races of a card are saved at in a folder: an existing file of
// the race's name in any case, else the folder and its name; `exists` tells
// which.  The folder is read once.
struct RacePath {
    std::string path;
    bool exists = false;
};
std::vector<RacePath> card_race_paths(const std::string& folder, const std::vector<CardRace>& races);

// The same one race at a time: the folder's race files read once, then the
// path of each name.
struct CardFolder {
    std::unordered_map<std::string, std::string> present;  // upper-case name -> the name in the folder
    std::string prefix;                                    // the folder and "/", or "" for "."
};
CardFolder card_folder(const std::string& folder);
RacePath card_race_path(const CardFolder& folder, const std::string& name);

// The race file of a card race to be written at path: the races of a card
// are written together with write_files_atomic (platform/safefile.h).
FileBytes card_race_file(const std::string& path, const CardRace& race);
