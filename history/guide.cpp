// Australian form guides read row by row and written into the history.
#include "guide.h"

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "../runtime/csv.h"
#include "../runtime/date_forms.h"
#include "database.h"
#include "text.h"

namespace history {

namespace {

// The order must match column_names below, since header_of uses one index for both. COLUMN_COUNT
// sizes the arrays and must stay last.
enum Column { DOG_NAME, SEX, PLC, BOX, WGT, DIST, DATE, TRACK, G, TIME, WIN, BON, SEC1, SEC2, SEC3, MGN, W2G, PIR,
              SP, TRAINER, COLUMN_COUNT };

// Compared exactly with the names the CSV reader gives, so each entry must be in lower case.
const std::array<const char*, COLUMN_COUNT> column_names = {
    "dog name", "sex", "plc", "box", "wgt", "dist", "date", "track", "g", "time", "win",
    "bon", "1 sec", "2 sec", "3 sec", "mgn", "w/2g", "pir", "sp", "trainer"};

const std::array<Column, 5> required = {DOG_NAME, PLC, BOX, DATE, TRACK};

bool digit(char c) { return c >= '0' && c <= '9'; }

// "N. NAME": the rug and the name; nullopt when the cell has not that form.
std::optional<GuideDog> dog_of(std::string_view cell) {
    std::string_view s = trimmed(cell);
    std::size_t n = 0;
    while (n < s.size() && digit(s[n])) ++n;
    // One or two digits and then a dot: "3. FAST DOG" gives rug 3, while "3 FAST DOG" and "123.
    // FAST DOG" give none. The limit also keeps stoi from overflowing. Whether the rug is 1 to 10
    // is left to read_guide, which can then give a separate reason.
    if (n == 0 || n > 2 || n >= s.size() || s[n] != '.') return std::nullopt;
    const int rug = std::stoi(std::string(s.substr(0, n)));
    const std::string_view name = trimmed(s.substr(n + 1));
    if (name.empty()) return std::nullopt;
    return GuideDog{rug, std::string(name), 0};
}

// A number of lengths, "2.5" or "0.1"; nullopt with no value.
Read<double> read_margin(std::string_view cell) {
    Read<double> r;
    if (no_value(cell)) return r;
    const std::string_view s = trimmed(cell);
    // A character that is neither digit nor dot sets the count to 2, so the one test for more than
    // one dot refuses both "2.5.1" and "2a".
    std::size_t dots = 0;
    for (char c : s)
        if (c == '.') ++dots;
        else if (!digit(c)) dots = 2;
    // stod comes last because it throws on text it cannot read; the tests before it let through
    // only short runs of digits with at most one dot. 99 passes and 99.5 is refused.
    if (dots > 1 || s == "." || s.size() > 8 || std::stod(std::string(s)) > 99) {
        r.reason = "a margin is a number of lengths 0 to 99";
        return r;
    }
    r.value = std::stod(std::string(s));
    return r;
}

// Where each known column stands in this file, or -1 when it is absent, and the header cells as
// the file spells them. The spellings go into refusals, and their count is the number of fields
// each row must have.
struct Header {
    std::array<int, COLUMN_COUNT> at{};
    std::vector<std::string> written;
};

// The header's columns; a refusal when a needed one is missing.
std::optional<RowRefusal> header_of(const CsvHeader& read, const std::string& file, Header& h) {
    // Zero is a real column position, so absence needs -1.
    h.at.fill(-1);
    h.written = read.written;
    // When a name appears twice, the first column of that name is used. Columns with unknown names
    // are passed over but still count as fields.
    for (std::size_t k = 0; k < read.names.size(); ++k)
        for (int c = 0; c < COLUMN_COUNT; ++c)
            if (read.names[k] == column_names[c] && h.at[c] < 0) h.at[c] = static_cast<int>(k);
    std::string missing;
    for (Column c : required)
        if (h.at[c] < 0) missing += (missing.empty() ? "" : ", ") + std::string(column_names[c]);
    if (!missing.empty()) return RowRefusal{file, 0, "", "no column for " + missing, ""};
    return std::nullopt;
}

// A value the row's run cannot take: its column, what the column accepts,
// and the cell.
struct Fault {
    // Kept as a Column so that read_guide can name it as the file's header spells it.
    Column column;
    std::string reason;
    std::string cell;
};

// One row's run.  A bad value of a column the run needs (DATE, TRACK, PLC,
// BOX) refuses the row: the fault returned; a bad value of any other column
// is left out of the run and told to `drop`.
template <class Drop>
std::optional<Fault> read_run(const std::vector<std::string_view>& fields, const Header& h, const Tables& tables,
                              DateOrder order, GuideRun& r, Drop drop) {
    auto cell = [&](Column c) { return csv_cell(fields, h.at[c]); };
    auto fault = [&](Column c, std::string why) { return Fault{c, std::move(why), std::string(trimmed(cell(c)))}; };
    // The value of an optional column, or none when it is bad (dropped).
    auto optional = [&](Column c, auto read) {
        auto v = read(cell(c));
        // The caller is told of the bad cell and the value is then cleared, so the run gets the
        // same "none" as from a blank cell.
        if (v.refused()) {
            drop(fault(c, v.reason));
            v.value.reset();
        }
        return v.value;
    };
    const std::optional<CalendarDate> written_date = read_date(cell(DATE), order);
    // Two tests stand behind one refusal: the text must read as a date in the file's order, and
    // day_of must accept it, which needs a real calendar day from 1980 to 2079.
    const std::optional<int32_t> date =
        written_date ? day_of(written_date->year, written_date->month, written_date->day) : std::nullopt;
    if (!date) return fault(DATE, date_rule(order));
    r.day = *date;
    r.track = track_spelling(tables, cell(TRACK));
    if (r.track.empty()) return fault(TRACK, "no track");
    const auto finish = read_finish(cell(PLC));
    if (finish.refused()) return fault(PLC, finish.reason);
    // Dereferenced without a test, so read_finish must give a value whenever it does not refuse.
    r.finish = *finish.value;
    const auto box = read_box(cell(BOX));
    // A missing box passes this test as 0 and is refused on the next line only if the dog ran; a
    // non-runner may have none and is kept with box 0.
    if (box.refused() || box.value.value_or(0) > 10) return fault(BOX, "a box is 1 to 10");
    if (!box.value && r.finish.ran) return fault(BOX, "no box for a dog that ran");
    r.box = box.value.value_or(0);
    // The columns from here on may be missing from the file, so each is looked at only when the
    // header has it.
    if (h.at[DIST] >= 0) r.distance = optional(DIST, read_distance).value_or(0);
    if (h.at[G] >= 0 && !no_value(cell(G))) r.grade = trimmed(cell(G));
    const std::pair<Column, double*> times[] = {{TIME, &r.time},      {WIN, &r.winner_time}, {BON, &r.best_time},
                                                {SEC1, &r.sectional}, {SEC2, &r.sectional2}, {SEC3, &r.sectional3}};
    for (const auto& [c, into] : times) {
        if (h.at[c] < 0) continue;
        // The three sectionals are read by read_time's rule for split times, the others by its
        // rule for whole times.
        const bool split = c == SEC1 || c == SEC2 || c == SEC3;
        *into = optional(c, [split](std::string_view v) { return read_time(v, split); }).value_or(0);
    }
    // Margin and bends stay optional in the run, so a margin of 0 is kept apart from no margin.
    if (h.at[MGN] >= 0) r.margin = optional(MGN, read_margin);
    if (h.at[PIR] >= 0) r.bends = optional(PIR, read_bends);
    if (h.at[SP] >= 0) {
        // A leading dollar sign is taken off before the price is read: "$2.50" is read as "2.50".
        // If the price is bad, the message still shows the cell as written, because the fault
        // takes it from the row.
        const auto price = optional(SP, [](std::string_view v) {
            std::string_view sp = trimmed(v);
            if (!sp.empty() && sp[0] == '$') sp.remove_prefix(1);
            return read_price(sp);
        });
        r.price = price ? price->odds : 0;
    }
    if (h.at[WGT] >= 0) r.weight = optional(WGT, read_weight).value_or(0);
    if (h.at[SEX] >= 0) r.sex = optional(SEX, read_sex).value_or(0);
    if (h.at[TRAINER] >= 0 && !no_value(cell(TRAINER))) r.trainer = trimmed(cell(TRAINER));
    if (h.at[W2G] >= 0 && !no_value(cell(W2G))) r.other_dog = trimmed(cell(W2G));
    return std::nullopt;
}

}  // namespace

// Decides from the first non-empty line alone, without parsing the rest of a large file. It must
// parse as a header with both a "dog name" and a "plc" column; a line the CSV reader refuses makes
// the answer false.
bool is_guide(std::string_view text) {
    // The first record that holds anything.
    std::size_t from = 0;
    while (from < text.size() && (text[from] == '\n' || text[from] == '\r')) ++from;
    std::size_t to = text.find('\n', from);
    std::string_view line = text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
    // With CRLF line ends the cut at the newline leaves a carriage return, which would otherwise
    // stay attached to the last column's name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Result<CsvSheet> t = csv_read_sheet(line);
    return t && csv_column(t->header, "dog name") >= 0 && csv_column(t->header, "plc") >= 0;
}

// A fault of the whole file goes into g.error and leaves no runs; a fault of one row goes into
// g.refusals and reading goes on. The rows must be taken in file order, because a row without a
// name belongs to the dog opened above it.
Guide read_guide(std::string_view text, const std::string& file, const Tables& tables) {
    Guide g;
    const Result<CsvSheet> read = csv_read_sheet(text);
    if (!read) {
        const CsvFault fault = csv_fault(read.error);
        g.error = RowRefusal{file, fault.line, "", fault.reason, ""};
        return g;
    }
    const CsvTable& table = read->table;
    Header h;
    if (auto e = header_of(read->header, file, h)) {
        g.error = std::move(e);
        return g;
    }
    // The guide's slash dates in one order for the whole file, as every CSV
    // file's are: day first, as the guides write them, unless it shows otherwise.
    const Result<FileDateOrder> order = file_date_order(table, h.at[DATE], DateOrder::day_first, std::nullopt);
    if (!order) {
        g.error = RowRefusal{file, 0, "", order.error, ""};
        return g;
    }
    // Only for columns the file has: an absent one stands at -1, which the cast would turn into a
    // huge index. read_run raises faults only for required columns or ones it found present.
    auto written = [&](Column c) { return h.written[static_cast<std::size_t>(h.at[c])]; };
    std::optional<GuideDog> current;    // the dog the rows are of; none before the first or after a refused one
    int refused_dog_line = 0;           // the line of the refused row that opened a dog
    // The line of each accepted dog by its rug, so that a second use of the rug can point to the
    // first.
    std::unordered_map<int, int> rug_line;
    std::vector<std::string_view> fields;
    for (const CsvRow& row : table.rows) {
        csv_split(table, row, fields);
        // With fields missing or extra, the positions found in the header no longer say which cell
        // belongs to which column.
        if (fields.size() != h.written.size()) {
            g.refusals.push_back({file, row.line, "",
                                  "a row of " + std::to_string(fields.size()) + " fields; the header has " +
                                      std::to_string(h.written.size())});
            continue;
        }
        const std::string_view name = trimmed(csv_cell(fields, h.at[DOG_NAME]));
        // A filled name cell opens a dog, and the same row may carry its first run. The rows below
        // with a blank name cell are further runs of that dog.
        if (!name.empty()) {
            std::optional<GuideDog> dog = dog_of(name);
            std::string why;
            if (!dog) why = "a dog of the race is written \"N. NAME\"";
            else if (dog->rug < 1 || dog->rug > 10) why = "a rug is 1 to 10";
            else if (rug_line.count(dog->rug))
                why = "rug " + std::to_string(dog->rug) + " is that of line " + std::to_string(rug_line[dog->rug]);
            if (!why.empty()) {
                g.refusals.push_back({file, row.line, written(DOG_NAME), why, std::string(name)});
                // Without the reset, the refused dog's nameless rows would be credited to the dog
                // before it. They are refused instead, with the line kept here named in the
                // message.
                current.reset();
                refused_dog_line = row.line;
                continue;
            }
            dog->line = row.line;
            rug_line[dog->rug] = row.line;
            // Copied into the guide before the move below empties it.
            g.dogs.push_back(*dog);
            current = std::move(dog);
            // A dog with no past run: its row gives no date and no track.
            if (trimmed(csv_cell(fields, h.at[DATE])).empty() && trimmed(csv_cell(fields, h.at[TRACK])).empty())
                continue;
        } else if (!current) {
            // A line of 0 means no dog's row has been refused yet, so the run stands before the
            // first dog.
            g.refusals.push_back({file, row.line, written(DOG_NAME),
                                  refused_dog_line ? "its dog's row (line " + std::to_string(refused_dog_line) +
                                                         ") was refused"
                                                   : std::string("a run before the first dog")});
            continue;
        }
        GuideRun r;
        r.line = row.line;
        r.rug = current->rug;
        r.dog = current->name;
        // Dropped values are held back until the row is accepted; a row that is refused is
        // reported once, as a refusal, and not also for its dropped cells.
        std::vector<RowRefusal> drops;
        const auto refusal = read_run(fields, h, tables, order->order, r, [&](Fault f) {
            drops.push_back({file, row.line, written(f.column), std::move(f.reason), std::move(f.cell)});
        });
        if (refusal) {
            g.refusals.push_back({file, row.line, written(refusal->column), refusal->reason, refusal->cell});
            continue;
        }
        g.drops.insert(g.drops.end(), drops.begin(), drops.end());
        g.runs.push_back(std::move(r));
    }
    return g;
}

// Reads a name of the form "Race 5 - AB_C - DATE.csv": race 5, track code "AB/C" and the date. The
// folder part is cut off first, and a name that departs from the form gives nullopt.
std::optional<GuideName> guide_file_name(std::string_view path, const Tables& tables) {
    std::string_view s = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    if (s.size() < 4 || lower(s.substr(s.size() - 4)) != ".csv") return std::nullopt;
    s.remove_suffix(4);
    const std::size_t a = s.find(" - ");
    const std::size_t b = a == std::string_view::npos ? a : s.find(" - ", a + 3);
    // Exactly two separators are wanted. If the first is not found, b takes its npos as well, so
    // this one test covers no separator, one and three or more.
    if (b == std::string_view::npos || s.find(" - ", b + 3) != std::string_view::npos) return std::nullopt;
    std::string_view race = trimmed(s.substr(0, a));
    if (!starts_with_nocase(race, "race ")) return std::nullopt;
    race = trimmed(race.substr(5));
    const int number = race_number_of_key(race);
    // At most two characters may follow "Race", and a number of 0 means none was read.
    if (number == 0 || race.size() > 2) return std::nullopt;
    std::string code(trimmed(s.substr(a + 3, b - a - 3)));
    for (char& c : code)
        if (c == '_') c = '/';
    // parse_date takes slash dates day first and refuses a two-digit year, so the century is never
    // guessed from a file name.
    const auto day = parse_date(s.substr(b + 3));
    if (code.empty() || !day) return std::nullopt;
    return GuideName{number, track_spelling(tables, code), *day};
}

namespace {

// The writer of one guide's runs: the statements and the ids looked up.
struct GuideWriter {
    // Meant for one import inside an open write transaction. It holds the database by reference
    // and must not outlive it. Each statement has its own slot, so looking up a name does not
    // disturb a half-bound insert.
    explicit GuideWriter(Database& d) : db(d) {}
    Database& db;
    Statement find_name[3], add_name[3], held, find_race, add_race, add_run, add_source, find_source;
    std::unordered_map<std::string, int64_t> ids[3];  // tracks, dogs, trainers by lower-case name



