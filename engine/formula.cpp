#include "formula.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/safefile.h"
#include "../runtime/excerpt.h"
#include "../runtime/numtext.h"

const char* const startup_formula_file = "SHARWARE.DML";
const char* const built_in_set_name = "(built-in)";

std::string formula_set_name(std::string_view file) {
    return upper(std::string(file)) == startup_formula_file ? built_in_set_name : std::string(file);
}

namespace {

// The layout of a formula file, line by line, bound to the members of one
// formula set.  The writer and the reader both walk it, so the two can never
// disagree about which line holds which member.
enum class Kind { Stamp, Label, Text, Values };
enum class Sep { Single, Comma, Zones };  // how the numbers of a value line are written

// One number's place in a formula set. The slot() overloads set exactly one of the two pointers,
// and value_line and parse_formula choose the number's type by which one is not null.
struct Slot {
    float* real = nullptr;
    int16_t* whole = nullptr;
};

// The numbers of one value line (four at most), kept in the line itself.
struct Slots {
    Slot at[4];
    std::size_t count = 0;
    Slots() = default;
    // Items past the fourth are dropped without a sign, so a line that needs five numbers needs a
    // larger array here and in Items, which also keeps four.
    Slots(std::initializer_list<Slot> list) {
        for (const Slot& s : list)
            if (count < 4) at[count++] = s;
    }
    std::size_t size() const { return count; }
    const Slot& operator[](std::size_t i) const { return at[i]; }
    const Slot* begin() const { return at; }
    const Slot* end() const { return at + count; }
};

// The text and slot pointers lead into the FormulaSet given to layout(), not into a copy: that set
// must stay alive and in place for as long as its lines are used.
struct Line {
    Kind kind;
    std::string label;
    std::string* text = nullptr;
    Slots slots;
    Sep sep = Sep::Single;
    std::size_t width = 0;  // of a text line the reader cuts to its field; 0: taken whole
};

Slot slot(float& v) {
    return Slot{&v, nullptr};
}
Slot slot(int16_t& v) {
    return Slot{nullptr, &v};
}

std::vector<Line> layout(FormulaSet& f) {
    std::vector<Line> L;
    // 257 is the full count of lines pushed below; parse_formula takes the length it demands from
    // the vector's size, so adding or removing a line here changes which files are accepted.
    L.reserve(257);
    auto label = [&](const std::string& t) { L.push_back({Kind::Label, t, nullptr, {}, Sep::Single}); };
    auto text = [&](std::string& s, std::size_t width = 0) {
        L.push_back({Kind::Text, "", &s, {}, Sep::Single, width});
    };
    // The member's own type picks the slot() overload, so a float is bound as a real and an
    // int16_t as a whole number; a member of another type does not compile.
    auto value = [&](auto& v) { L.push_back({Kind::Values, "", nullptr, {slot(v)}, Sep::Single}); };
    auto values = [&](Slots s, Sep sep) { L.push_back({Kind::Values, "", nullptr, s, sep}); };

    L.push_back({Kind::Stamp, "", &f.formula_stamp, {}, Sep::Single});
    for (int k = 1; k <= 3; ++k) value(f.yesno_in_use[k]);
    for (int k = 1; k <= 3; ++k) value(f.numeric_in_use[k]);
    label("TOP TRAINER ADD/SUBTRACT");
    value(f.kennel_yes_add);
    value(f.kennel_yes_mult);
    value(f.kennel_no_sub);
    value(f.kennel_no_mult);
    label("Base Points");
    value(f.base_points);
    label("Beaten Favorite");
    value(f.beaten_fav_add);
    value(f.beaten_fav_mult);
    label("Box Multiplier");
    for (int b = 1; b <= 8; ++b) value(f.box_mult[b]);
    label("Box Addition");
    for (int b = 1; b <= 8; ++b) value(f.box_add[b]);
    label("Speed Baseline");
    value(f.speed_baseline);
    label("Speed Multiplier");
    value(f.speed_mult);
    label("Class This Race (7)");
    for (int c = 1; c <= 7; ++c) value(f.class_race_points[c]);
    label("High Class (7)");
    for (int c = 1; c <= 7; ++c) value(f.class_high_points[c]);
    label("Class Down GT/ADD");
    // Each pair shares a line, the threshold first and its points second. The separator matters to
    // the writer alone, since the reader takes commas and blanks alike.
    for (int k = 1; k <= 2; ++k) values({slot(f.class_down_gt[k]), slot(f.class_down_add[k])}, Sep::Comma);
    label("Class UP GT/SUBTRACT");
    for (int k = 1; k <= 2; ++k) values({slot(f.class_up_gt[k]), slot(f.class_up_sub[k])}, Sep::Zones);
    label("Weighted/Average Times");
    text(f.time_weighting);
    for (int k = 1; k <= 4; ++k) value(f.time_weight[k]);
    label("Add/Subtract for Male");
    value(f.male_add);
    label("Add/Subtract for Female");
    value(f.female_add);
    label("If Male GT/LT then ADD/SUB");
    value(f.male_heavy_gt);
    value(f.male_heavy_add);
    value(f.male_light_lt);
    value(f.male_light_sub);
    label("If Female GT/LT then ADD/SUB");
    value(f.female_heavy_gt);
    value(f.female_heavy_add);
    value(f.female_light_lt);
    value(f.female_light_sub);
    // An empty label still takes up a line of the file. Labels are passed over by position when
    // read, so leaving this one out would shift every number after it.
    label("");
    value(f.turn_baseline);
    for (int b = 1; b <= 8; ++b) {
        label("Box " + std::to_string(b) + " Inside/Outside");
        for (int o = 0; o <= 3; ++o)
            for (int i = 0; i <= 3; ++i) value(f.inside_outside[b][o][i]);
    }
    label("YES/NO Variables");
    for (int k = 1; k <= 3; ++k) {
        text(f.yesno_name[k], 21);  // the caption's width on the dog form
        values({slot(f.yesno_add[k]), slot(f.yesno_sub[k]), slot(f.yesno_mult_yes[k]), slot(f.yesno_mult_no[k])},
               Sep::Comma);
    }
    label("Numeric Variables");
    for (int k = 1; k <= 3; ++k) {
        text(f.numeric_name[k], 18);
        for (int r = 1; r <= 3; ++r)
            for (int j = 0; j < 3; ++j) value(f.numeric_range[k][r][j]);
    }
    return L;
}

// A number as the file holds it: the run-time's form with up to 7 digits,
// or, for a real that 7 digits would change, the fewest digits (9, or 17
// next to the largest single) that read back the same single-precision
// value within the reader's range.
std::string file_number(double value) {
    std::string s = num_text(value);
    if (!std::isfinite(value)) return s;
    // Applies the same FLT_MAX limit as parse_formula, so a form that it would refuse is not
    // chosen. The largest single in 9 digits, 3.40282347E+38, lies just above FLT_MAX and fails
    // here, which is why 17 digits are tried next.
    auto reads_back = [&](const std::string& t) {
        double back;
        return number_text(t, back) && std::fabs(back) <= FLT_MAX && sng(back) == sng(value);
    };
    if (reads_back(s)) return s;
    // One third as a single is about 0.333333343; seven digits, .3333333, read back as a
    // neighbouring single, while nine digits give the same one again.
    for (int digits : {9, 17}) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*G", digits, value);
        // %G writes no place for a plus sign, so a blank is put before a number that is not
        // negative, to keep the sign position.
        s = buf[0] == '-' ? std::string(buf) : " " + std::string(buf);
        if (reads_back(s)) break;
    }
    return s;
}

