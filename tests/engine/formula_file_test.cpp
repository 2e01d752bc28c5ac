// Formula files as a round trip: random formula sets written by the writer
// and read back by the reader are the same sets, in memory and through a
// file on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/formula.h"
#include "platform/dosfile.h"
#include "test_support.h"

namespace {

struct RandomSets {
    std::mt19937 rng{20260611};

    int16_t whole() {
        switch (rng() % 4) {
            case 0:
                return static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768);  // anything
            case 1:
                return static_cast<int16_t>(static_cast<int>(rng() % 199) - 99);  // the editor's points
            default:
                return static_cast<int16_t>(static_cast<int>(rng() % 21) - 10);
        }
    }

    // A real as files hold them: a decimal of up to six significant digits
    // (the writer's seven digits carry it exactly), small or large.
    float real() {
        if (rng() % 8 == 0) return 0.0f;
        const long mantissa = static_cast<long>(rng() % 1999999) - 999999;
        const int exponent = static_cast<int>(rng() % 13) - 8;  // 1e-8 .. 1e4 times the mantissa
        const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
        return std::strtof(text.c_str(), nullptr);
    }

    // Any bytes but the line ends; blanks at both ends kept.
    std::string text(std::size_t max_len) {
        std::string s(rng() % (max_len + 1), ' ');
        for (char& c : s) {
            do c = static_cast<char>(1 + rng() % 255);
            while (c == '\r' || c == '\n');
        }
        return s;
    }

    FormulaSet set() {
        FormulaSet f;
        f.formula_stamp = rng() % 4 ? "12-31-202523:59:59" : text(20);
        for (int k = 1; k <= 3; ++k) f.yesno_in_use[k] = real(), f.numeric_in_use[k] = real();
        f.kennel_yes_add = whole(), f.kennel_yes_mult = real(), f.kennel_no_sub = whole(), f.kennel_no_mult = real();
        f.base_points = whole();
        f.beaten_fav_add = whole(), f.beaten_fav_mult = real();
        for (int b = 1; b <= 8; ++b) f.box_mult[b] = real(), f.box_add[b] = whole();
        f.speed_baseline = whole(), f.speed_mult = real();
        for (int c = 1; c <= 7; ++c) f.class_race_points[c] = whole(), f.class_high_points[c] = whole();
        for (int k = 1; k <= 2; ++k) {
            f.class_down_gt[k] = whole(), f.class_down_add[k] = whole();
            f.class_up_gt[k] = whole(), f.class_up_sub[k] = whole();
        }
        f.time_weighting = rng() % 2 ? (rng() % 2 ? "Y" : "N") : text(3);
        for (int k = 1; k <= 4; ++k) f.time_weight[k] = real();
        f.male_add = whole(), f.female_add = whole();
        f.male_heavy_gt = whole(), f.male_heavy_add = whole(), f.male_light_lt = whole(), f.male_light_sub = whole();
        f.female_heavy_gt = whole(), f.female_heavy_add = whole(), f.female_light_lt = whole();
        f.female_light_sub = whole();
        f.turn_baseline = whole();
        for (auto& box : f.inside_outside)
            for (auto& row : box)
                for (int16_t& cell : row) cell = whole();
        for (int k = 1; k <= 3; ++k) {
            f.yesno_name[k] = text(30);
            f.yesno_add[k] = whole(), f.yesno_sub[k] = whole();
            f.yesno_mult_yes[k] = real(), f.yesno_mult_no[k] = real();
            f.numeric_name[k] = text(30);
            for (int r = 1; r <= 3; ++r)
                for (float& v : f.numeric_range[k][r]) v = real();
        }
        // Box 0 and the unused first entries are not in the file.
        for (auto& row : f.inside_outside[0])
            for (int16_t& cell : row) cell = 0;
        // The reader derives the total of the in-use values, in file order.
        float total = 0;
        for (int k = 1; k <= 3; ++k) total = total + f.yesno_in_use[k];
        for (int k = 1; k <= 3; ++k) total = total + f.numeric_in_use[k];
        f.custom_total = total;
        return f;
    }
};

TEST(FormulaFileRoundTrip, RandomSetsReadBackAsTheSameSets) {
    RandomSets random;
    for (int n = 0; n < 3000; ++n) {
        const FormulaSet f = random.set();
        const std::vector<std::string> lines = formula_file_lines(f, "RANDOM SET " + std::to_string(n));
        ASSERT_EQ(lines.size(), 257u);
        const FormulaSet back = parse_formula(lines, "RANDOM.DML", FormulaSet{});
        ASSERT_EQ(back, f) << "set " << n;
        // Written again, the same lines.
        ASSERT_EQ(formula_file_lines(back, "RANDOM SET " + std::to_string(n)), lines) << "set " << n;
    }
}

TEST(FormulaFileRoundTrip, RandomSetsSurviveAFileOnDisk) {
    ScratchFolder scratch;
    RandomSets random;
    for (int n = 0; n < 200; ++n) {
        const FormulaSet f = random.set();
        write_text_lines("RANDOM.DML", formula_file_lines(f, "ON DISK"));
        ASSERT_EQ(read_formula_file("RANDOM.DML"), f) << "set " << n;
    }
}

}  // namespace
