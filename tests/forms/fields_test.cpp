// Field tables and value normalisation.
#include "forms_fixture.h"

namespace {

// Holds the expected field tables of the race, dog and order forms and compares them with what the
// set-up routines and READFLDS put into the shared form. Each FieldDef row describes one field,
// and its place in the table gives the field number, counted from 1. The later tests set a value
// after READFLDS and let FMTFLDS normalise and draw it. As form is global, a test that goes
// through several forms resets it in between.
struct FieldDef {
    int column, row, length;
    const char* type;
    std::string picture;
    float minimum, maximum;
    int literals;
};

// The number in each name is the length of the picture, which has to equal the length of the
// field. They stand before the tables because objects in a file are initialised from top to
// bottom.
const std::string U34(34, 'U'), U56(56, 'U'), U29(29, 'U'), U14(14, 'U');

// Date limits are written as year, month, day: 870101 is 01/01/1987 and 791231 is 12/31/2079. The
// maximum is therefore the smaller number, and the two cannot be compared directly.
const FieldDef race_fields[] = {
    {21, 9, 34, "C", U34, 0, 0, 0},
    {21, 11, 8, "D", "88/88/88", 870101, 791231, 2},
    {41, 11, 2, "N", "##", 0, 99, 0},
    {16, 13, 56, "C", U56, 0, 0, 0},
};

// The editor tests address these rows by number: the four times are fields 4 to 7, the first class
// field is 8, the date is 19 and the signed numbers are 24 to 26.
const FieldDef dog_fields[] = {
    {50, 2, 29, "C", U29, 0, 0, 0},
    {7, 4, 1, "M", "U", 0, 0, 0},
    {19, 4, 2, "N", "##", 0, 99, 0},
    {38, 4, 5, "N", "##.##", 28.00f, 59.99f, 1},
    {49, 4, 5, "N", "##.##", 28.00f, 59.99f, 1},
    {60, 4, 5, "N", "##.##", 28.00f, 59.99f, 1},
    {71, 4, 5, "N", "##.##", 28.00f, 59.99f, 1},
    {52, 6, 1, "N", "#", 1, 7, 0},
    {23, 8, 1, "N", "#", 1, 7, 0},
    {65, 8, 1, "N", "#", 1, 8, 0},
    {69, 10, 1, "N", "#", 0, 6, 0},
    {69, 12, 1, "N", "#", 0, 6, 0},
    {31, 14, 1, "N", "#", 1, 8, 0},
    {45, 14, 1, "N", "#", 1, 8, 0},
    {59, 14, 1, "N", "#", 1, 8, 0},
    {73, 14, 1, "N", "#", 1, 8, 0},
    {18, 16, 1, "Y", "U", 0, 0, 0},
    {39, 16, 1, "Y", "U", 0, 0, 0},
    {52, 16, 8, "D", "88/88/88", 870101, 0, 2},
    {77, 16, 1, "Y", "U", 0, 0, 0},
    {25, 19, 1, "Y", "U", 0, 0, 0},
    {25, 20, 1, "Y", "U", 0, 0, 0},
    {25, 21, 1, "Y", "U", 0, 0, 0},
    {47, 19, 3, "N", "###", -99, 999, 0},
    {47, 20, 3, "N", "###", -99, 999, 0},
    {47, 21, 3, "N", "###", -99, 999, 0},
};

// Every field here is of type C, so no limits apply, not even to the digit pictures of fields 12
// and 13. Read the rows from left to right, two to a line.
const FieldDef order_fields[] = {
    {9, 7, 34, "C", U34, 0, 0, 0},       {9, 8, 34, "C", U34, 0, 0, 0},
    {9, 9, 34, "C", U34, 0, 0, 0},       {10, 10, 3, "C", "UUU", 0, 0, 0},
    {9, 11, 7, "C", "UUUUUUU", 0, 0, 0}, {28, 11, 14, "C", U14, 0, 0, 0},
    {19, 13, 1, "C", "U", 0, 0, 0},      {30, 13, 1, "C", "U", 0, 0, 0},
    {15, 15, 1, "C", "U", 0, 0, 0},      {28, 15, 1, "C", "U", 0, 0, 0},
    {37, 15, 1, "C", "U", 0, 0, 0},      {12, 17, 19, "C", "9999-9999-9999-9999", 0, 0, 3},
    {20, 19, 5, "C", "99/99", 0, 0, 1},  {46, 10, 1, "C", "U", 0, 0, 0},
    {46, 11, 1, "C", "U", 0, 0, 0},      {46, 12, 1, "C", "U", 0, 0, 0},
    {46, 13, 1, "C", "U", 0, 0, 0},      {46, 14, 1, "C", "U", 0, 0, 0},
    {46, 15, 1, "C", "U", 0, 0, 0},      {46, 16, 1, "C", "U", 0, 0, 0},
};

// N comes from the array itself, so a row added or left out shows up as a wrong field count.
template <std::size_t N>
void expect_table(const FieldDef (&expected)[N]) {
    // Stops here on a wrong count, since the loop would otherwise compare fields that were never
    // set up.
    ASSERT_EQ(form.field_count, static_cast<int>(N));
    for (std::size_t i = 0; i < N; ++i) {
        const int k = static_cast<int>(i) + 1;
        const FieldDef& f = expected[i];
        SCOPED_TRACE("field " + std::to_string(k));
        EXPECT_EQ(form.column[k], f.column);
        EXPECT_EQ(form.row[k], f.row);
        EXPECT_EQ(form.length[k], f.length);
        EXPECT_EQ(form.type_code[k], f.type);
        EXPECT_EQ(form.picture[k], f.picture);
        // Compares the two lengths within the form, so a picture too short for its field is
        // noticed as well.
        EXPECT_EQ(static_cast<int>(form.picture[k].size()), f.length);
        EXPECT_EQ(form.minimum[k], f.minimum);
        EXPECT_EQ(form.maximum[k], f.maximum);
        EXPECT_EQ(form.fore_color[k], 0);
        EXPECT_EQ(form.back_color[k], 7);
        EXPECT_EQ(form.literal_count[k], f.literals);
        // Counts the literals again from the picture, "88/88/88" giving 2 and "##.##" giving 1, so
        // a wrong count in the table cannot pass by agreeing with itself.
        int literals = 0;
        for (char c : form.picture[k]) literals += is_placeholder(c) ? 0 : 1;
        EXPECT_EQ(literals, f.literals);
    }
}

TEST_F(FormsTest, RaceHeaderTableAsTabled) {
    SETRACEF(1);
    READFLDS();
    expect_table(race_fields);
}

TEST_F(FormsTest, DogTableAsTabled) {
    SETDOGF(0);
    READFLDS();
    expect_table(dog_fields);
}

TEST_F(FormsTest, OrderTableAsTabled) {
    SETORDF();
    READFLDS();
    expect_table(order_fields);
}

TEST_F(FormsTest, SetupChoosesScreenByColourMode) {
    const std::string esc(1, '\x1b');
    // The same set-up is called with 0 and then 1, and only the last letters of the screen name
    // tell the two modes apart.
    SETRACEF(0);
    EXPECT_EQ(form.screen_name, "RCDATEM");
    EXPECT_EQ(form.exit_keys, esc);
    SETRACEF(1);
    EXPECT_EQ(form.screen_name, "RCDATEC");
    SETDOGF(0);
    EXPECT_EQ(form.screen_name, "DGDATAM3");
    EXPECT_EQ(form.field_count, 26);
    SETDOGF(1);
    EXPECT_EQ(form.screen_name, "DGDATAC3");
    EXPECT_EQ(form.exit_keys, esc);
    // Clears what the dog set-up left in the form, so the checks below see only what SETORDF does.
    form_reset_all();
    SETORDF();
    EXPECT_EQ(form.field_count, 20);
    EXPECT_EQ(form.exit_keys, esc);
    EXPECT_EQ(form.screen_name, "");
}

TEST_F(FormsTest, PlaceholderSet) {
    // The 8 and 9 are placeholders but 7 is a literal, and so is a small u: the set is exact and
    // depends on case.
    for (char c : std::string("ULX#89")) EXPECT_TRUE(is_placeholder(c)) << c;
    for (char c : std::string("/.-u 7A")) EXPECT_FALSE(is_placeholder(c)) << c;
}

// Normalisation of a value by field type and picture.
TEST_F(FormsTest, FmtfldsNormalisesEachType) {
    struct Case {
        int form_no;  // 1 race, 2 dog, 3 order
        int field;
        std::string given, shown;
    };
    // Numbers are set to the right and given their decimals, texts are padded or cut on the right.
    // Literals overwrite what stands in their place: of 1234567890123456789 the characters 5, 10
    // and 15 give way to "-", which leaves 1234-6789-1234-6789.
    const Case cases[] = {
        {2, 4, "28.5", "28.50"},
        {2, 4, " 28.5", "28.50"},
        {2, 4, " 30", "30.00"},
        {2, 4, "0", " 0.00"},
        {2, 4, "", " 0.00"},
        {2, 4, "59.99", "59.99"},
        {2, 4, " 3.00", " 3.00"},
        {2, 3, "7", " 7"},
        {2, 3, " 0", " 0"},
        {2, 8, " 3", "3"},
        {2, 8, "0", "0"},
        {2, 24, "-5", " -5"},
        {2, 24, " 999", "999"},
        {2, 24, "-99", "-99"},
        {2, 24, "", "  0"},
        {2, 2, "", " "},
        {2, 19, "", "  /  /  "},
        {1, 2, "", "  /  /  "},
        {1, 2, "10/31/93", "10/31/93"},
        {1, 1, "ABC", "ABC" + std::string(31, ' ')},
        {1, 1, std::string(40, 'Z'), std::string(34, 'Z')},
        {3, 12, "", "    -    -    -    "},
        {3, 12, "1234567890123456789", "1234-6789-1234-6789"},
        {3, 13, "", "  /  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("form " + std::to_string(c.form_no) + " field " + std::to_string(c.field) + " given '" + c.given +
                     "'");
        // Each case starts from a clean form, so no value or table of the case before can
        // influence it.
        form_reset_all();
        if (c.form_no == 1) SETRACEF(1);
        if (c.form_no == 2) SETDOGF(1);
        if (c.form_no == 3) SETORDF();
        READFLDS();
        form.field_value[c.field] = c.given;
        FMTFLDS();
        EXPECT_EQ(form.field_value[c.field], c.shown);
    }
}

// Each field is drawn at its place in black on white, cursor hidden.
TEST_F(FormsTest, FmtfldsDrawsFieldsInReverseVideo) {
    open_race();
    EXPECT_FALSE(console.cursor_visible);
    // Reads one column more on each side of the field, 20 and 55, to show that the padded text
    // does not spill over.
    EXPECT_EQ(text_at(9, 20, 36), " SARASOTA" + std::string(26, ' ') + " ");
    EXPECT_EQ(text_at(11, 21, 8), "08/23/93");
    EXPECT_EQ(text_at(11, 41, 2), " 5");
    EXPECT_EQ(text_at(13, 16, 12), "EVENING CARD");
    for (int c = 21; c <= 54; ++c) EXPECT_EQ(attr_at(9, c), 0x70) << c;
    for (int c = 21; c <= 28; ++c) EXPECT_EQ(attr_at(11, c), 0x70) << c;
    // The columns next to the fields keep the normal attribute, so the reverse video ends exactly
    // with the field: the first one covers 21 to 54.
    EXPECT_EQ(attr_at(9, 20), 0x07);
    EXPECT_EQ(attr_at(9, 55), 0x07);
    EXPECT_EQ(attr_at(11, 40), 0x07);
    EXPECT_EQ(attr_at(11, 43), 0x07);
}

}  // namespace