    // The table number is both the index into the slots and the NameTable value: 0 tracks, 1 dogs,
    // 2 trainers. A new name is added by name_id, and the cached id holds only while the
    // transaction that added it stands.
    int64_t id(int table, std::string_view name) {
        std::string key = lower(name);
        if (auto it = ids[table].find(key); it != ids[table].end()) return it->second;
        const int64_t found = name_id(db, find_name[table], add_name[table], static_cast<NameTable>(table), name);
        ids[table].emplace(std::move(key), found);
        return found;
    }

    int64_t source(const std::string& name) { return history::source_id(db, add_source, find_source, name); }

    // The run of the dog at the track on the day the history holds, if
    // any, and whether its race is whole (from a results file).
    struct Held {
        int64_t run = 0;
        bool whole = false;
    };
    // Treats dog, day and track as naming one run, so a second run of a dog at the same track on
    // the same day counts as held.
    std::optional<Held> held_run(int64_t dog, int32_t day, int64_t track) {
        sqlite3_stmt* s = prepared(db, held,
                                   "SELECT u.id, r.partial = 0 FROM runs u JOIN races r ON r.id = u.race_id"
                                   " WHERE u.dog_id = ?1 AND u.day = ?2 AND u.track_id = ?3 LIMIT 1");
        sqlite3_bind_int64(s, 1, dog);
        sqlite3_bind_int(s, 2, day);
        sqlite3_bind_int64(s, 3, track);
        if (!write_step_row(db, s)) return std::nullopt;
        Held h{sqlite3_column_int64(s, 0), sqlite3_column_int(s, 1) != 0};
        // The columns are read before the reset, which ends the row. Resetting here keeps the read
        // from staying open while the writes that follow are made.
        sqlite3_reset(s);
        return h;
    }

