// Opening a history: the schema made in a new file, any other file checked
// to be a history of this program before it is used.
#include "database.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "../platform/fatal.h"
#include "../platform/safefile.h"
#include "text.h"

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

// The first 16 bytes of an SQLite database.
bool has_sqlite_header(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // The literal has 15 characters, and its closing zero is the 16th byte compared, as the file
    // format requires. A shorter file fails on the count.
    return n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

std::string refused(const std::string& name, const std::string& reason) {
    return name + ": " + reason;
}

// The end of the refusal to read a history that is missing or empty.
const std::string import_first = " (import runs first: racecard --history-import)";

// One value of a query, or the reason it could not be had.
Result<int64_t> query_int(Database& db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql, -1, &s, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db.handle));
    const int rc = sqlite3_step(s);
    const int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? "" : sqlite3_errmsg(db.handle);
    sqlite3_finalize(s);
    if (!error.empty()) return fail(error);
    return v;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t big_endian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool read_head(const std::string& path, unsigned char* bytes, std::size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool whole = std::fread(bytes, 1, n, f) == n;
    std::fclose(f);
    return whole;
}

// A write-ahead log beside the history that is not its own is never
// applied.  SQLite's log names no database: a log left by a crash is
// applied to whatever file has the history's name, a backup restored over
// it included.  The history's file changes (its inode's change time) only
// when a log is copied into it, so a log with frames whose file changed
// after the log did is another copy's, unless the shared index beside it
// says a copy of this very log (its salts) into the file was under way.
Result<Done> check_own_log(const std::string& path) {
    const std::string wal = path + "-wal", shm = path + "-shm";
    struct stat db_st {}, wal_st {};
    if (::stat(path.c_str(), &db_st) != 0 || ::stat(wal.c_str(), &wal_st) != 0) return Done{};
    unsigned char head[32 + 24];
    if (!read_head(wal, head, sizeof head)) return Done{};  // no frame
    const uint32_t magic = big_endian(head);
    if (magic != 0x377f0682 && magic != 0x377f0683) return Done{};  // SQLite reads it as empty
    // The first frame's salts are the header's in a log that holds frames.
    if (std::memcmp(head + 16, head + 32 + 8, 8) != 0) return Done{};
    const auto changed = [](const struct stat& st) { return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec); };
    if (changed(db_st) <= changed(wal_st)) return Done{};
    unsigned char index[136];
    if (read_head(shm, index, sizeof index)) {
        // The salts as the log's header holds them; the count of frames a
        // copy was begun for in the machine's byte order.
        uint32_t attempted = 0;
        std::memcpy(&attempted, index + 128, sizeof attempted);
        if (std::memcmp(index + 32, head + 16, 8) == 0 && attempted > 0) return Done{};
    }
    return fail(refused(path, base_of(wal) +
                                  " beside it is older than the file: a log of another copy of it (a copy restored"
                                  " over it?), not applied. Move " +
                                  base_of(wal) + " and " + base_of(path) +
                                  "-shm away to use the history as the file holds it"));
}

// What the file and its companions are before anything opens them: a
// regular file or none (a named pipe would be waited on), and so are the
// log, the index and the journal SQLite would open beside it.
Result<bool> check_files(const std::string& path) {
    Result<bool> present = regular_file_or_none(path);
    if (!present) return present;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        Result<bool> beside = regular_file_or_none(path + suffix);
        if (!beside) return fail(refused(path, "not opened: " + beside.error));
    }
    return present;
}

// How the history may be opened here.
struct Access {
    bool writable = false;   // the file (when there is one) and its folder can be written
    bool read_only_medium = false;
};

Access access_of(const std::string& path, bool present) {
    Access a;
    const std::string folder = folder_of(path);
    struct statvfs fs {};
    a.read_only_medium = ::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
    a.writable = !a.read_only_medium && ::access(folder.c_str(), W_OK) == 0 &&
                 (!present || ::access(path.c_str(), W_OK) == 0);
    return a;
}

