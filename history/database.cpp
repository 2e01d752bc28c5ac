// Opening a history: the schema made in a new file, any other file checked
// to be a history of this program before it is used.
#include "database.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "../platform/fatal.h"

namespace history {

namespace {

// "HCRH" (handicap run history) in the database header's application id.
constexpr int APPLICATION_ID = 0x48435248;
constexpr int SCHEMA_VERSION = 2;

const char* const schema = R"sql(
CREATE TABLE tracks (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE dogs (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE trainers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE sources (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE races (
  id INTEGER PRIMARY KEY,
  day INTEGER NOT NULL,
  track_id INTEGER NOT NULL REFERENCES tracks(id),
  race_key TEXT NOT NULL,
  key_lower TEXT NOT NULL,
  race_no INTEGER NOT NULL,
  numbered INTEGER NOT NULL,
  distance INTEGER,
  grade TEXT,
  partial INTEGER NOT NULL DEFAULT 0,
  UNIQUE (track_id, day, key_lower));
CREATE INDEX races_day ON races(day);
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  race_id INTEGER NOT NULL REFERENCES races(id),
  dog_id INTEGER NOT NULL REFERENCES dogs(id),
  day INTEGER NOT NULL,
  track_id INTEGER NOT NULL,
  box INTEGER,
  ran INTEGER NOT NULL,
  finish INTEGER,
  time REAL,
  sectional REAL,
  bends TEXT,
  comment TEXT,
  price REAL,
  fav_mark INTEGER NOT NULL DEFAULT 0,
  weight_kg REAL,
  sex TEXT,
  trainer_id INTEGER REFERENCES trainers(id),
  source_id INTEGER REFERENCES sources(id),
  source_line INTEGER,
  sectional_rank INTEGER,
  favourite INTEGER NOT NULL DEFAULT 0,
  winner_time REAL,
  best_time REAL,
  margin REAL,
  other_dog TEXT,
  sectional2 REAL,
  sectional3 REAL,
  UNIQUE (race_id, dog_id));
CREATE INDEX runs_dog_day ON runs(dog_id, day);
CREATE INDEX runs_track_wins ON runs(track_id, day, trainer_id) WHERE finish = 1;
)sql";

bool exists(const std::string& path, off_t& size) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    return true;
}

// The first 16 bytes of an SQLite database.
bool has_sqlite_header(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

int pragma_int(Database& db, const char* sql, bool& ok) {
    sqlite3_stmt* s = nullptr;
    ok = sqlite3_prepare_v2(db.handle, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
    const int v = ok ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    return v;
}

// The steps from each earlier version of the schema to the next: version 2
// keeps the form guides' figures of a run and marks the races a guide
// gives in part.  A history read only is read as its version stands (the
// columns added are read by nothing that needs them).
const char* const upgrades[] = {
    nullptr,
    R"sql(
ALTER TABLE races ADD COLUMN partial INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN winner_time REAL;
ALTER TABLE runs ADD COLUMN best_time REAL;
ALTER TABLE runs ADD COLUMN margin REAL;
ALTER TABLE runs ADD COLUMN other_dog TEXT;
ALTER TABLE runs ADD COLUMN sectional2 REAL;
ALTER TABLE runs ADD COLUMN sectional3 REAL;
)sql",
};

// A history of an earlier version brought to this one in one transaction;
// the SQLite message on failure, else "".
std::string upgraded(Database& db, int version) {
    std::string e = exec(db, "BEGIN IMMEDIATE");
    for (int v = version; e.empty() && v < SCHEMA_VERSION; ++v) e = exec(db, upgrades[v]);
    if (e.empty()) e = exec(db, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
    return e.empty() ? exec(db, "COMMIT") : (exec(db, "ROLLBACK"), e);
}

std::string refused(const std::string& name, const std::string& reason) {
    return name + ": " + reason;
}

}  // namespace

void set_busy_wait(Database& db, int milliseconds) {
    sqlite3_busy_timeout(db.handle, milliseconds);
}

void DatabaseDeleter::operator()(Database* db) const {
    delete db;
}

sqlite3_stmt* prepared(Database& db, Statement& slot, const char* sql) {
    if (!slot.stmt && sqlite3_prepare_v3(db.handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot.stmt, nullptr) != SQLITE_OK)
        fatal(db.name + ": " + sqlite3_errmsg(db.handle));
    sqlite3_reset(slot.stmt);
    sqlite3_clear_bindings(slot.stmt);
    return slot.stmt;
}

std::string exec(Database& db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db.handle, sql, nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string m = message ? message : sqlite3_errmsg(db.handle);
    sqlite3_free(message);
    return m;
}

void bind_text(sqlite3_stmt* s, int k, std::string_view text) {
    sqlite3_bind_text(s, k, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* s, int k) {
    const unsigned char* t = sqlite3_column_text(s, k);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, k)))
             : std::string();
}

Opened open_history(const std::string& path, OpenMode mode) {
    Opened out;
    off_t size = 0;
    const bool present = exists(path, size);
    if (!present && mode == OpenMode::read) {
        out.error = refused(path, "no such run history (import runs first: racecard --history-import)");
        out.no_runs = true;
        return out;
    }
    // An empty file may be made a history (one just created); anything else
    // must be an SQLite database to be opened at all.
    if (present && size > 0 && !has_sqlite_header(path)) {
        out.error = refused(path, "not a run history (not an SQLite database)");
        return out;
    }
    auto db = DatabasePtr(new Database);
    db->name = path;
    db->writable = mode == OpenMode::import;
    const int flags = mode == OpenMode::read ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.c_str(), &db->handle, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        out.error = refused(path, std::string("cannot be opened (") + sqlite3_errmsg(db->handle) + ")");
        return out;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    // A second program writing the history is waited for this long.
    sqlite3_busy_timeout(db->handle, 10000);

    bool ok = false;
    const int app = pragma_int(*db, "PRAGMA application_id", ok);
    if (!ok) {
        out.error = refused(path, std::string("damaged or not a run history (") + sqlite3_errmsg(db->handle) + ")");
        return out;
    }
    const int tables = pragma_int(*db, "SELECT count(*) FROM sqlite_schema", ok);
    if (!ok) {
        out.error = refused(path, std::string("damaged (") + sqlite3_errmsg(db->handle) + ")");
        return out;
    }
    if (app == 0 && tables == 0) {
        if (mode == OpenMode::read) {
            out.error = refused(path, "an empty run history (import runs first: racecard --history-import)");
            out.no_runs = true;
            return out;
        }
        std::string e = exec(*db, "PRAGMA journal_mode=WAL");
        if (e.empty()) e = exec(*db, "BEGIN IMMEDIATE");
        if (e.empty()) {
            // Another program may have made it meanwhile.
            if (pragma_int(*db, "SELECT count(*) FROM sqlite_schema", ok) == 0 && ok) {
                e = exec(*db, schema);
                if (e.empty())
                    e = exec(*db, ("PRAGMA application_id=" + std::to_string(APPLICATION_ID) +
                                   "; PRAGMA user_version=" + std::to_string(SCHEMA_VERSION))
                                      .c_str());
            }
            e = e.empty() ? exec(*db, "COMMIT") : (exec(*db, "ROLLBACK"), e);
        }
        if (!e.empty()) {
            out.error = refused(path, "cannot be made a run history (" + e + ")");
            return out;
        }
    } else if (app != APPLICATION_ID) {
        out.error = refused(path, "not a run history (a database of another program)");
        return out;
    } else {
        const int version = pragma_int(*db, "PRAGMA user_version", ok);
        if (!ok || version < 1 || version > SCHEMA_VERSION) {
            out.error = refused(path, "a run history of another version (" + std::to_string(version) + ")");
            return out;
        }
        if (mode == OpenMode::import) {
            std::string e = exec(*db, "PRAGMA journal_mode=WAL");
            if (e.empty() && version < SCHEMA_VERSION) e = upgraded(*db, version);
            if (!e.empty()) {
                out.error = refused(path, "cannot be written (" + e + ")");
                return out;
            }
        }
    }
    // A quick check of the pages a history's reading touches first: a file
    // damaged at its start is refused here rather than midway.
    const int checked = pragma_int(*db, "SELECT count(*) FROM tracks", ok);
    (void)checked;
    if (!ok) {
        out.error = refused(path, std::string("damaged (") + sqlite3_errmsg(db->handle) + ")");
        return out;
    }
    // Reads go through a memory map of the file and a page cache of 64 MB:
    // a race's forms touch a few hundred rows scattered over the file.
    exec(*db, "PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -65536");
    out.db = std::move(db);
    return out;
}

void read_run_figures(sqlite3_stmt* s, int k, const Tables& tables, bool with_sides, PastRun& r) {
    r.time = sqlite3_column_double(s, k);
    if (const unsigned char* bends = sqlite3_column_text(s, k + 1); bends && bends[0] >= '1' && bends[0] <= '8')
        r.first_bend = bends[0] - '0';
    r.sectional_rank = sqlite3_column_int(s, k + 2);
    r.favourite = sqlite3_column_int(s, k + 3) != 0;
    r.weight_kg = sqlite3_column_double(s, k + 4);
    if (const unsigned char* sex = sqlite3_column_text(s, k + 5)) r.sex = static_cast<char>(sex[0]);
    r.trainer_id = sqlite3_column_int64(s, k + 6);  // 0 when none
    if (!with_sides) return;
    if (const unsigned char* comment = sqlite3_column_text(s, k + 7))
        r.sides = comment_sides(tables, reinterpret_cast<const char*>(comment));
}

}  // namespace history
