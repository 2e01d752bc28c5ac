/*
 * Turns the text of a card into scored, ranked races, and a race back into card rows. One
 * compile-time table of columns drives both directions: it names a column, points to the form rule
 * for its cells and gives the text an empty cell takes. Reading settles whole-card matters first
 * (syntax, required columns, one date order), then groups the rows, checks their cells and hands
 * accepted races to a callback, so a bad row costs its own race and not the card. Writing ranks
 * the race again and prints the same columns in the same order, then the ranked ones. The folder
 * functions at the end choose the paths but write nothing.
 */
#include "card_csv.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <unordered_map>

#include "../engine/card.h"
#include "../engine/fair_odds.h"
#include "../engine/ranking.h"
#include "../engine/result_check.h"
#include "../model/dog_fields.h"
#include "../model/form_tables.h"
#include "../model/race_layout.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../racefile/race_names.h"
#include "../racefile/racefile.h"
#include "../runtime/cp437.h"
#include "../runtime/excerpt.h"
#include "../runtime/field_rules.h"
#include "../runtime/numtext.h"
#include "card_fields.h"

namespace {

// Says which form's field table CardColumn::field counts into; the number alone does not identify
// a field.
enum class Table { Race, Dog, Result };

// A column of the card: the form field whose rules it follows, and the text
// it takes when absent or empty (nullptr: the column is required).  The dog's
// columns are the rows of its table that have a column name.
struct CardColumn {
    const char* name = nullptr;
    Table table = Table::Race;
    // Counted from 1. ColumnRules subtracts 1 before indexing, so a 0 left here would wrap to a
    // huge index.
    int16_t field = 0;
    // Required concerns the header: an empty cell under a required column goes on to the form's
    // rule as empty text.
    const char* absent = nullptr;
    const DogField* dog = nullptr;  // the dog's row of a dog column
};

// The order has to match TRACK, DATE, RACE_NO and COMMENTS in Col, because values and rules are
// indexed by those names.
const CardColumn race_columns[] = {
    {"track", Table::Race, race_field::TRACK, nullptr},
    {"date", Table::Race, race_field::DATE, nullptr},
    {"race_no", Table::Race, race_field::RACE_NO, nullptr},
    {"comments", Table::Race, race_field::COMMENTS, ""},
};
// The order has to match ResultCol. A card with just a price column still has results: its dogs
// then take finish 0 and scratched N from here.
const CardColumn result_columns[] = {
    {"finish", Table::Result, result_field::FINISH, "0"},
    {"price", Table::Result, result_field::PRICE, "0"},
    {"scratched", Table::Result, result_field::SCRATCHED, "N"},
};

// Uses the same test on f.column as the table built below; if the two differed, the result columns
// would no longer sit where ResultCol says.
constexpr std::size_t dog_column_count() {
    std::size_t n = 0;
    for (const DogField& f : dog_fields)
        if (f.column) ++n;
    return n;
}

// Positions of the columns: the race's, the dog's, the result's.
enum Col : std::size_t { TRACK, DATE, RACE_NO, COMMENTS, FIRST_DOG_COLUMN };
// With 20 named dog rows, for example, the dog's columns would be 4 to 23, the results 24 to 26
// and COLUMN_COUNT 27.
constexpr std::size_t FIRST_RESULT_COLUMN = FIRST_DOG_COLUMN + dog_column_count();
enum ResultCol : std::size_t { FINISH = FIRST_RESULT_COLUMN, PRICE, SCRATCHED, COLUMN_COUNT };

// The three loops must run in the order of the Col and ResultCol positions. As this is evaluated
// at compile time, a row too many in a table fails to build, but a row too few builds and leaves
// the last column with a null name.
constexpr auto columns = [] {
    std::array<CardColumn, COLUMN_COUNT> all{};
    std::size_t k = 0;
    for (const CardColumn& c : race_columns) all[k++] = c;
    for (const DogField& f : dog_fields)
        if (f.column) all[k++] = CardColumn{f.column, Table::Dog, dog_form_field(f.column), f.absent, &f};
    for (const CardColumn& c : result_columns) all[k++] = c;
    return all;
}();

const char* const no_track = "You Must Enter a Track Name.";
const char* const track_mark_rule = " This character cannot be used in a track name. Please re-enter. ";
const char* const year_rule = " The year of a date must be from 1980 to 2079. Please re-enter. ";

// The field records of every column, read once from the forms' own tables.
struct ColumnRules {
    FieldRecord field[COLUMN_COUNT];
    ColumnRules() {
        for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
            std::span<const char* const> table = columns[c].table == Table::Race  ? race_field_table()
                                                 : columns[c].table == Table::Dog ? dog_field_table()
                                                                                  : result_field_table();
            field[c] = field_record(table[static_cast<std::size_t>(columns[c].field - 1)]);
        }
    }
};