    // A results file's run of the guide's row keeps the figures only a
    // guide gives, where it has none: so a results file read before the
    // guide or after it leaves the same run.
    Statement add_figures;
    // coalesce puts the held figure first: a held margin of 2.5 stays 2.5 though the guide says 3.
    // A figure the guide lacks is left unbound, which SQLite reads as NULL, so the column keeps
    // what it has; this depends on prepared clearing the earlier bindings.
    void keep_figures(int64_t run, const GuideRun& r) {
        sqlite3_stmt* s = prepared(db, add_figures,
                                   "UPDATE runs SET winner_time = coalesce(winner_time, ?2),"
                                   " best_time = coalesce(best_time, ?3), margin = coalesce(margin, ?4),"
                                   " other_dog = coalesce(other_dog, ?5), sectional2 = coalesce(sectional2, ?6),"
                                   " sectional3 = coalesce(sectional3, ?7) WHERE id = ?1");
        sqlite3_bind_int64(s, 1, run);
        if (r.winner_time > 0) sqlite3_bind_double(s, 2, r.winner_time);
        if (r.best_time > 0) sqlite3_bind_double(s, 3, r.best_time);
        if (r.margin) sqlite3_bind_double(s, 4, *r.margin);
        if (!r.other_dog.empty()) bind_text(s, 5, r.other_dog);
        if (r.sectional2 > 0) sqlite3_bind_double(s, 6, r.sectional2);
        if (r.sectional3 > 0) sqlite3_bind_double(s, 7, r.sectional3);
        write_step_done(db, s);
    }

