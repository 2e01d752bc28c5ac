// Saving formula sets: the writer's 257 lines read back as the same set, for
// any set, and a saved file is what racecard scores with.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/formula.h"
#include "platform/dosfile.h"
#include "racefile/racefile.h"
#include "test_support.h"

namespace {

// Random formula sets: whole members over the 16-bit range, reals of every
// kind (small whole numbers, two decimals, any finite bit pattern), texts of
// any bytes but line ends (blanks at either end, commas, quotes, byte 129).
struct RandomSets {
    // The engine's own output is fixed by the standard, but the way a distribution turns it into a
    // range is not. A seed therefore repeats its sets with the same library and may give others
    // elsewhere.
    std::mt19937 rng;
    explicit RandomSets(unsigned seed) : rng(seed) {}

    // Both ends are included, so pick(0, 3) has four outcomes. The callers' case labels and array
    // indexes rely on this.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Draws are weighted: a quarter small values, a quarter exactly at a limit of the 16-bit
    // range, and half (cases 2 and 3) from the whole range. Drawing as int keeps each value in
    // range before the cast.
    int16_t whole() {
        switch (pick(0, 3)) {
            case 0:
                return static_cast<int16_t>(pick(-20, 60));
            case 1:
                return pick(0, 1) ? int16_t(32767) : int16_t(-32768);
            default:
                return static_cast<int16_t>(pick(-32768, 32767));
        }
    }

    // Two of the five outcomes, 3 and 4, reach the default branch, so about two fifths of the
    // values are arbitrary bit patterns. Every result is finite, because the writer refuses a set
    // that holds an infinity or a NaN.
    float real() {
        switch (pick(0, 4)) {
            case 0:
                return static_cast<float>(pick(-3, 3));
            case 1:
                return static_cast<float>(pick(-99999, 99999)) / 100.0f;
            case 2: {
                // Edges: the largest and smallest singles, digits that 7 places change.
                const float edge[] = {FLT_MAX,      -FLT_MAX,    FLT_MIN,
                                      FLT_TRUE_MIN, 0.1f,        -1e-7f,
                                      16777217.0f,  12345678.0f, std::nextafter(FLT_MAX, 0.0f)};
                // The upper bound is tied to the nine entries above: a tenth edge would not be
                // drawn until the 8 becomes 9.
                return edge[pick(0, 8)];
            }
            default: {
                // A pattern whose eight exponent bits are all ones is an infinity or a NaN. That
                // is about one draw in 256, so the loop rarely repeats. The bits are copied with
                // memcpy because reading them through a float pointer would break the aliasing
                // rules.
                for (;;) {
                    uint32_t bits = static_cast<uint32_t>(rng());
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    if (std::isfinite(f)) return f;
                }
            }
        }
    }

    // The result never exceeds max_len bytes and may be empty. Callers pass the field's own width,
    // since the writer refuses a longer name instead of cutting it.
    std::string text(int max_len) {
        std::string s;
        int n = pick(0, max_len);
        for (int i = 0; i < n; ++i) {
            char c;
            // Only the two line-end bytes are drawn again, as the writer refuses a text that holds
            // one. Byte 129 and the zero byte can both occur.
            do c = static_cast<char>(pick(0, 255));
            while (c == '\r' || c == '\n');
            s += c;
        }
        // The blanks are added before the cut, so a trailing one survives only where there is
        // room. With max_len 3, "abc" becomes "  abc " and is returned as "  a".
        if (pick(0, 3) == 0) s = "  " + s + " ";
        return s.substr(0, static_cast<std::size_t>(max_len));
    }

