// Importing runs: the CSV files of public sources read column by name, each
// row's values checked, every row taken written in one transaction.
#include <sys/stat.h>

#include <array>
#include <future>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "../runtime/csv.h"
#include "../runtime/excerpt.h"
#include "../platform/safefile.h"
#include "database.h"
#include "guide.h"
#include "run_values.h"
#include "text.h"

namespace history {

namespace {

// The values index both column_names and FileColumns::at, so a new column needs its row at the
// same place in column_names, and COLUMN_COUNT must stay last.
enum Column { DATE, TRACK, RACE, DISTANCE, GRADE, BOX, DOG, FINISH, TIME, SECTIONAL, BENDS, COMMENT, PRICE,
              WEIGHT, SEX, TRAINER, COLUMN_COUNT };

// A row with fewer than five aliases leaves the rest null, which is why column_of tests the
// pointer before comparing.
struct ColumnNames {
    const char* canonical;
    std::array<const char*, 5> aliases;
};

// One row per Column, in the enum's order, all names in lower case. Names in one row exclude each
// other within a file: a header with both "race_id" and "race_number" has two columns for RACE,
// and the file is refused.
const std::array<ColumnNames, COLUMN_COUNT> column_names = {{
    {"date", {"race_date", "meetingdate", "meeting_date"}},
    {"track", {"trackname", "track_name", "venue"}},
    {"race", {"race_id", "raceid", "race_number", "racenumber", "race_no"}},
    {"distance", {"race_distance", "racedistance", "distanceinmetres", "dist"}},
    {"grade", {"race_class", "raceclass", "racegrade", "gradedto", "class"}},
    {"box", {"trap", "trapnumber", "boxnumber"}},
    {"dog", {"dog_name", "dogname", "greyhound"}},
    {"finish", {"position", "resultposition", "place", "fin"}},
    {"time", {"time_distance", "resultruntime", "resulttime", "run_time"}},
    {"sectional", {"time_s", "resultsectionaltime", "firstsplittime", "split"}},
    {"bends", {"pir", "bendpositions", "bend_positions", "running_positions"}},
    {"comment", {"comments", "resultcomment", "remarks"}},
    {"price", {"starting_price", "sp", "startprice"}},
    {"weight", {"resultdogweight", "weightinkg", "weight_kg"}},
    {"sex", {"color", "colour", "dog_sex"}},
    {"trainer", {"trainername", "trainer_name", "kennel"}},
}};

// A file without these is refused as a whole. The other columns may be absent, and read_row tests
// for them before use.
const std::array<Column, 6> required = {DATE, TRACK, RACE, DOG, BOX, FINISH};

// The column of a header name (lower case), or -1.
int column_of(std::string_view name) {
    static const std::unordered_map<std::string_view, int> columns = [] {
        std::unordered_map<std::string_view, int> m;
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            m.emplace(column_names[c].canonical, c);
            for (const char* alias : column_names[c].aliases)
                if (alias) m.emplace(alias, c);
        }
        return m;
    }();
    const auto it = columns.find(name);
    return it == columns.end() ? -1 : it->second;
}

bool read_whole(const std::string& path, std::string& text, std::string& reason) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        reason = "no such file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a file";
        return false;
    }
    Result<std::string> read = read_file_bounded(path, NO_READ_LIMIT);
    if (!read) {
        reason = "cannot be read";
        return false;
    }
    text = std::move(*read);
    return true;
}

// One row's values, checked.
struct RunRow {
    int32_t day = 0;
    // Views, not copies: they stay good only while the file's text and its parsed table do. Rows
    // wait in Writer::pending with these views, so the queue has to be flushed before
    // Importer::file returns normally.
    std::string_view track, race, dog, grade, comment, trainer;
    // Zero stands for "not given" in distance, box, time, sectional, weight and sex; the inserts
    // leave such a column NULL.
    int distance = 0;
    int box = 0;
    Finish finish;
    double time = 0, sectional = 0, weight = 0;
    std::optional<std::string> bends;
    std::optional<Price> price;
    char sex = 0;
};

// ASCII letters folded, for names matched without case: a hash and an
// equality over the text as written, so that a name is looked up without
// a lower-cased copy of it.
char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The hash reads eight bytes at a time with the 0x20 bit set in each: A-Z
// become a-z and every other byte some byte of its own, so that names
// equal without case hash alike.
struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
        std::size_t k = 0;
        auto mix = [&h](std::uint64_t v) {
            h ^= (v | 0x2020202020202020ull) * 0xBF58476D1CE4E5B9ull;
            h = (h << 27 | h >> 37) * 0x94D049BB133111EBull;
        };
        for (; k + 8 <= s.size(); k += 8) {
            std::uint64_t v;
            std::memcpy(&v, s.data() + k, 8);
            mix(v);
        }
        if (k < s.size()) {
            std::uint64_t v = 0;
            std::memcpy(&v, s.data() + k, s.size() - k);
            mix(v);
        }
        return static_cast<std::size_t>(h ^ h >> 31);
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (folded(a[k]) != folded(b[k])) return false;
        return true;
    }
};

