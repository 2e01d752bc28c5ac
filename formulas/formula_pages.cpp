// The nine pages of the formula editor and the fields bound to the members
// of the formula set being edited.
#include "formula_pages.h"

#include <cstdio>

#include "../forms/fields.h"
#include "../runtime/numtext.h"

namespace {

// The ranges of the values, chosen from the default set and the rating
// rules (the "Formula editor" section of docs/user-guide.md lists them).
constexpr double POINTS_LO = -99, POINTS_HI = 99;   // points added or subtracted
constexpr double MULT_LO = 0.01, MULT_HI = 9.99;    // multipliers of the whole score
// Lower end 0, not MULT_LO: the help of these fields offers both 0 and 1 as values that change
// nothing, so 0 must stay typeable.
constexpr double CUSTOM_MULT_LO = 0;                // custom yes/no multipliers: 0 means "no change"
constexpr double GRID_LO = -99, GRID_HI = 99;       // inside/outside points
constexpr double CLASS_LO = 0, CLASS_HI = 999;      // class points and class steps
// In the "###" picture a minus sign takes one of the three columns, so -99 is the lowest whole
// number that fits while 999 is the highest.
constexpr double CUSTOM_LO = -99, CUSTOM_HI = 999;  // a custom number's range: the dog form's field
constexpr double UNIT_LO = -9.99, UNIT_HI = 99.99;  // points per unit of a custom number

// Keeps the member's address, so the field reads and writes the formula set itself. The overload
// is chosen by the member's type: an int16_t comes here and sets `whole`, a float goes to the next
// one and sets `real`. Other types do not compile, because the reference is not const.
PageField number(int16_t& member, const char* picture, double lo, double hi, std::string h1, std::string h2) {
    PageField f;
    f.kind = ValueKind::Whole;
    f.picture = picture;
    f.len = static_cast<int16_t>(f.picture.size());
    f.minimum = lo, f.maximum = hi;
    f.whole = &member;
    f.help[0] = std::move(h1), f.help[1] = std::move(h2);
    return f;
}

PageField number(float& member, const char* picture, double lo, double hi, std::string h1, std::string h2) {
    PageField f;
    f.kind = ValueKind::Real;
    f.picture = picture;
    // The decimal point counts as a column: "#.##" gives a length of 4 and "##.##" one of 5, and
    // Row::field moves on by that length.
    f.len = static_cast<int16_t>(f.picture.size());
    f.minimum = lo, f.maximum = hi;
    f.real = &member;
    f.help[0] = std::move(h1), f.help[1] = std::move(h2);
    return f;
}

// A yes/no answer held in a float, so `real` is bound although the field takes a letter. The range
// stays unset; field_record and field_help do not read it for this kind.
PageField flag(float& member, std::string h1, std::string h2) {
    PageField f;
    f.kind = ValueKind::Flag;
    f.picture = "U";
    f.len = 1;
    f.real = &member;
    f.help[0] = std::move(h1), f.help[1] = std::move(h2);
    return f;
}

PageField letter(std::string& member, std::string h1, std::string h2) {
    PageField f;
    f.kind = ValueKind::Letter;
    f.picture = "U";
    f.len = 1;
    f.text = &member;
    f.help[0] = std::move(h1), f.help[1] = std::move(h2);
    return f;
}

// `len` is used twice: as the width on the page and, in store_field, as the length of the stored
// text. Changing it for a name therefore also changes what is kept in the formula set.
PageField name(std::string& member, int16_t len, std::string h1, std::string h2) {
    PageField f;
    f.kind = ValueKind::Text;
    f.picture = std::string(len, 'X');
    f.len = len;
    f.text = &member;
    f.help[0] = std::move(h1), f.help[1] = std::move(h2);
    return f;
}

// Places texts and fields along one row of a page.
struct Row {
    FormulaPage& page;
    int16_t row;
    // The column where the next field goes. text() and field() move it on; a new Row starts again
    // at 4.
    int16_t col = 4;