// The names, kinds and columns of a database's tables and indexes: a file
// with this program's mark must hold exactly the history's.
Result<std::string> schema_shape(sqlite3* h) {
    std::string shape;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h,
                           "SELECT m.type, m.name, m.tbl_name, group_concat(c.name || ' ' || c.type, ',')"
                           " FROM sqlite_schema m LEFT JOIN pragma_table_info(m.name) c ON m.type = 'table'"
                           " WHERE m.name NOT LIKE 'sqlite_%' GROUP BY m.name ORDER BY m.name",
                           -1, &s, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(h));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        for (int k = 0; k < 4; ++k) {
            const unsigned char* t = sqlite3_column_text(s, k);
            shape += (t ? reinterpret_cast<const char*>(t) : "") + std::string(k == 3 ? "\n" : " ");
        }
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(h);
    sqlite3_finalize(s);
    if (!error.empty()) return fail(error);
    return shape;
}

// The shape of the history's schema, made once in memory.
const std::string& history_shape() {
    static const std::string shape = [] {
        sqlite3* h = nullptr;
        sqlite3_open(":memory:", &h);
        sqlite3_exec(h, schema, nullptr, nullptr, nullptr);
        Result<std::string> r = schema_shape(h);
        sqlite3_close(h);
        return r ? *r : std::string();
    }();
    return shape;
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

// The shape a file's tables take once brought to this version: its schema
// made again in memory (nothing of the file is written) and the steps from
// its version applied there.
Result<std::string> upgraded_shape(Database& db, int version) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.handle,
                           "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY type <> 'table', rowid", -1,
                           &s, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db.handle));
    std::string sql;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) sql += column_text(s, 0) + ";\n";
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db.handle);
    sqlite3_finalize(s);
    if (!error.empty()) return fail(error);
    sqlite3* h = nullptr;
    sqlite3_open(":memory:", &h);
    bool made = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int v = version; made && v < SCHEMA_VERSION; ++v)
        made = sqlite3_exec(h, upgrades[v], nullptr, nullptr, nullptr) == SQLITE_OK;
    Result<std::string> shape = made ? schema_shape(h) : Result<std::string>(std::string("(no schema)"));
    sqlite3_close(h);
    return shape;
}

// PRAGMA integrity_check: every page of every table and index read, its
// structure checked, and every index against its table.  The quick check
// leaves the last out, and a flipped bit in an index (a run then missing
// from the unique index that says it is held) passes it: of 30 flips that
// damaged a 3,000-run history it passed 12.
Result<Done> integrity_check(Database& db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.handle, "PRAGMA integrity_check(1)", -1, &s, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db.handle));
    std::string verdict;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) verdict = column_text(s, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) verdict = sqlite3_errmsg(db.handle);
    sqlite3_finalize(s);
    if (verdict != "ok") return fail(verdict);
    return Done{};
}