    // Arrays are filled from index 1. Element 0 keeps its initial value here and in the set the
    // parser starts from, so a comparison of whole sets is not upset by it. The comma expressions
    // run left to right, which keeps the order of draws fixed; a draw added or moved changes every
    // later value of that seed.
    FormulaSet set() {
        FormulaSet f;
        f.formula_stamp = pick(0, 1) ? "01-02-199912:34:56" : text(24);
        for (int k = 1; k <= 3; ++k) {
            // Two times in three the value is the usual 0 or 1, otherwise any finite real.
            f.yesno_in_use[k] = pick(0, 2) ? static_cast<float>(pick(0, 1)) : real();
            f.numeric_in_use[k] = pick(0, 2) ? static_cast<float>(pick(0, 1)) : real();
        }
        f.kennel_yes_add = whole(), f.kennel_yes_mult = real(), f.kennel_no_sub = whole(), f.kennel_no_mult = real();
        f.base_points = whole(), f.beaten_fav_add = whole(), f.beaten_fav_mult = real();
        for (int b = 1; b <= 8; ++b) f.box_mult[b] = real(), f.box_add[b] = whole();
        f.speed_baseline = whole(), f.speed_mult = real();
        for (int c = 1; c <= 7; ++c) f.class_race_points[c] = whole(), f.class_high_points[c] = whole();
        for (int k = 1; k <= 2; ++k) {
            f.class_down_gt[k] = whole(), f.class_down_add[k] = whole();
            f.class_up_gt[k] = whole(), f.class_up_sub[k] = whole();
        }
        f.time_weighting = pick(0, 1) ? (pick(0, 1) ? "Y" : "N") : text(3);
        for (int k = 1; k <= 4; ++k) f.time_weight[k] = real();
        f.male_add = whole(), f.female_add = whole();
        f.male_heavy_gt = whole(), f.male_heavy_add = whole(), f.male_light_lt = whole(), f.male_light_sub = whole();
        f.female_heavy_gt = whole(), f.female_heavy_add = whole(), f.female_light_lt = whole();
        f.female_light_sub = whole();
        f.turn_baseline = whole();
        for (int b = 1; b <= 8; ++b)
            for (int o = 0; o <= 3; ++o)
                for (int i = 0; i <= 3; ++i) f.inside_outside[b][o][i] = whole();
        for (int k = 1; k <= 3; ++k) {
            f.yesno_name[k] = text(21);
            f.yesno_add[k] = whole(), f.yesno_sub[k] = whole();
            f.yesno_mult_yes[k] = real(), f.yesno_mult_no[k] = real();
            f.numeric_name[k] = text(18);
            for (int r = 1; r <= 3; ++r)
                for (int j = 0; j < 3; ++j) f.numeric_range[k][r][j] = real();
        }
        // Derived on reading, in the reader's order.
        float total = 0;
        // Float addition depends on order, so a regrouped sum could differ from the reader's.
        // FLT_MAX + FLT_MAX - FLT_MAX, taken left to right, is infinity, while FLT_MAX - FLT_MAX +
        // FLT_MAX is FLT_MAX. An infinite total still equals itself, and as every addend is finite
        // the sum cannot become NaN.
        for (int k = 1; k <= 3; ++k) total = total + f.yesno_in_use[k];
        for (int k = 1; k <= 3; ++k) total = total + f.numeric_in_use[k];
        f.custom_total = total;
        return f;
    }
};

std::string description_of(RandomSets& g) {
    std::string d;
    do d = g.text(30);
    while (d.find('\x81') != std::string::npos);
    return d;
}

}  // namespace

// The writer's own check comes first, so a set it would refuse is reported with its reason and not
// as a mismatch. Parsing starts from a blank set, so a value lost on the way shows as a
// difference.
TEST(FormulaFileWriter, AnySetWrittenReadsBackTheSame) {
    RandomSets g(20240516);
    for (int n = 0; n < 3000; ++n) {
        const FormulaSet f = g.set();
        const std::string description = description_of(g);
        ASSERT_EQ(formula_write_problem(f, description), "") << n;
        std::vector<std::string> lines = formula_file_lines(f, description);
        ASSERT_EQ(lines.size(), 257u) << n;
        // The reader takes nothing from lines it does not read: extra lines change nothing.
        FormulaSet back = parse_formula(lines, "RANDOM.DML", FormulaSet{});
        ASSERT_TRUE(back == f) << "set " << n;
    }
}

// Takes the same round trip through a real file, with the description derived from the file's
// name.
TEST(FormulaFileWriter, SavedFilesReadBackTheSameAndKeepTheDefaultsBytes) {
    ScratchFolder here;
    RandomSets g(7);
    for (int n = 0; n < 200; ++n) {
        const FormulaSet f = g.set();
        std::string error;
        ASSERT_TRUE(write_formula_file("SAVED.DML", f, formula_description("SAVED.DML"), error)) << error;
        FormulaRead r = read_formula_checked("SAVED.DML");
        ASSERT_TRUE(r.set.has_value()) << r.error;
        ASSERT_TRUE(*r.set == f) << n;
    }
    // The default set saved gives the built-in file's own lines but line 1.
    std::string error;
    ASSERT_TRUE(write_formula_file("DEF.DML", default_formula_set(), formula_description("DEF.DML"), error));
    std::vector<std::string> saved = read_text_lines("DEF.DML"), builtin = WRITEDEF();
    ASSERT_EQ(saved.size(), builtin.size());
    // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
    // and the stamp begins with digits.
    EXPECT_EQ(saved[0],
              "DEF FORMULAS               \x81"
              "10-05-199323:36:48");
    for (std::size_t i = 1; i < saved.size(); ++i) EXPECT_EQ(saved[i], builtin[i]) << "line " << i + 1;
}

