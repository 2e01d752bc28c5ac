// The open history inside history/: its SQLite connection and the prepared
// statements the import, the queries and the derivation use again and again.
#pragma once
#include <sqlite3.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../platform/result.h"
#include "history.h"

namespace history {

// A prepared statement, finalized when dropped; reset and rebound per use.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

struct Database {
    sqlite3* handle = nullptr;
    std::string name;  // the file's name as given, for messages
    bool writable = false;
    // The derivation's statements, prepared on first use.
    Statement runs_of_dog, dog_by_key, track_by_key, top_trainers;
    // The top trainers of a track on a day (the races of a meeting share
    // them); emptied by an import.
    std::map<std::pair<int64_t, int32_t>, std::vector<int64_t>> top_trainers_of;
    ~Database() { sqlite3_close_v2(handle); }
};

// The statement of the SQL text, prepared once into `slot`, reset and its
// bindings cleared; a failure to prepare is thrown as FatalError with the
// database's name.
sqlite3_stmt* prepared(Database& db, Statement& slot, const char* sql);

// The next row of a statement: true for a row, false at the end of the
// rows; anything else (a damaged page, an I/O error) is thrown as
// FatalError with the file named and the reason (read_fault), never taken
// for the end of the rows.
bool next_row(Database& db, sqlite3_stmt* s);

// The same inside a write (an import's transaction): a fault is thrown as
// std::runtime_error with SQLite's message, so the write is rolled back and
// reported as the database's refusal.  step_done: a step that returns no row.
bool write_step_row(Database& db, sqlite3_stmt* s);
void write_step_done(Database& db, sqlite3_stmt* s);

// Inside a write: the id of a name in one of the name tables (tracks, dogs,
// trainers), matched by its lower-case key; a name the table lacks is added
// as it is spelled.  `find` and `add` are the writer's statement slots.
enum class NameTable { tracks, dogs, trainers };
int64_t name_id(Database& db, Statement& find, Statement& add, NameTable table, std::string_view name);

// Inside a write: the id of a source file's name in sources, added when new.
int64_t source_id(Database& db, Statement& add, Statement& find, const std::string& name);

// The database's last error as a reading fault: "NAME: damaged (...)" with
// the advice to check it, or "NAME: cannot be read (...)".
std::string read_fault(Database& db);

// Runs SQL text that returns no rows; the SQLite message on failure, else "".
std::string exec(Database& db, const char* sql);

void bind_text(sqlite3_stmt* s, int k, std::string_view text);
std::string column_text(sqlite3_stmt* s, int k);

// A past run's figures from eight columns of a row of runs, from column k:
// time, bends, sectional_rank, favourite, weight_kg, sex, trainer_id,
// comment (the sides it names read only when asked).
void read_run_figures(sqlite3_stmt* s, int k, const Tables& tables, bool with_sides, PastRun& r);

}  // namespace history