    // A text from column c on; the next item follows one blank after it.
    Row& text(int c, const std::string& t, char role = 'c') {
        page.texts.push_back({row, static_cast<int16_t>(c), t, role, nullptr, 0});
        // A text 5 columns wide at column 10 fills 10 to 14, column 15 stays blank and `col`
        // becomes 16.
        col = static_cast<int16_t>(c + utf8_width(t) + 1);
        return *this;
    }
    // A caption ending in column `end`; the next field starts one blank after it.
    Row& caption(int end, const std::string& t, char role = 'c') {
        // Counts back from the last column: "to" with `end` 29 starts at 28, and text() then
        // leaves `col` at 31, which is `end` + 2.
        text(end - utf8_width(t) + 1, t, role);
        return *this;
    }
    // Places the field at the current column and moves it into the page. The order of these calls
    // is the order in page.fields, whatever the rows and columns. A 3-column field at 40 leaves
    // `col` at 44.
    Row& field(PageField f) {
        f.row = row;
        f.col = col;
        col = static_cast<int16_t>(col + f.len + 1);
        page.fields.push_back(std::move(f));
        return *this;
    }
    Row& field_at(int c, PageField f) {
        col = static_cast<int16_t>(c);
        return field(std::move(f));
    }
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): a letter
    // stored in two bytes counts as 1. With t.size() instead, such a text would push the next item
    // too far right.
    static int utf8_width(const std::string& t) {
        int n = 0;
        for (unsigned char c : t)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    }
};

std::string nth(int k) {
    static const char* const names[] = {"", "1st", "2nd", "3rd", "4th"};
    return names[k];
}

// Index 0 is blank so that the index is the class number, as in class_race_points and
// class_high_points: 1 is AA, 7 is Maiden.
const char* const class_name[8] = {"", "AA", "A", "B", "C", "D", "E", "Maiden"};

FormulaPage general_page(FormulaSet& f) {
    FormulaPage p;
    p.title = "GENERAL POINTS";
    p.subtitle = "Base points; kennel, favourite, speed, turn, sex and weight factors";
    Row{p, 4}
        .caption(38, "Base points, every dog starts with:")
        .field(number(f.base_points, "###", 0, 999, "The points every dog starts with,",
                      "before any factor is added or subtracted."));
    // Rows 6 to 8 use the same caption ends, 28 and 44, so their fields line up: the points at 30
    // to 32, the multiplier at 46 to 49.
    Row{p, 6}
        .caption(28, "Top kennel Y:  add")
        .field(number(f.kennel_yes_add, "###", POINTS_LO, POINTS_HI, "Points added when the dog's kennel is",
                      "in the top 4 at this track (Top Kennel Y)."))
        .caption(44, "multiplier")
        .field(number(f.kennel_yes_mult, "#.##", MULT_LO, MULT_HI, "The whole score is multiplied by this",
                      "when the dog's Top Kennel answer is Y. 1 changes nothing."));
    Row{p, 7}
        .caption(28, "Top kennel N:  subtract")
        .field(number(f.kennel_no_sub, "###", POINTS_LO, POINTS_HI, "Points subtracted when the dog's",
                      "Top Kennel answer is N."))
        .caption(44, "multiplier")
        .field(number(f.kennel_no_mult, "#.##", MULT_LO, MULT_HI, "The whole score is multiplied by this",
                      "when the dog's Top Kennel answer is N. 1 changes nothing."));
    Row{p, 8}
        .caption(28, "Beaten favourite:  add")
        .field(number(f.beaten_fav_add, "###", POINTS_LO, POINTS_HI, "Points added when the dog was the",
                      "odds favourite of its last race and did not win."))
        .caption(44, "multiplier")
        .field(number(f.beaten_fav_mult, "#.##", MULT_LO, MULT_HI, "The whole score of a beaten favourite",
                      "is multiplied by this. 1 changes nothing."));
    Row{p, 10}
        .caption(28, "Speed baseline (seconds):")
        .field(number(f.speed_baseline, "##", 20, 99, "The time from which the dog's time is",
                      "subtracted: each whole second under it scores."))
        .caption(60, "points per second under it:")
        .field(number(f.speed_mult, "##.##", 0, 99.99, "Points for each whole second the dog's time",
                      "is under the speed baseline."));
    Row{p, 11}
        .caption(28, "Turn baseline:")
        .field(number(f.turn_baseline, "##", 0, 99, "The turn points are this baseline less the",
                      "sum of the dog's three best turn positions."))
        .text(34, "less the sum of the three best turn positions", 'd');
    // The five members must come in by reference: number() keeps their addresses, and parameters
    // taken by value would leave the fields pointing at locals that are gone after the call.
    auto sex_row = [&](int16_t row, const char* who, int16_t& add, int16_t& heavy_gt, int16_t& heavy_add,
                       int16_t& light_lt, int16_t& light_sub) {
        const std::string a = std::string("a ") + who;
        // The caption follows the row number while the help follows `who`: 13 gives "Male:", any
        // other row "Female:". Moving the male line to another row needs a change here too.
        Row{p, row}
            .caption(14, std::string(row == 13 ? "Male:" : "Female:") + "  add")
            .field(number(add, "###", POINTS_LO, POINTS_HI, "Points for " + a + " dog.",
                          "They count in the first rating only."))
            .caption(24, "over")
            .field(number(heavy_gt, "##", 0, 99, "The weight (lb) above which " + a, "dog scores the heavy points."))
            .caption(35, "lb add")
            .field(number(heavy_add, "###", POINTS_LO, POINTS_HI, "Points added for " + a + " dog heavier",
                          "than the weight before them (first rating only)."))
            .caption(46, "under")
            .field(number(light_lt, "##", 0, 99, "The weight (lb) below which " + a, "dog loses the light points."))
            .caption(61, "lb subtract")
            .field(number(light_sub, "###", POINTS_LO, POINTS_HI, "Points subtracted for " + a + " dog lighter",
                          "than the weight before them (first rating only)."));
    };
    // The five members have the same type, so two of them swapped here would still compile, and
    // the fields would edit the wrong values under the right captions.
    sex_row(13, "male", f.male_add, f.male_heavy_gt, f.male_heavy_add, f.male_light_lt, f.male_light_sub);
    sex_row(14, "female", f.female_add, f.female_heavy_gt, f.female_heavy_add, f.female_light_lt, f.female_light_sub);
    return p;
}

