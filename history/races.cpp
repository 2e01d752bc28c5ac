// The races of a span of dates, the history's first and last day, and the
// dog names for a pick list.
#include "database.h"
#include "text.h"

namespace history {

// Works in two passes: the first query fills the races and, beside them, their row ids; the second
// runs once per race to fill its runners. A race with no runs stays in the result with an empty
// runner list, and a first day after the last gives no races.
std::vector<HistoryRace> races_between(Database& db, int32_t first_day, int32_t last_day, const Tables& tables) {
    Statement races, runners;
    sqlite3_stmt* s = prepared(db, races,
                               "SELECT r.id, r.day, t.name, r.race_key, r.race_no, r.distance, r.grade"
                               " FROM races r JOIN tracks t ON t.id = r.track_id WHERE r.day BETWEEN ?1 AND ?2"
                               " ORDER BY r.day, t.name_key, r.race_no, r.key_lower");
    sqlite3_bind_int(s, 1, first_day);
    sqlite3_bind_int(s, 2, last_day);
    std::vector<HistoryRace> out;
    // Kept in step with the races: ids[k] is the row id of out[k], which HistoryRace itself does
    // not carry. Sorting or dropping races between the two loops would give runners to the wrong
    // race.
    std::vector<int64_t> ids;
    while (next_row(db, s)) {
        HistoryRace r;
        ids.push_back(sqlite3_column_int64(s, 0));
        r.day = sqlite3_column_int(s, 1);
        r.track = column_text(s, 2);
        r.race_key = column_text(s, 3);
        r.race_no = sqlite3_column_int(s, 4);
        r.distance = sqlite3_column_int(s, 5);
        r.grade = column_text(s, 6);
        // The class is worked out from the grade text on each read, so it follows the tables
        // passed in.
        r.race_class = grade_class(tables, r.grade);
        out.push_back(std::move(r));
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        // SQLite sorts NULL before numbers, so the IS NULL term comes first to put runners without
        // a box last; their box then reads as 0.
        sqlite3_stmt* q = prepared(db, runners,
                                   "SELECT u.box, d.name, u.ran, u.finish, u.price, u.fav_mark, u.favourite"
                                   " FROM runs u JOIN dogs d ON d.id = u.dog_id WHERE u.race_id = ?1"
                                   " ORDER BY u.box IS NULL, u.box, d.name_key");
        sqlite3_bind_int64(q, 1, ids[k]);
        while (next_row(db, q)) {
            Runner r;
            r.box = sqlite3_column_int(q, 0);
            r.dog = column_text(q, 1);
            r.ran = sqlite3_column_int(q, 2) != 0;
            r.finish = sqlite3_column_int(q, 3);
            r.price = sqlite3_column_double(q, 4);
            r.fav_mark = sqlite3_column_int(q, 5) != 0;
            r.favourite = sqlite3_column_int(q, 6) != 0;
            out[k].runners.push_back(std::move(r));
        }
    }
    return out;
}

std::optional<DaySpan> history_days(Database& db) {
    Statement st;
    sqlite3_stmt* s = prepared(db, st, "SELECT min(day), max(day) FROM races");
    // An aggregate without GROUP BY gives one row even over an empty table, with NULL in both
    // columns, so the NULL test is what detects a history with no races.
    if (!next_row(db, s) || sqlite3_column_type(s, 0) == SQLITE_NULL) return std::nullopt;
    return DaySpan{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)};
}

std::vector<std::string> dog_names_starting(Database& db, std::string_view prefix, int limit) {
    Statement st;
    // The bounds are compared with name_key, not the displayed name, so the prefix is lowered
    // first. An empty prefix leaves the lower bound empty and matches names from the start of the
    // order.
    const std::string low = lower(prefix);
    // Every key starting with the prefix sorts before the prefix and a
    // byte no UTF-8 text holds.
    const std::string high = low + '\xff';
    sqlite3_stmt* s = prepared(db, st,
                               "SELECT name FROM dogs WHERE name_key >= ?1 AND name_key < ?2"
                               " ORDER BY name_key LIMIT ?3");
    bind_text(s, 1, low);
    bind_text(s, 2, high);
    // SQLite takes a negative LIMIT as no limit, and 0 gives an empty list.
    sqlite3_bind_int(s, 3, limit);
    std::vector<std::string> names;
    while (next_row(db, s)) names.push_back(column_text(s, 0));
    return names;
}

}  // namespace history
