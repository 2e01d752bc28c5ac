// A race's forms from the history: each dog's form fields worked out from
// its runs dated strictly before the race.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "../runtime/cp437.h"
#include "../model/dog_fields.h"
#include "../runtime/numtext.h"
#include "database.h"
#include "text.h"

namespace history {

namespace {

// UTF-8 text as the program's CP437 bytes; a character CP437 lacks is '?'.
std::string as_cp437(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    // Nothing in the loop's own text moves pos, so it ends only because utf8_decode advances pos
    // past each character it reads.
    while (pos < utf8.size()) {
        const int code = unicode_to_cp437(utf8_decode(utf8, pos));
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

// Looks a name up by the same trimmed, lower-case key the name tables are matched by, so " Fast
// Dog " finds "fast dog". A name the history lacks gives 0, which top_trainers, runs_before and
// form_of all take as "no such id". A failing read is thrown by next_row and so is not mistaken
// for an unknown name.
int64_t id_by_key(Database& db, Statement& slot, const char* sql, std::string_view name) {
    sqlite3_stmt* s = prepared(db, slot, sql);
    bind_text(s, 1, lower(trimmed(name)));
    return next_row(db, s) ? sqlite3_column_int64(s, 0) : 0;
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
    // The window ends the day before the race: for day 1000 it is days 635 to 999, so wins on the
    // race's own day do not count.
    sqlite3_bind_int(s, 2, day - 365);
    sqlite3_bind_int(s, 3, day - 1);
    while (next_row(db, s)) top.push_back(sqlite3_column_int64(s, 0));
    // An empty list is kept as well, so a track with no winners in the window is not queried again
    // for the next race of the day.
    db.top_trainers_of.emplace(std::pair(track_id, day), top);
    return top;
}

// The dog's runs dated before the day, newest first. form_of depends on that order: it takes the
// front as the last run and the first usable figure as the latest. Runs on the race's own day are
// left out even when their race number is lower.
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
    while (next_row(db, s)) {
        PastRun r;
        r.day = sqlite3_column_int(s, 0);
        r.track_id = sqlite3_column_int64(s, 1);
        r.distance = sqlite3_column_int(s, 2);
        // A run without a grade keeps race_class at its default; the test also keeps the null
        // pointer SQLite gives for a NULL column away from grade_class.
        if (sqlite3_column_type(s, 3) != SQLITE_NULL) {
            const char* grade = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            r.race_class = grade_class(tables, grade);
        }
        r.finish = sqlite3_column_int(s, 4);
        // runs.size() is the count before this run is added, so it is 0 to 5 for the six newest.
        // form_of sums the sides over the same six; change both limits together.
        read_run_figures(s, 5, tables, runs.size() < 6, r);  // the sides of the last six runs
        runs.push_back(r);
    }
    return runs;
}

}  // namespace

namespace {

// What a dog's earlier runs say, gathered once; each form field is read from it.
struct Form {
    std::string name;  // "B NAME"
    int box = 0;
    char sex = 'M';
    double weight = 0;
    // Slot 0 is unused: the card numbers these fields from 1, and value_of uses that number as the
    // index. A time of 0 means none.
    double times[5] = {0, 0, 0, 0, 0};
    int high_class = 0, race_class = 0;
    int inside = 0, outside = 0;
    // Numbered from 1 like the times; 4 stands where the dog has no such run or the run tells no
    // position.
    int turns[5] = {0, 4, 4, 4, 4};
    // shipper starts true and is cleared only by a run at the race's track, so a dog without runs,
    // or a race at an unknown track, leaves it true.
    bool beaten_fav = false, top_kennel = false, shipper = true;
    std::string last_raced;  // blank when no run
};

// Gathers the form in one pass per figure. Because runs come newest first, each loop that breaks
// at its first hit takes the latest known value and passes over runs where it is blank.
Form form_of(const RaceContext& race, const Entry& entry, std::span<const PastRun> runs) {
    Form f;
    f.name = as_cp437(std::to_string(entry.box) + " " + std::string(trimmed(entry.name)));
    f.box = entry.box;
    f.race_class = race.race_class;
    for (const PastRun& r : runs)
        if (r.sex == 'M' || r.sex == 'F') {
            f.sex = r.sex;
            break;
        }
    // The latest known weight, turned from kilograms into whole pounds: 30 kg gives 66.1386,
    // stored as 66. With no weighed run it stays 0.
    for (const PastRun& r : runs)
        if (r.weight_kg > 0) {
            // Half to even, the rounding mode in force.
            f.weight = std::nearbyint(r.weight_kg * 2.20462);
            break;
        }
    // The four latest timed runs at exactly the race's distance, packed without gaps: if the
    // newest such run has no time and the next two ran 30.10 and 30.40, slots 1 and 2 hold those
    // and slots 3 and 4 stay 0.
    int timed = 0;
    for (const PastRun& r : runs)
        if (timed < 4 && r.distance == race.distance && race.distance > 0 && r.time > 0) f.times[++timed] = r.time;
    // A smaller class number is a higher class, and 0 means the grade gave none: classes 5, 0, 3,
    // 4 give 3. Without any classed run the race's own class stands in.
    for (const PastRun& r : runs)
        if (r.race_class > 0 && (f.high_class == 0 || r.race_class < f.high_class)) f.high_class = r.race_class;
    if (f.high_class == 0) f.high_class = race.race_class;
    for (std::size_t k = 0; k < runs.size() && k < 6; ++k) {
        f.inside += runs[k].sides.inside;
        f.outside += runs[k].sides.outside;
    }
    // The position at the first bend is used when it is 1 to 8, else the sectional rank capped at
    // 8, else 4. A run with no first bend and sectional rank 9 gives 8.
    for (std::size_t k = 0; k < runs.size() && k < 4; ++k) {
        const PastRun& r = runs[k];
        f.turns[k + 1] = r.first_bend >= 1 && r.first_bend <= 8 ? r.first_bend
                         : r.sectional_rank > 0                  ? std::min(r.sectional_rank, 8)
                                                                 : 4;
    }
    for (const PastRun& r : runs)
        if (race.track_id != 0 && r.track_id == race.track_id) f.shipper = false;
    if (!runs.empty()) {
        // These fields look at the latest run alone. A favourite that has no placing (finish 0)
        // counts as beaten, and the trainer is that run's, not one named by the entry.
        const PastRun& last = runs.front();
        f.beaten_fav = last.favourite && last.finish != 1;
        f.top_kennel = last.trainer_id != 0 && std::find(race.top_trainers.begin(), race.top_trainers.end(),
                                                         last.trainer_id) != race.top_trainers.end();
        f.last_raced = mmddyy_date(last.day);
    }
    return f;
}

// The value of one form field, by its card column and number: a text or a
// number; nullopt for a field the history says nothing of.
struct Value {
    std::string text;
    double number = 0;
};

// Matches the numbered columns by prefix and lets n pick the slot, so n must stay within the five
// slots of times and turns. A numeric value leaves the text blank and a text leaves the number 0;
// put then writes whichever the field's slot takes.
std::optional<Value> value_of(const Form& f, std::string_view column, int n) {
    auto yn = [](bool b) { return Value{b ? "Y" : "N"}; };
    if (column == "name") return Value{f.name};
    if (column == "sex") return Value{std::string(1, f.sex)};
    if (column == "weight") return Value{"", f.weight};
    if (column.substr(0, 4) == "time") return Value{"", f.times[n]};
    if (column == "high_class") return Value{"", static_cast<double>(f.high_class)};
    if (column == "race_class") return Value{"", static_cast<double>(f.race_class)};
    if (column == "box") return Value{"", static_cast<double>(f.box)};
    if (column == "inside") return Value{"", static_cast<double>(f.inside)};
    if (column == "outside") return Value{"", static_cast<double>(f.outside)};
    if (column.substr(0, 4) == "turn") return Value{"", static_cast<double>(f.turns[n])};
    if (column == "beaten_fav") return yn(f.beaten_fav);
    if (column == "top_kennel") return yn(f.top_kennel);
    if (column == "last_raced") return Value{f.last_raced};
    if (column == "shipper") return yn(f.shipper);
    if (column.substr(0, 9) == "custom_yn") return Value{"N"};
    if (column.substr(0, 10) == "custom_num") return Value{"", 0};
    return std::nullopt;
}

void put(const DogField& field, DogRecord& d, const Value& v) {
    const DogSlot slot = field.in_record(d);
    if (slot.text) *slot.text = fixed_text(v.text, field.width);
    if (slot.real) *slot.real = static_cast<float>(v.number);
    // The cast drops any fraction, so a value meant for a whole-number slot must be rounded
    // beforehand, as the weight is in form_of.
    if (slot.whole) *slot.whole = static_cast<int16_t>(v.number);
}

}  // namespace

// Expects the runs newest first and all dated before the race, as runs_before returns them. An
// empty span is valid: the dog is marked no_form and its fields still get their defaults.
DerivedDog derive_dog(const RaceContext& race, const Entry& entry, std::span<const PastRun> runs) {
    const Form f = form_of(race, entry, runs);
    DerivedDog out;
    out.no_form = runs.empty();
    out.dog.no_form = out.no_form;
    // Every field of the dog form, as the dog-field table lists them; a
    // field the history says nothing of gets a new dog's value.
    for (const DogField& field : dog_fields) {
        if (!field.column) continue;
        if (std::optional<Value> v = value_of(f, field.column, field.number)) {
            put(field, out.dog, *v);
        } else {
            // The field's absent text comes before its initial text. The same text is also read as
            // a number, so one Value serves a text slot and a numeric one; atof gives 0 for text
            // that is no number.
            const char* text = field.absent ? field.absent : field.initial ? field.initial : "";
            put(field, out.dog, Value{text, std::atof(text)});
        }
    }
    return out;
}

// A bad grade or number of dogs is refused before the database is read. An unknown track or dog is
// no error: it gets id 0 and so no runs or top trainers. A FatalError from a failing read is not
// caught here and reaches the caller.
Result<DerivedRace> derive_race(Database& db, const RaceRequest& request, const Tables& tables) {
    DerivedRace out;
    out.race_class = grade_class(tables, request.grade);
    if (out.race_class == 0)
        return fail("the grade \"" + std::string(trimmed(request.grade)) + "\" is not in the grade table (GRADES.CSV)");
    if (request.entries.empty()) return fail("a race needs at least one dog");
    if (request.entries.size() > static_cast<std::size_t>(MAX_DOGS))
        return fail("a race holds at most " + std::to_string(MAX_DOGS) + " dogs");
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