    // The race of the run: its distance and winner's time name it.
    int64_t race(const GuideRun& r, int64_t track) {
        // 520 metres won in 30.12 gives "520m 30.12", and a run with neither figure gives "?m".
        // Runs at one track on one day with the same key are put into the same race.
        std::string key = r.distance ? std::to_string(r.distance) + "m" : std::string("?m");
        if (r.winner_time > 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " %.2f", r.winner_time);
            key += buf;
        }
        sqlite3_stmt* s =
            prepared(db, find_race, "SELECT id FROM races WHERE track_id = ?1 AND day = ?2 AND key_lower = ?3");
        sqlite3_bind_int64(s, 1, track);
        sqlite3_bind_int(s, 2, r.day);
        bind_text(s, 3, lower(key));
        if (write_step_row(db, s)) return sqlite3_column_int64(s, 0);
        // The race number is stored as 0 with numbered 0, and partial is 1, which is how held_run
        // later tells this race from a whole one. A missing distance or grade is left NULL.
        s = prepared(db, add_race,
                     "INSERT INTO races(day, track_id, race_key, key_lower, race_no, numbered, distance, grade, partial)"
                     " VALUES (?1, ?2, ?3, ?4, 0, 0, ?5, ?6, 1)");
        sqlite3_bind_int(s, 1, r.day);
        sqlite3_bind_int64(s, 2, track);
        bind_text(s, 3, key);
        bind_text(s, 4, lower(key));
        if (r.distance) sqlite3_bind_int(s, 5, r.distance);
        if (!r.grade.empty()) bind_text(s, 6, r.grade);
        write_step_done(db, s);
        return sqlite3_last_insert_rowid(db.handle);
    }