// Names (as first seen) to their ids, in one open-addressing table whose
// slots hold a name's hash and its place; the names lie one after another
// in one text.
struct NameIds {
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t at = 0;  // the name's place + 1; 0: empty
    };
    std::vector<Slot> slots = std::vector<Slot>(64);
    std::string text;                   // the names
    std::vector<std::uint32_t> starts;  // where each name starts in text (and one past the last)
    std::vector<int64_t> ids;

    NameIds() { starts.push_back(0); }

    std::string_view name(std::uint32_t at) const {
        return std::string_view(text).substr(starts[at], starts[at + 1] - starts[at]);
    }

    const int64_t* find(std::string_view key, std::uint64_t hash) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
            const Slot& slot = slots[k];
            if (slot.at == 0) return nullptr;
            if (slot.hash == hash && NoCaseEqual{}(name(slot.at - 1), key)) return &ids[slot.at - 1];
        }
    }

    void add(std::string_view key, std::uint64_t hash, int64_t id) {
        if (2 * (ids.size() + 1) > slots.size()) {
            std::vector<Slot> wider(2 * slots.size());
            for (const Slot& slot : slots)
                if (slot.at) {
                    std::size_t k = slot.hash & (wider.size() - 1);
                    while (wider[k].at) k = (k + 1) & (wider.size() - 1);
                    wider[k] = slot;
                }
            slots.swap(wider);
        }
        text += key;
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        ids.push_back(id);
        std::size_t k = hash & (slots.size() - 1);
        while (slots[k].at) k = (k + 1) & (slots.size() - 1);
        slots[k] = Slot{hash, static_cast<std::uint32_t>(ids.size())};
    }
};