Result<DatabasePtr> open_checked(const std::string& path, OpenMode mode) {
    const Result<bool> present = check_files(path);
    if (!present) return fail(present.error);
    if (!*present && mode == OpenMode::read) {
        return fail(refused(path, "no such run history" + import_first));
    }
    // An empty file may be made a history (one just created); anything else
    // must be an SQLite database to be opened at all.
    struct stat st {};
    if (*present && ::stat(path.c_str(), &st) == 0 && st.st_size > 0 && !has_sqlite_header(path))
        return fail(refused(path, "not a run history (not an SQLite database)"));
    if (Result<Done> log = check_own_log(path); !log) return fail(log.error);
    const Access access = access_of(path, *present);
    if (mode == OpenMode::import && !access.writable)
        return fail(refused(path, *present ? "read-only (the file or its folder cannot be written); nothing was imported"
                                           : "cannot be made: the folder is read-only; nothing was imported"));

    auto db = DatabasePtr(new Database);
    db->name = path;
    db->writable = mode == OpenMode::import;
    // A reader that may write opens the file for writing, so that when it
    // is the last to close it folds the log back in and removes the log and
    // its index as every writer does; it never writes a row (query_only).
    // Without write access the file is read as it stands: as immutable when
    // no log is beside it (nothing is then made beside it) or on a
    // read-only medium, else read-only through the log there.
    std::string uri = "file:" + path;
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::import) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else if (access.writable) {
        flags |= SQLITE_OPEN_READWRITE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
        struct stat wal {};
        const bool log_beside = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
        uri += access.read_only_medium || !log_beside ? "?immutable=1" : "?mode=ro";
    }
    // The URI's own characters in the path are escaped.
    std::string escaped;
    for (char c : uri.substr(0, 5 + path.size())) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    escaped += uri.substr(5 + path.size());
    if (sqlite3_open_v2(escaped.c_str(), &db->handle, flags, nullptr) != SQLITE_OK)
        return fail(refused(path, std::string("cannot be opened (") + sqlite3_errmsg(db->handle) + ")"));
    sqlite3_extended_result_codes(db->handle, 1);
    // A second program writing the history is waited for this long.
    sqlite3_busy_timeout(db->handle, 10000);
    if (mode == OpenMode::read) exec(*db, "PRAGMA query_only = 1");

    const auto damaged = [&](const std::string& why) {
        const bool read_only = why.find("readonly") != std::string::npos;
        return fail(refused(path, (read_only ? "cannot be read without write access here (" : "damaged or not a run history (") +
                                      why + ")"));
    };
    Result<int64_t> app = query_int(*db, "PRAGMA application_id");
    if (!app) return damaged(app.error);
    Result<int64_t> tables = query_int(*db, "SELECT count(*) FROM sqlite_schema");
    if (!tables) return fail(refused(path, "damaged (" + tables.error + ")"));
    if (*app == 0 && *tables == 0) {
        if (mode == OpenMode::read) {
            return fail(refused(path, "an empty run history" + import_first));
        }
        std::string e = exec(*db, "PRAGMA journal_mode=WAL");
        if (e.empty()) e = exec(*db, "BEGIN IMMEDIATE");
        if (e.empty()) {
            // Another program may have made it meanwhile.
            Result<int64_t> now = query_int(*db, "SELECT count(*) FROM sqlite_schema");
            if (now && *now == 0) {
                e = exec(*db, schema);
                if (e.empty())
                    e = exec(*db, ("PRAGMA application_id=" + std::to_string(APPLICATION_ID) +
                                   "; PRAGMA user_version=" + std::to_string(SCHEMA_VERSION))
                                      .c_str());
            } else if (!now) {
                e = now.error;
            }
            e = e.empty() ? exec(*db, "COMMIT") : (exec(*db, "ROLLBACK"), e);
        }
        if (!e.empty()) return fail(refused(path, "cannot be made a run history (" + e + ")"));
    } else if (*app != APPLICATION_ID) {
        return fail(refused(path, "not a run history (a database of another program)"));
    } else {
        Result<int64_t> version = query_int(*db, "PRAGMA user_version");
        if (!version) return fail(refused(path, "damaged (" + version.error + ")"));
        if (*version < 1 || *version > SCHEMA_VERSION)
            return fail(refused(path, "a run history of another version (" + std::to_string(*version) + ")"));
        // Nothing of the file changes before its tables are the history's.
        Result<std::string> shape = upgraded_shape(*db, static_cast<int>(*version));
        if (!shape) return fail(refused(path, "damaged (" + shape.error + ")"));
        if (*shape != history_shape())
            return fail(refused(path, "not a run history (its tables are not a run history's)"));
        if (mode == OpenMode::import) {
            // An import writes only into a sound file.
            if (Result<Done> checked = integrity_check(*db); !checked)
                return fail(refused(path, "damaged (" + checked.error + "); nothing was imported"));
            std::string e = exec(*db, "PRAGMA journal_mode=WAL");
            if (e.empty() && *version < SCHEMA_VERSION) e = upgraded(*db, static_cast<int>(*version));
            if (!e.empty()) return fail(refused(path, "cannot be written (" + e + ")"));
        }
    }
    // The pages a history's reading touches first: a file damaged at its
    // start is refused here rather than midway.
    if (Result<int64_t> checked = query_int(*db, "SELECT count(*) FROM tracks"); !checked)
        return fail(refused(path, "damaged (" + checked.error + ")"));
    // Reads go through a memory map of the file and a page cache of 64 MB:
    // a race's forms touch a few hundred rows scattered over the file.
    exec(*db, "PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -65536");
    return db;
}

}  // namespace

