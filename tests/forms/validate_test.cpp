// Character checks, field checks and the row-25 message.
#include "forms_fixture.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace {

// The field check of one value; the message shown, "" when it passes.
std::string check(int16_t k, const std::string& value) {
    form.field_value[k] = value;
    // VALIDFLD reports through these two, so they are cleared first; a refusal left by the
    // previous case would otherwise be read as this one's.
    editor.error_flag = 0;
    editor.message_text.clear();
    VALIDFLD(k);
    // The text is returned just when the flag is set, so a passing value gives "" whatever the
    // message holds.
    return editor.error_flag ? editor.message_text : std::string();
}

TEST_F(FormsTest, NumberFieldChecks) {
    open_dog();
    struct Case {
        int field;
        std::string value, message;
    };
    // The values sit on both sides of each bound: in field 4, 27.99 and 60.00 are refused while
    // 28.00 and 59.99 pass. Zero is a value like another there, so " 0.00" fails the minimum,
    // whereas field 3 takes both zero and blanks.
    const Case cases[] = {
        {3, "99", ""},
        {3, "  ", ""},
        {3, " 0", ""},
        {8, "0", " The minimum value allowed in this field is  1"},
        {8, "8", " The maximum value allowed in this field is  7"},
        {8, "1", ""},
        {8, "7", ""},
        {4, "27.99", " The minimum value allowed in this field is  28"},
        {4, "60.00", " The maximum value allowed in this field is  59.99"},
        {4, "28.00", ""},
        {4, "59.99", ""},
        {4, " 0.00", " The minimum value allowed in this field is  28"},
        {24, "-99", ""},
        {24, "999", ""},
        {24, " -5", ""},
        {11, "7", " The maximum value allowed in this field is  6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.field, c.value), c.message) << "field " << c.field << " value '" << c.value << "'";
    // From here the numbers are those of the race form, so field 3 is checked again under its
    // rules.
    open_race();
    EXPECT_EQ(check(3, "99"), "");
    EXPECT_EQ(check(3, " 0"), "");
}

TEST_F(FormsTest, DateFieldChecks) {
    const std::string race_range = "The date should be between 01/01/1987 and 12/31/2079";
    open_race();
    struct Case {
        std::string value, message;
    };
    // The parts are checked in the order month, day, range. The day is not compared with the
    // month's length: 02/31/93 passes, 02/32/93 does not. Years 87 to 99 read as 19xx and 00 to 79
    // as 20xx, which leaves 80 to 86 outside the window. An untouched date passes, but one with
    // its year missing or half typed gets the range message.
    const Case race_cases[] = {
        {"  /  /  ", ""},
        {"08/23/93", ""},
        {"13/01/93", MONTH_MESSAGE},
        {"00/10/93", MONTH_MESSAGE},
        {" 1/10/93", MONTH_MESSAGE},
        {"02/31/93", ""},
        {"02/00/93", DAY_MESSAGE},
        {"02/ 5/93", DAY_MESSAGE},
        {"02/32/93", DAY_MESSAGE},
        {"12/31/86", race_range},
        {"01/01/87", ""},
        {"12/31/99", ""},
        {"01/01/00", ""},  // 2000
        {"06/15/24", ""},  // 2024
        {"12/31/79", ""},  // 2079, the last day of the window
        {"01/01/80", race_range},
        {"02/05/  ", race_range},
        {"02/05/9 ", race_range},
    };
    for (const Case& c : race_cases) EXPECT_EQ(check(2, c.value), c.message) << "race date '" << c.value << "'";

    open_dog();
    // The message names a lower bound alone, yet the two-digit year is read as in the race form:
    // 79 is 2079 and passes, 80 falls before 1987 and is refused.
    const std::string since = "The date should be on or after 01/01/1987";
    const Case last_raced_cases[] = {
        {"  /  /  ", ""},          {"08/15/93", ""},    {"01/01/87", ""},    {"03/04/24", ""},
        {"12/31/79", ""},          {"12/31/86", since}, {"01/01/80", since}, {"13/15/93", MONTH_MESSAGE},
        {"08/  /93", DAY_MESSAGE},
    };
    for (const Case& c : last_raced_cases) EXPECT_EQ(check(19, c.value), c.message) << "last raced '" << c.value << "'";
}

TEST_F(FormsTest, BoundDatesAreFourDigitYears) {
    EXPECT_EQ(bound_date_text(870101), "01/01/1987");
    EXPECT_EQ(bound_date_text(791231), "12/31/2079");
    EXPECT_EQ(bound_date_text(991231), "12/31/1999");
    // The number is yymmdd with its leading zeros gone: 101 stands for 00, 01, 01. Writing it as
    // 000101 would make it an octal literal with another value.
    EXPECT_EQ(bound_date_text(101), "01/01/2000");
}

TEST_F(FormsTest, TextAndYesNoFieldsHaveNoFieldCheck) {
    open_order();
    EXPECT_EQ(check(12, "12  -    -    -    "), "");
    open_dog();
    // X is refused when typed into this field, but the field check lets it pass: the rule on
    // letters is applied key by key in CHKCHAR.
    EXPECT_EQ(check(2, "X"), "");
    EXPECT_EQ(check(17, " "), "");
}

// The character a field accepts at the cursor, or the message it shows.
struct CharCase {
    // The cursor counts from 1: in " 15", cursor 3 stands on the 5.
    int field, cursor;
    std::string value;
    char key;
    char stored;  // 0: rejected
    std::string message;
};

void expect_chars(const std::vector<CharCase>& cases) {
    for (const CharCase& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " cursor " + std::to_string(c.cursor) +
                     " value '" + c.value + "' key '" + c.key + "'");
        // CHKCHAR is handed just the field and the key; the value and the cursor, on which the
        // sign rule depends, reach it through form and editor.
        form.field_value[c.field] = c.value;
        editor.cur_field = static_cast<int16_t>(c.field);
        editor.cursor_pos = static_cast<int16_t>(c.cursor);
        editor.error_flag = 0;
        editor.message_text.clear();
        char got = CHKCHAR(static_cast<int16_t>(c.field), c.key);
        // The returned character is compared for an accepted key only; a refusal is judged by the
        // flag and the message.
        if (c.stored) {
            EXPECT_EQ(editor.error_flag, 0);
            EXPECT_EQ(got, c.stored);
        } else {
            EXPECT_EQ(editor.error_flag, -1);
            EXPECT_EQ(editor.message_text, c.message);
        }
    }
}

TEST_F(FormsTest, CharacterChecksOfTheDogForm) {
    open_dog();
    // In the sign cases, " 15" takes a minus at cursor 2, over the 1, because a blank is all that
    // stands before it; at cursor 3 the 1 stands before it and the minus is refused.
    expect_chars({
        {2, 1, "M", 'm', 'M', ""},
        {2, 1, "M", 'f', 'F', ""},
        {2, 1, "M", 'x', 0, SEX_MESSAGE},
        {17, 1, "N", 'y', 'Y', ""},
        {17, 1, "N", 'n', 'N', ""},
        {17, 1, "N", 'q', 0, YES_NO_MESSAGE},
        {1, 1, "", 'a', 'A', ""},
        {1, 3, "", '%', '%', ""},
        {19, 1, "  /  /  ", '5', '5', ""},
        {19, 4, "  /  /  ", ' ', ' ', ""},
        {19, 1, "  /  /  ", 'a', 0, NUMERIC_OR_BLANK_MESSAGE},
        {3, 2, " 0", '7', '7', ""},
        {3, 2, " 0", 'a', 0, NUMERIC_MESSAGE},
        {4, 2, " 0.00", '.', 0, NUMERIC_MESSAGE},
        // the sign rule: a sign or blank only where nothing but blanks stands before it
        {24, 1, "   ", '-', '-', ""},
        {24, 2, "   ", '-', '-', ""},
        {24, 3, "   ", '-', '-', ""},
        {24, 3, "   ", '+', '+', ""},
        {24, 3, "   ", ' ', ' ', ""},
        {24, 3, " 15", '-', 0, NUMERIC_MESSAGE},
        {24, 2, " 15", '-', '-', ""},
        {24, 1, "115", '-', '-', ""},
        {24, 2, "115", '+', 0, NUMERIC_MESSAGE},
    });
}

TEST_F(FormsTest, CharacterChecksOfPictures) {
    open_order();
    expect_chars({
        {12, 1, "    -    -    -    ", '4', '4', ""},
        {12, 1, "    -    -    -    ", 'a', 0, NUMERIC_MESSAGE},
        {12, 6, "    -    -    -    ", ' ', 0, NUMERIC_MESSAGE},
        {13, 4, "  /  ", 'Z', 0, NUMERIC_MESSAGE},
        {1, 1, "", 'a', 'A', ""},
        {1, 1, "", 'Q', 'Q', ""},
    });
    // the remaining placeholders, on a field of our own
    form.field_count = 1;
    // Type C makes this a text field, so the sign rule of number fields does not apply. Each
    // cursor position meets its own placeholder: cursor 3 of LX#89 is the #, which takes a minus
    // even with 12 before it.
    form.type_code[1] = "C";
    form.length[1] = 5;
    form.picture[1] = "LX#89";
    expect_chars({
        {1, 1, "     ", 'Q', 'q', ""},
        {1, 1, "     ", 'q', 'q', ""},
        {1, 2, "     ", 'Q', 'Q', ""},
        {1, 3, "12345", '-', '-', ""},  // a sign anywhere in a text field
        {1, 3, "12345", 'x', 0, NUMERIC_MESSAGE},
        {1, 4, "     ", ' ', ' ', ""},
        {1, 4, "     ", '/', 0, NUMERIC_OR_BLANK_MESSAGE},
        {1, 5, "     ", '7', '7', ""},
        {1, 5, "     ", ' ', 0, NUMERIC_MESSAGE},
    });
}

TEST_F(FormsTest, UnknownPictureCharacterStopsTheProgram) {
    form.field_count = 1;
    form.type_code[1] = "C";
    form.length[1] = 3;
    form.picture[1] = "UQU";
    form.field_value[1] = "   ";
    editor.cur_field = 1;
    // Cursor 2 picks the Q of UQU; the check looks at the placeholder under the cursor, so the
    // position matters here.
    editor.cursor_pos = 2;
    try {
        CHKCHAR(1, 'a');
        // Reached only if CHKCHAR returns. FAIL leaves the test by a plain return, so the catch
        // below does not see it.
        FAIL() << "no fatal error";
    } catch (const FatalError& e) {
        // what() gives a C string, so the characters are compared; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(e.what(), "EDIT PICTURE TYPE Q NOT FOUND");
    }
}

// The message: a 500 Hz tick, centred on row 25 in black on white, the
// cursor back at the field and the keys waiting discarded.
TEST_F(FormsTest, FlderrorShowsCentredMessage) {
    open_dog();
    editor.cur_field = 4;
    // The message is drawn on row 25, so this column is what the cursor has to return to
    // afterwards.
    editor.screen_col = 40;
    script.typeahead = true;  // the three keys were typed before the message
    script_type("123");
    FLDERROR(NUMERIC_MESSAGE);
    EXPECT_EQ(editor.error_flag, -1);
    EXPECT_EQ(editor.message_text, NUMERIC_MESSAGE);
    // An ASSERT, because the next line reads log[0] and must not run on an empty log.
    ASSERT_EQ(speaker.log.size(), 1u);
    EXPECT_EQ(speaker.log[0], (Tone{500, 1}));
    EXPECT_EQ(row_text(25), message_row(NUMERIC_MESSAGE));
    EXPECT_EQ(text_at(25, 11, 5), " Only");
    // The bar is 59 cells wide, columns 11 to 69, with 10 columns free on its left and 11 on its
    // right. Columns 10 and 70 keep 0x07, so the colour ends with the text.
    for (int c = 11; c <= 69; ++c) EXPECT_EQ(attr_at(25, c), 0x70) << c;
    EXPECT_EQ(attr_at(25, 10), 0x07);
    EXPECT_EQ(attr_at(25, 70), 0x07);
    EXPECT_EQ(console.row, 4);
    EXPECT_EQ(console.col, 40);
    EXPECT_TRUE(console.cursor_visible);
    EXPECT_TRUE(script.keys.empty());

    // Column 17 lay inside the first message's bar, so the 0x07 expected there for this shorter
    // text needs a screen without that bar.
    use_script_backend();
    FLDERROR(DAY_MESSAGE);
    EXPECT_EQ(text_at(25, 18, 7), "Invalid");
    EXPECT_EQ(attr_at(25, 17), 0x07);
}

}  // namespace