TEST(FormulaFileWriter, SetsTheFileCannotHoldAreRefusedAndTheOldFileStays) {
    ScratchFolder here;
    std::string error;
    ASSERT_TRUE(write_formula_file("KEEP.DML", default_formula_set(), "KEPT", error));
    const std::string before = read_file("KEEP.DML");
    // Each case spoils one thing in an otherwise valid set. The expected line is the one the
    // spoiled member is written to, for example 223 for yesno_name[2] and the last line, 257, for
    // numeric_range[3][3][2]. A bad description is reported without a line number.
    struct Case {
        const char* what;
        void (*change)(FormulaSet&);
        std::string description;
        std::string message;
    } cases[] = {
        {"name with a line end", [](FormulaSet& f) { f.yesno_name[2] = "TWO\r\nLINES"; }, "D",
         "KEEP.DML: line 223: the text holds a line break"},
        {"stamp with a line end", [](FormulaSet& f) { f.formula_stamp = "01-01-2000\n"; }, "D",
         "KEEP.DML: line 1: the text holds a line break"},
        {"name longer than the caption", [](FormulaSet& f) { f.numeric_name[1] = std::string(19, 'N'); }, "D",
         "KEEP.DML: line 228: the text is longer than its 18 characters"},
        {"infinite multiplier", [](FormulaSet& f) { f.speed_mult = INFINITY; }, "D",
         "KEEP.DML: line 39: the value is not a finite number"},
        {"not a number", [](FormulaSet& f) { f.numeric_range[3][3][2] = NAN; }, "D",
         "KEEP.DML: line 257: the value is not a finite number"},
        {"byte 129 in the description", [](FormulaSet&) {},
         "A\x81"
         "B",
         "KEEP.DML: the description holds a line break or byte 129"},
    };
    for (const auto& c : cases) {
        FormulaSet f = default_formula_set();
        c.change(f);
        // Without this, a refusal that set no message could pass on the text left by the case
        // before.
        error.clear();
        EXPECT_FALSE(write_formula_file("KEEP.DML", f, c.description, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        // Comparing bytes also catches a file that was truncated or partly rewritten before the
        // refusal.
        EXPECT_EQ(read_file("KEEP.DML"), before) << c.what;
    }
}

TEST(FormulaFileWriter, ReadingADamagedFileGivesTheReasonAndEndsNothing) {
    ScratchFolder here;
    std::vector<std::string> lines = WRITEDEF();
    lines[13] = "fifty";
    write_text_lines("BAD.DML", lines);
    struct Case {
        const char* path;
        std::string error;
    } cases[] = {
        {"BAD.DML", "BAD.DML: line 14: a number is due, found \"fifty\""},
        {"GONE.DML", "GONE.DML: cannot open for reading: No such file or directory"},
    };
    for (const auto& c : cases) {
        // The failure comes back in the result, so no fatal_message wrapper is needed here as it
        // is for READFORM.
        FormulaRead r = read_formula_checked(c.path);
        EXPECT_FALSE(r.set.has_value()) << c.path;
        EXPECT_EQ(r.error, c.error);
    }
}

// racecard scores the demonstration race with a saved set: its card is the
// one the rating gives for that set, and differs from the default card.
TEST(FormulaFileWriter, ASavedSetIsWhatRacecardScoresWith) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    FormulaSet f = default_formula_set();
    f.formula_stamp = "05-16-202410:11:12";
    f.base_points = 61;
    f.box_add[1] = 9;
    f.speed_mult = 0.75f;
    f.inside_outside[3][1][2] = 13;
    f.yesno_in_use[1] = 1;
    // The reader derives this total from the in-use values, here a single 1. Left at 0, the set in
    // memory would differ from the one racecard reads back.
    f.custom_total = 1;
    f.yesno_name[1] = "EARLY SPEED";
    f.yesno_add[1] = 7;
    f.yesno_sub[1] = 2;
    std::string error;
    ASSERT_TRUE(write_formula_file("MINE.DML", f, formula_description("MINE.DML"), error)) << error;

    const RaceData race = read_race_file("Y930823E.RA2");
    // The expected card comes from the set in memory, not from MINE.DML, so an error in writing or
    // in reading the file shows up as a different card.
    const std::vector<std::string> expected = card_lines(scored_race(race, f, false));
    const std::vector<std::string> plain = card_lines(scored_race(race, default_formula_set(), false));
    // If both cards were equal, a racecard that ignored --formula would pass too.
    ASSERT_NE(expected, plain);

    std::string binary = std::string(BINARY_DIR) + "/racecard";
    // The quotes keep a build path with blanks in one piece. The files are named without a folder,
    // so the command must run in the folder where the test wrote them.
    std::string cmd = "'" + binary + "' --formula MINE.DML Y930823E.RA2 > card.out 2> card.err";
    int rc = std::system(cmd.c_str());
    // system returns a wait status, and its exit code means something only if the process ended by
    // itself.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << read_file("card.err");
    std::string want;
    // Every line, the last included, ends in a single line feed, and the whole output must match
    // byte for byte.
    for (const auto& l : expected) want += l + "\n";
    EXPECT_EQ(read_file("card.out"), want);
}
