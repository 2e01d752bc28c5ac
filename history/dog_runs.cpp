/*
 * Finds one dog by its lower-case name, then reads its runs and the winning times its speed
 * figures are measured against. The id from the first query feeds the other two, and the call
 * returns early when the dog is unknown or has no runs. The statements live only as long as the
 * call, unlike the derivation's, which the database keeps. A fault thrown while preparing or
 * stepping becomes a failed Result, so a partly filled list never reaches the caller.
 */
#include "dog_runs.h"

#include "../platform/fatal.h"
#include "database.h"
#include "text.h"

namespace history {

Result<DogRuns> dog_runs(Database& db, std::string_view dog) {
    DogRuns out;
    try {
        Statement find;
        sqlite3_stmt* s = prepared(db, find, "SELECT id FROM dogs WHERE name_key = ?1");
        bind_text(s, 1, lower(trimmed(dog)));
        // A blank name is answered as unknown without stepping the query.
        if (trimmed(dog).empty() || !next_row(db, s)) return out;
        const int64_t dog_id = sqlite3_column_int64(s, 0);
        out.known = true;

        // Newest first in the order a dog's runs take: day, race number, key.
        Statement runs;
        // coalesce turns missing figures into the 0 or blank that DogRun uses for none. The outer
        // join on trainers keeps runs that have no trainer, which an inner join would lose.
        s = prepared(db, runs,
                     "SELECT u.day, u.track_id, t.name, coalesce(r.distance, 0), coalesce(r.grade, ''),"
                     " coalesce(u.box, 0), coalesce(u.finish, 0), coalesce(u.time, 0), coalesce(u.sectional, 0),"
                     " coalesce(u.price, 0), coalesce(u.comment, ''), coalesce(tr.name, '')"
                     " FROM runs u JOIN races r ON r.id = u.race_id JOIN tracks t ON t.id = u.track_id"
                     " LEFT JOIN trainers tr ON tr.id = u.trainer_id"
                     " WHERE u.dog_id = ?1 AND u.ran = 1"
                     " ORDER BY u.day DESC, r.race_no DESC, r.key_lower DESC");
        sqlite3_bind_int64(s, 1, dog_id);
        while (next_row(db, s)) {
            DogRun r;
            r.day = sqlite3_column_int(s, 0);
            r.track_id = sqlite3_column_int64(s, 1);
            r.track = column_text(s, 2);
            r.distance = sqlite3_column_int(s, 3);
            r.grade = column_text(s, 4);
            r.box = sqlite3_column_int(s, 5);
            r.finish = sqlite3_column_int(s, 6);
            r.time = sqlite3_column_double(s, 7);
            r.sectional = sqlite3_column_double(s, 8);
            r.price = sqlite3_column_double(s, 9);
            r.comment = column_text(s, 10);
            r.trainer = column_text(s, 11);
            out.runs.push_back(std::move(r));
        }
        if (out.runs.empty()) return out;

        // The winners' times of every race at the dog's tracks and
        // distances, as the form model's standards take them.
        Statement winners;
        // Grouping by race gives one row for each; when two dogs share first place with 30.12 and
        // 30.15, min takes 30.12. The distance is coalesced on both sides of IN because NULL never
        // equals NULL, and races without a distance would otherwise find no match.
        s = prepared(db, winners,
                     "SELECT r.day, r.track_id, coalesce(r.distance, 0), min(u.time) FROM races r"
                     " JOIN runs u ON u.race_id = r.id"
                     " WHERE u.ran = 1 AND u.finish = 1 AND u.time > 0"
                     " AND (r.track_id, coalesce(r.distance, 0)) IN"
                     "  (SELECT DISTINCT d.track_id, coalesce(dr.distance, 0) FROM runs d JOIN races dr ON dr.id = d.race_id"
                     "   WHERE d.dog_id = ?1 AND d.ran = 1)"
                     " GROUP BY r.id ORDER BY r.day");
        sqlite3_bind_int64(s, 1, dog_id);
        while (next_row(db, s))
            out.winners.push_back({sqlite3_column_int(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int(s, 2),
                                   static_cast<float>(sqlite3_column_double(s, 3))});
    } catch (const FatalError& e) {
        return fail(e.what());
    }
    return out;
}

}  // namespace history