FormulaPage boxes_page(FormulaSet& f) {
    FormulaPage p;
    p.title = "BOXES AND TIMES";
    p.subtitle = "Points and multipliers by starting box; how the recent times count";
    Row heads{p, 4};
    heads.caption(17, "Starting box:", 'd');
    // Each box number over the units digit of its points.
    for (int b = 1; b <= 8; ++b) heads.text(21 + 7 * (b - 1), std::to_string(b), 'h');
    Row add{p, 5};
    add.caption(17, "Points added:");
    Row mult{p, 6};
    mult.caption(17, "Multiplier:");
    // Fields in reading order: the points of boxes 1-8, then their multipliers.
    for (int b = 1; b <= 8; ++b) {
        const std::string box = "box " + std::to_string(b);
        add.field_at(19 + 7 * (b - 1), number(f.box_add[b], "###", POINTS_LO, POINTS_HI,
                                              "Points added for a dog starting from " + box + ".", ""));
    }
    for (int b = 1; b <= 8; ++b) {
        const std::string box = "box " + std::to_string(b);
        // Steps of 7 columns leave room for the four-column multipliers: box 1 has 19 to 22, box 2
        // starts at 26, and box 8 ends at 71.
        mult.field_at(19 + 7 * (b - 1),
                      number(f.box_mult[b], "#.##", MULT_LO, MULT_HI, "The whole score of a dog starting from " + box,
                             "is multiplied by this. 1 changes nothing."));
    }
    Row{p, 9}
        .caption(52, "Average the four recent times with weights (Y/N):")
        .field(letter(f.time_weighting, "Y: the four recent times are averaged with the weights below.",
                      "N: only the most recent time counts; the dog form skips the others."));
    Row{p, 10}.text(6, "N: only the most recent time counts; the dog form skips the older ones.", 'd');
    Row w{p, 12};
    w.caption(29, "Weights, most recent first:", 'd');
    for (int k = 1; k <= 4; ++k)
        w.caption(33 + 10 * (k - 1), nth(k))
            .field(number(f.time_weight[k], "#.##", 0, 9.99, "The weight of the " + nth(k) + " most recent time",
                          "in the average (used only when averaging is Y)."));
    return p;
}