// A value line as the original's PRINT # wrote it: each number with its
// sign position; single values end in a blank, comma lists have none, and
// print zones are 14 columns wide.
std::string value_line(const Line& line) {
    std::string s;
    for (std::size_t j = 0; j < line.slots.size(); ++j) {
        // A whole number's digits always read back; a real's may need more.
        const Slot& slot = line.slots[j];
        std::string v = slot.whole ? num_text(*slot.whole) : file_number(*slot.real);
        switch (line.sep) {
            case Sep::Single:
                s += v + " ";
                break;
            case Sep::Comma:
                s += (j ? "," : "") + v;
                break;
            case Sep::Zones:
                s += v + " ";
                // Pads to the next multiple of 14, and nothing follows the last number. With 1 and
                // 10, the 3 characters of " 1 " grow to 14 and the second number's sign position
                // is column 15; text already 14 long would go on to 28.
                if (j + 1 < line.slots.size()) s.resize((s.size() / 14 + 1) * 14, ' ');
                break;
        }
    }
    return s;
}

// Takes the set by value because layout() binds to members that can be changed; the lines point
// into this copy, which lives until the text is built.
std::vector<std::string> formula_lines(FormulaSet f, const std::string& description) {
    std::vector<std::string> out;
    for (const Line& line : layout(f)) {
        switch (line.kind) {
            case Kind::Stamp:
                // Byte 129 parts the description from the stamp. The reader splits at the first
                // one, so the description must not hold that byte itself.
                out.push_back(description + '\x81' + *line.text);
                break;
            case Kind::Label:
                out.push_back(line.label);
                break;
            case Kind::Text:
                out.push_back(*line.text);
                break;
            case Kind::Values:
                out.push_back(value_line(line));
                break;
        }
    }
    return out;
}

