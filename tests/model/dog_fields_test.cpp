// The dog's one table against the formats that depend on it: the items of a
// race file in their order, the dog form's field numbers (the screen images
// place the fields by them), and the copies between the dog record and the
// working dog.
#include "model/dog_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/form_tables.h"
#include "model/race_layout.h"

namespace {

// One expected row. A number of 0 marks an item that stands alone, and 1 and up count the items
// that share a name. The width is compared for texts only, the limits for numbers only. The last
// member gives the address an item must point to within a given record.
struct FileItem {
    const char* what;
    int number;
    ItemKind kind;
    std::size_t width;
    double low, high;
    const void* (*member)(const DogRecord&);
};

// A lambda that captures nothing converts to the plain function pointer in FileItem. The argument
// is pasted in after the dot, so an element such as times[1] works as well as a plain member.
#define AT(m) [](const DogRecord& d) -> const void* { return &d.m; }

// The order of the rows is itself under test: item k of dog_items is compared with row k, so an
// item moved or inserted fails from that place on.
TEST(DogFields, TheRaceFileCarriesTheDogsItemsInThisOrder) {
    using enum ItemKind;
    const FileItem expected[] = {
        {"the name", 0, Text, 29, 0, 0, AT(dog_name)},
        {"the sex", 0, Text, 1, 0, 0, AT(sex)},
        {"the weight", 0, Real, 0, -9, 99, AT(weight)},
        {"time", 1, Real, 0, -9.99, 99.99, AT(times[1])},
        {"time", 2, Real, 0, -9.99, 99.99, AT(times[2])},
        {"time", 3, Real, 0, -9.99, 99.99, AT(times[3])},
        {"time", 4, Real, 0, -9.99, 99.99, AT(times[4])},
        {"the high class", 0, Real, 0, 0, 9, AT(high_class)},
        {"the race class", 0, Real, 0, 0, 9, AT(race_class)},
        {"the box", 0, Whole, 0, 0, 9, AT(box)},
        {"the inside count", 0, Whole, 0, 0, 9, AT(inside_count)},
        {"the outside count", 0, Whole, 0, 0, 9, AT(outside_count)},
        {"turn", 1, Whole, 0, 0, 9, AT(turns[1])},
        {"turn", 2, Whole, 0, 0, 9, AT(turns[2])},
        {"turn", 3, Whole, 0, 0, 9, AT(turns[3])},
        {"turn", 4, Whole, 0, 0, 9, AT(turns[4])},
        {"the beaten favourite answer", 0, Text, 1, 0, 0, AT(beaten_fav)},
        {"the top kennel answer", 0, Text, 1, 0, 0, AT(top_kennel)},
        {"the last race date", 0, Text, 8, 0, 0, AT(last_raced)},
        {"the shipper answer", 0, Text, 1, 0, 0, AT(shipper)},
        {"rating", 1, Real, 0, -32768, 32767, AT(rating1)},
        {"rating", 2, Real, 0, -32768, 32767, AT(rating2)},
        {"the odds", 0, Text, 4, 0, 0, AT(odds_text)},
        {"custom answer", 1, Text, 1, 0, 0, AT(custom_yn[1])},
        {"custom answer", 2, Text, 1, 0, 0, AT(custom_yn[2])},
        {"custom answer", 3, Text, 1, 0, 0, AT(custom_yn[3])},
        {"custom number", 1, Whole, 0, -99, 999, AT(custom_num[1])},
        {"custom number", 2, Whole, 0, -99, 999, AT(custom_num[2])},
        {"custom number", 3, Whole, 0, -99, 999, AT(custom_num[3])},
    };
    DogRecord d;
    const auto items = dog_items(d);
    // This has to stop the test, because the loop runs over the items and indexes the expected
    // rows with the same k: a longer list would read past the array.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t k = 0; k < items.size(); ++k) {
        const FileItem& e = expected[k];
        const RaceItem& i = items[k];
        SCOPED_TRACE("item " + std::to_string(k + 1) + ": " + e.what + " " + std::to_string(e.number));
        EXPECT_STREQ(i.field, e.what);
        EXPECT_EQ(i.number, e.number);
        // A wrong kind ends the test here, since the kind decides below whether the width or the
        // limits are compared.
        ASSERT_EQ(i.kind, e.kind);
        // Takes the first pointer that is set, text before real, and falls back to whole. For the
        // box, text and real have to be null so that its whole pointer is the one compared. The
        // casts give the three pointer types one type for the conditional.
        const void* at = i.text   ? static_cast<const void*>(i.text)
                         : i.real ? static_cast<const void*>(i.real)
                                  : static_cast<const void*>(i.whole);
        // Addresses are compared, not values, because members of a new record can hold equal
        // values. The inside and outside counts share kind and limits, so if their pointers were
        // swapped only this line would fail.
        EXPECT_EQ(at, e.member(d));
        if (e.kind == Text) {
            EXPECT_EQ(i.width, e.width);
            EXPECT_EQ(i.quoted, k == 0);  // only the name is always quoted
        } else {
            EXPECT_DOUBLE_EQ(i.low, e.low);
            EXPECT_DOUBLE_EQ(i.high, e.high);
        }
    }
}