// A text bound to a statement without a copy: it must outlive the step.
void bind_kept(sqlite3_stmt* s, int k, std::string_view text) {
    sqlite3_bind_text(s, k, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A run's figures from its box on (box, ran, finish, time, sectional,
// bends, comment, price, favourite mark, weight, sex, trainer) bound as the
// parameters first to first + 11, a figure the row lacks left NULL; the
// row's texts must outlive the step.
void bind_run_figures(sqlite3_stmt* s, int first, const RunRow& r, int64_t trainer_id) {
    if (r.box) sqlite3_bind_int(s, first, r.box);
    sqlite3_bind_int(s, first + 1, r.finish.ran);
    if (r.finish.position) sqlite3_bind_int(s, first + 2, r.finish.position);
    if (r.time > 0) sqlite3_bind_double(s, first + 3, r.time);
    if (r.sectional > 0) sqlite3_bind_double(s, first + 4, r.sectional);
    if (r.bends) bind_kept(s, first + 5, *r.bends);
    if (!r.comment.empty()) bind_kept(s, first + 6, r.comment);
    if (r.price) sqlite3_bind_double(s, first + 7, r.price->odds);
    sqlite3_bind_int(s, first + 8, r.price && r.price->fav_mark);
    if (r.weight > 0) sqlite3_bind_double(s, first + 9, r.weight);
    if (r.sex) bind_kept(s, first + 10, r.sex == 'M' ? "M" : "F");
    if (trainer_id) sqlite3_bind_int64(s, first + 11, trainer_id);
}

// The writer of one import: the statements and the ids already looked up.
struct Writer {
    explicit Writer(Database& d) : db(d) {}
    Database& db;
    Statement find_track, add_track, find_dog, add_dog, find_trainer, add_trainer, find_race, add_race,
        add_run, add_source, find_source;
    NameIds tracks, dogs, trainers;
    std::unordered_map<std::string, int64_t> races;

    // One look-up of the name; the database is asked only the first time.
    int64_t id_of(Statement& find, Statement& add, NameTable table, NameIds& cache, std::string_view name) {
        const std::uint64_t hash = NoCaseHash{}(name);
        if (const int64_t* known = cache.find(name, hash)) return *known;
        const int64_t id = name_id(db, find, add, table, name);
        cache.add(name, hash, id);
        return id;
    }

    // A track by another spelling (TRACKS.CSV) is the one the history
    // keeps; the spelling is looked up once per name met.
    const Tables* tables = nullptr;
    int64_t track(std::string_view name) {
        auto id = [&](std::string_view n) {
            return id_of(find_track, add_track, NameTable::tracks, tracks, n);
        };
        if (!tables || tables->track_of_alias.empty()) return id(name);
        const std::uint64_t hash = NoCaseHash{}(name);
        if (const int64_t* known = tracks.find(name, hash)) return *known;
        const std::string spelled = track_spelling(*tables, name);
        const int64_t found = id(spelled);
        if (!NoCaseEqual{}(spelled, name)) tracks.add(name, hash, found);
        return found;
    }
    int64_t dog(std::string_view name) {
        return id_of(find_dog, add_dog, NameTable::dogs, dogs, name);
    }
    int64_t trainer(std::string_view name) {
        return id_of(find_trainer, add_trainer, NameTable::trainers, trainers, name);
    }
    int64_t source(const std::string& name) { return history::source_id(db, add_source, find_source, name); }

    // The race of the row before, most often this row's too.
    int64_t last_race = 0, last_track = 0;
    int32_t last_day = 0;
    std::string last_key;

    int64_t race(const RunRow& r, int64_t track_id) {
        if (last_race && track_id == last_track && r.day == last_day && NoCaseEqual{}(last_key, r.race))
            return last_race;
        const int64_t id = race_of(r, track_id);
        last_race = id, last_track = track_id, last_day = r.day, last_key = r.race;
        return id;
    }

    int64_t race_of(const RunRow& r, int64_t track_id) {
        const std::string key_lower = lower(trimmed(r.race));
        std::string key = std::to_string(track_id) + '|' + std::to_string(r.day) + '|' + key_lower;
        if (auto it = races.find(key); it != races.end()) return it->second;
        sqlite3_stmt* s =
            prepared(db, find_race, "SELECT id FROM races WHERE track_id = ?1 AND day = ?2 AND key_lower = ?3");
        sqlite3_bind_int64(s, 1, track_id);
        sqlite3_bind_int(s, 2, r.day);
        bind_text(s, 3, key_lower);
        int64_t id = 0;
        if (write_step_row(db, s)) {
            id = sqlite3_column_int64(s, 0);
        } else {
            s = prepared(db, add_race,
                         "INSERT INTO races(day, track_id, race_key, key_lower, race_no, numbered, distance, grade)"
                         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            const int number = race_number_of_key(r.race);
            sqlite3_bind_int(s, 1, r.day);
            sqlite3_bind_int64(s, 2, track_id);
            bind_text(s, 3, trimmed(r.race));
            bind_text(s, 4, key_lower);
            sqlite3_bind_int(s, 5, number);
            sqlite3_bind_int(s, 6, number != 0);
            if (r.distance) sqlite3_bind_int(s, 7, r.distance);
            if (!r.grade.empty()) bind_text(s, 8, r.grade);
            write_step_done(db, s);
            id = sqlite3_last_insert_rowid(db.handle);
            created.insert(id);
            if (number == 0) unnumbered.push_back(id);
        }
        races.emplace(std::move(key), id);
        return id;
    }

    // A run waiting for the rest of its race, with the facts of the race
    // worked out when the race is written.
    struct Pending {
        RunRow row;
        int64_t dog_id = 0, track_id = 0;
        int line = 0;
        bool favourite = false;
        int sectional_rank = 0;
    };
    // Set by Importer::file before its first row is queued, since insert stores it with each run.
    int64_t source_id = 0;
    // Zero until the first row arrives, when run() calls flush on an empty queue and nothing is
    // written.
    int64_t pending_race = 0;
    std::vector<Pending> pending;
    std::unordered_set<int64_t> created, written;  // races made by this import; races written so far
    std::vector<int64_t> unnumbered;                // races made by this import not numbered by their key
    // A run goes to added or to held, not both; non_runners counts a part of added.
    int64_t added = 0, held = 0, non_runners = 0;

    // Queues the run; its race is written when the next row is of another
    // race, or at the end of the file.
    void run(const RunRow& r, int line) {
        const int64_t track_id = track(r.track);
        const int64_t race_id = race(r, track_id);
        if (race_id != pending_race) flush();
        pending_race = race_id;
        pending.push_back(Pending{r, dog(r.dog), track_id, line});
    }

    // The favourites and the ranks by first sectional among the runners.
    template <class Runner, class Get>
    static void race_facts(std::vector<Runner>& runners, Get get) {
        // The getter gives ran, price, mark and sectional for both Pending and Held, with 0 for a
        // missing price or sectional. The first pass learns whether any runner carries a mark and
        // what the shortest price is; the second can only then decide.
        bool marks = false;
        double shortest = 0;
        for (Runner& x : runners) {
            const auto [ran, price, mark, sectional] = get(x);
            if (!ran) continue;
            marks = marks || mark;
            if (price > 0 && (shortest == 0 || price < shortest)) shortest = price;
        }
        for (Runner& x : runners) {
            const auto [ran, price, mark, sectional] = get(x);
            // Marks beat prices: if one runner is marked, the marked ones alone are favourites.
            // Without marks, the shortest price decides and ties share it, so 3.0, 3.0 and 5.0
            // give two favourites. Comparing doubles with == works here because shortest is a copy
            // of one of these prices.
            x.favourite = ran && (mark || (!marks && price > 0 && price == shortest));
            x.sectional_rank = 0;
            if (!ran || sectional <= 0) continue;
            // The rank is one more than the number of strictly faster runners, so equal sectionals
            // share a rank and the next is skipped: 4.10, 4.20, 4.20, 4.35 rank 1, 2, 2, 4. A
            // runner without a sectional keeps rank 0.
            int faster = 0;
            for (Runner& y : runners) {
                const auto [ran2, price2, mark2, sectional2] = get(y);
                if (ran2 && sectional2 > 0 && sectional2 < sectional) ++faster;
            }
            x.sectional_rank = 1 + faster;
        }
    }

    // The runs a form guide holds in part, by dog, day and track, and their
    // races: a results row of one of them takes its place (the results file
    // knows the race's number and its whole field).  Read when a results
    // row first asks, and again after a guide is imported.
    struct GuideHeld {
        int64_t run = 0, race = 0;
    };
    std::optional<std::map<std::tuple<int64_t, int32_t, int64_t>, GuideHeld>> guide_runs;
    int64_t from_guides = 0;
    Statement partial_runs, held_id, take_figures, drop_guide_run, drop_guide_race;

    std::optional<GuideHeld> guide_run_of(const Pending& p) {
        if (!guide_runs) {
            guide_runs.emplace();
            sqlite3_stmt* s = prepared(db, partial_runs,
                                       "SELECT u.id, u.race_id, u.dog_id, u.day, u.track_id FROM races r"
                                       " JOIN runs u ON u.race_id = r.id WHERE r.partial = 1");
            while (write_step_row(db, s))
                guide_runs->emplace(std::tuple(sqlite3_column_int64(s, 2), sqlite3_column_int(s, 3),
                                               sqlite3_column_int64(s, 4)),
                                    GuideHeld{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)});
        }
        const auto found = guide_runs->find(std::tuple(p.dog_id, p.row.day, p.track_id));
        if (found == guide_runs->end()) return std::nullopt;
        const GuideHeld g = found->second;
        guide_runs->erase(found);
        return g;
    }

    // The results run (new or held) takes the guide run's place: the
    // figures only a guide gives are kept on it, the guide's run goes, and
    // its race too when no run is left in it.
    void take_place(const GuideHeld& g, int64_t run_id, int64_t dog_id) {
        if (run_id == 0) {
            sqlite3_stmt* s = prepared(db, held_id, "SELECT id FROM runs WHERE race_id = ?1 AND dog_id = ?2");
            sqlite3_bind_int64(s, 1, pending_race);
            sqlite3_bind_int64(s, 2, dog_id);
            if (!write_step_row(db, s)) return;
            run_id = sqlite3_column_int64(s, 0);
            sqlite3_reset(s);
        }
        sqlite3_stmt* s = prepared(
            db, take_figures,
            "UPDATE runs SET winner_time = coalesce(winner_time, (SELECT winner_time FROM runs WHERE id = ?2)),"
            " best_time = coalesce(best_time, (SELECT best_time FROM runs WHERE id = ?2)),"
            " margin = coalesce(margin, (SELECT margin FROM runs WHERE id = ?2)),"
            " other_dog = coalesce(other_dog, (SELECT other_dog FROM runs WHERE id = ?2)),"
            " sectional2 = coalesce(sectional2, (SELECT sectional2 FROM runs WHERE id = ?2)),"
            " sectional3 = coalesce(sectional3, (SELECT sectional3 FROM runs WHERE id = ?2)) WHERE id = ?1");
        sqlite3_bind_int64(s, 1, run_id);
        sqlite3_bind_int64(s, 2, g.run);
        write_step_done(db, s);
        s = prepared(db, drop_guide_run, "DELETE FROM runs WHERE id = ?1");
        sqlite3_bind_int64(s, 1, g.run);
        write_step_done(db, s);
        s = prepared(db, drop_guide_race,
                     "DELETE FROM races WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM runs WHERE race_id = ?1)");
        sqlite3_bind_int64(s, 1, g.race);
        write_step_done(db, s);
        ++from_guides;
    }

    void insert(const Pending& p) {
        const RunRow& r = p.row;
        const std::optional<GuideHeld> guide = guide_run_of(p);
        sqlite3_stmt* s = prepared(
            db, add_run,
            "INSERT OR IGNORE INTO runs(race_id, dog_id, day, track_id, box, ran, finish, time, sectional, bends,"
            " comment, price, fav_mark, weight_kg, sex, trainer_id, source_id, source_line, sectional_rank, favourite)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)");
        sqlite3_bind_int64(s, 1, pending_race);
        sqlite3_bind_int64(s, 2, p.dog_id);
        sqlite3_bind_int(s, 3, r.day);
        sqlite3_bind_int64(s, 4, p.track_id);
        bind_run_figures(s, 5, r, r.trainer.empty() ? 0 : trainer(r.trainer));
        sqlite3_bind_int64(s, 17, source_id);
        sqlite3_bind_int(s, 18, p.line);
        if (p.sectional_rank) sqlite3_bind_int(s, 19, p.sectional_rank);
        sqlite3_bind_int(s, 20, p.favourite);
        write_step_done(db, s);
        const bool fresh = sqlite3_changes(db.handle) > 0;
        const int64_t run_id = fresh ? sqlite3_last_insert_rowid(db.handle) : 0;
        if (!fresh) {
            held_again(p);
        } else {
            ++added;
            if (!r.finish.ran) ++non_runners;
        }
        if (guide) take_place(*guide, run_id, p.dog_id);
    }

    // A row of a run the history holds: held when the values the file gives
    // are those held, else a conflict, kept as held or (replace) taking the
    // file's values.
    std::string file;       // the file being read, for the conflicts
    bool replace = false;
    int64_t replaced = 0, conflicted = 0;
    std::vector<RowRefusal> conflicts;
    bool race_changed = false;  // a run of the pending race was replaced
    Statement held_run, replace_run;
    void held_again(const Pending& p) {
        const RunRow& r = p.row;
        sqlite3_stmt* s = prepared(db, held_run,
                                   "SELECT id, box, ran, finish, time, sectional, bends, comment, price, fav_mark,"
                                   " weight_kg, sex, trainer_id FROM runs WHERE race_id = ?1 AND dog_id = ?2");
        sqlite3_bind_int64(s, 1, pending_race);
        sqlite3_bind_int64(s, 2, p.dog_id);
        if (sqlite3_step(s) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db.handle));
        std::string differs;
        auto text_of = [s](int c) -> std::string {
            if (sqlite3_column_type(s, c) == SQLITE_NULL) return "none";
            const unsigned char* t = sqlite3_column_text(s, c);
            return t ? reinterpret_cast<const char*>(t) : "";
        };
        auto note = [&differs](const char* column, const std::string& held, const std::string& here) {
            differs += std::string(differs.empty() ? "" : ", ") + column + " " + held + " (this file " + here + ")";
        };
        auto number = [](double v) {
            char b[32];
            std::snprintf(b, sizeof b, "%g", v);
            return std::string(b);
        };
        auto held_number = [&](int c) { return sqlite3_column_type(s, c) == SQLITE_NULL ? -1.0 : sqlite3_column_double(s, c); };
        const int64_t run_id = sqlite3_column_int64(s, 0);
        if (r.box && held_number(1) != r.box) note("box", text_of(1), std::to_string(r.box));
        const bool held_ran = sqlite3_column_int(s, 2) != 0;
        const int held_finish = sqlite3_column_type(s, 3) == SQLITE_NULL ? 0 : sqlite3_column_int(s, 3);
        if (held_ran != r.finish.ran || held_finish != r.finish.position) {
            auto finish_text = [](bool ran, int position) {
                return !ran ? std::string("did not run") : position ? std::to_string(position) : std::string("no finish");
            };
            note("finish", finish_text(held_ran, held_finish), finish_text(r.finish.ran, r.finish.position));
        }
        if (r.time > 0 && held_number(4) != r.time) note("time", text_of(4), number(r.time));
        if (r.sectional > 0 && held_number(5) != r.sectional) note("sectional", text_of(5), number(r.sectional));
        if (r.bends && text_of(6) != *r.bends) note("bends", text_of(6), *r.bends);
        if (!r.comment.empty() && text_of(7) != r.comment) note("comment", text_of(7), std::string(r.comment));
        if (r.price && (held_number(8) != r.price->odds || (sqlite3_column_int(s, 9) != 0) != r.price->fav_mark))
            note("price", text_of(8) + (sqlite3_column_int(s, 9) ? "F" : ""),
                 number(r.price->odds) + (r.price->fav_mark ? "F" : ""));
        if (r.weight > 0 && held_number(10) != r.weight) note("weight", text_of(10), number(r.weight));
        if (r.sex && text_of(11) != std::string(1, r.sex)) note("sex", text_of(11), std::string(1, r.sex));
        const int64_t trainer_id = r.trainer.empty() ? 0 : trainer(r.trainer);
        if (trainer_id && (sqlite3_column_type(s, 12) == SQLITE_NULL || sqlite3_column_int64(s, 12) != trainer_id))
            note("trainer", sqlite3_column_type(s, 12) == SQLITE_NULL ? "none" : "another", std::string(r.trainer));
        sqlite3_reset(s);
        if (differs.empty()) {
            ++held;
            return;
        }
        ++conflicted;
        conflicts.push_back({file, p.line, "",
                             std::string(replace ? "the history held this run with " : "the history holds this run with ") +
                                 differs + (replace ? ": the file's values taken" : ": the run held is kept"),
                             ""});
        if (!replace) return;
        s = prepared(db, replace_run,
                     "UPDATE runs SET box = coalesce(?2, box), ran = ?3, finish = ?4, time = coalesce(?5, time),"
                     " sectional = coalesce(?6, sectional), bends = coalesce(?7, bends), comment = coalesce(?8, comment),"
                     " price = coalesce(?9, price), fav_mark = CASE WHEN ?9 IS NULL THEN fav_mark ELSE ?10 END,"
                     " weight_kg = coalesce(?11, weight_kg), sex = coalesce(?12, sex),"
                     " trainer_id = coalesce(?13, trainer_id), source_id = ?14, source_line = ?15 WHERE id = ?1");
        sqlite3_bind_int64(s, 1, run_id);
        bind_run_figures(s, 2, r, trainer_id);
        sqlite3_bind_int64(s, 14, source_id);
        sqlite3_bind_int(s, 15, p.line);
        write_step_done(db, s);
        ++replaced;
        race_changed = true;
    }

    // Writes the queued runs of a race.  A race this import made and has not
    // written before gets its facts from the queue; any other race has them
    // worked out again from every runner the history holds.
    std::vector<Pending> runners_kept;  // flush's room, kept from race to race
    std::vector<std::size_t> again_kept;
    void flush() {
        if (pending.empty()) return;
        if (created.count(pending_race) && !written.count(pending_race)) {
            // A dog twice in the queue is one runner: the first row.  (A race
            // has a handful of rows: each is compared with those before it.)
            std::vector<Pending>& runners = runners_kept;
            std::vector<std::size_t>& again = again_kept;
            runners.clear(), again.clear();
            for (std::size_t k = 0; k < pending.size(); ++k) {
                bool twice = false;
                for (std::size_t j = 0; j < k && !twice; ++j) twice = pending[j].dog_id == pending[k].dog_id;
                if (!twice) runners.push_back(pending[k]);
                else again.push_back(k);
            }
            race_facts(runners, [](const Pending& p) {
                return std::tuple(p.row.finish.ran, p.row.price ? p.row.price->odds : 0.0,
                                  p.row.price && p.row.price->fav_mark, p.row.sectional);
            });
            for (const Pending& p : runners) insert(p);
            for (std::size_t k : again) insert(pending[k]);
            if (race_changed) refresh(pending_race);
        } else {
            const int64_t before = added;
            for (const Pending& p : pending) insert(p);
            if (added != before || race_changed) refresh(pending_race);
        }
        race_changed = false;
        written.insert(pending_race);
        pending.clear();
    }

    Statement race_runners, set_facts;
    void refresh(int64_t race_id) {
        struct Held {
            int64_t id;
            bool ran, mark;
            double price, sectional;
            bool favourite = false;
            int sectional_rank = 0;
        };
        std::vector<Held> runners;
        sqlite3_stmt* s = prepared(db, race_runners,
                                   "SELECT id, ran, fav_mark, price, sectional FROM runs WHERE race_id = ?1");
        sqlite3_bind_int64(s, 1, race_id);
        while (write_step_row(db, s))
            runners.push_back(Held{sqlite3_column_int64(s, 0), sqlite3_column_int(s, 1) != 0,
                                   sqlite3_column_int(s, 2) != 0, sqlite3_column_double(s, 3),
                                   sqlite3_column_double(s, 4)});
        race_facts(runners, [](const Held& h) { return std::tuple(h.ran, h.price, h.mark, h.sectional); });
        for (const Held& h : runners) {
            s = prepared(db, set_facts, "UPDATE runs SET favourite = ?1, sectional_rank = ?2 WHERE id = ?3");
            sqlite3_bind_int(s, 1, h.favourite);
            if (h.sectional_rank) sqlite3_bind_int(s, 2, h.sectional_rank);
            sqlite3_bind_int64(s, 3, h.id);
            write_step_done(db, s);
        }
    }

    // The race numbers of the meetings whose races this import made without
    // a number in their key: their places among the meeting's keys.
    void number_races() {
        if (unnumbered.empty()) return;
        std::string e = exec(db, "CREATE TEMP TABLE IF NOT EXISTS touched(id INTEGER PRIMARY KEY); DELETE FROM touched");
        if (!e.empty()) throw std::runtime_error(e);
        Statement add;
        for (int64_t id : unnumbered) {
            sqlite3_stmt* s = prepared(db, add, "INSERT OR IGNORE INTO touched(id) VALUES (?1)");
            sqlite3_bind_int64(s, 1, id);
            write_step_done(db, s);
        }
        e = exec(db, R"sql(
UPDATE races SET race_no = n.place
FROM (SELECT id, row_number() OVER (PARTITION BY track_id, day ORDER BY length(key_lower), key_lower) AS place
      FROM races WHERE (track_id, day) IN (SELECT track_id, day FROM races WHERE id IN (SELECT id FROM touched))) AS n
WHERE races.id = n.id AND races.numbered = 0;
DELETE FROM touched;
)sql");
        if (!e.empty()) throw std::runtime_error(e);
    }
};

struct FileColumns {
    // Field index of each Column, -1 if the file lacks it. The initial zeros would all mean the
    // first field, so Importer::file fills the array with -1 before matching names.
    std::array<int, COLUMN_COUNT> at{};
    std::vector<std::string> written;  // the header's names as written
};

// Reads one row's values from its fields (split once); a refusal names the
// column as the file writes it.  A bad value of an optional column is
// dropped (the run goes in without it) and told to `drop`.
template <class Drop>
std::optional<RowRefusal> read_row(const std::vector<std::string_view>& fields, const CsvRow& row,
                                   const FileColumns& columns, DateOrder order, const std::string& file, RunRow& r,
                                   Drop drop) {
    auto cell = [&](Column c) { return csv_cell(fields, columns.at[c]); };
    auto fault = [&](Column c, std::string reason, std::string_view text) {
        return RowRefusal{file, row.line, columns.written[static_cast<std::size_t>(columns.at[c])], std::move(reason),
                          std::string(trimmed(text))};
    };
    auto refuse = [&](Column c, std::string reason, bool quote = true) {
        return fault(c, std::move(reason), quote ? cell(c) : std::string_view());
    };
    // The value of an optional column, or none when it is bad (dropped).
    auto optional = [&](Column c, auto read) {
        auto v = read(cell(c));
        if (v.refused()) {
            drop(fault(c, v.reason, cell(c)));
            v.value.reset();
        }
        return v.value;
    };
    const auto date = read_date(cell(DATE), order);
    const auto day = date ? day_of(date->year, date->month, date->day) : std::nullopt;
    if (!day) return refuse(DATE, date_rule(order));
    r.day = *day;
    r.track = trimmed(cell(TRACK));
    if (r.track.empty()) return refuse(TRACK, "no track", false);
    r.race = trimmed(cell(RACE));
    if (r.race.empty()) return refuse(RACE, "no race", false);
    r.dog = trimmed(cell(DOG));
    if (r.dog.empty()) return refuse(DOG, "no dog", false);
    auto finish = read_finish(cell(FINISH));
    if (finish.refused()) return refuse(FINISH, finish.reason);
    r.finish = *finish.value;
    auto box = read_box(cell(BOX));
    if (box.refused()) return refuse(BOX, box.reason);
    if (!box.value && r.finish.ran) return refuse(BOX, "no box for a dog that ran", false);
    r.box = box.value.value_or(0);
    if (columns.at[DISTANCE] >= 0) r.distance = optional(DISTANCE, read_distance).value_or(0);
    if (columns.at[GRADE] >= 0 && !no_value(cell(GRADE))) r.grade = trimmed(cell(GRADE));
    if (columns.at[TIME] >= 0) r.time = optional(TIME, [](std::string_view c) { return read_time(c, false); }).value_or(0);
    if (columns.at[SECTIONAL] >= 0)
        r.sectional = optional(SECTIONAL, [](std::string_view c) { return read_time(c, true); }).value_or(0);
    if (columns.at[BENDS] >= 0) r.bends = optional(BENDS, read_bends);
    if (columns.at[COMMENT] >= 0 && !no_value(cell(COMMENT))) r.comment = trimmed(cell(COMMENT));
    if (columns.at[PRICE] >= 0) r.price = optional(PRICE, read_price);
    if (columns.at[WEIGHT] >= 0) r.weight = optional(WEIGHT, read_weight).value_or(0);
    if (columns.at[SEX] >= 0) r.sex = optional(SEX, read_sex).value_or(0);
    if (columns.at[TRAINER] >= 0 && !no_value(cell(TRAINER))) r.trainer = trimmed(cell(TRAINER));
    return std::nullopt;
}

// The secondary indexes of the runs and races, taken down for an import
// that is large against the history and made again before it commits, in
// its transaction: one sort each instead of a B-tree insert per row.  (The
// unique keys stay: the import finds its runs and races through them.)
struct SecondaryIndexes {
    std::vector<std::string> made;  // the statements that make the indexes taken down
    bool down = false, made_again = false;

    // The statements of the import between two uses, which would lock the
    // schema, are reset first.
    static void reset_statements(Database& db) {
        for (sqlite3_stmt* p = sqlite3_next_stmt(db.handle, nullptr); p; p = sqlite3_next_stmt(db.handle, p))
            sqlite3_reset(p);
    }

    // Once per import: after they are made again (for a form guide, which
    // looks runs up by dog and day) they stay.
    void take_down(Database& db) {
        if (down || made_again) return;
        reset_statements(db);
        Statement list;
        sqlite3_stmt* s = prepared(db, list,
                                   "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"
                                   " AND tbl_name IN ('runs', 'races')");
        std::vector<std::string> names;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            made.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.handle));
        for (const std::string& name : names) {
            const std::string e = exec(db, ("DROP INDEX \"" + name + "\"").c_str());
            if (!e.empty()) throw std::runtime_error(e);
        }
        down = true;
    }

    void make_again(Database& db) {
        if (!down) return;
        reset_statements(db);
        for (const std::string& sql : made) {
            const std::string e = exec(db, sql.c_str());
            if (!e.empty()) throw std::runtime_error(e);
        }
        made.clear();
        down = false;
        made_again = true;
    }
};

