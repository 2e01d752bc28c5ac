// The runs of the history up to a day, read once into memory.
#include "snapshot.h"

#include <algorithm>
#include <numeric>

#include "database.h"

namespace history {

namespace {

// The snapshot reads every table once from end to end: the connection's
// memory map and large page cache would only keep what is never read
// again, so both are small while it runs and as they were after.
struct SequentialReads {
    Database& db;
    int64_t mmap_size = 0, cache_size = 0;
    explicit SequentialReads(Database& d) : db(d) {
        mmap_size = pragma(db, "PRAGMA mmap_size");
        cache_size = pragma(db, "PRAGMA cache_size");
        exec(db, "PRAGMA mmap_size = 0; PRAGMA cache_size = -2048");
    }
    ~SequentialReads() {
        exec(db, ("PRAGMA mmap_size = " + std::to_string(mmap_size) + "; PRAGMA cache_size = " +
                  std::to_string(cache_size))
                     .c_str());
    }
    static int64_t pragma(Database& db, const char* sql) {
        Statement st;
        sqlite3_stmt* s = prepared(db, st, sql);
        return next_row(db, s) ? sqlite3_column_int64(s, 0) : 0;
    }
    SequentialReads(const SequentialReads&) = delete;
    SequentialReads& operator=(const SequentialReads&) = delete;
};

Failure read_failed(Database& db) {
    return fail(read_fault(db));
}

// Puts a[k] = a[perm[k]] for every k, for both arrays at once, in place;
// perm is used up.
void permute(std::vector<uint32_t>& perm, std::vector<PastRun>& runs, std::vector<SnapshotStart>& starts) {
    for (uint32_t i = 0; i < perm.size(); ++i) {
        if (perm[i] == i) continue;
        PastRun run = runs[i];
        SnapshotStart start = starts[i];
        uint32_t j = i;
        while (perm[j] != i) {
            const uint32_t from = perm[j];
            runs[j] = runs[from];
            starts[j] = starts[from];
            perm[j] = j;
            j = from;
        }
        runs[j] = run;
        starts[j] = start;
        perm[j] = j;
    }
}

}  // namespace

Result<RunsSnapshot> load_runs(Database& db, const Tables& tables, int32_t last_day, const Progress& progress) {
    auto stop = [&](double done) { return progress && !progress(done); };
    const SequentialReads reads(db);
    RunsSnapshot out;
    {
        Statement st;
        sqlite3_stmt* s = prepared(db, st, "SELECT id, name, name_key FROM tracks");
        while (next_row(db, s)) {
            out.track_name[sqlite3_column_int64(s, 0)] = column_text(s, 1);
            out.track_key[sqlite3_column_int64(s, 0)] = column_text(s, 2);
        }
        Statement tr;
        s = prepared(db, tr, "SELECT id, name FROM trainers");
        while (next_row(db, s)) out.trainer_name[sqlite3_column_int64(s, 0)] = column_text(s, 1);
        Statement dg;
        s = prepared(db, dg, "SELECT id, name, name_key FROM dogs");
        int rc = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.dogs[sqlite3_column_int64(s, 0)] = {column_text(s, 1), column_text(s, 2)};
        if (rc != SQLITE_DONE) return read_failed(db);
    }

    // The races up to the last day, and their order for a dog's runs.
    std::unordered_map<int64_t, uint32_t> race_at;
    {
        // A history of the first version, read as it stands, has no mark
        // of a race held in part (nor any such race).
        Statement has;
        sqlite3_stmt* s = prepared(db, has, "SELECT count(*) FROM pragma_table_info('races') WHERE name = 'partial'");
        const bool marked = next_row(db, s) && sqlite3_column_int(s, 0) > 0;
        Statement st;
        s = prepared(db, st,
                     marked ? "SELECT id, day, track_id, race_key, key_lower, race_no, distance, grade, partial"
                              " FROM races WHERE day <= ?1"
                            : "SELECT id, day, track_id, race_key, key_lower, race_no, distance, grade, 0"
                              " FROM races WHERE day <= ?1");
        sqlite3_bind_int(s, 1, last_day);
        std::unordered_map<std::string, int> class_of_grade;
        int rc = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            SnapshotRace r;
            r.id = sqlite3_column_int64(s, 0);
            r.day = sqlite3_column_int(s, 1);
            r.track_id = sqlite3_column_int64(s, 2);
            r.race_key = column_text(s, 3);
            r.key_lower = column_text(s, 4);
            r.race_no = sqlite3_column_int(s, 5);
            r.distance = sqlite3_column_int(s, 6);
            r.grade = column_text(s, 7);
            r.partial = sqlite3_column_int(s, 8) != 0;
            auto found = class_of_grade.find(r.grade);
            if (found == class_of_grade.end())
                found = class_of_grade.emplace(r.grade, grade_class(tables, r.grade)).first;
            r.race_class = found->second;
            race_at[r.id] = static_cast<uint32_t>(out.races.size());
            out.races.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) return read_failed(db);
        std::vector<uint32_t> by(out.races.size());
        std::iota(by.begin(), by.end(), 0);
        std::sort(by.begin(), by.end(), [&](uint32_t a, uint32_t b) {
            const SnapshotRace &x = out.races[a], &y = out.races[b];
            if (x.day != y.day) return x.day < y.day;
            if (x.race_no != y.race_no) return x.race_no < y.race_no;
            return x.key_lower < y.key_lower;
        });
        for (std::size_t k = 0; k < by.size(); ++k) out.races[by[k]].order = static_cast<int>(k);
    }
    if (stop(0)) return fail("stopped");

