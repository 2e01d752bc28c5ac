/*
 * Imports runs into the history database, copies that database, and builds race cards from it,
 * either for a CSV card of races or for form guides. The command line is read once into Options,
 * and history_command picks one of four paths from it. Both building paths turn their input into a
 * list of Planned races and hand it to build_races, which derives, scores, prints and, with a
 * folder given, saves them. A fault of one race travels in its Planned entry and costs only that
 * race and the exit status, while a fault of the whole input goes to fatal. Cards and counts go
 * through out, complaints through say_error.
 */
#include "history_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/card.h"
#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../runtime/field_rules.h"
#include "../history/guide.h"
#include "../history/history.h"
#include "../runtime/cp437.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/folder.h"
#include "../runtime/numtext.h"
#include "../platform/safefile.h"
#include "../cards/card_fields.h"
#include "../racefile/race_names.h"
#include "../cards/card_csv.h"
#include "../model/form_tables.h"
#include "../runtime/excerpt.h"
#include "command_line.h"
#include "date_options.h"
#include "racecard_report.h"

namespace {

// 64 MiB (67,108,864 bytes), the bound given to read_file_bounded for a card and for each guide
// read again to build its race.
constexpr std::size_t CARD_READ_LIMIT = 64 * 1024 * 1024;

// The options as typed. An empty string means the option was not given, which is what the checks
// in options() test; dates, distance and race number stay text here and are converted by the
// command that uses them.
struct Options {
    bool import = false, build = false, guide = false, force = false, day_first = false, month_first = false,
         replace = false;
    std::string db = "HISTORY.DB", formula, folder, backup;
    std::string distance, grade, track, date, race;  // of --from-guide
    std::vector<std::string> files;
};

Options options(int argc, char** argv) {
    Options o;
    const std::string usage =
        command_usage(argc, argv, {"--from-history", "--history-import", "--history-backup", "--from-guide"});
    // Handed to read_command_line for its own complaints, so they end in the usage text followed
    // by the reason, like the checks below.
    const auto refuse = [&](const std::string& why) { fatal(usage + "\n(" + why + ")"); };
    read_command_line(argc, argv,
                      {{"--history-import", &o.import},
                       {"--from-history", &o.build},
                       {"--from-guide", &o.guide},
                       {"--distance", nullptr, &o.distance, "metres"},
                       {"--grade", nullptr, &o.grade, "a grade"},
                       {"--track", nullptr, &o.track, "a track"},
                       {"--date", nullptr, &o.date, "a date"},
                       {"--race", nullptr, &o.race, "a race number"},
                       {"--history-backup", nullptr, &o.backup, "a file"},
                       {"--db", nullptr, &o.db, "a file"},
                       {"--formula", nullptr, &o.formula, "a file"},
                       {"--to", nullptr, &o.folder, "a folder"},
                       {"--force", &o.force},
                       {"--day-first", &o.day_first},
                       {"--month-first", &o.month_first},
                       {"--replace", &o.replace}},
                      [&](std::string_view arg) { o.files.emplace_back(arg); }, refuse);
    // A backup is settled first and returns here, because the checks below demand one of the other
    // three modes and at least one file, and a backup has neither.
    if (!o.backup.empty()) {
        if (o.import || o.build || o.guide || !o.files.empty() || !o.formula.empty() || !o.folder.empty() || o.force)
            fatal(std::string(usage) + "\n(--history-backup takes the copy's file and --db only)");
        return o;
    }
    // The flags add up as 0 or 1 each, so the sum is 1 only when exactly one mode was asked for:
    // none gives 0, --history-import with --from-guide gives 2.
    if (o.import + o.build + o.guide != 1 || o.files.empty()) fatal(usage);
    if (o.import && (!o.formula.empty() || !o.folder.empty() || o.force))
        fatal(std::string(usage) + "\n(--formula, --to and --force go with --from-history and --from-guide)");
    const bool race_options =
        !o.distance.empty() || !o.grade.empty() || !o.track.empty() || !o.date.empty() || !o.race.empty();
    if (!o.guide && race_options)
        fatal(std::string(usage) + "\n(--distance, --grade, --track, --date and --race go with --from-guide)");
    // A guide's file name can supply the track, date and race number, but build_from_guides takes
    // the distance and grade from these options alone.
    if (o.guide && (o.distance.empty() || o.grade.empty()))
        fatal(std::string(usage) + "\n(--from-guide needs --distance and --grade)");
    // build_from_history reads files[0] and nothing after it, so a second card would otherwise be
    // passed over in silence.
    if (o.build && o.files.size() != 1) fatal(std::string(usage) + "\n(one card only)");
    if (o.day_first && o.month_first) fatal(std::string(usage) + "\n(--day-first or --month-first, not both)");
    if (o.build && o.replace) fatal(std::string(usage) + "\n(--replace goes with --history-import)");
    return o;
}

// A file named on the command line, found case-insensitively in its folder;
// a bare name stays bare.
std::string locate(const std::string& arg) {
    return history_path(arg);
}

// The grade and track tables the commands share, moved out of the Result; a load that fails is
// fatal, so a caller has no error to test.
history::Tables tables() {
    Result<history::Tables> t = history::load_tables();
    if (!t) fatal(t.error);
    return std::move(*t);
}

// Puts ", " before each name but the first: "box" and "dog" give "box, dog", and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// The files an import reads: each named, and every *.csv of a folder named
// (any case), in name order.
std::vector<std::string> import_files(const std::vector<std::string>& named) {
    std::vector<std::string> files;
    for (const std::string& f : named) {
        // Only a name that is not a folder goes through locate; the names found in a folder are
        // used as matching_files spells them.
        if (!is_folder(f)) {
            files.push_back(locate(f));
            continue;
        }
        // Adds the slash only where it is wanted: both "RUNS" and "RUNS/" give the prefix "RUNS/".
        // A folder with no match adds no file.
        const std::string prefix = f.back() == '/' ? f : f + "/";
        for (const std::string& name : matching_files(f, "*.CSV")) files.push_back(prefix + name);
    }
    return files;
}

// Runs the import and reports it in two streams: each refused row, conflict and dropped value by
// say_error, then the totals by out. An error of the whole import is fatal before any of that is
// printed.
int import_history(const Options& o) {
    const history::Tables t = tables();
    Result<history::DatabasePtr> opened = history::open_history(locate(o.db), history::OpenMode::import);
    if (!opened) fatal(opened.error);
    history::ImportOptions options;
    options.date_order = given_date_order(o.day_first, o.month_first);
    options.replace = o.replace;
    const history::ImportSummary s = history::import_runs(**opened, import_files(o.files), t, {}, options);
    if (!s.error.empty()) fatal(s.error);
    for (const history::RowRefusal& r : s.refusals)
        say_error(history::refusal_text(r) + (r.line == 0 ? both_orders_advice(r.reason) : ""));
    for (const std::string& note : s.date_orders) say_error(date_note_with_option(note));
    // A conflict is listed with or without --replace; the hint about --replace is left off when it
    // was already given.
    for (const history::RowRefusal& r : s.conflict_list)
        say_error(history::refusal_text(r) + (o.replace ? "" : " (--replace takes the file's)"));
    for (const history::RowRefusal& r : s.drops) say_error(history::refusal_text(r) + " (value dropped)");
    // Prints one indented line for each reason, with the column in front when the reason has one.
    // The column name comes from the input file, so it passes through utf8_excerpt first.
    auto by_reason = [](const std::vector<history::ReasonCount>& counts) {
        for (const history::ReasonCount& c : counts)
            out("  " + (c.column.empty() ? std::string() : utf8_excerpt(c.column) + ": ") + c.reason + ": " +
                std::to_string(c.count) + "\n");
    };
    // s.added includes the non-runners, so they are taken off here and shown on their own line: 12
    // added with 2 non-runners prints 10 and 2.
    out("runs added: " + std::to_string(s.added - s.non_runners) + "\n");
    out("non-runners added: " + std::to_string(s.non_runners) + "\n");
    out("runs already held: " + std::to_string(s.held) + "\n");
    if (s.from_guides) out("runs of form guides replaced by the results: " + std::to_string(s.from_guides) + "\n");
    out("runs in conflict with the history: " + std::to_string(s.conflicts) +
        (s.conflicts == 0 ? "" : o.replace ? " (the file's values taken)" : " (the runs held kept)") + "\n");
    out("rows refused: " + std::to_string(s.refused) + "\n");
    by_reason(s.refused_by_reason);
    out("values dropped: " + std::to_string(s.dropped) + "\n");
    by_reason(s.dropped_by_reason);
    if (!s.unknown_columns.empty()) out("columns ignored: " + joined(s.unknown_columns) + "\n");
    if (!s.unknown_grades.empty()) out("grades with no class: " + joined(s.unknown_grades) + "\n");
    // Conflicts count against the status only when some were not replaced: 5 conflicts with 5
    // replaced leave it 0, with 3 replaced they make it 1. A refused row makes it 1 in either
    // case; dropped values do not change it.
    return s.refused || s.conflicts > s.replaced ? 1 : 0;
}

// A copy of the history, whole and checked, made while it may be in use.
int backup_history(const Options& o) {
    // Opened for reading only, as the copy is written to another file.
    Result<history::DatabasePtr> opened = history::open_history(locate(o.db), history::OpenMode::read);
    if (!opened) fatal(opened.error);
    // The copy's name found as the folder spells it, as the history's is.
    const std::string to = locate(o.backup);
    const Result<Done> made = history::backup_history(**opened, to);
    if (!made) fatal(made.error);
    out("copied: " + locate(o.db) + " to " + to + "\n");
    return 0;
}

// One race to build, where it was asked for, and what the history is not
// asked: the reason it cannot be built, the reserves named under its card.
struct Planned {
    // At most one of `error` and `refused` is filled by the code that plans a race. build_races
    // puts `where` in front of an error but prints a refused text as it stands, since that already
    // names the file and line. The request is used only when both are empty.
    std::string where;  // "CARD.CSV: line 4", or the guide's file
    history::RaceRequest request;
    std::string error;    // the reason, said after `where`
    std::string refused;  // or a row refused, said whole (file, line, column, reason)
    std::vector<history::GuideDog> reserves;
};

// The card's columns by the names the run files take too ("race" and
// "trap" for race_no and box, ...).
Result<CsvHeader> card_header(const CsvHeader& header) {
    // Works on a copy and changes only `names`. The spellings in `written` stay as the card has
    // them, so that messages can quote the column the user typed.
    CsvHeader h = header;
    static constexpr std::string_view card_names[] = {"track", "date", "distance", "grade", "box", "dog"};
    for (std::size_t k = 0; k < h.names.size(); ++k) {
        std::string c = history::run_column(h.names[k]);
        if (c == "race") c = "race_no";
        bool card_column = c == "race_no";
        for (std::string_view n : card_names) card_column = card_column || c == n;
        // Skips columns the card does not use and those already under their own name. A clash such
        // as "race" beside "race_no" is still found, from the side of the column that has to be
        // renamed.
        if (!card_column || c == h.names[k]) continue;
        // Looks both ways along the header, and through run_column too, so that a later column not
        // yet renamed is caught. The min and max name the left column first whichever of the two
        // was reached first.
        for (std::size_t j = 0; j < h.names.size(); ++j)
            if (j != k && (h.names[j] == c || history::run_column(h.names[j]) == history::run_column(c)))
                return fail("the columns " + h.written[std::min(j, k)] + " and " + h.written[std::max(j, k)] +
                            " are both " + c);
        h.names[k] = c;
    }
    return h;
}

// The distance a text gives ("515" or "515m"), 0 when it is none or out of range.
int distance_of(std::string_view text) {
    std::string d(trim(text));
    if (!d.empty() && (d.back() == 'm' || d.back() == 'M')) d.pop_back();
    // The length is tested before the conversion, so std::stoi sees one to four digits and cannot
    // overflow. "515m" gives 515; "12345", "51.5" and an empty text give 0.
    if (d.empty() || d.size() > 4 || d.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int metres = std::stoi(d);
    return metres >= history::MIN_DISTANCE && metres <= history::MAX_DISTANCE ? metres : 0;
}

// Whether a text is a whole number of metres ("515", "515m"), in range or not.
bool whole_metres(std::string_view text) {
    // Lets card_races choose its message once distance_of has given 0: "12345m" is a whole number
    // and gets the range rule, "51.5" is told that a distance is a whole number.
    std::string d = trim(text);
    if (!d.empty() && (d.back() == 'm' || d.back() == 'M')) d.pop_back();
    return !d.empty() && d.find_first_not_of("0123456789") == std::string::npos;
}

// Built from the limits distance_of tests, so the message follows them when they change.
const std::string distance_rule =
    "a distance is " + std::to_string(history::MIN_DISTANCE) + " to " + std::to_string(history::MAX_DISTANCE) + " metres";

// A card of races to build: track, date, race_no, distance, grade, box, dog.
// A fault of the file refuses it whole; a fault of a race's rows is that
// race's reason, and the others are built.
std::vector<Planned> card_races(const std::string& file, const std::string& text, const history::Tables& tables,
                                 std::optional<DateOrder> given) {
    const Result<CsvSheet> read = csv_read_sheet(text);
    if (!read) fatal(file + ": " + read.error);
    // Copied because the header is replaced below with its renamed columns, and `read` is const.
    // From here on cells are looked up by the card's own names, such as "race_no".
    CsvSheet card = *read;
    Result<CsvHeader> header = card_header(card.header);
    if (!header) fatal(file + ": " + header.error);
    card.header = std::move(*header);
    static constexpr std::string_view needed[] = {"track", "date", "race_no", "distance", "grade", "box", "dog"};
    const std::vector<std::string> missing = csv_missing_columns(card.header, needed);
    if (!missing.empty()) fatal(file + ": no column for " + joined(missing));
    // The card's slash dates as the results pages write them, day first,
    // unless the card shows otherwise.
    const Result<FileDateOrder> order =
        file_date_order(card.table, csv_column(card.header, "date"), DateOrder::day_first, given);
    // One date order is settled for the whole card before a row is read, and the grouping and
    // read_date below both use it. When the order cannot be settled, no race of the card is built.
    if (!order) fatal(file + ": " + order.error + both_orders_advice(order.error));
    if (const std::string note = date_note_with_option(*order); !note.empty()) say_error(file + ": " + note);
    // The column's name as the card spells it, for messages; the plain name when the card has no
    // such column.
    auto written = [&](std::string_view column) {
        const int k = csv_column(card.header, column);
        return k < 0 ? std::string(column) : card.header.written[static_cast<std::size_t>(k)];
    };
    std::vector<Planned> out;
    for (const RaceRows& group : group_races(card.table, card.header, order->order)) {
        Planned p;
        history::RaceRequest& r = p.request;
        // The first row speaks for the race: its track, date, number, distance and grade are
        // taken, and the other rows are held against it.
        const CsvRow& first = card.table.rows[group.rows[0]];
        p.where = file + ": line " + std::to_string(first.line);
        auto cell = [&](const CsvRow& row, std::string_view column) {
            return std::string(csv_cell(card.table, card.header, row, column));
        };
        // The race's first fault, as the card's refusals say it.
        auto refuse = [&](const CsvRow& row, std::string_view column, const std::string& message) {
            // Only the first fault is kept and later calls do nothing, so the order of the checks
            // below decides which reason the user sees.
            if (p.refused.empty())
                p.refused = refusal_text(CardRefusal{file, row.line, column.empty() ? "" : written(column), message});
        };
        for (std::string_view column : {"track", "race_no"})
            if (std::string m = card_value_message(column, cell(first, column)); !m.empty()) refuse(first, column, m);
        // The conversions wait until the track and race number have passed, because std::stoi
        // throws on a text without a number.
        if (p.refused.empty()) {
            r.track = history::track_spelling(tables, cell(first, "track"));
            const std::optional<CalendarDate> date = read_date(cell(first, "date"), order->order);
            // Day 0 stands for no date, whether the text could not be read or day_of gave no day
            // for it.
            r.day = date ? history::day_of(date->year, date->month, date->day).value_or(0) : 0;
            if (r.day == 0)
                refuse(first, "date", date_rule(order->order) + ": " + quoted_utf8_excerpt(trim(cell(first, "date"))));
            r.race_no = std::stoi(std::string(trim(cell(first, "race_no"))));
        }
        const std::string distance(trim(cell(first, "distance")));
        r.distance = distance_of(distance);
        if (r.distance == 0)
            refuse(first, "distance", whole_metres(distance) ? distance_rule : "a distance is a whole number of metres");
        r.grade = cell(first, "grade");
        for (std::size_t k : group.rows) {
            const CsvRow& row = card.table.rows[k];
            // Compares the cells as text, not as values, so "515" in one row and "515m" in the
            // next count as different and refuse the race.
            if (cell(row, "distance") != cell(first, "distance") || cell(row, "grade") != cell(first, "grade"))
                refuse(row, "", "the distance and grade differ from the race's first row");
            history::Entry e;
            const std::string box = std::string(trim(cell(row, "box")));
            // The tests run left to right and stop at the first that holds, so std::stoi is
            // reached only with one or two digits. "07" passes as box 7, "0" is refused.
            if (box.empty() || box.size() > 2 || box.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(box) < 1 || std::stoi(box) > MAX_DOGS) {
                refuse(row, "box", "a box is 1 to 16");
                // The row has no usable box and adds no entry. The race is already refused by now,
                // so its short list of runners is never built.
                continue;
            }
            e.box = std::stoi(box);
            e.name = std::string(trim(cell(row, "dog")));
            if (e.name.empty()) refuse(row, "dog", "no dog");
            r.entries.push_back(std::move(e));
        }
        // A refused race is kept in the list too, so that build_races reports it in its place
        // among the others.
        out.push_back(std::move(p));
    }
    return out;
}

// The names a race takes when its own is taken by a race before it: the
// 8.3 name with its first character (the track's initial) made 0, 1, ... 9
// in turn; no proposed name begins with a digit.
std::string free_race_name(const std::string& name, const std::vector<std::string>& taken) {
    // For example, with "ABCD.X" taken the answer is "0BCD.X", and with that taken as well
    // "1BCD.X". `taken` must hold the names given so far, which build_races adds one by one.
    auto is_taken = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    if (!is_taken(name)) return name;
    for (char c = '0'; c <= '9'; ++c) {
        std::string other = name;
        other[0] = c;
        if (!is_taken(other)) return other;
    }
    // The name and all ten variants are taken; build_races reads the empty name as a race it
    // cannot save.
    return "";
}

// Builds, prints and (with --to) saves the races; a race that cannot be
// built is named with its reason and skipped.  1 when any was skipped or a
// file was not written.
int build_races(const std::vector<Planned>& planned, history::Database& db, const history::Tables& t,
                const FormulaSet& set, const Options& o) {
    // The race_field numbers start at 1 and the table at 0, hence the - 1.
    const std::size_t track_width =
        static_cast<std::size_t>(field_record(race_field_table()[race_field::TRACK - 1]).length);
    int status = 0;
    std::vector<CardRace> built;
    // Points into `planned`, which is const here and outlives the loop, so the pointers hold.
    // Entry k belongs to built[k]; the two must be filled together.
    std::vector<const Planned*> built_from;
    // Tracks already looked up, so that a card with ten races at one unknown track warns once and
    // not ten times.
    std::vector<std::string> tracks_told;
    for (const Planned& p : planned) {
        if (!p.refused.empty()) {
            say_error(p.refused);
            status = 1;
            continue;
        }
        std::string error = p.error;
        history::DerivedRace d;
        if (error.empty()) {
            const std::string& track = p.request.track;
            if (std::find(tracks_told.begin(), tracks_told.end(), track) == tracks_told.end()) {
                tracks_told.push_back(track);
                if (std::string w = history::unknown_track(db, track); !w.empty()) say_error(p.where + ": " + w);
            }
            // Reached only by a race planned without a fault. A failure here becomes the race's
            // error and is reported below in the same way as one found while planning.
            Result<history::DerivedRace> derived = history::derive_race(db, p.request, t);
            if (derived) d = std::move(*derived);
            else error = derived.error;
        }
        if (!error.empty()) {
            say_error(p.where + ": " + error);
            status = 1;
            continue;
        }
        // Brought to the width of the record's track field before scoring, so the printed card and
        // the saved file carry the same name.
        d.race.track_name = fixed_text(d.race.track_name, track_width);
        CardRace c{scored_race(d.race, set, false), "", 0};
        c.race.race_stamp = set.formula_stamp;
        // A blank line between cards. `built` grows only after a card is printed, so skipped races
        // leave no extra blank lines.
        if (!built.empty()) out("\n");
        // The card's lines after its title and header are the ranked dogs.
        const std::vector<DogRecord> ranked = rank_race(c.race).dogs;
        std::vector<std::string> lines = card_lines(c.race);
        for (std::size_t i = 0; i < ranked.size(); ++i)
            if (ranked[i].no_form) lines[i + 2] += "  no form";
        for (const std::string& line : lines) out(cp437_to_utf8(line) + "\n");
        if (!p.reserves.empty()) {
            std::string names;
            for (const history::GuideDog& r : p.reserves)
                names += (names.empty() ? "" : ", ") + std::to_string(r.rug) + " " + r.name;
            out("reserves: " + names + "\n");
        }
        built.push_back(std::move(c));
        built_from.push_back(&p);
    }
    // Without --to the cards are only printed, and the status tells whether a race was skipped.
    if (o.folder.empty()) return status;
    // The races' 8.3 names, each unlike those before it.
    std::vector<std::string> taken, taken_where;
    // The races that got a name. It can be shorter than `built`, so the paths below are matched to
    // this list and not to `built`.
    std::vector<CardRace> saving;
    for (std::size_t k = 0; k < built.size(); ++k) {
        const std::string proposed = proposed_race_name(built[k].race) + race_extension;
        const std::string name = free_race_name(proposed, taken);
        const std::string& where = built_from[k]->where;
        if (name.empty()) {
            say_error(where + ": the race's file name " + proposed +
                      " and the ten names after it are those of races before it; the race is not saved");
            status = 1;
            continue;
        }
        if (name != proposed) {
            // A changed name means the proposed one is in `taken`, so the search finds it, and the
            // same index in `taken_where` tells which race holds it.
            const auto before = std::find(taken.begin(), taken.end(), proposed) - taken.begin();
            say_error(where + ": the race's file name " + proposed + " is that of the race of " +
                      taken_where[static_cast<std::size_t>(before)] + "; saved as " + name);
        }
        taken.push_back(name);
        taken_where.push_back(where);
        built[k].name = name;
        saving.push_back(std::move(built[k]));
    }
    std::vector<FileBytes> files;
    const std::vector<RacePath> paths = card_race_paths(o.folder, saving);
    for (std::size_t k = 0; k < saving.size(); ++k) {
        // Without --force an existing file is left alone and makes the status 1; the other races
        // are still written.
        if (paths[k].exists && !o.force) {
            say_error(paths[k].path + ": the race file exists; not replaced (--force replaces it)");
            status = 1;
            continue;
        }
        files.push_back(card_race_file(paths[k].path, saving[k]));
    }
    // There is a result for each file, so one failed write is named without hiding the rest.
    for (const Result<Done>& w : write_files_atomic(files))
        if (!w) {
            say_error(w.error);
            status = 1;
        }
    return status;
}

// Without --formula the active formula is that of the folder the races are saved to, or of the
// current folder when there is no --to.
const FormulaSet formula_of(const Options& o) {
    return o.formula.empty() ? active_formula_of(o.folder.empty() ? "." : o.folder) : read_formula_file(locate(o.formula));
}

int build_from_history(const Options& o) {
    const history::Tables t = tables();
    const FormulaSet set = formula_of(o);
    const Result<std::string> read = read_file_bounded(locate(o.files[0]), CARD_READ_LIMIT);
    if (!read) fatal(read.error);
    const std::string& text = *read;
    // The card is read and checked before the history is opened, so a fault of the card file ends
    // the command first. Messages name the card as it was typed, though it is read by its located
    // name.
    const std::vector<Planned> card = card_races(o.files[0], text, t, given_date_order(o.day_first, o.month_first));
    Result<history::DatabasePtr> opened = history::open_history(locate(o.db), history::OpenMode::read);
    if (!opened) fatal(opened.error);
    return build_races(card, **opened, t, set, o);
}

// The race of each guide: its track, date and number from the file name
// unless given, its rugs 1-8 in boxes 1-8, rugs 9 and 10 its reserves.
int build_from_guides(const Options& o) {
    const history::Tables t = tables();
    const FormulaSet set = formula_of(o);
    const int distance = distance_of(o.distance);
    // The distance, date and race number are checked before the history is opened for import, so a
    // mistyped option ends the command with nothing added.
    if (distance == 0) fatal("--distance " + o.distance + ": " + distance_rule);
    int32_t day = 0;
    // Day 0 means not given from here on. A date that was given but cannot be read also comes out
    // as 0, and is made fatal at once so the two are not confused.
    if (!o.date.empty() && (day = history::parse_date(o.date).value_or(0)) == 0)
        fatal("--date " + o.date + ": not a date (2027-01-05)");
    int race_no = 0;
    if (!o.race.empty() && (race_no = history::race_number_of_key(o.race)) == 0)
        fatal("--race " + o.race + ": a race number is 1 to 99");
    const std::vector<std::string> guides = import_files(o.files);
    // Opened for import because the guides' own runs go into the history first; the races built
    // below then draw on them.
    Result<history::DatabasePtr> opened = history::open_history(locate(o.db), history::OpenMode::import);
    if (!opened) fatal(opened.error);
    history::ImportOptions options;
    options.date_order = given_date_order(o.day_first, o.month_first);
    const history::ImportSummary s = history::import_runs(**opened, guides, t, {}, options);
    if (!s.error.empty()) fatal(s.error);
    for (const history::RowRefusal& r : s.refusals) say_error(history::refusal_text(r));
    for (const history::RowRefusal& r : s.drops) say_error(history::refusal_text(r) + " (value dropped)");
    // Sent through say_error with the refusals, which leaves the regular output to the cards.
    say_error("guides: runs added: " + std::to_string(s.added) + ", runs already held: " + std::to_string(s.held) +
              ", rows refused: " + std::to_string(s.refused));
    std::vector<Planned> planned;
    for (const std::string& path : guides) {
        Planned p;
        p.where = path;
        history::RaceRequest& r = p.request;
        const std::optional<history::GuideName> named = history::guide_file_name(path, t);
        // For track, day and number alike the option wins, then the file name, then an empty
        // value: --race 5 with a guide named for race 3 gives race 5. One option applies to every
        // guide of the command.
        r.track = o.track.empty() ? (named ? named->track : "") : history::track_spelling(t, o.track);
        r.day = day ? day : named ? named->day : 0;
        r.race_no = race_no ? race_no : named ? named->race_no : 0;
        r.distance = distance;
        r.grade = o.grade;
        // A file name that tells nothing is accepted when all three options were given. Otherwise
        // the error is set here, and the steps below, which run only while it is empty, keep it as
        // the reason.
        if (!named && (r.track.empty() || r.day == 0 || r.race_no == 0))
            p.error = "the file name gives no race (Race N - CODE - D Month YYYY.csv): give --track, --date and --race";
        std::string text;
        if (p.error.empty()) {
            Result<std::string> read = read_file_bounded(path, CARD_READ_LIMIT);
            if (read) text = std::move(*read);
            else p.error = read.error;
        }
        if (p.error.empty()) {
            const history::Guide g = history::read_guide(text, path, t);
            if (g.error) p.error = "the guide is refused (" + g.error->reason + ")";
            for (const history::GuideDog& dog : g.dogs) {
                // For example, rug 3 runs from box 3, while rug 9 is only named as a reserve under
                // the card.
                if (dog.rug <= 8) r.entries.push_back({dog.rug, dog.name});
                else p.reserves.push_back(dog);
            }
            // Puts the runners in box order whatever order the guide lists them in.
            std::sort(r.entries.begin(), r.entries.end(),
                      [](const history::Entry& a, const history::Entry& b) { return a.box < b.box; });
        }
        planned.push_back(std::move(p));
    }
    const int status = build_races(planned, **opened, t, set, o);
    // A row refused while importing makes the status 1 even when every race was built and saved.
    return s.refused ? 1 : status;
}

}  // namespace

bool is_history_command(int argc, char** argv) {
    // The same four mode words that options() reads; a new mode has to be added in both places.
    return has_option(argc, argv, {"--history-import", "--from-history", "--history-backup", "--from-guide"});
}

int history_command(int argc, char** argv) {
    const Options o = options(argc, argv);
    // options() has left exactly one mode standing, so the last branch can only be --from-history.
    const int status = !o.backup.empty() ? backup_history(o)
                       : o.import         ? import_history(o)
                       : o.guide          ? build_from_guides(o)
                                          : build_from_history(o);
    // Reached when the command returns, also with status 1; a fatal fault leaves by its exception
    // before this.
    end_output();
    return status;
}