// Replaces the ten seconds set by open_history; SQLite takes zero or less as no waiting at all.
void set_busy_wait(Database& db, int milliseconds) {
    sqlite3_busy_timeout(db.handle, milliseconds);
}

void DatabaseDeleter::operator()(Database* db) const {
    delete db;
}

// Compiles the SQL on the first use of a slot and hands out the same statement from then on. The
// text is not looked at again, so a slot must stay with one query. A second call also ends a
// reading still under way on that slot.
sqlite3_stmt* prepared(Database& db, Statement& slot, const char* sql) {
    if (!slot.stmt && sqlite3_prepare_v3(db.handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot.stmt, nullptr) != SQLITE_OK)
        fatal(db.name + ": " + sqlite3_errmsg(db.handle));
    sqlite3_reset(slot.stmt);
    // A reset keeps the bound values, so they are cleared apart; a parameter the caller leaves out
    // is then NULL and not the value of the last use.
    sqlite3_clear_bindings(slot.stmt);
    return slot.stmt;
}

bool next_row(Database& db, sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fatal(read_fault(db));
}

bool write_step_row(Database& db, sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.handle));
    return rc == SQLITE_ROW;
}

void write_step_done(Database& db, sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.handle));
}

int64_t name_id(Database& db, Statement& find, Statement& add, NameTable table, std::string_view name) {
    static const char* const finds[] = {"SELECT id FROM tracks WHERE name_key = ?1",
                                        "SELECT id FROM dogs WHERE name_key = ?1",
                                        "SELECT id FROM trainers WHERE name_key = ?1"};
    static const char* const adds[] = {"INSERT INTO tracks(name, name_key) VALUES (?1, ?2)",
                                       "INSERT INTO dogs(name, name_key) VALUES (?1, ?2)",
                                       "INSERT INTO trainers(name, name_key) VALUES (?1, ?2)"};
    const int t = static_cast<int>(table);
    const std::string key = lower(name);
    sqlite3_stmt* s = prepared(db, find, finds[t]);
    bind_text(s, 1, key);
    if (write_step_row(db, s)) return sqlite3_column_int64(s, 0);
    s = prepared(db, add, adds[t]);
    bind_text(s, 1, name);
    bind_text(s, 2, key);
    write_step_done(db, s);
    return sqlite3_last_insert_rowid(db.handle);
}

int64_t source_id(Database& db, Statement& add, Statement& find, const std::string& name) {
    sqlite3_stmt* s = prepared(db, add, "INSERT OR IGNORE INTO sources(name) VALUES (?1)");
    bind_text(s, 1, name);
    write_step_done(db, s);
    s = prepared(db, find, "SELECT id FROM sources WHERE name = ?1");
    bind_text(s, 1, name);
    return write_step_row(db, s) ? sqlite3_column_int64(s, 0) : 0;
}

std::string read_fault(Database& db) {
    const int code = sqlite3_extended_errcode(db.handle);
    const std::string why = sqlite3_errmsg(db.handle);
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        return db.name + ": damaged (" + why + "); check it with sqlite3 " + db.name + " 'PRAGMA integrity_check'";
    return db.name + ": cannot be read (" + why + ")";
}

std::string exec(Database& db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db.handle, sql, nullptr, nullptr, &message) == SQLITE_OK) return "";
    // The text belongs to SQLite, so it is copied before being freed; the connection's own error
    // text stands in when none was given.
    std::string m = message ? message : sqlite3_errmsg(db.handle);
    sqlite3_free(message);
    return m;
}