    // False when the history held the run already.
    bool run(const GuideRun& r, int64_t source_id) {
        const int64_t track = id(0, r.track), dog = id(1, r.dog);
        // This check comes before race(), so that a run already held does not leave a new race
        // with no runs behind it. Only a run of a whole race is given the guide's figures; one in
        // a partial race is left as it is.
        if (const std::optional<Held> h = held_run(dog, r.day, track)) {
            if (h->whole) keep_figures(h->run, r);
            return false;
        }
        const int64_t race_id = race(r, track);
        sqlite3_stmt* s = prepared(
            db, add_run,
            "INSERT OR IGNORE INTO runs(race_id, dog_id, day, track_id, box, ran, finish, time, sectional, bends,"
            " price, fav_mark, weight_kg, sex, trainer_id, source_id, source_line, favourite, winner_time, best_time,"
            " margin, other_dog, sectional2, sectional3)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, ?12, ?13, ?14, ?15, ?16, 0, ?17, ?18, ?19, ?20,"
            " ?21, ?22)");
        sqlite3_bind_int64(s, 1, race_id);
        sqlite3_bind_int64(s, 2, dog);
        sqlite3_bind_int(s, 3, r.day);
        sqlite3_bind_int64(s, 4, track);
        // Zero means none in GuideRun and is left unbound, so the table holds NULL rather than a
        // false 0; the same goes for the finish and the figures passed through real.
        if (r.box) sqlite3_bind_int(s, 5, r.box);
        sqlite3_bind_int(s, 6, r.finish.ran);
        if (r.finish.position) sqlite3_bind_int(s, 7, r.finish.position);
        auto real = [&](int k, double v) {
            if (v > 0) sqlite3_bind_double(s, k, v);
        };
        real(8, r.time);
        real(9, r.sectional);
        if (r.bends) bind_text(s, 10, *r.bends);
        real(11, r.price);
        real(12, r.weight);
        if (r.sex) bind_text(s, 13, std::string(1, r.sex));
        // id may run its own find and insert here while this insert is half bound, which works
        // because they use other statements.
        if (!r.trainer.empty()) sqlite3_bind_int64(s, 14, id(2, r.trainer));
        sqlite3_bind_int64(s, 15, source_id);
        sqlite3_bind_int(s, 16, r.line);
        real(17, r.winner_time);
        real(18, r.best_time);
        if (r.margin) sqlite3_bind_double(s, 19, *r.margin);
        if (!r.other_dog.empty()) bind_text(s, 20, r.other_dog);
        real(21, r.sectional2);
        real(22, r.sectional3);
        write_step_done(db, s);
        // An insert passed over by OR IGNORE changes no row, so it is reported as held. The count
        // belongs to the latest write on the connection, so no other write may come between the
        // step and this line.
        return sqlite3_changes(db.handle) > 0;
    }
};

}  // namespace