FormulaPage classes_page(FormulaSet& f) {
    FormulaPage p;
    p.title = "CLASSES";
    p.subtitle = "Points of each class, and the class factor of a drop or a rise in class";
    Row heads{p, 4};
    for (int c = 1; c <= 7; ++c) heads.text(33 + 6 * (c - 1), std::to_string(c) + " " + class_name[c], 'h');
    Row race{p, 5};
    race.caption(31, "Points, class of this race:");
    Row high{p, 6};
    high.caption(31, "Points, highest class raced:");
    for (int c = 1; c <= 7; ++c) {
        const std::string cls = std::string("class ") + std::to_string(c) + " (" + class_name[c] + ")";
        race.field_at(33 + 6 * (c - 1), number(f.class_race_points[c], "###", CLASS_LO, CLASS_HI,
                                               "The points of " + cls + " as the class of this",
                                               "race; the class factor uses the difference only."));
    }
    // A loop of its own keeps the seven points of the row above together in p.fields, ahead of
    // these seven; one loop for both rows would mix them by column.
    for (int c = 1; c <= 7; ++c) {
        const std::string cls = std::string("class ") + std::to_string(c) + " (" + class_name[c] + ")";
        high.field_at(33 + 6 * (c - 1), number(f.class_high_points[c], "###", CLASS_LO, CLASS_HI,
                                               "The points of " + cls + " as the highest class",
                                               "the dog has raced; compared with this race's."));
    }
    Row{p, 8}.text(4, "Class drop: this race is a lower class than the highest the dog has raced", 'd');
    Row{p, 12}.text(4, "Class rise: this race is a higher class than the highest the dog has raced", 'd');
    for (int k = 1; k <= 2; ++k) {
        const std::string step = std::to_string(k) + ":";
        const std::string later = k == 2 ? " Step 2 wins over step 1." : "";
        // The cast is required: the sum is an int, and braces do not allow narrowing it to the
        // int16_t `row`.
        Row{p, static_cast<int16_t>(8 + k)}
            .caption(36, step + " points differ by more than")
            .field(number(f.class_down_gt[k], "###", CLASS_LO, CLASS_HI,
                          "Class drop step " + std::to_string(k) + ": the difference of the class",
                          "points must be greater than this." + later))
            .caption(62, "the class factor is")
            .field(number(f.class_down_add[k], "###", POINTS_LO, POINTS_HI,
                          "Class drop step " + std::to_string(k) + ": the class factor's points",
                          "when the difference is greater than the step." + later));
        Row{p, static_cast<int16_t>(12 + k)}
            .caption(36, step + " points differ by more than")
            .field(number(f.class_up_gt[k], "###", CLASS_LO, CLASS_HI,
                          "Class rise step " + std::to_string(k) + ": the difference of the class",
                          "points must be greater than this." + later))
            .caption(62, "subtract")
            .field(number(f.class_up_sub[k], "###", POINTS_LO, POINTS_HI,
                          "Class rise step " + std::to_string(k) + ": the points subtracted",
                          "when the difference is greater than the step." + later));
    }
    return p;
}

// Puts two neighbouring boxes on one page, 16 fields each. `first_box` + 1 must still be a box, so
// 7 is the last value that formula_pages passes.
FormulaPage grid_page(FormulaSet& f, int first_box) {
    FormulaPage p;
    p.title = "INSIDE/OUTSIDE, BOXES " + std::to_string(first_box) + " AND " + std::to_string(first_box + 1);
    p.subtitle = "Points by the comments of the last six races: outside or wide, inside or rail";
    for (int n = 0; n < 2; ++n) {
        const int b = first_box + n;
        // A block is a heading row and four rows of fields, then a blank row: rows 4 to 8 for the
        // first box, 10 to 14 for the second.
        const int16_t top = static_cast<int16_t>(4 + 6 * n);
        Row heads{p, top};
        heads.text(4, "Box " + std::to_string(b), 'h').caption(33, "Times inside or rail:", 'd');
        for (int i = 0; i <= 3; ++i) heads.text(37 + 8 * i, i == 3 ? "3+" : std::to_string(i), 'h');
        for (int o = 0; o <= 3; ++o) {
            Row r{p, static_cast<int16_t>(top + 1 + o)};
            r.caption(33, o == 0 ? "Times outside or wide:  0" : (o == 3 ? "3+" : std::to_string(o)));
            for (int i = 0; i <= 3; ++i) {
                const auto count = [](int c) { return c == 3 ? std::string("3 or more") : std::to_string(c); };
                // The index order is box, times outside, times inside, so the table's row gives
                // the second index and its column the third. With `o` and `i` exchanged the page
                // would look the same but store the points mirrored.
                r.field_at(36 + 8 * i,
                           number(f.inside_outside[b][o][i], "###", GRID_LO, GRID_HI,
                                  "Box " + std::to_string(b) + ": points for " + count(o) + " times outside or wide",
                                  "and " + count(i) + " times inside or rail in the last six races."));
            }
        }
    }
    return p;
}