// An import is large against the history when it brings at least twice the
// runs held (its bytes over 64 taken as its rows, an estimate on the high
// side) and ten thousand at least.
bool large_import(Database& db, std::size_t bytes) {
    Statement most;
    sqlite3_stmt* s = prepared(db, most, "SELECT coalesce(max(id), 0) FROM runs");
    if (sqlite3_step(s) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db.handle));
    const int64_t held = sqlite3_column_int64(s, 0);
    const int64_t rows = static_cast<int64_t>(bytes / 64);
    return rows >= 10000 && rows >= 2 * held;
}

// A file read and split into its records, ready to import: a form guide's
// text kept whole, a results file's records, or why it cannot be read.
struct LoadedFile {
    std::string name;
    std::size_t size = 0;  // its bytes, for the progress bar
    bool guide = false;
    std::string text;                       // a form guide's text
    std::optional<Result<CsvSheet>> sheet;  // a results file's records
    std::string unreadable;                 // why the file could not be read
};

LoadedFile loaded(std::string name, std::string text) {
    LoadedFile f;
    f.name = std::move(name);
    f.size = text.size();
    f.guide = is_guide(text);
    if (f.guide) f.text = std::move(text);
    else f.sheet = csv_read_sheet_taking(std::move(text));
    return f;
}