// Built on the first call and kept for the rest of the run, so references into it, such as the one
// checked() takes, stay valid.
const ColumnRules& rules() {
    static const ColumnRules r;
    return r;
}

// Looks at length and slashes and not at digits: "1/2/24" fails and gets rewritten by the caller,
// while "ab/cd/ef" passes and is left to the form's rule.
bool mm_dd_yy_shape(std::string_view s) {
    return s.size() == 8 && s[2] == '/' && s[5] == '/';
}

// UTF-8 text as the PC character set of the race files; false when a
// character has no place in it.
bool to_cp437(std::string_view text, std::string& out) {
    // After a false return this holds the part converted so far, so the caller must not use it.
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 128) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        // utf8_decode has to move pos past the character, as nothing else advances the loop on
        // this path.
        const int code = unicode_to_cp437(utf8_decode(text, pos));
        if (code < 128) return false;  // none, or a control character's glyph
        out += static_cast<char>(code);
    }
    return true;
}

// The value a cell of column c gives, checked as the form checks it.
TypedValue checked(std::size_t c, std::string_view cell, DateOrder order = DateOrder::month_first) {
    // The steps depend on their order: convert or trim, fill in the absent text, turn a class
    // letter into its code, bring a date to MM/DD/YY, apply the form's rule, then add the rules
    // that go beyond it. An empty message means the value was taken; callers must test the message
    // and not the value, since an empty value can be valid.
    const CardColumn& column = columns[c];
    const FieldRecord& field = rules().field[c];
    std::string text;
    // Text cells keep their surrounding blanks and other types lose them. A cell of blanks
    // therefore counts as empty, and takes the absent text, just for the other types.
    if (field.type == "C") {
        if (!to_cp437(cell, text)) return TypedValue{"", field_message::only_printable};
    } else {
        text = std::string(cell_trimmed(cell));
    }
    // Comes before the form's rule, so a filled-in text is checked like a typed one.
    if (text.empty() && column.absent) text = column.absent;
    if (column.dog && column.dog->class_code) text = card_class_text(text);
    // Under day first even a text of the right shape has to be rewritten: 25/12/24 becomes
    // 12/25/24. Under month first that shape goes to the form's rule as it stands.
    if (field.type == "D" && !text.empty() && (!mm_dd_yy_shape(text) || order != DateOrder::month_first)) {
        // A spreadsheet's date, or the file's order, as the form's field
        // holds it; no date's shape at all is left to the form to refuse.
        const CardDate date = card_date_as_typed(text, order);
        // The one reason card_date_as_typed gives is a four-digit year out of range, so a fixed
        // message fits.
        if (!date.reason.empty()) return TypedValue{"", year_rule};
        if (!date.mm_dd_yy.empty()) text = date.mm_dd_yy;
    }
    TypedValue typed = typed_value(field, text);
    if (!typed.message.empty()) return typed;
    // The value is month first by now whatever the card's order, so card_date is called with its
    // default order; 12/25/24 read day first would be refused. The blank date is let past because
    // card_date has no day to find in it.
    if (field.type == "D" && typed.value != "  /  /  " && !card_date(typed.value).reason.empty())
        return TypedValue{"", field_message::bad_day};  // the form passes any day up to 31
    if (c == TRACK && (typed.value.empty() || typed.value[0] == ' ')) return TypedValue{"", no_track};
    // The race file's first line holds the formula stamp after this mark.
    if (c == TRACK && typed.value.find(stamp_mark) != std::string::npos) return TypedValue{"", track_mark_rule};
    return typed;
}