FormulaPage custom_page(FormulaSet& f) {
    FormulaPage p;
    p.title = "CUSTOM VARIABLES";
    p.subtitle = "The custom variables in use, their captions, and the yes/no points";
    Row heads{p, 4};
    heads.text(13, "Use", 'd').text(18, "Dog form caption", 'd').text(41, "Y: add", 'd');
    heads.text(48, "N: sub.", 'd').text(57, "Y: mult.", 'd').text(67, "N: mult.", 'd');
    // The variable number is the array index, from 1, and also sets the row: 4 + k gives rows 5 to
    // 7. The 21-column caption fills 18 to 38, clear of the points at 42.
    for (int k = 1; k <= 3; ++k) {
        const std::string var = "yes/no variable " + std::to_string(k);
        Row{p, static_cast<int16_t>(4 + k)}
            .text(3, "Yes/No " + std::to_string(k), 'h')
            .field_at(14, flag(f.yesno_in_use[k], "Y: custom " + var + " is in use; its answer on the",
                               "dog form counts in the first rating. N: not used."))
            .field_at(
                18, name(f.yesno_name[k], 21, "The caption of custom " + var, "beside its Y/N field on the dog form."))
            .field_at(42, number(f.yesno_add[k], "###", POINTS_LO, POINTS_HI,
                                 "Points added when the dog's answer to custom", var + " is Y."))
            .field_at(49, number(f.yesno_sub[k], "###", POINTS_LO, POINTS_HI,
                                 "Points subtracted when the dog's answer to custom", var + " is N."))
            .field_at(58, number(f.yesno_mult_yes[k], "#.##", CUSTOM_MULT_LO, MULT_HI,
                                 "The score is multiplied by this when the answer to " + var,
                                 "is Y. 0 or 1 changes nothing."))
            .field_at(68, number(f.yesno_mult_no[k], "#.##", CUSTOM_MULT_LO, MULT_HI,
                                 "The score is multiplied by this when the answer to " + var,
                                 "is N. 0 or 1 changes nothing."));
    }
    Row{p, 9}.text(3, "Numeric variables (their ranges and points are on the next page):", 'd');
    Row{p, 10}.text(13, "Use", 'd').text(18, "Dog form caption", 'd');
    // The caption length of 18 has to agree with the width given to the live name in ranges_page;
    // if only this one grew, longer names would be cut there.
    for (int k = 1; k <= 3; ++k) {
        const std::string var = "numeric variable " + std::to_string(k);
        Row{p, static_cast<int16_t>(10 + k)}
            .text(3, "Numeric " + std::to_string(k), 'h')
            .field_at(14, flag(f.numeric_in_use[k], "Y: custom " + var + " is in use; the dog's",
                               "number counts in the first rating. N: not used."))
            .field_at(18, name(f.numeric_name[k], 18, "The caption of custom " + var,
                               "beside its number field on the dog form."));
    }
    Row{p, 15}.text(3, "Variables in use count in the first rating; the second never includes them.", 'd');
    return p;
}

// Binds three numbers for each range of each numeric variable. Blocks of four rows, a name and its
// three ranges, start at rows 4, 8 and 12 and follow each other without a gap.
FormulaPage ranges_page(FormulaSet& f) {
    FormulaPage p;
    p.title = "CUSTOM NUMERIC RANGES";
    p.subtitle = "Points per unit of a custom number, by the range its value falls in";
    for (int k = 1; k <= 3; ++k) {
        const int16_t top = static_cast<int16_t>(4 + 4 * (k - 1));
        p.texts.push_back({top, 3, "Numeric " + std::to_string(k) + ":", 'h', nullptr, 0});
        // Pushed directly because Row::text() makes fixed texts only. This one points to the name
        // in the set, so a caption changed on the custom page shows here without building the
        // pages again.
        p.texts.push_back({top, 15, "", 'c', &f.numeric_name[k], 18});
        // The first two indexes count from 1, the last from 0: 0 is the lowest value, 1 the
        // highest, 2 the points per unit.
        for (int r = 1; r <= 3; ++r) {
            const std::string range = "Numeric variable " + std::to_string(k) + ", range " + std::to_string(r);
            Row{p, static_cast<int16_t>(top + r)}
                .caption(20, "Range " + std::to_string(r) + ":  from")
                .field(number(f.numeric_range[k][r][0], "###", CUSTOM_LO, CUSTOM_HI,
                              range + ": the lowest value in it.",
                              r == 1 ? "The dog's value is raised to it when lower." : ""))
                .caption(29, "to")
                .field(number(f.numeric_range[k][r][1], "###", CUSTOM_LO, CUSTOM_HI,
                              range + ": the highest value in it.",
                              r == 3 ? "The dog's value is cut to it when higher." : ""))
                .caption(66, "points per unit of the value:")
                .field(number(f.numeric_range[k][r][2], "##.##", UNIT_LO, UNIT_HI,
                              range + ": the points are the dog's value times this.",
                              "A value in two ranges takes the later range's points."));
        }
    }
    return p;
}

