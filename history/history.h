// The run history: every dog's runs kept in an SQLite database, runs
// imported from the CSV files public sources publish (one line per dog per
// race run), the races of a span of dates, and a race's forms worked out
// from the runs before its date.  Values only: no screen, form or terminal.
//
// The database (HISTORY.DB in the working folder by default) holds tracks,
// dogs, trainers, races and runs; docs/file-formats.md documents its tables.  Dogs,
// tracks and race keys are matched without case (ASCII), the spelling first
// imported is the one kept.  Dates are day numbers: 1 January 1980 is day 1.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../model/race.h"
#include "../platform/result.h"
#include "../runtime/date_forms.h"

namespace history {

// ---- dates ---------------------------------------------------------------

// The day number of a calendar date (1 January 1980 is day 1); nullopt
// unless it is a real date in 1980-2079.
std::optional<int32_t> day_of(int year, int month, int day);

// A date as public sources write it: ISO "2020-02-15", day first
// "15/02/2020", or "Saturday 15th February 2020" (weekday optional, month
// names whole or in three letters, any case).  nullopt when refused.
std::optional<int32_t> parse_date(std::string_view text);

std::string iso_date(int32_t day);     // "2020-02-15"
std::string mmddyy_date(int32_t day);  // "02/15/20", as a race holds it

// ---- the grade table and the comment tokens --------------------------------

// GRADES.CSV: grade text -> class code 1-7 (1 the best).  COMMENTS.CSV: a
// token of a running comment -> inside or outside.  Both matched without
// case.  Read from the working folder, else the installed data folders.
struct Tables {
    std::unordered_map<std::string, int> grade_class;        // lower-case grade -> 1..7
    std::unordered_map<std::string, bool> comment_inside;    // lower-case token -> true inside, false outside
    std::unordered_map<std::string, std::string> track_of_alias;  // lower-case alias -> the track as the history keeps it
};

// TRACKS.CSV (alias, track): another spelling of a track (a guide's code
// "W/PK") -> the track the history keeps ("Wentworth Park"); optional.

// The tables from their files (paths as given; no track spellings when the
// third path is empty), or why one is refused ("GRADES.CSV: line 4: ...").
Result<Tables> read_tables(const std::string& grades_path, const std::string& comments_path,
                       const std::string& tracks_path = "");
// The tables named GRADES.CSV, COMMENTS.CSV and TRACKS.CSV found as read-only
// data (platform data_file: the current folder, then the data folders);
// TRACKS.CSV may be missing.
Result<Tables> load_tables();

// The track a spelling names: the one TRACKS.CSV maps it to (any case),
// else the text itself; blanks around it dropped either way.
std::string track_spelling(const Tables& tables, std::string_view track);

// The class of a grade text (any case, runs of blanks as one).  In turn:
//   1. the table's class of the text as written;
//   2. with a leading "Tier N - " or a trailing "Heat", "Final", "Semi Final",
//      "T3", "Tier 3", "No Penalty" or "Non Penalty" taken off, one at a time
//      while one is left, the table's class of what remains;
//   3. "Grade N", "Gr N", "GrN" or a bare "N" (N 1-7): the table's class of
//      GrN; numbers joined by '/' ("4/5", "Mixed 4/5", "3/4/5"): that of the
//      smallest;
//   4. "Free For All", "OPEN", "Group Listed", "Group 1"-"3", "S/E Group 1"-"3",
//      "INV", "Invitation": class 1; "NOV", "Novice": class 7.
// 0 when none of them gives a class.
int grade_class(const Tables& tables, std::string_view grade);

// A running comment's tokens: whether it holds an inside one and an outside
// one.  The comment is split at commas, '&' and blanks; digits, '/', '-' and
// brackets are dropped from each piece.
struct CommentSides {
    bool inside = false;
    bool outside = false;
};
CommentSides comment_sides(const Tables& tables, std::string_view comment);

// ---- the database --------------------------------------------------------

struct Database;  // an open history (its SQLite connection and statements)
struct DatabaseDeleter {
    void operator()(Database* db) const;
};
using DatabasePtr = std::unique_ptr<Database, DatabaseDeleter>;

enum class OpenMode {
    read,    // an existing history, read only
    import,  // created when missing; written by import_runs
};

// Opens a history.  Refused with the file's name and the reason, before
// anything in it changes: anything but a regular file (a named pipe, a
// folder; so are the log, index and journal beside it), a file that is not
// an SQLite database, a database of some other program or with tables that
// are not a history's, a write-ahead log beside it that is not its own (a
// copy restored over it), and for an import a damaged file (PRAGMA
// integrity_check) or one that cannot be written ("read-only").  Reading needs
// no write access and leaves no file beside the history.  Write-ahead
// logging; a second program writing the same history is waited for (a few
// seconds), then told.  Reading a damaged page later throws FatalError with
// the file's name and the reason (never taken for the end of the rows).
// The reason reads "HISTORY.DB: not a run history (...)" and the like.
Result<DatabasePtr> open_history(const std::string& path, OpenMode mode);

// Whether a refusal of open_history is that of a history missing or empty
// when it was to be read: runs are to be imported first.
bool no_runs_refusal(const std::string& error);

// A copy of the history at `to`, made with SQLite's online backup (an
// import running meanwhile is waited for, its transaction whole or not in
// the copy), checked before it is made (a damaged history is not copied),
// written to a temporary file beside `to`, flushed and renamed over it; the
// copy needs no log beside it.  `to` must not be the history itself.
Result<Done> backup_history(Database& db, const std::string& to);

// How long a second program's write is waited for (10 s when opened).
void set_busy_wait(Database& db, int milliseconds);

// ---- importing runs --------------------------------------------------------

// A row refused, or a value dropped from a run: its file, line, column (as
// the file names it), the reason (what the column accepts) and the cell as
// written.  A file refused whole (unreadable, a required column missing) has
// line 0.
struct RowRefusal {
    std::string file;
    int line = 0;
    std::string column;
    std::string reason;
    std::string cell = {};  // blanks around it dropped; empty when no cell is quoted
    bool operator==(const RowRefusal&) const = default;
};

// The run files' column a header name stands for, by its canonical name
// ("race" for "race_no", "box" for "trap"; any case); "" when none.
std::string run_column(std::string_view name);

// "FILE: line N: column C: REASON: "CELL"" (the line, column and cell left
// out when 0 or empty); the cell quoted as the screens quote it: its first
// 40 characters, control bytes shown as glyphs.
std::string refusal_text(const RowRefusal& refusal);

// How many rows were refused, or values dropped, for one reason in one column.
struct ReasonCount {
    std::string column;
    std::string reason;
    int64_t count = 0;
    bool operator==(const ReasonCount&) const = default;
};

struct ImportSummary {
    int64_t added = 0;        // runs and non-runners new to the history
    int64_t held = 0;         // rows whose run (date, track, race, dog) the history held already, with its values
    int64_t conflicts = 0;    // rows of a run held with other values: kept as held, or replaced (ImportOptions::replace)
    int64_t replaced = 0;     // of those, the runs that took the file's values
    std::vector<RowRefusal> conflict_list;    // every conflict, in file order: the values held and the file's
    int64_t refused = 0;      // rows refused
    int64_t non_runners = 0;  // of those added: dogs kept as non-runners of their race
    int64_t from_guides = 0;  // of the rows added or held: runs a form guide held in part whose place they took
    std::vector<RowRefusal> refusals;         // every row or file refused, in file order
    int64_t dropped = 0;                      // bad values of optional columns left out of their runs
    std::vector<RowRefusal> drops;            // every value dropped, in file order
    std::vector<ReasonCount> refused_by_reason, dropped_by_reason;  // in the order first met
    std::vector<std::string> unknown_columns; // columns no name is known for, once each, as written (excerpts), an unnamed one "column N"
    std::vector<std::string> unknown_grades;  // grades the grade table has no class for, once each
    std::vector<std::string> date_orders;     // per file whose slash dates could be either: "FILE: slash dates read ..."
    bool stopped = false;                     // the progress callback asked to stop: nothing was kept
    std::string error;                        // the database refused the import: nothing was kept
};

// Called now and then with the share of the work done (0..1); returning
// false stops the import, which then keeps nothing.
using Progress = std::function<bool(double done)>;

// What the person decided for an import.
struct ImportOptions {
    std::optional<DateOrder> date_order;  // the order of slash dates; unset: each file decides, else day first
    bool replace = false;                 // a run held with other values takes the file's (else it is kept)
};

// Imports the runs of CSV files in one transaction: after it (or when the
// program is killed during it) the history holds every row taken, or none.
// Each file's dates follow the one date rule (runtime/date_forms.h), the
// usual order of a run file day first.
ImportSummary import_runs(Database& db, std::span<const std::string> paths, const Tables& tables,
                          const Progress& progress = {}, const ImportOptions& options = {});

// The same for texts already read (name, text), for tests and the screens.
struct RunsText {
    std::string name;
    std::string text;
};
ImportSummary import_texts(Database& db, std::span<const RunsText> texts, const Tables& tables,
                           const Progress& progress = {}, const ImportOptions& options = {});

// ---- the races of the history ----------------------------------------------

struct Runner {
    int box = 0;
    std::string dog;     // as first imported
    bool ran = true;     // false: a non-runner of the race
    int finish = 0;      // 1..; 0 when it ran and did not finish (fell, disqualified) or did not run
    double price = 0;    // decimal odds; 0 when none
    bool fav_mark = false;  // its price carries F, JF or CF
    bool favourite = false; // its mark, or with no marks in the race the shortest price (joint counts)
};

struct HistoryRace {
    int32_t day = 0;
    std::string track;     // as first imported
    std::string race_key;  // the race column's text, as first imported
    int race_no = 0;       // the race key when it is a whole number 1-99, else its place among the meeting's races
    int distance = 0;      // metres
    std::string grade;
    int race_class = 0;    // the grade's class; 0 when the grade table has none
    std::vector<Runner> runners;  // in box order (non-runners included)
};

// The races from first_day to last_day (both included), in date order, then
// by track and race number.
std::vector<HistoryRace> races_between(Database& db, int32_t first_day, int32_t last_day, const Tables& tables);

// The first and the last day of the history's races; nullopt when it has none.
struct DaySpan {
    int32_t first = 0;
    int32_t last = 0;
};
std::optional<DaySpan> history_days(Database& db);

// "" when the history holds a run at the track (any case); else the
// warning "TRACK: no run of the history at this track; nearest: NAME" (the
// history's track nearest in spelling, when it holds any).
std::string unknown_track(Database& db, std::string_view track);
// The same as values: whether the history holds a run at the track, and
// if not, its track nearest in spelling ("" when it holds none).
struct TrackCheck {
    bool known = false;
    std::string nearest;
};
TrackCheck check_track(Database& db, std::string_view track);

// The distances a race may have, in metres, wherever one is read or typed.
constexpr int MIN_DISTANCE = 100;
constexpr int MAX_DISTANCE = 2000;

// The names of the history's dogs that start with the prefix (any case), in
// alphabetical order (ASCII, any case), at most limit of them.
std::vector<std::string> dog_names_starting(Database& db, std::string_view prefix, int limit);

// ---- a race's forms from the history ---------------------------------------

struct Entry {
    int box = 0;
    std::string name;  // the card's spelling, shown in the form
};

struct RaceRequest {
    std::string track;
    int32_t day = 0;
    int race_no = 0;
    int distance = 0;  // metres
    std::string grade;
    std::vector<Entry> entries;  // in the order given; at most MAX_DOGS
};

struct DerivedDog {
    DogRecord dog;         // every form field; ratings and odds left as a new dog's
    bool no_form = false;  // no earlier run in the history
};

struct DerivedRace {
    RaceData race;                 // track, date MM/DD/YY, race number, the dogs in entry order
    std::vector<DerivedDog> dogs;  // the same dogs, with their no-form marks
    int race_class = 0;            // the grade's class
};

// Every dog's form fields from its runs dated strictly before the day, or
// why the request is refused (an unknown grade, no dogs, too many).
Result<DerivedRace> derive_race(Database& db, const RaceRequest& request, const Tables& tables);

// One earlier run of a dog as the derivation reads it.  Gathered from the
// database by derive_race; a caller holding runs in memory may gather them
// itself and call derive_dog.
struct PastRun {
    int64_t track_id = 0;
    int64_t trainer_id = 0;    // 0 none
    double time = 0;           // finishing time; 0 none
    double weight_kg = 0;      // 0 none
    int32_t day = 0;
    int distance = 0;
    int race_class = 0;        // 0: the grade has no class
    int finish = 0;            // 1..; 0 none (fell, disqualified, ...)
    int first_bend = 0;        // first digit of the bend positions 1-8; 0 none
    int sectional_rank = 0;    // rank by first sectional in its race (equal times share the better); 0 none
    bool favourite = false;    // as Runner::favourite
    char sex = 0;              // 'M', 'F' or 0
    CommentSides sides;        // derive_dog reads those of the newest six runs only
};

// The facts of the race a dog is derived for that do not depend on the dog.
struct RaceContext {
    int64_t track_id = 0;  // 0: the track is not in the history
    int distance = 0;
    int race_class = 0;
    std::vector<int64_t> top_trainers;  // the four trainers with most wins at the track in the year before
};

// One dog's form: runs newest first (strictly before the race's day).
DerivedDog derive_dog(const RaceContext& race, const Entry& entry, std::span<const PastRun> runs_newest_first);

}  // namespace history