// The built-in defaults.
FormulaSet default_values() {
    // Members not assigned below, such as the in-use numbers and the numeric ranges, keep what a
    // new FormulaSet holds. custom_total is not set here either: parse_formula works it out.
    FormulaSet f;
    f.formula_stamp = "10-05-199323:36:48";
    f.kennel_yes_add = 5;
    f.kennel_yes_mult = 1;
    f.kennel_no_sub = 0;
    f.kennel_no_mult = 1;
    f.base_points = 50;
    f.beaten_fav_add = 5;
    f.beaten_fav_mult = 1;
    // Boxes count from 1, so entry 0 is only a filler; the class table and the grid below start
    // with one for the same reason.
    const int16_t box_add[9] = {0, 5, 5, 0, 0, 0, 0, 3, 3};
    for (int b = 1; b <= 8; ++b) {
        f.box_mult[b] = 1;
        f.box_add[b] = box_add[b];
    }
    f.speed_baseline = 46;
    f.speed_mult = .5f;
    const int16_t class_points[8] = {0, 50, 40, 35, 30, 25, 20, 30};
    for (int c = 1; c <= 7; ++c) f.class_race_points[c] = f.class_high_points[c] = class_points[c];
    f.class_down_gt[1] = 4, f.class_down_add[1] = 10;
    f.class_down_gt[2] = 5, f.class_down_add[2] = 25;
    f.class_up_gt[1] = 0, f.class_up_sub[1] = 10;
    f.class_up_gt[2] = 1, f.class_up_sub[2] = 10;
    f.time_weighting = "N";
    for (int k = 1; k <= 4; ++k) f.time_weight[k] = 1;
    f.male_add = 4;
    f.female_add = 0;
    f.male_heavy_gt = 60, f.male_heavy_add = 4, f.male_light_lt = 55, f.male_light_sub = 2;
    f.female_heavy_gt = 60, f.female_heavy_add = 2, f.female_light_lt = 52, f.female_light_sub = 2;
    f.turn_baseline = 24;
    // [box][outside 0..3][inside 0..3]
    const int16_t grid[9][4][4] = {
        {},
        {{0, 12, 20, 20}, {-6, 0, 6, 6}, {-12, -12, 0, 6}, {-12, -12, -6, 0}},
        {{0, 12, 20, 20}, {-6, 0, 6, 6}, {-12, -12, 0, 6}, {-12, -12, -6, 0}},
        {{0, 12, 15, 15}, {-4, 0, 4, 12}, {-10, -4, 0, 4}, {-10, -10, -4, 0}},
        {{0, 8, 12, 12}, {-4, 0, 4, 8}, {-8, -4, 0, 4}, {-12, -8, -4, 0}},
        {{0, -4, -8, -12}, {4, 0, -4, -8}, {12, 4, 0, -4}, {12, 12, 8, 0}},
        {{0, 0, -10, -10}, {10, 0, -5, -8}, {15, 5, 0, 0}, {15, 15, 8, 0}},
        {{0, -8, 0, -18}, {10, 0, 0, -18}, {18, 18, 0, -18}, {18, 18, 18, 0}},
        {{0, -8, 0, -18}, {10, 0, 0, -18}, {18, 18, 0, 18}, {18, 18, 18, 0}},
    };
    for (int b = 1; b <= 8; ++b)
        for (int o = 0; o <= 3; ++o)
            for (int i = 0; i <= 3; ++i) f.inside_outside[b][o][i] = grid[b][o][i];
    // Blanks fill the names to 21 and 18 characters, the widths layout() gives these text lines; a
    // longer name would be cut when read back.
    for (int k = 1; k <= 3; ++k) {
        f.yesno_name[k] = "NOT USED" + std::string(13, ' ');
        f.numeric_name[k] = "NOT USED" + std::string(10, ' ');
    }
    return f;
}

[[noreturn]] void bad_line(std::string_view name, std::size_t line, const std::string& reason) {
    fatal(std::string(name) + ": line " + std::to_string(line) + ": " + reason);
}

// The items of a value line: numbers separated by commas, blanks or both.
// The first four are kept; all are counted.
struct Items {
    // These are views into the line given to items(), so they hold only while that string lives.
    // An index must be below 4 as well as below count.
    std::string_view first[4];
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return first[i]; }
};