// "%.6g" drops trailing zeros and a bare decimal point: 99.0 gives "99" and 0.01 gives "0.01". A
// whole bound of more than six digits would come out in exponent form.
std::string bound_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

int literal_count(const std::string& picture) {
    int n = 0;
    for (char c : picture)
        if (!is_placeholder(c)) ++n;
    return n;
}

}  // namespace

// Three pages, four grids and two custom pages make the nine. Fields and live texts point into
// `set`, not into the pages, so the returned vector may be moved or copied while `set` stays where
// it is.
std::vector<FormulaPage> formula_pages(FormulaSet& set) {
    std::vector<FormulaPage> pages;
    pages.push_back(general_page(set));
    pages.push_back(boxes_page(set));
    pages.push_back(classes_page(set));
    for (int b = 1; b <= 7; b += 2) pages.push_back(grid_page(set, b));
    pages.push_back(custom_page(set));
    pages.push_back(ranges_page(set));
    return pages;
}

// The base points field, for example, gives 40,4,3,"N","###",0,999,0,7 and then its literal count.
// Flag and Letter share the type "Y", since they differ only in the member behind them.
std::string field_record(const PageField& f) {
    const bool numeric = f.kind == ValueKind::Whole || f.kind == ValueKind::Real;
    const char* type = numeric ? "N" : (f.kind == ValueKind::Text ? "C" : "Y");
    std::string r = std::to_string(f.col) + "," + std::to_string(f.row) + "," + std::to_string(f.len) + ",\"" + type +
                    "\",\"" + f.picture + "\",";
    // A field without a range still needs both commas, or the later entries would move up: a
    // yes/no field reads "U",,,0,7 and then the count.
    if (numeric)
        r += bound_text(f.minimum) + "," + bound_text(f.maximum);
    else
        r += ",";
    return r + ",0,7," + std::to_string(literal_count(f.picture));
}

// Follows the one pointer that belongs to the kind. The other two are null, so kind and pointer
// must match, as the builder functions above see to.
std::string field_text(const PageField& f) {
    switch (f.kind) {
        case ValueKind::Whole:
            return num_text(*f.whole);
        case ValueKind::Real:
            return num_text(*f.real);
        case ValueKind::Text:
            return *f.text;
        // Any value above 0 counts as yes: 0.5 shows as Y, and store_field then writes it back as
        // exactly 1.
        case ValueKind::Flag:
            return *f.real > 0 ? "Y" : "N";
        case ValueKind::Letter:
            return *f.text == "Y" ? "Y" : "N";
    }
    return "";
}

// Writes through the field's pointer into the bound formula set; the field can be const because
// the pointer itself does not change. The text is not compared with `minimum` and `maximum` here,
// so the range has to be kept before the call.
void store_field(const PageField& f, const std::string& text) {
    switch (f.kind) {
        case ValueKind::Whole:
            *f.whole = cint(num_value(text));
            break;
        case ValueKind::Real:
            *f.real = sng(num_value(text));
            break;
        case ValueKind::Text:
            *f.text = fixed_text(text, static_cast<std::size_t>(f.len));
            break;
        // Only the exact text "Y" is a yes; an empty text or a lower-case "y" stores 0.
        case ValueKind::Flag:
            *f.real = text == "Y" ? 1.0f : 0.0f;
            break;
        case ValueKind::Letter:
            *f.text = text == "Y" ? "Y" : "N";
            break;
    }
}

// Gives three lines for each kind, even when the second stored line is empty. The speed baseline's
// last line is "Range: 20 to 99.", that of a 21-column caption "Up to 21 characters."
std::vector<std::string> field_help(const PageField& f) {
    std::string takes;
    switch (f.kind) {
        case ValueKind::Whole:
        case ValueKind::Real:
            takes = "Range: " + bound_text(f.minimum) + " to " + bound_text(f.maximum) + ".";
            break;
        case ValueKind::Text:
            takes = "Up to " + std::to_string(f.len) + " characters.";
            break;
        case ValueKind::Flag:
        case ValueKind::Letter:
            takes = "Type 'Y' or 'N'.";
            break;
    }
    return {f.help[0], f.help[1], takes};
}