#undef AT

TEST(DogFields, TheDogFormsFieldNumbers) {
    using namespace dog_field;
    // Only the first field of a run is listed, and the next entry fixes its length: TIME_1 at 4
    // and HIGH_CLASS at 8 leave 4 to 7 for the four times. CUSTOM_NUM_1 at 24 and COUNT at 26
    // leave 24 to 26 for the three numbers, so COUNT is also the last field's number.
    const std::pair<int16_t, int> cases[] = {
        {NAME, 1},        {SEX, 2},      {WEIGHT, 3},       {TIME_1, 4},        {HIGH_CLASS, 8},  {RACE_CLASS, 9},
        {BOX, 10},        {INSIDE, 11},  {OUTSIDE, 12},     {TURN_1, 13},       {BEATEN_FAV, 17}, {TOP_KENNEL, 18},
        {LAST_RACED, 19}, {SHIPPER, 20}, {CUSTOM_YN_1, 21}, {CUSTOM_NUM_1, 24}, {COUNT, 26},
    };
    for (const auto& [field, number] : cases) EXPECT_EQ(field, number);
    // The form's field k is the k-th record of its table, and the ratings
    // and the odds are on no form.
    EXPECT_EQ(dog_field_table().size(), 26u);
    EXPECT_EQ(dog_form_rows().size(), 26u);
    // The same record text: string literals need not share one address across files.
    for (std::size_t k = 0; k < dog_form_rows().size(); ++k) EXPECT_STREQ(dog_field_table()[k], dog_form_rows()[k]->form);
    // Form fields count from 1, so 0 is free to mean that a column has no field on the form.
    for (const char* file_only : {"rating1", "rating2", "odds"}) EXPECT_EQ(dog_form_field(file_only), 0) << file_only;
}

TEST(DogFields, ANewDogStartsWithTheFormsValues) {
    WorkingDog w;
    w.rating1 = 7;  // no form field: left alone
    // The starting values go in through set_working_value, the same call that takes typed texts in
    // the next test, so this also shows that each row's initial value converts to its member.
    for (const DogField* f : dog_form_rows()) set_working_value(w, *f, f->initial);
    EXPECT_EQ(w.dog_name, "");
    EXPECT_EQ(w.sex, "M");
    EXPECT_EQ(w.weight, 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(w.times[k], 30.0f) << k;
        EXPECT_EQ(w.turns[k], 1) << k;
    }
    EXPECT_EQ(w.high_class, 1);
    EXPECT_EQ(w.race_class, 1);
    EXPECT_EQ(w.box, 1);
    EXPECT_EQ(w.inside_count, 0);
    EXPECT_EQ(w.outside_count, 0);
    EXPECT_EQ(w.beaten_fav, "N");
    EXPECT_EQ(w.top_kennel, "N");
    EXPECT_EQ(w.last_raced, "10/01/93");
    EXPECT_EQ(w.shipper, "N");
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(w.custom_yn[k], "N") << k;
        EXPECT_EQ(w.custom_num[k], 0) << k;
    }
    EXPECT_EQ(w.rating1, 7);
}