double number(const std::string& value) {
    return num_value(value);
}

}  // namespace

// Positions here equal those in columns; card_csv_text relies on that when it cuts the header at
// FIRST_RESULT_COLUMN.
const std::vector<std::string> card_columns = [] {
    std::vector<std::string> names;
    for (const CardColumn& c : columns) names.emplace_back(c.name);
    return names;
}();

// The order must match the cells card_csv_text appends after the card's own columns.
const std::vector<std::string> card_ranked_columns = {"rank",   "rating1",    "rating2",     "odds",
                                                      "layoff", "class_move", "probability", "fair_price"};

std::string refusal_text(const CardRefusal& r) {
    std::string s = r.file;
    if (r.line > 0) s += ": line " + std::to_string(r.line);
    if (!r.column.empty()) s += ": column " + r.column;
    return s + ": " + trim(r.message);
}

// The name is compared exactly, so "Track" is no such column. Dates are read month first, as there
// is no card here to settle another order.
std::string card_value_message(std::string_view column, std::string_view text) {
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c)
        if (column == columns[c].name) return checked(c, text).message;
    return "no such column";
}

CardRead read_card(std::string_view text, std::string_view file, const FormulaSet& set,
                   std::optional<DateOrder> date_order) {
    // Collected beside the result, because out gets its value only once read_card_races has
    // returned. The callback answers true each time, so stopped stays false.
    std::vector<CardRace> races;
    CardRead out = read_card_races(
        std::string(text), file, set,
        [&races](CardRace&& race, std::size_t, std::size_t) {
            races.push_back(std::move(race));
            return true;
        },
        date_order);
    out.races = std::move(races);
    return out;
}