LoadedFile loaded_from(const std::string& path) {
    std::string text, reason;
    if (!read_whole(path, text, reason)) {
        LoadedFile f;
        f.name = path;
        f.unreadable = reason;
        return f;
    }
    return loaded(path, std::move(text));
}

struct Importer {
    Importer(Database& db, const Tables& t, const ImportOptions& o) : writer(db), tables(t), options(o) {
        writer.replace = o.replace;
        writer.tables = &t;
    }
    Writer writer;
    const Tables& tables;
    const ImportOptions& options;
    ImportSummary summary;
    std::unordered_set<std::string> unknown_columns_seen, unknown_grades_seen;
    std::vector<std::string> unknown_keys;  // the names (lower case) of summary.unknown_columns, in step
    std::string last_grade;                 // the grade of the row before, looked up already

    void refuse(RowRefusal r) {
        ++summary.refused;
        count_reason(summary.refused_by_reason, r);
        summary.refusals.push_back(std::move(r));
    }
    void drop(RowRefusal r) {
        ++summary.dropped;
        count_reason(summary.dropped_by_reason, r);
        summary.drops.push_back(std::move(r));
    }
    // The counts by column and reason, in the order each was first met.
    std::unordered_map<std::string, std::size_t> reason_at[2];
    void count_reason(std::vector<ReasonCount>& counts, const RowRefusal& r) {
        auto& at = reason_at[&counts == &summary.dropped_by_reason];
        auto [it, fresh] = at.try_emplace(r.column + '\n' + r.reason, counts.size());
        if (fresh) counts.push_back({r.column, r.reason, 0});
        ++counts[it->second].count;
    }