// A run of separators counts as one, so an empty place between commas is not an item: "5,,7" gives
// two items, 5 and 7, and the 7 becomes the second number.
Items items(std::string_view s) {
    Items out;
    std::size_t i = 0;
    auto sep = [&](char c) { return c == ',' || c == ' ' || c == '\t'; };
    while (i < s.size()) {
        while (i < s.size() && sep(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !sep(s[i])) ++i;
        if (i > start) {
            if (out.count < 4) out.first[out.count] = s.substr(start, i - start);
            ++out.count;
        }
    }
    return out;
}

}  // namespace

// Returns the default file's text and writes nothing to disk. The description is 16 characters and
// 11 blanks, the same 27 that formula_description pads to.
std::vector<std::string> WRITEDEF() {
    return formula_lines(default_values(), "DEFAULT FORMULAS" + std::string(11, ' '));
}

// Reads strictly by position: label lines are not compared, and numbers or lines beyond those due
// are ignored. The work is done on a copy of `previous`, so a line that fails leaves the caller's
// set as it was.
FormulaSet parse_formula(const std::vector<std::string>& lines, std::string_view name, const FormulaSet& previous) {
    FormulaSet f = previous;  // every member is replaced; only the stamp may stay
    std::vector<Line> L = layout(f);
    for (std::size_t n = 0; n < L.size(); ++n) {
        const Line& line = L[n];
        if (n >= lines.size())
            bad_line(name, n + 1, "the file ends early (a formula file has " + std::to_string(L.size()) + " lines)");
        const std::string& s = lines[n];
        switch (line.kind) {
            case Kind::Stamp: {
                auto p = s.find('\x81');
                // Without byte 129 in the first line there is no stamp to take, and the one from
                // `previous` stays.
                if (p != std::string::npos) *line.text = s.substr(p + 1);
                break;
            }
            case Kind::Label:
                break;
            case Kind::Text:
                *line.text = line.width && s.size() > line.width ? s.substr(0, line.width) : s;
                break;
            case Kind::Values: {
                auto found = items(s);
                for (std::size_t j = 0; j < line.slots.size(); ++j) {
                    if (j >= found.size()) {
                        std::size_t due = line.slots.size();
                        bad_line(name, n + 1,
                                 due == 1
                                     ? std::string("a number is due, the line is empty")
                                     : std::to_string(due) + " numbers are due, found " + std::to_string(found.size()));
                    }
                    double v;
                    if (!number_text(found[j], v))
                        bad_line(name, n + 1, "a number is due, found " + quoted_excerpt(found[j]));
                    if (line.slots[j].real) {
                        // Tested as a double, before the conversion to single, so a number beyond
                        // the single range is reported with its text instead of being stored.
                        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
                            bad_line(name, n + 1, "the number is too large, found " + quoted_excerpt(found[j]));
                        *line.slots[j].real = sng(v);
                    } else {
                        // The range is tested after rounding, with halves going to the even
                        // neighbour: 32767.5 becomes 32768 and is refused, while -32768.5 becomes
                        // -32768 and is accepted.
                        const double rounded = round_half_even(v);
                        if (!std::isfinite(v) || !(rounded >= -32768 && rounded <= 32767))
                            bad_line(name, n + 1,
                                     "a number from -32768 to 32767 is due, found " + quoted_excerpt(found[j]));
                        *line.slots[j].whole = cint(v);
                    }
                }
                break;
            }
        }
    }
    // The total is not a line of the file, so it is summed from the six in-use numbers once all of
    // them have been read.
    float total = 0;
    for (int k = 1; k <= 3; ++k) total = total + f.yesno_in_use[k];
    for (int k = 1; k <= 3; ++k) total = total + f.numeric_in_use[k];
    f.custom_total = total;
    return f;
}

FormulaSet default_formula_set() {
    return parse_formula(WRITEDEF(), startup_formula_file, FormulaSet{});
}

FormulaSet read_formula_file(const std::string& path) {
    return parse_formula(read_text_lines(path), path, FormulaSet{});
}

std::vector<std::string> formula_file_lines(const FormulaSet& formula_set, const std::string& description) {
    return formula_lines(formula_set, description);
}