    // The runs up to the last day, in the table's order.
    {
        Statement st;
        sqlite3_stmt* s = prepared(db, st,
                                   "SELECT race_id, dog_id, day, track_id, box, finish, price, sectional, time, bends,"
                                   " sectional_rank, favourite, weight_kg, sex, trainer_id, comment"
                                   " FROM runs WHERE day <= ?1 AND ran = 1");
        sqlite3_bind_int(s, 1, last_day);
        int64_t rows = 0;
        int rc = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (++rows % 65536 == 0 && stop(0)) return fail("stopped");
            const auto at = race_at.find(sqlite3_column_int64(s, 0));
            if (at == race_at.end()) continue;
            SnapshotRace& race = out.races[at->second];
            SnapshotStart start;
            start.dog_id = sqlite3_column_int64(s, 1);
            start.race = at->second;
            start.box = static_cast<int16_t>(sqlite3_column_int(s, 4));
            start.price = static_cast<float>(sqlite3_column_double(s, 6));
            start.sectional = static_cast<float>(sqlite3_column_double(s, 7));
            PastRun r;
            r.day = sqlite3_column_int(s, 2);
            r.track_id = sqlite3_column_int64(s, 3);
            r.distance = race.distance;
            r.race_class = race.race_class;
            r.finish = sqlite3_column_int(s, 5);
            read_run_figures(s, 8, tables, true, r);
            ++race.runners;
            if (r.finish == 1 && r.time > 0 && (race.winner_time == 0 || r.time < race.winner_time))
                race.winner_time = static_cast<float>(r.time);
            if (start.sectional > 0 && (race.best_sectional == 0 || start.sectional < race.best_sectional))
                race.best_sectional = start.sectional;
            // The chances of a race with a runner unpriced are marked by a
            // negative sum until the end.
            if (race.chance_sum >= 0) race.chance_sum = start.price > 1 ? race.chance_sum + 1 / start.price : -1;
            out.runs.push_back(r);
            out.starts.push_back(start);
        }
        if (rc != SQLITE_DONE) return read_failed(db);
    }
    for (SnapshotRace& r : out.races) {
        if (r.chance_sum < 0) r.chance_sum = 0;
        // The field's figures of a race held in part would be those of the
        // dogs the guides name, not of the race.
        if (r.partial) r.chance_sum = r.best_sectional = 0;
    }
    if (stop(0.8)) return fail("stopped");

    // Each dog's runs together, newest first.
    {
        std::vector<uint32_t> perm(out.runs.size());
        std::iota(perm.begin(), perm.end(), 0);
        std::sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) {
            const SnapshotStart &x = out.starts[a], &y = out.starts[b];
            if (x.dog_id != y.dog_id) return x.dog_id < y.dog_id;
            return out.races[x.race].order > out.races[y.race].order;
        });
        permute(perm, out.runs, out.starts);
    }
    for (std::size_t k = 0; k < out.starts.size(); ++k) {
        const int64_t dog = out.starts[k].dog_id;
        if (k == 0 || dog != out.starts[k - 1].dog_id) out.of_dog[dog].first = static_cast<uint32_t>(k);
        out.of_dog[dog].second = static_cast<uint32_t>(k + 1);
    }
    if (stop(1)) return fail("stopped");
    return out;
}

std::span<const PastRun> runs_of_dog(const RunsSnapshot& snapshot, int64_t dog_id) {
    const auto found = snapshot.of_dog.find(dog_id);
    if (found == snapshot.of_dog.end()) return {};
    return std::span(snapshot.runs.data() + found->second.first, snapshot.runs.data() + found->second.second);
}

std::span<const PastRun> runs_before(const RunsSnapshot& snapshot, int64_t dog_id, int32_t day) {
    const std::span<const PastRun> all = runs_of_dog(snapshot, dog_id);
    // Newest first: the runs of the day and later come first.
    const auto first =
        std::partition_point(all.begin(), all.end(), [&](const PastRun& p) { return p.day >= day; });
    return std::span(first, all.end());
}

}  // namespace history
