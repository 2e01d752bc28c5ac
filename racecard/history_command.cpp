#include "history_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/card.h"
#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../runtime/field_rules.h"
#include "../history/history.h"
#include "../runtime/cp437.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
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

constexpr std::size_t CARD_READ_LIMIT = 64 * 1024 * 1024;

struct Options {
    bool import = false, build = false, force = false, day_first = false, month_first = false, replace = false;
    std::string db = "HISTORY.DB", formula, folder, backup;
    std::vector<std::string> files;
};

Options options(int argc, char** argv) {
    Options o;
    const std::string usage = command_usage(argc, argv, {"--from-history", "--history-import", "--history-backup"});
    const auto refuse = [&](const std::string& why) { fatal(usage + "\n(" + why + ")"); };
    read_command_line(argc, argv,
                      {{"--history-import", &o.import},
                       {"--from-history", &o.build},
                       {"--history-backup", nullptr, &o.backup, "a file"},
                       {"--db", nullptr, &o.db, "a file"},
                       {"--formula", nullptr, &o.formula, "a file"},
                       {"--to", nullptr, &o.folder, "a folder"},
                       {"--force", &o.force},
                       {"--day-first", &o.day_first},
                       {"--month-first", &o.month_first},
                       {"--replace", &o.replace}},
                      [&](std::string_view arg) { o.files.emplace_back(arg); }, refuse);
    if (!o.backup.empty()) {
        if (o.import || o.build || !o.files.empty() || !o.formula.empty() || !o.folder.empty() || o.force)
            fatal(std::string(usage) + "\n(--history-backup takes the copy's file and --db only)");
        return o;
    }
    if (o.import == o.build || o.files.empty()) fatal(usage);
    if (o.import && (!o.formula.empty() || !o.folder.empty() || o.force))
        fatal(std::string(usage) + "\n(--formula, --to and --force go with --from-history)");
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

history::Tables tables() {
    history::TablesRead t = history::load_tables();
    if (!t.error.empty()) fatal(t.error);
    return std::move(t.tables);
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

int import_history(const Options& o) {
    const history::Tables t = tables();
    history::Opened opened = history::open_history(locate(o.db), history::OpenMode::import);
    if (!opened.db) fatal(opened.error);
    std::vector<std::string> files;
    for (const std::string& f : o.files) files.push_back(locate(f));
    history::ImportOptions options;
    options.date_order = given_date_order(o.day_first, o.month_first);
    options.replace = o.replace;
    const history::ImportSummary s = history::import_runs(*opened.db, files, t, {}, options);
    if (!s.error.empty()) fatal(s.error);
    for (const history::RowRefusal& r : s.refusals)
        say_error(history::refusal_text(r) + (r.line == 0 ? both_orders_advice(r.reason) : ""));
    for (const std::string& note : s.date_orders) say_error(date_note_with_option(note));
    for (const history::RowRefusal& r : s.conflict_list)
        say_error(history::refusal_text(r) + (o.replace ? "" : " (--replace takes the file's)"));
    for (const history::RowRefusal& r : s.drops) say_error(history::refusal_text(r) + " (value dropped)");
    auto by_reason = [](const std::vector<history::ReasonCount>& counts) {
        for (const history::ReasonCount& c : counts)
            out("  " + (c.column.empty() ? std::string() : utf8_excerpt(c.column) + ": ") + c.reason + ": " +
                std::to_string(c.count) + "\n");
    };
    out("runs added: " + std::to_string(s.added - s.non_runners) + "\n");
    out("non-runners added: " + std::to_string(s.non_runners) + "\n");
    out("runs already held: " + std::to_string(s.held) + "\n");
    out("runs in conflict with the history: " + std::to_string(s.conflicts) +
        (s.conflicts == 0 ? "" : o.replace ? " (the file's values taken)" : " (the runs held kept)") + "\n");
    out("rows refused: " + std::to_string(s.refused) + "\n");
    by_reason(s.refused_by_reason);
    out("values dropped: " + std::to_string(s.dropped) + "\n");
    by_reason(s.dropped_by_reason);
    if (!s.unknown_columns.empty()) out("columns ignored: " + joined(s.unknown_columns) + "\n");
    if (!s.unknown_grades.empty()) out("grades with no class: " + joined(s.unknown_grades) + "\n");
    return s.refused || s.conflicts > s.replaced ? 1 : 0;
}

// A copy of the history, whole and checked, made while it may be in use.
int backup_history(const Options& o) {
    history::Opened opened = history::open_history(locate(o.db), history::OpenMode::read);
    if (!opened.db) fatal(opened.error);
    // The copy's name found as the folder spells it, as the history's is.
    const std::string to = locate(o.backup);
    const Result<Done> made = history::backup_history(*opened.db, to);
    if (!made) fatal(made.error);
    out("copied: " + locate(o.db) + " to " + to + "\n");
    return 0;
}

// A card of races to build: track, date, race_no, distance, grade, box, dog.
struct CardRaces {
    std::vector<history::RaceRequest> races;
    std::vector<int> lines;  // the line of each race's first row
};

CardRaces card_races(const std::string& file, const std::string& text, std::optional<DateOrder> given) {
    const Result<CsvSheet> read = csv_read_sheet(text);
    if (!read) fatal(file + ": " + read.error);
    const CsvSheet& card = *read;
    static constexpr std::string_view needed[] = {"track", "date", "race_no", "distance", "grade", "box", "dog"};
    const std::vector<std::string> missing = csv_missing_columns(card.header, needed);
    if (!missing.empty()) fatal(file + ": no column for " + joined(missing));
    // The card's slash dates as the results pages write them, day first,
    // unless the card shows otherwise.
    const Result<FileDateOrder> order =
        file_date_order(card.table, csv_column(card.header, "date"), DateOrder::day_first, given);
    if (!order) fatal(file + ": " + order.error + both_orders_advice(order.error));
    if (const std::string note = date_note_with_option(*order); !note.empty()) say_error(file + ": " + note);
    CardRaces out;
    for (const RaceRows& group : group_races(card.table, card.header, order->order)) {
        history::RaceRequest r;
        const CsvRow& first = card.table.rows[group.rows[0]];
        auto cell = [&](const CsvRow& row, std::string_view column) {
            return std::string(csv_cell(card.table, card.header, row, column));
        };
        auto refuse = [&](const CsvRow& row, std::string_view column, const std::string& message) {
            fatal(refusal_text(CardRefusal{file, row.line, std::string(column), message}));
        };
        for (std::string_view column : {"track", "race_no"})
            if (std::string m = card_value_message(column, cell(first, column)); !m.empty()) refuse(first, column, m);
        r.track = cell(first, "track");
        const std::optional<CalendarDate> date = read_date(cell(first, "date"), order->order);
        r.day = date ? history::day_of(date->year, date->month, date->day).value_or(0) : 0;
        if (r.day == 0)
            refuse(first, "date", date_rule(order->order) + ": " + quoted_utf8_excerpt(trim(cell(first, "date"))));
        r.race_no = std::stoi(std::string(trim(cell(first, "race_no"))));
        std::string distance = std::string(trim(cell(first, "distance")));
        if (!distance.empty() && (distance.back() == 'm' || distance.back() == 'M')) distance.pop_back();
        if (distance.empty() || distance.find_first_not_of("0123456789") != std::string::npos || distance.size() > 4)
            refuse(first, "distance", "a distance is a whole number of metres");
        r.distance = std::stoi(distance);
        r.grade = cell(first, "grade");
        for (std::size_t k : group.rows) {
            const CsvRow& row = card.table.rows[k];
            if (cell(row, "distance") != cell(first, "distance") || cell(row, "grade") != cell(first, "grade"))
                refuse(row, "", "the distance and grade differ from the race's first row");
            history::Entry e;
            const std::string box = std::string(trim(cell(row, "box")));
            if (box.empty() || box.size() > 2 || box.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(box) < 1 || std::stoi(box) > MAX_DOGS)
                refuse(row, "box", "a box is 1 to 16");
            e.box = std::stoi(box);
            e.name = std::string(trim(cell(row, "dog")));
            if (e.name.empty()) refuse(row, "dog", "no dog");
            r.entries.push_back(std::move(e));
        }
        out.races.push_back(std::move(r));
        out.lines.push_back(first.line);
    }
    return out;
}

int build_from_history(const Options& o) {
    const history::Tables t = tables();
    const FormulaSet set = o.formula.empty() ? active_formula_of(o.folder.empty() ? "." : o.folder)
                                             : read_formula_file(locate(o.formula));
    std::string text, error;
    if (!read_file_bounded(locate(o.files[0]), CARD_READ_LIMIT, text, error)) fatal(error);
    const CardRaces card = card_races(o.files[0], text, given_date_order(o.day_first, o.month_first));
    history::Opened opened = history::open_history(locate(o.db), history::OpenMode::read);
    if (!opened.db) fatal(opened.error);
    const std::size_t track_width =
        static_cast<std::size_t>(field_record(race_field_table()[race_field::TRACK - 1]).length);
    std::vector<CardRace> built;
    for (std::size_t k = 0; k < card.races.size(); ++k) {
        history::DerivedRace d = history::derive_race(*opened.db, card.races[k], t);
        if (!d.error.empty()) fatal(o.files[0] + ": line " + std::to_string(card.lines[k]) + ": " + d.error);
        d.race.track_name = fixed_text(d.race.track_name, track_width);
        CardRace c{scored_race(d.race, set, false), "", card.lines[k]};
        c.name = proposed_race_name(c.race) + race_extension;
        for (const CardRace& before : built)
            if (before.name == c.name)
                fatal(o.files[0] + ": line " + std::to_string(c.line) + ": the race's file name " + c.name +
                      " is that of the race of line " + std::to_string(before.line));
        if (k > 0) out("\n");
        // The card's lines after its title and header are the ranked dogs.
        const std::vector<DogRecord> ranked = rank_race(c.race).dogs;
        std::vector<std::string> lines = card_lines(c.race);
        for (std::size_t i = 0; i < ranked.size(); ++i)
            if (ranked[i].no_form) lines[i + 2] += "  no form";
        for (const std::string& line : lines) out(cp437_to_utf8(line) + "\n");
        built.push_back(std::move(c));
    }
    if (o.folder.empty()) return 0;
    int status = 0;
    std::vector<FileBytes> files;
    std::vector<const CardRace*> saved;
    const std::vector<RacePath> paths = card_race_paths(o.folder, built);
    for (std::size_t k = 0; k < built.size(); ++k) {
        if (paths[k].exists && !o.force) {
            say_error(paths[k].path + ": the race file exists; not replaced (--force replaces it)");
            status = 1;
            continue;
        }
        files.push_back(card_race_file(paths[k].path, built[k]));
    }
    for (const std::string& e : write_files_atomic(files))
        if (!e.empty()) {
            say_error(e);
            status = 1;
        }
    return status;
}

}  // namespace

bool is_history_command(int argc, char** argv) {
    return has_option(argc, argv, {"--history-import", "--from-history", "--history-backup"});
}

int history_command(int argc, char** argv) {
    const Options o = options(argc, argv);
    const int status = !o.backup.empty() ? backup_history(o) : o.import ? import_history(o) : build_from_history(o);
    end_output();
    return status;
}