// Names the first thing that would stop the set from reading back as it is, or returns "" when
// there is none. A line break would push later members onto wrong lines, an overlong name would be
// cut, and an infinite or NaN real would be refused. Line numbers are those of the file to be
// written.
std::string formula_write_problem(const FormulaSet& formula_set, const std::string& description) {
    auto breaks_line = [](const std::string& t) { return t.find_first_of("\r\n") != std::string::npos; };
    if (breaks_line(description) || description.find('\x81') != std::string::npos)
        return "the description holds a line break or byte 129";
    FormulaSet f = formula_set;
    std::vector<Line> L = layout(f);
    for (std::size_t n = 0; n < L.size(); ++n) {
        const Line& line = L[n];
        if (line.text && breaks_line(*line.text))
            return "line " + std::to_string(n + 1) + ": the text holds a line break";
        if (line.text && line.width && line.text->size() > line.width)
            return "line " + std::to_string(n + 1) + ": the text is longer than its " + std::to_string(line.width) +
                   " characters";
        for (const Slot& s : line.slots)
            if (s.real && !std::isfinite(*s.real))
                return "line " + std::to_string(n + 1) + ": the value is not a finite number";
    }
    return "";
}

std::string formula_save_name_refusal(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = upper(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    for (const char* own : {"SHARWARE.DML", "FORMULA.CFG"})
        if (name == own) return std::string(own == std::string_view("FORMULA.CFG") ? "formula.cfg" : own) +
                                " is the start-up's own file.";
    return "";
}

bool write_formula_file(const std::string& path, const FormulaSet& formula_set, const std::string& description,
                        std::string& error) {
    if (std::string refused = formula_save_name_refusal(path); !refused.empty()) {
        error = path + ": not saved: " + refused;
        return false;
    }
    std::string problem = formula_write_problem(formula_set, description);
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    const Result<Done> written = write_file_atomic(path, text_file_bytes(formula_lines(formula_set, description)));
    if (!written) error = written.error;
    return written.ok();
}

// On a FatalError the set stays empty and the error holds the message; callers test `set` to tell
// the two outcomes apart. Other exceptions pass through.
FormulaRead read_formula_checked(const std::string& path) {
    FormulaRead out;
    try {
        out.set = read_formula_file(path);
    } catch (const FatalError& e) {
        out.error = e.what();
    }
    return out;
}

// Drops the part from the last dot on; a name without a dot is kept whole. "fast.dml" gives "FAST
// FORMULAS" and 14 blanks. The resize also cuts: beyond 18 characters of name, the end of "
// FORMULAS" is lost.
std::string formula_description(const std::string& file_name) {
    std::string base = file_name.substr(0, file_name.rfind('.'));
    std::string d = upper(base) + " FORMULAS";
    d.resize(27, ' ');
    return d;
}

void read_formula_path(const std::string& path) {
    // The assignment happens only after the parse has succeeded, so a damaged file leaves the
    // formula in use unchanged. Passing that formula as `previous` keeps its stamp when the file
    // has none.
    formula = parse_formula(read_text_lines(path), path, formula);
}

void READFORM(std::string_view name) {
    read_formula_path(dos_path(name));
}

void load_default_formula() {
    formula_file = startup_formula_file;
    // Only ever this spelling: the first start in a folder clears away
    // others (shell/startup), so no start lists the folder for it.
    const std::string path = path_in(".", formula_file);
    // Read back and deleted at once: written in place where nothing has the
    // name, and not worth waiting for the disk.
    const Result<Done> written = write_transient_file(path, text_file_bytes(WRITEDEF()));
    if (!written) fatal(written.error);
    try {
        read_formula_path(path);
    } catch (...) {
        try {
            delete_file(path);
        } catch (const FatalError&) {
            // the reading error is the one to report
        }
        throw;
    }
    delete_file(path);
}

// Local time as date and time with nothing between them, the form of the default stamp:
// "10-05-1993" and "23:36:48" run together. tm counts months from 0 and years from 1900, hence the
// additions.
std::string formula_stamp_text(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char text[80];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d%02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

FolderFormula folder_active_formula(const std::string& folder) {
    FolderFormula out{default_formula_set(), startup_formula_file, ""};
    const std::string settings = path_in(folder, "formula.cfg");
    const Result<std::string> bytes = read_file_bounded(settings, FILE_READ_LIMIT);
    if (!bytes) return out;
    const std::string name = trim(bytes->substr(0, bytes->find_first_of("\r\n")));
    if (name.empty()) return out;
    if (upper(name) == startup_formula_file) {
        out.warning = settings + ": " + name + ": the start-up's own file, not a saved set; the default set is used";
        return out;
    }
    FormulaRead r = read_formula_checked(resolve_in(folder, name));
    if (!r.set) {
        out.warning = settings + ": " + r.error + "; the default set is used";
        return out;
    }
    out.set = *r.set;
    out.file = name;
    return out;
}
