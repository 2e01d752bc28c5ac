// The race file's layout and the forms a race is typed into agree: each text
// of the file is cut to the width of its form field, and each number's
// bounds are what its field's picture can show, which hold the form's own
// minimum and maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forms/fields.h"
#include "model/race_layout.h"
#include "raceform/forms.h"

namespace {

// The lowest and highest value a number picture shows: "##.##" -9.99 to
// 99.99, "###" -99 to 999, "#" 0 to 9 (one position holds no sign and digit).
std::pair<double, double> picture_bounds(const std::string& picture) {
    const std::size_t point = picture.find('.');
    const int whole = static_cast<int>(point == std::string::npos ? picture.size() : point);
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(picture.size() - point - 1);
    const double step = std::pow(10.0, -decimals);
    const double high = std::pow(10.0, whole) - step;
    const double low = whole >= 2 ? -(std::pow(10.0, whole - 1) - step) : 0;
    return {low, high};
}

void expect_item_fits_field(const RaceItem& item, int field) {
    SCOPED_TRACE(std::string(item.field) + " " + std::to_string(item.number) + ", field " + std::to_string(field));
    if (item.kind == ItemKind::Real || item.kind == ItemKind::Whole) {
        ASSERT_EQ(form.type_code[field], "N");
        const auto [low, high] = picture_bounds(form.picture[field]);
        EXPECT_NEAR(item.low, low, 1e-9);
        EXPECT_NEAR(item.high, high, 1e-9);
        EXPECT_LE(item.low, form.minimum[field]);
        if (form.maximum[field] != 0) {
            EXPECT_GE(item.high, form.maximum[field]);
        }
    } else {
        EXPECT_EQ(item.width, static_cast<std::size_t>(form.length[field]));
    }
}

}  // namespace

TEST(RaceLayoutAndForms, TheRaceHeaderItemsFitTheRaceForm) {
    form_reset_all();
    SETRACEF(1);
    READFLDS();
    RaceData r;
    const auto items = header_items(r);
    ASSERT_EQ(items.size(), 4u);
    for (int k = 0; k < 4; ++k) expect_item_fits_field(items[static_cast<std::size_t>(k)], k + 1);
}

TEST(RaceLayoutAndForms, TheDogItemsFitTheDogForm) {
    form_reset_all();
    SETDOGF(1);
    READFLDS();
    // The dog form's field of each item in file order; 0 for the ratings and
    // the odds, which no form field holds.
    const int field_of[DOG_ITEMS] = {1,  2,  3,  4,  5,  6, 7, 8, 9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 0, 0, 0, 21, 22, 23, 24, 25, 26};
    DogRecord d;
    const auto items = dog_items(d);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(DOG_ITEMS));
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (field_of[k]) {
            expect_item_fits_field(items[k], field_of[k]);
            continue;
        }
        // The ratings hold what the rating computation gives, a 16-bit integer.
        if (items[k].kind == ItemKind::Real) {
            EXPECT_EQ(items[k].low, -32768);
            EXPECT_EQ(items[k].high, 32767);
        } else {
            EXPECT_EQ(items[k].width, 4u);  // the odds text
        }
    }
}