CardRead read_card_races(std::string text, std::string_view file, const FormulaSet& set, const CardRaceSink& take,
                         std::optional<DateOrder> date_order) {
    // Faults of the whole card set error and return before any race is handed over. Later faults
    // go to refused, and the loop carries on with the next group.
    CardRead out;
    const std::string file_name(file);
    // The sheet takes over the text, and the cells split from it below are views, so read has to
    // live to the end of the function.
    const Result<CsvSheet> read = csv_read_sheet_taking(std::move(text));
    if (!read) {
        const CsvFault fault = csv_fault(read.error);
        out.error = CardRefusal{file_name, fault.line, "", fault.reason};
        return out;
    }
    const CsvSheet& card = *read;
    std::vector<std::string_view> required;
    for (const CardColumn& c : columns)
        if (!c.absent) required.push_back(c.name);
    if (const auto missing = csv_missing_columns(card.header, required); !missing.empty()) {
        std::string list, unknown;
        for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
        // The columns the card has that are none of the format's, where a
        // misspelt name most likely hides: the first ten, and how many more.
        constexpr std::size_t UNKNOWN_NAMED = 10;
        // The increment stands last in the condition, so it counts just the unknown names and goes
        // on counting after the tenth. With 13 of them the message lists ten and adds " and 3
        // more".
        std::size_t unknown_count = 0;
        for (const std::string& h : card.header.names)
            if (!h.empty() && std::none_of(std::begin(columns), std::end(columns),
                                           [&h](const CardColumn& c) { return h == c.name; }) &&
                ++unknown_count <= UNKNOWN_NAMED)
                unknown += (unknown.empty() ? "" : ", ") + utf8_excerpt(h);
        if (unknown_count > UNKNOWN_NAMED) unknown += " and " + std::to_string(unknown_count - UNKNOWN_NAMED) + " more";
        out.error = CardRefusal{file_name, 0, "",
                                "the card has no column " + list + (unknown.empty() ? "" : "; unknown column " + unknown)};
        return out;
    }
    int position[COLUMN_COUNT];
    bool has_result = false;
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
        // A negative position marks a column the header lacks; one result column that is present
        // is enough to set has_result.
        position[c] = csv_column(card.header, columns[c].name);
        if (c >= FIRST_RESULT_COLUMN && position[c] >= 0) has_result = true;
    }
    // One order for the slash dates of the whole card, a card's usual one
    // month first.
    std::vector<int> date_columns;
    // Chosen by rule type and not by name, so a dog's date column is weighed along with the race's
    // own.
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c)
        if (position[c] >= 0 && rules().field[c].type == "D") date_columns.push_back(position[c]);
    const Result<FileDateOrder> order = file_date_order(card.table, date_columns, DateOrder::month_first, date_order);
    if (!order) {
        out.error = CardRefusal{file_name, 0, "", order.error};
        return out;
    }
    out.date_note = date_order_note(*order);
    // Without results the entries of values from FIRST_RESULT_COLUMN on are never filled, so they
    // may be read only under has_result.
    const std::size_t used_columns = has_result ? COLUMN_COUNT : FIRST_RESULT_COLUMN;

    std::unordered_map<std::string, int> names;  // file name -> line of the race that has it
    std::vector<std::string_view> cells;          // the row being checked, split
    // Needs the settled order: 03/04/24 and 2024-04-03 are the same race day first, but two races
    // month first.
    const std::vector<RaceRows> groups = group_races(card.table, card.header, order->order);
    for (std::size_t group_no = 0; group_no < groups.size(); ++group_no) {
        const RaceRows& group = groups[group_no];
        std::optional<CardRefusal> refusal;
        RaceData race;
        race.has_result = has_result;
        std::string values[COLUMN_COUNT];
        // Ends at the first refused row, which gives a race at most one refusal.
        for (std::size_t k = 0; k < group.rows.size() && !refusal; ++k) {
            const CsvRow& row = card.table.rows[group.rows[k]];
            // Tested as the rows go by, so a fault in an earlier row is reported instead. If the
            // limit is 16 and a race has 18 rows, the refusal names the line of the 17th and the
            // message says 18.
            if (k >= static_cast<std::size_t>(MAX_DOGS)) {
                refusal = CardRefusal{file_name, row.line, "",
                                      "a race holds at most " + std::to_string(MAX_DOGS) + " dogs; this race has " +
                                          std::to_string(group.rows.size())};
                break;
            }
            // Has to come before the split is used: position[c] was found in the header and fits
            // only a row of the same width.
            if (auto width = csv_check_width(card.header, row); !width) {
                refusal = CardRefusal{file_name, row.line, "", width.error};
                break;
            }
            csv_split(card.table, row, cells);
            for (std::size_t c = 0; c < used_columns; ++c) {
                TypedValue v = checked(c, csv_cell(cells, position[c]), order->order);
                if (!v.message.empty()) {
                    refusal = CardRefusal{file_name, row.line, columns[c].name, v.message};
                    break;
                }
                // Comments are not part of the key that groups the rows, so rows of one race can
                // disagree on them. The first row sets the value, and the test must precede the
                // assignment below, which would make the two equal.
                if (c == COMMENTS && k > 0 && v.value != values[COMMENTS]) {
                    refusal = CardRefusal{file_name, row.line, columns[c].name,
                                          "the comments differ from those of line " +
                                              std::to_string(card.table.rows[group.rows[0]].line)};
                    break;
                }
                // The array is reused from row to row; nothing carries over, because a row that
                // gets through overwrites all the columns in use.
                values[c] = std::move(v.value);
            }
            if (refusal) break;
            // The first row's spelling stands for the race: rows with "Oval" and then "OVAL" form
            // one race, stored as "Oval".
            if (k == 0) {
                race.track_name = fixed_text(values[TRACK], static_cast<std::size_t>(rules().field[TRACK].length));
                race.race_date = values[DATE];
                race.race_no = cint(number(values[RACE_NO]));
                race.comments = fixed_text(values[COMMENTS], static_cast<std::size_t>(rules().field[COMMENTS].length));
            }
            // The dog as the dog form stores it.
            WorkingDog w;
            for (std::size_t c = FIRST_DOG_COLUMN; c < FIRST_RESULT_COLUMN; ++c)
                set_working_value(w, *columns[c].dog, values[c]);
            DogRecord dog = stored_record(w);
            if (has_result) {
                dog.result.finish = cint(number(values[FINISH]));
                dog.result.price = number(values[PRICE]);
                dog.result.scratched = values[SCRATCHED] == "Y";
            }
            race.dogs.push_back(std::move(dog));
        }
        // Across its dogs, the result meets the result form's rules; a card
        // cannot ask, so a position given twice is taken as a dead heat.
        if (!refusal && has_result) {
            // Built in row order with one entry per row, so fault->dog can index group.rows as
            // well as race.dogs.
            std::vector<DogResult> results;
            std::vector<std::string> dog_names;
            for (const DogRecord& d : race.dogs) {
                results.push_back(d.result);
                dog_names.push_back(d.dog_name);
            }
            if (std::optional<ResultFault> fault = result_fault(results, dog_names, -1, DeadHeats{true, {}})) {
                // A fault on any other field is reported under the finish column.
                const std::size_t column = fault->what == result_field::PRICE       ? PRICE
                                           : fault->what == result_field::SCRATCHED ? SCRATCHED
                                                                                    : FINISH;
                refusal = CardRefusal{file_name, card.table.rows[group.rows[static_cast<std::size_t>(fault->dog)]].line,
                                      columns[column].name, fault->message};
            }
        }
        // A group has at least one row, because group_races adds the row that created it.
        const int first_line = card.table.rows[group.rows[0]].line;
        std::string name;
        if (!refusal) {
            name = proposed_race_name(race) + race_extension;
            // Different races can propose the same file name; without this test both would be
            // given one path to be saved at.
            if (auto taken = names.find(name); taken != names.end())
                refusal = CardRefusal{
                    file_name, first_line, "",
                    "the race's file name " + name + " is that of the race of line " + std::to_string(taken->second)};
        }
        if (refusal) {
            out.refused.push_back(std::move(*refusal));
            continue;
        }
        // Reached by accepted races alone, so a refused race leaves its name free for a later one.
        // A race the taker then declines still holds its name.
        names.emplace(name, first_line);
        race = scored_race(std::move(race), set, false);
        race.race_stamp = set.formula_stamp;
        race.dogs = ranked_order(std::move(race.dogs));
        // Counted before the race is moved into the callback. The totals therefore include a race
        // the taker declines to save and the one at which it stops.
        out.dogs += static_cast<int>(race.dogs.size());
        ++out.taken;
        // group_no also runs over refused groups: if the second of three is refused, the taker
        // sees 0 and then 2.
        if (!take(CardRace{std::move(race), std::move(name), first_line}, group_no, groups.size())) {
            out.stopped = true;
            break;
        }
    }
    return out;
}

