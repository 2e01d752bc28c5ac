// A race's forms from the history: each dog's form fields worked out from
// its runs dated strictly before the race.
#include <algorithm>
#include <cmath>

#include "../runtime/cp437.h"
#include "../runtime/numtext.h"
#include "database.h"
#include "text.h"

namespace history {

namespace {

// UTF-8 text as the program's CP437 bytes; a character CP437 lacks is '?'.
std::string as_cp437(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const int code = unicode_to_cp437(utf8_decode(utf8, pos));
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

int64_t id_by_key(Database& db, Statement& slot, const char* sql, std::string_view name) {
    sqlite3_stmt* s = prepared(db, slot, sql);
    bind_text(s, 1, lower(trimmed(name)));
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
}

// The four trainers with most wins at the track from day-365 to day-1, ties
// by name in code-point order.
std::vector<int64_t> top_trainers(Database& db, int64_t track_id, int32_t day) {
    std::vector<int64_t> top;
    if (track_id == 0) return top;
    if (auto it = db.top_trainers_of.find({track_id, day}); it != db.top_trainers_of.end()) return it->second;
    sqlite3_stmt* s = prepared(db, db.top_trainers,
                               "SELECT w.trainer_id FROM"
                               " (SELECT trainer_id, count(*) AS wins FROM runs"
                               "  WHERE track_id = ?1 AND day BETWEEN ?2 AND ?3 AND finish = 1"
                               "  AND trainer_id IS NOT NULL GROUP BY trainer_id) AS w"
                               " JOIN trainers t ON t.id = w.trainer_id ORDER BY w.wins DESC, t.name LIMIT 4");
    sqlite3_bind_int64(s, 1, track_id);
    sqlite3_bind_int(s, 2, day - 365);
    sqlite3_bind_int(s, 3, day - 1);
    while (sqlite3_step(s) == SQLITE_ROW) top.push_back(sqlite3_column_int64(s, 0));
    db.top_trainers_of.emplace(std::pair(track_id, day), top);
    return top;
}

std::vector<PastRun> runs_before(Database& db, int64_t dog_id, int32_t day, const Tables& tables) {
    std::vector<PastRun> runs;
    if (dog_id == 0) return runs;
    sqlite3_stmt* s = prepared(db, db.runs_of_dog,
                               "SELECT u.day, u.track_id, r.distance, r.grade, u.finish, u.time, u.bends,"
                               " u.sectional_rank, u.favourite, u.weight_kg, u.sex, u.trainer_id, u.comment"
                               " FROM runs u JOIN races r ON r.id = u.race_id"
                               " WHERE u.dog_id = ?1 AND u.day < ?2 AND u.ran = 1"
                               " ORDER BY u.day DESC, r.race_no DESC, r.key_lower DESC");
    sqlite3_bind_int64(s, 1, dog_id);
    sqlite3_bind_int(s, 2, day);
    while (sqlite3_step(s) == SQLITE_ROW) {
        PastRun r;
        r.day = sqlite3_column_int(s, 0);
        r.track_id = sqlite3_column_int64(s, 1);
        r.distance = sqlite3_column_int(s, 2);
        if (sqlite3_column_type(s, 3) != SQLITE_NULL) {
            const char* grade = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            r.race_class = grade_class(tables, grade);
        }
        r.finish = sqlite3_column_int(s, 4);
        r.time = sqlite3_column_double(s, 5);
        if (const unsigned char* bends = sqlite3_column_text(s, 6); bends && bends[0] >= '1' && bends[0] <= '8')
            r.first_bend = bends[0] - '0';
        r.sectional_rank = sqlite3_column_int(s, 7);
        r.favourite = sqlite3_column_int(s, 8) != 0;
        r.weight_kg = sqlite3_column_double(s, 9);
        if (const unsigned char* sex = sqlite3_column_text(s, 10)) r.sex = static_cast<char>(sex[0]);
        r.trainer_id = sqlite3_column_int64(s, 11);
        if (runs.size() < 6) {
            if (const unsigned char* comment = sqlite3_column_text(s, 12))
                r.sides = comment_sides(tables, reinterpret_cast<const char*>(comment));
        }
        runs.push_back(r);
    }
    return runs;
}

}  // namespace

DerivedDog derive_dog(const RaceContext& race, const Entry& entry, std::span<const PastRun> runs) {
    DerivedDog out;
    DogRecord& d = out.dog;
    d.dog_name = fixed_text(as_cp437(std::to_string(entry.box) + " " + std::string(trimmed(entry.name))), 29);
    d.box = static_cast<int16_t>(entry.box);
    d.race_class = static_cast<float>(race.race_class);
    d.beaten_fav = "N";
    d.top_kennel = "N";
    for (int k = 1; k <= 3; ++k) {
        d.custom_yn[k] = "N";
        d.custom_num[k] = 0;
    }
    for (int k = 1; k <= 4; ++k) d.turns[k] = 4;
    out.no_form = runs.empty();

    d.sex = "M";
    for (const PastRun& r : runs)
        if (r.sex == 'M' || r.sex == 'F') {
            d.sex = std::string(1, r.sex);
            break;
        }
    for (const PastRun& r : runs)
        if (r.weight_kg > 0) {
            d.weight = static_cast<float>(std::nearbyint(r.weight_kg * 2.20462));
            break;
        }
    int timed = 0;
    for (const PastRun& r : runs)
        if (timed < 4 && r.distance == race.distance && race.distance > 0 && r.time > 0)
            d.times[++timed] = static_cast<float>(r.time);
    int best = 0;
    for (const PastRun& r : runs)
        if (r.race_class > 0 && (best == 0 || r.race_class < best)) best = r.race_class;
    d.high_class = static_cast<float>(best ? best : race.race_class);
    for (std::size_t k = 0; k < runs.size() && k < 6; ++k) {
        d.inside_count = static_cast<int16_t>(d.inside_count + runs[k].sides.inside);
        d.outside_count = static_cast<int16_t>(d.outside_count + runs[k].sides.outside);
    }
    for (std::size_t k = 0; k < runs.size() && k < 4; ++k) {
        const PastRun& r = runs[k];
        const int turn = r.first_bend >= 1 && r.first_bend <= 8 ? r.first_bend
                         : r.sectional_rank > 0                  ? std::min(r.sectional_rank, 8)
                                                                 : 4;
        d.turns[k + 1] = static_cast<int16_t>(turn);
    }
    bool at_track = false;
    for (const PastRun& r : runs) at_track = at_track || (race.track_id != 0 && r.track_id == race.track_id);
    d.shipper = at_track ? "N" : "Y";
    if (!runs.empty()) {
        const PastRun& last = runs.front();
        if (last.favourite && last.finish != 1) d.beaten_fav = "Y";
        if (last.trainer_id != 0 && std::find(race.top_trainers.begin(), race.top_trainers.end(), last.trainer_id) !=
                                        race.top_trainers.end())
            d.top_kennel = "Y";
        d.last_raced = mmddyy_date(last.day);
    }
    return out;
}

DerivedRace derive_race(Database& db, const RaceRequest& request, const Tables& tables) {
    DerivedRace out;
    out.race_class = grade_class(tables, request.grade);
    if (out.race_class == 0) {
        out.error = "the grade \"" + std::string(trimmed(request.grade)) + "\" is not in the grade table (GRADES.CSV)";
        return out;
    }
    if (request.entries.empty()) {
        out.error = "a race needs at least one dog";
        return out;
    }
    if (request.entries.size() > static_cast<std::size_t>(MAX_DOGS)) {
        out.error = "a race holds at most " + std::to_string(MAX_DOGS) + " dogs";
        return out;
    }
    RaceContext context;
    context.track_id = id_by_key(db, db.track_by_key, "SELECT id FROM tracks WHERE name_key = ?1", request.track);
    context.distance = request.distance;
    context.race_class = out.race_class;
    context.top_trainers = top_trainers(db, context.track_id, request.day);
    out.race.track_name = as_cp437(trimmed(request.track));
    out.race.race_date = mmddyy_date(request.day);
    out.race.race_no = static_cast<int16_t>(request.race_no);
    for (const Entry& e : request.entries) {
        const int64_t dog_id = id_by_key(db, db.dog_by_key, "SELECT id FROM dogs WHERE name_key = ?1", e.name);
        const std::vector<PastRun> runs = runs_before(db, dog_id, request.day, tables);
        out.dogs.push_back(derive_dog(context, e, runs));
        out.race.dogs.push_back(out.dogs.back().dog);
    }
    return out;
}

}  // namespace history