void bind_text(sqlite3_stmt* s, int k, std::string_view text) {
    // SQLite copies the text at once, so the view may end before the statement is run. The length
    // is passed along, so no closing zero is needed; a view with a null pointer binds NULL, not an
    // empty text.
    sqlite3_bind_text(s, k, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* s, int k) {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length. NULL and an empty text both come back as an empty string.
    const unsigned char* t = sqlite3_column_text(s, k);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, k)))
             : std::string();
}

Result<DatabasePtr> open_history(const std::string& path, OpenMode mode) {
    return open_checked(path, mode);
}

bool no_runs_refusal(const std::string& error) {
    return error.ends_with(import_first);
}

Result<Done> backup_history(Database& db, const std::string& to) {
    if (Result<Done> checked = integrity_check(db); !checked)
        return fail(refused(db.name, "damaged (" + checked.error + "); no copy was made"));
    Result<bool> there = regular_file_or_none(to);
    if (!there) return fail(there.error);
    struct stat from_st {}, to_st {};
    if (*there && ::stat(db.name.c_str(), &from_st) == 0 && ::stat(to.c_str(), &to_st) == 0 &&
        from_st.st_dev == to_st.st_dev && from_st.st_ino == to_st.st_ino)
        return fail(to + ": the run history itself; a copy goes to another file");
    Result<std::string> tmp = create_temporary(to);
    if (!tmp) return fail(tmp.error);
    sqlite3* copy = nullptr;
    std::string error;
    if (sqlite3_open_v2(tmp->c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(copy);
    } else if (sqlite3_backup* b = sqlite3_backup_init(copy, "main", db.handle, "main"); !b) {
        error = sqlite3_errmsg(copy);
    } else {
        // Pages in steps, so that a writer of the history is not held up
        // long; a write between steps starts the copy again.
        int rc;
        while ((rc = sqlite3_backup_step(b, 1024)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            if (rc != SQLITE_OK) sqlite3_sleep(50);
        if (sqlite3_backup_finish(b) != SQLITE_OK || rc != SQLITE_DONE) error = sqlite3_errmsg(copy);
    }
    // The copy stands alone: no log beside it.
    if (error.empty()) {
        char* message = nullptr;
        if (sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : sqlite3_errmsg(copy);
        sqlite3_free(message);
    }
    if (sqlite3_close(copy) != SQLITE_OK && error.empty()) error = "cannot be closed";
    if (!error.empty()) {
        drop_temporary(*tmp);
        return fail(to + ": cannot write (" + error + ")");
    }
    return commit_temporary(*tmp, to);
}

// Expects eight columns in a row from k: time, bends, sectional rank, favourite, weight, sex,
// trainer and comment. Numbers that are NULL arrive as 0, while a missing text leaves its member
// alone, so r should be fresh for each row.
void read_run_figures(sqlite3_stmt* s, int k, const Tables& tables, bool with_sides, PastRun& r) {
    r.time = sqlite3_column_double(s, k);
    // Only the first character is used: bends of "3211" give 3. Anything outside 1 to 8 leaves
    // first_bend as it was.
    if (const unsigned char* bends = sqlite3_column_text(s, k + 1); bends && bends[0] >= '1' && bends[0] <= '8')
        r.first_bend = bends[0] - '0';
    r.sectional_rank = sqlite3_column_int(s, k + 2);
    r.favourite = sqlite3_column_int(s, k + 3) != 0;
    r.weight_kg = sqlite3_column_double(s, k + 4);
    if (const unsigned char* sex = sqlite3_column_text(s, k + 5)) r.sex = static_cast<char>(sex[0]);
    r.trainer_id = sqlite3_column_int64(s, k + 6);  // 0 when none
    // Without sides the comment column is never touched, so such a query may leave it out and its
    // text need not be parsed.
    if (!with_sides) return;
    if (const unsigned char* comment = sqlite3_column_text(s, k + 7))
        r.sides = comment_sides(tables, reinterpret_cast<const char*>(comment));
}

}  // namespace history