    SecondaryIndexes indexes;
    bool large = false;

    // One file's text; false when the progress callback asks to stop.
    bool file(LoadedFile& f, const Progress& progress, std::size_t done_before, std::size_t total) {
        const std::string& name = f.name;
        if (!f.unreadable.empty()) {
            refuse({name, 0, "", f.unreadable, ""});
            return true;
        }
        if (f.guide) {
            writer.flush();
            indexes.make_again(writer.db);  // a guide's rows look runs up by dog and day
            const GuideCounts g = import_guide(writer.db, name, f.text, tables, summary);
            writer.added += g.added;
            writer.held += g.held;
            if (g.added) writer.guide_runs.reset();  // read again when a results row asks
            return true;
        }
        const Result<CsvSheet>& read = *f.sheet;
        if (!read) {
            const CsvFault fault = csv_fault(read.error);
            refuse({name, fault.line, "", fault.reason, ""});
            return true;
        }
        const CsvSheet& card = *read;
        FileColumns columns;
        columns.at.fill(-1);
        columns.written = card.header.written;
        // A header's names are distinct: the unknown ones are checked against
        // those of the files before only (the set made when a second file
        // has some).
        const bool earlier_unknown = !unknown_keys.empty();
        if (earlier_unknown && unknown_columns_seen.empty())
            unknown_columns_seen.insert(unknown_keys.begin(), unknown_keys.end());
        for (std::size_t k = 0; k < card.header.names.size(); ++k) {
            const int c = column_of(card.header.names[k]);
            if (c < 0) {
                // An unnamed column is named by its number; a name is quoted
                // as the screens quote it.
                const bool unnamed = card.header.names[k].empty();
                if (unnamed) columns.written[k] = "column " + std::to_string(k + 1);
                std::string key = unnamed ? columns.written[k] : card.header.names[k];
                if (!earlier_unknown || unknown_columns_seen.insert(key).second) {
                    summary.unknown_columns.push_back(unnamed ? columns.written[k] : utf8_excerpt(columns.written[k]));
                    unknown_keys.push_back(std::move(key));
                }
            } else if (columns.at[c] < 0) {
                columns.at[c] = static_cast<int>(k);
            } else {
                refuse({name, card.header_line, columns.written[k],
                        "a second column for " + std::string(column_names[c].canonical), ""});
                return true;
            }
        }
        std::string missing;
        for (Column c : required)
            if (columns.at[c] < 0) missing += (missing.empty() ? "" : ", ") + std::string(column_names[c].canonical);
        if (!missing.empty()) {
            refuse({name, 0, "", "no column for " + missing, ""});
            return true;
        }
        const Result<FileDateOrder> order =
            file_date_order(card.table, columns.at[DATE], DateOrder::day_first, options.date_order);
        if (!order) {
            refuse({name, 0, columns.written[static_cast<std::size_t>(columns.at[DATE])], order.error, ""});
            return true;
        }
        if (const std::string note = date_order_note(*order); !note.empty())
            summary.date_orders.push_back(name + ": " + note);
        writer.source_id = writer.source(name);
        writer.file = name;
        if (large) indexes.take_down(writer.db);
        std::size_t k = 0;
        std::vector<std::string_view> fields;  // the row being read, split
        for (const CsvRow& row : card.table.rows) {
            if (progress && (++k & 4095) == 0) {
                const std::size_t at = row.begin;
                if (!progress(static_cast<double>(done_before + at) / static_cast<double>(total ? total : 1)))
                    return false;
            }
            if (auto e = csv_check_width(card.header, row); !e) {
                refuse({name, row.line, "", e.error, ""});
                continue;
            }
            RunRow r;
            csv_split(card.table, row, fields);
            if (auto refusal = read_row(fields, row, columns, order->order, name, r, [this](RowRefusal d) { drop(std::move(d)); })) {
                refuse(std::move(*refusal));
                continue;
            }
            // A file's rows mostly repeat the grade of the row before.
            if (!r.grade.empty() && r.grade != last_grade) {
                last_grade = r.grade;
                if (grade_class(tables, r.grade) == 0 && unknown_grades_seen.insert(lower(r.grade)).second)
                    summary.unknown_grades.push_back(utf8_excerpt(r.grade));
            }
            writer.run(r, row.line);
        }
        // The rows' texts live as long as the file's.
        writer.flush();
        return true;
    }
};