// Each text is taken into a new working dog and turned back into text. Weight becomes a whole
// number on the way: 62.5 lies midway between 62 and 63 and goes to the even 62, while 63.5 goes
// to 64. Numbers come back with a leading blank where a minus would stand, as " 7" and "-99" show.
TEST(DogFields, FormTextsBecomeWorkingValuesAndBack) {
    struct Case {
        const char* column;
        const char* typed;
        const char* shown;  // the field's text made from the value taken
    };
    const Case cases[] = {
        {"name", "Velvet Rocket", "Velvet Rocket"},
        {"weight", "62.5", " 62"},  // a whole number, the half to the even one
        {"weight", "63.5", " 64"},
        {"time2", "29.87", " 29.87"},  // a real, single precision
        {"turn3", "7", " 7"},
        {"custom_num1", "-99", "-99"},
        {"last_raced", "02/29/92", "02/29/92"},
    };
    for (const Case& c : cases) {
        const DogField* row = nullptr;
        // A row may have no column name, so the pointer is tested before a std::string is built
        // from it; building one from null is undefined.
        for (const DogField& f : dog_fields)
            if (f.column && std::string(f.column) == c.column) row = &f;
        ASSERT_NE(row, nullptr) << c.column;
        WorkingDog w;
        set_working_value(w, *row, c.typed);
        EXPECT_EQ(working_value_text(w, *row), c.shown) << c.column << " " << c.typed;
    }
}

TEST(DogFields, TheRecordPadsTextsAndTheWorkingCopyRoundsReals) {
    WorkingDog w;
    w.dog_name = "Ace";
    w.sex = "F";
    w.weight = 61;
    w.times[1] = 29.5f;
    w.high_class = 3;
    w.race_class = 4;
    w.turns[4] = 6;
    w.last_raced = "01/02/93";
    w.custom_yn[2] = "Y";
    w.custom_num[3] = -12;
    w.rating1 = 120;
    w.rating2 = -4;
    // Deliberately different from the "3-1 " expected after storing, so a copy of this text would
    // be noticed.
    w.odds_text = "9-2 ";
    const DogRecord r = stored_record(w);
    // The name fills its 29 characters: three letters and 26 blanks.
    EXPECT_EQ(r.dog_name, "Ace" + std::string(26, ' '));
    EXPECT_EQ(r.sex, "F");
    EXPECT_EQ(r.beaten_fav, " ");  // an empty answer is one blank
    EXPECT_EQ(r.last_raced, "01/02/93");
    EXPECT_EQ(r.weight, 61.0f);
    EXPECT_EQ(r.times[1], 29.5f);
    EXPECT_EQ(r.high_class, 3.0f);
    EXPECT_EQ(r.race_class, 4.0f);
    EXPECT_EQ(r.turns[4], 6);
    EXPECT_EQ(r.custom_yn[2], "Y");
    EXPECT_EQ(r.custom_num[3], -12);
    EXPECT_EQ(r.rating1, 120.0f);
    EXPECT_EQ(r.rating2, -4.0f);
    EXPECT_EQ(r.odds_text, "3-1 ");  // the stored odds text, not the working dog's
    EXPECT_EQ(r.scored_flag, 1);

    // Halves fit the record's reals but not the working dog's whole numbers. 62.5 and 2.5 must go
    // down to 62 and 2, 3.5 and 99.5 up to 4 and 100, so neither cutting off nor always rounding
    // up would pass. The time stays a real and keeps its 29.5.
    DogRecord from_file = r;
    from_file.weight = 62.5f;
    from_file.high_class = 2.5f;
    from_file.race_class = 3.5f;
    from_file.rating1 = 99.5f;
    const WorkingDog back = working_copy(from_file);
    EXPECT_EQ(back.dog_name, r.dog_name);  // texts as the record holds them
    EXPECT_EQ(back.weight, 62);
    EXPECT_EQ(back.high_class, 2);
    EXPECT_EQ(back.race_class, 4);
    EXPECT_EQ(back.rating1, 100);
    EXPECT_EQ(back.times[1], 29.5f);
    EXPECT_EQ(back.custom_num[3], -12);
    EXPECT_EQ(back.odds_text, "");  // not carried
}

}  // namespace