// Reads the whole guide first, moves its refusals and drops into the summary, then writes the
// runs. It starts no transaction itself, so the caller must have one open: a database fault is
// thrown out of here and earlier rows are undone only by the caller's rollback.
GuideCounts import_guide(Database& db, const std::string& file, std::string_view text, const Tables& tables,
                         ImportSummary& summary) {
    Guide g = read_guide(text, file, tables);
    GuideCounts counts;
    // The whole-file fault becomes the first refusal, so it is counted and listed like the rest;
    // such a guide has no runs, and nothing is written for it.
    if (g.error) g.refusals.insert(g.refusals.begin(), *g.error);
    // Counted by column and reason as the run files' rows are.
    auto count = [](std::vector<ReasonCount>& counts, const RowRefusal& r) {
        for (ReasonCount& c : counts)
            if (c.column == r.column && c.reason == r.reason) {
                ++c.count;
                return;
            }
        counts.push_back({r.column, r.reason, 1});
    };
    summary.refused += static_cast<int64_t>(g.refusals.size());
    for (RowRefusal& r : g.refusals) {
        // Counted before the move, which may leave the refusal's strings empty.
        count(summary.refused_by_reason, r);
        summary.refusals.push_back(std::move(r));
    }
    summary.dropped += static_cast<int64_t>(g.drops.size());
    for (RowRefusal& r : g.drops) {
        count(summary.dropped_by_reason, r);
        summary.drops.push_back(std::move(r));
    }
    GuideWriter w(db);
    // The file is entered as a source only when it has a run to write, so a wholly refused guide
    // leaves no source row.
    const int64_t source_id = g.runs.empty() ? 0 : w.source(file);
    for (const GuideRun& r : g.runs) {
        // A grade missing from the table does not refuse the run. It is listed once for the
        // summary, whatever its case, so "Novice" and "NOVICE" make one entry, and the run is
        // still written with its grade.
        if (!r.grade.empty() && grade_class(tables, r.grade) == 0) {
            bool listed = false;
            for (const std::string& u : summary.unknown_grades) listed = listed || equal_nocase(u, r.grade);
            if (!listed) summary.unknown_grades.push_back(r.grade);
        }
        if (w.run(r, source_id)) ++counts.added;
        else ++counts.held;
    }
    return counts;
}

}  // namespace history