namespace {

std::string number_text(double v) {
    return trim(num_text(v));
}

// A blank stored date, "  /  /  ", trims to "/  /" and is written as an empty cell.
std::string date_text(const std::string& date) {
    return trim(date) == "/  /" || trim(date).empty() ? std::string() : rtrim(date);
}

// snprintf cuts a text longer than 31 characters instead of running past the buffer.
std::string fixed(double v, const char* format) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

std::string card_csv_text(const RaceData& race, double beta) {
    // Ranks afresh, so the order of race.dogs does not matter to the caller. From here on p and
    // ranked.odds are indexed in step with ranked.dogs.
    const RankedRace ranked = rank_race(race);
    const std::vector<double> p = dog_probabilities(ranked.dogs, beta);

    // Cut under the same has_result test as the rows below, so that header and rows have the same
    // width.
    std::vector<std::string> header(card_columns.begin(),
                                    card_columns.begin() + (race.has_result ? COLUMN_COUNT : FIRST_RESULT_COLUMN));
    header.insert(header.end(), card_ranked_columns.begin(), card_ranked_columns.end());
    std::string out;
    csv_write_row(out, header);
    for (std::size_t i = 0; i < ranked.dogs.size(); ++i) {
        DogRecord d = ranked.dogs[i];
        std::vector<std::string> row = {cp437_to_utf8(rtrim(race.track_name)), date_text(race.race_date),
                                        number_text(race.race_no), cp437_to_utf8(rtrim(race.comments))};
        for (std::size_t c = FIRST_DOG_COLUMN; c < FIRST_RESULT_COLUMN; ++c) {
            // The slot's pointers are tried in the order text, real, whole; when the first two are
            // null, whole must be set.
            const DogSlot v = columns[c].dog->in_record(d);
            // Text loses only its trailing blanks, since leading ones are part of the value; other
            // types are trimmed on both sides.
            const std::string& type = rules().field[c].type;
            if (!v.text)
                row.push_back(number_text(v.real ? *v.real : *v.whole));
            else if (type == "C")
                row.push_back(cp437_to_utf8(rtrim(*v.text)));
            else if (type == "D")
                row.push_back(date_text(*v.text));
            else
                row.push_back(trim(*v.text));
        }
        if (race.has_result) {
            row.push_back(std::to_string(d.result.finish));
            row.push_back(result_price_text(d.result.price));
            row.push_back(d.result.scratched ? "Y" : "N");
        }
        // The rank is the place in the order, counted from 1, so dogs with equal ratings still get
        // different numbers.
        row.push_back(std::to_string(i + 1));
        row.push_back(number_text(d.rating1));
        row.push_back(number_text(d.rating2));
        row.push_back(trim(ranked.odds[i]));
        row.push_back(trim(layoff_text(d, race.race_date, ranked.race_day)));
        row.push_back(class_letter(d));
        // no_probability is a marker and not a chance, so it becomes an empty cell; a fair price
        // that is not above zero does too.
        row.push_back(p[i] == no_probability ? std::string() : fixed(p[i], "%.4f"));
        const double price = fair_price(p[i]);
        row.push_back(price > 0 ? fixed(price, "%.2f") : std::string());
        csv_write_row(out, row);
    }
    return out;
}

CardFolder card_folder(const std::string& folder) {
    CardFolder f;
    // Keyed in upper case so a name is found in any spelling. Where two files differ only in case,
    // emplace keeps the first one listed.
    for (const std::string& name : matching_files(folder, std::string("*") + race_extension))
        f.present.emplace(upper(name), name);
    // "cards" becomes "cards/", while "cards/", "/" and the empty text stay as they are.
    f.prefix = folder == "." ? std::string() : (folder.empty() || folder.back() == '/' ? folder : folder + "/");
    return f;
}

RacePath card_race_path(const CardFolder& folder, const std::string& name) {
    auto found = folder.present.find(upper(name));
    // Uses the spelling found in the folder, so saving replaces that file and does not add a
    // second one that differs in case.
    RacePath p{folder.prefix + (found == folder.present.end() ? name : found->second), found != folder.present.end()};
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    // This also finds a file of exactly this name created after the folder was listed.
    if (!p.exists) p.exists = ::lstat(p.path.c_str(), &st) == 0;  // a folder or a link of the name
    return p;
}

// Returns one path per race, in the order of races.
std::vector<RacePath> card_race_paths(const std::string& folder, const std::vector<CardRace>& races) {
    const CardFolder f = card_folder(folder);
    std::vector<RacePath> paths;
    for (const CardRace& r : races) paths.push_back(card_race_path(f, r.name));
    return paths;
}

FileBytes card_race_file(const std::string& path, const CardRace& r) {
    return FileBytes{path, race_file_text(r.race)};
}