ImportSummary import_all(Database& db, std::span<const RunsText> texts, std::span<const std::string> paths,
                         const Tables& tables, const Progress& progress, const ImportOptions& options) {
    Importer imp(db, tables, options);
    if (!db.writable) {
        imp.summary.error = db.name + ": opened for reading only";
        return imp.summary;
    }
    std::size_t total = 0;
    for (const RunsText& t : texts) total += t.text.size();
    for (const std::string& p : paths) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0) total += static_cast<std::size_t>(st.st_size);
    }
    db.top_trainers_of.clear();
    // A page cache of 64 MB while the import writes (the unique keys of
    // runs and dogs take rows all over their trees; 7-10% of the time of an
    // import of 4,000,000 runs), the connection's own after.
    struct LargeCache {
        Database& db;
        int64_t before = -2000;
        explicit LargeCache(Database& d) : db(d) {
            Statement size;
            sqlite3_stmt* s = prepared(db, size, "PRAGMA cache_size");
            // Unread, the cache is put back to SQLite's default size after.
            if (sqlite3_step(s) == SQLITE_ROW) before = sqlite3_column_int64(s, 0);
            exec(db, "PRAGMA cache_size = -65536");
        }
        ~LargeCache() { exec(db, ("PRAGMA cache_size = " + std::to_string(before)).c_str()); }
    } cache(db);
    std::string e = exec(db, "BEGIN IMMEDIATE");
    if (!e.empty()) {
        imp.summary.error = db.name + ": " +
                            (sqlite3_extended_errcode(db.handle) == SQLITE_BUSY
                                 ? std::string("another program is writing this run history; try again when it is done")
                                 : e);
        return imp.summary;
    }
    bool go_on = true;
    try {
        imp.large = large_import(db, total);
        std::size_t done = 0;
        for (const RunsText& t : texts) {
            LoadedFile f = loaded(t.name, t.text);
            if (!(go_on = imp.file(f, progress, done, total))) break;
            done += f.size;
        }
        // Each file is read and split into its records while the one before
        // it goes into the database.
        std::future<LoadedFile> next;
        if (go_on && !paths.empty()) next = std::async(std::launch::async, loaded_from, paths[0]);
        for (std::size_t k = 0; go_on && k < paths.size(); ++k) {
            LoadedFile f = next.get();
            if (k + 1 < paths.size()) next = std::async(std::launch::async, loaded_from, paths[k + 1]);
            go_on = imp.file(f, progress, done, total);
            done += f.size;
        }
        if (go_on) {
            imp.writer.number_races();
            imp.indexes.make_again(db);
            e = exec(db, "COMMIT");
            if (!e.empty()) throw std::runtime_error(e);
        }
    } catch (const std::exception& x) {
        exec(db, "ROLLBACK");
        ImportSummary failed;
        failed.error = db.name + ": " + x.what() + " (nothing was imported)";
        return failed;
    }
    if (!go_on) {
        exec(db, "ROLLBACK");
        ImportSummary stopped;
        stopped.stopped = true;
        return stopped;
    }
    imp.summary.added = imp.writer.added;
    imp.summary.held = imp.writer.held;
    imp.summary.conflicts = imp.writer.conflicted;
    imp.summary.replaced = imp.writer.replaced;
    imp.summary.conflict_list = std::move(imp.writer.conflicts);
    imp.summary.non_runners = imp.writer.non_runners;
    imp.summary.from_guides = imp.writer.from_guides;
    if (progress) progress(1.0);
    return imp.summary;
}

}  // namespace

std::string run_column(std::string_view name) {
    const int c = column_of(lower(trimmed(name)));
    return c < 0 ? std::string() : column_names[static_cast<std::size_t>(c)].canonical;
}

std::string refusal_text(const RowRefusal& r) {
    std::string s = r.file;
    if (r.line > 0) s += ": line " + std::to_string(r.line);
    if (!r.column.empty()) s += ": column " + utf8_excerpt(r.column);
    s += ": " + r.reason;
    if (!r.cell.empty()) s += ": " + quoted_utf8_excerpt(r.cell);
    return s;
}

ImportSummary import_runs(Database& db, std::span<const std::string> paths, const Tables& tables,
                          const Progress& progress, const ImportOptions& options) {
    return import_all(db, {}, paths, tables, progress, options);
}

ImportSummary import_texts(Database& db, std::span<const RunsText> texts, const Tables& tables,
                           const Progress& progress, const ImportOptions& options) {
    return import_all(db, texts, {}, tables, progress, options);
}

}  // namespace history
