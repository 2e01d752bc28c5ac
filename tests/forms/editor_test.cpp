// The field editor: real key sequences typed into the real tables.
#include "forms_fixture.h"

namespace {

// The leading blank is part of the message and counts when message_row centres it. This text is 46
// characters long, so (81 - 46) / 2 = 17.5 rounds to 18 and the message starts at column 18.
const std::string MIN_CLASS = " The minimum value allowed in this field is  1";
const std::string MIN_TIME = " The minimum value allowed in this field is  28";
const std::string MAX_TIME = " The maximum value allowed in this field is  59.99";
// Compared with whole rows, so a single leftover character anywhere in the 80 columns of row 25
// fails the test.
const std::string BLANK_ROW(80, ' ');

// A copy of valid_dog with one field replaced, indexed by field number like the original, so field
// must lie in 0 to 26. The array is static and shared by all calls: the next call overwrites the
// result of the last one. That is harmless as used here, because open_form copies the values into
// test_record before it returns.
const char* const* dog_with(int field, const char* value) {
    static const char* values[27];
    for (int k = 0; k < 27; ++k) values[k] = valid_dog[k];
    values[field] = value;
    return values;
}

// --- calculator entry of numbers ------------------------------------------

TEST_F(FormsTest, TimeTypedDigitByDigit) {
    // The empty record value is formatted as " 0.00". The field covers columns 38 to 42: integer
    // digits at 38 and 39, the point at 40, decimals at 41 and 42.
    open_dog(dog_with(4, ""));
    // Four keys give five snapshots: after(0) is the state before the first key, after(4) the
    // state after the last. Integer digits enter at column 39 and push the earlier ones left, so
    // the cursor stays there until both places are taken.
    edit_from(4, Keys().type("3045"));
    EXPECT_EQ(after(0).value(4), " 0.00");
    EXPECT_EQ(after(0).col, 39);  // the last integer position
    EXPECT_EQ(after(1).value(4), " 3.00");
    EXPECT_EQ(after(1).col, 39);
    EXPECT_EQ(after(2).value(4), "30.00");
    EXPECT_EQ(after(2).col, 41);  // the integer part is full: on to the first decimal
    EXPECT_EQ(after(3).value(4), "30.40");
    EXPECT_EQ(after(3).col, 42);
    EXPECT_EQ(after(4).value(4), "30.45");
    // The last decimal fills the field. 30.45 passes the range check, so the editor moves on
    // without Enter.
    EXPECT_EQ(after(4).field, 5);
    EXPECT_EQ(after(4).col, 50);
    EXPECT_EQ(after(4).row25, BLANK_ROW);
    // The earlier checks read the stored value; this one reads the characters on the screen.
    EXPECT_EQ(text_at(4, 38, 5), "30.45");
}

// With one integer digit typed the cursor is still at column 39, so here the point really moves
// it, over the literal at 40 to the first decimal at 41. The digits do not change. One decimal
// place is still open after the 2, so the editor stays in field 4.
TEST_F(FormsTest, PointMovesToTheDecimals) {
    open_dog(dog_with(4, ""));
    edit_from(4, Keys().type("5.2"));
    EXPECT_EQ(after(1).value(4), " 5.00");
    EXPECT_EQ(after(2).value(4), " 5.00");
    EXPECT_EQ(after(2).col, 41);
    EXPECT_EQ(after(3).value(4), " 5.20");
    EXPECT_EQ(after(3).col, 42);
    EXPECT_EQ(after(3).field, 4);
}

// A point typed when filling the integer part has carried the cursor onto
// the first decimal is that point: the cursor stays.
TEST_F(FormsTest, PointAfterAFullIntegerPartStaysOnTheFirstDecimal) {
    open_dog(dog_with(4, ""));
    edit_from(4, Keys().type("30.45"));
    EXPECT_EQ(after(2).value(4), "30.00");
    EXPECT_EQ(after(2).col, 41);
    EXPECT_EQ(after(3).value(4), "30.00");
    EXPECT_EQ(after(3).col, 41);
    EXPECT_EQ(after(3).row25, BLANK_ROW);
    EXPECT_EQ(after(4).value(4), "30.40");
    EXPECT_EQ(after(5).value(4), "30.45");
    EXPECT_EQ(after(5).field, 5);
    EXPECT_EQ(after(5).value(5), "30.60");  // nothing spills into the next field
}

// Numbers and dates typed with and without their literals, in fields of
// the pictures the forms use (a time, the Kelly fraction, a multiplier, a
// date), each followed by a text field that shows a spill.
TEST_F(FormsTest, PointsAndSlashesTypedIntoTheirPictures) {
    // Odd field numbers are the pictures under test and the even number after each is its text
    // neighbour, so field + 1 is where a spill would show. The array is static because the set-up
    // lambdas below are passed as plain function pointers and cannot capture a local.
    static const char* const table[] = {
        R"(10,5,5,"N","##.##",0,99.99,0,7,)",  R"(30,5,10,"C","XXXXXXXXXX",,,0,7,)",
        R"(10,6,5,"N","#.###",0,1,0,7,)",      R"(30,6,10,"C","XXXXXXXXXX",,,0,7,)",
        R"(10,7,4,"N","#.##",0,9.99,0,7,)",    R"(30,7,10,"C","XXXXXXXXXX",,,0,7,)",
        R"(10,8,8,"D","88/88/88",,,0,7,2)",    R"(30,8,10,"C","XXXXXXXXXX",,,0,7,)",
    };
    struct Case {
        int field;
        const char* keys;
        const char* value;
        bool message;  // row 25 shows a refusal
    };
    // "29..5" shows both rules for the point. 29 fills the integer part and puts the cursor on the
    // first decimal, the first point leaves it there, the second moves it to the second decimal,
    // and the 5 lands there: 29.05.
    const Case cases[] = {
        {1, "29.5", "29.50", false},   {1, "29.45", "29.45", false}, {1, "2945", "29.45", false},
        {1, "5.2", " 5.20", false},    {1, "29..5", "29.05", false},  // a second point moves on as before
        {3, "0.25", "0.250", false},   {3, "025", "0.250", false},    {3, "0.5", "0.500", false},
        {5, "1.5", "1.50", false},     {5, "15", "1.50", false},
        {7, "12/24/24", "12/24/24", false}, {7, "122424", "12/24/24", false},
        {7, "12//", "12/  /  ", true},  // a '/' inside a part is refused as before
        {7, "1/", "1 /  /  ", false},   // at a part's end: on to the next part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The form is opened anew for each case, so no value or message from the previous one
        // carries over.
        open_form(
            9, [] { use_field_table(table, ""); }, nullptr);
        edit_from(static_cast<int16_t>(c.field), Keys().type(c.keys));
        EXPECT_EQ(last().value(c.field), c.value);
        // The neighbour is loaded empty and padded to its ten columns, so even one spilled
        // character breaks the comparison.
        EXPECT_EQ(last().value(c.field + 1), std::string(10, ' '));
        // Checked both ways: an expected refusal must be showing after the last key, and an
        // accepted sequence must leave the row blank.
        EXPECT_EQ(last().row25 != BLANK_ROW, c.message) << last().row25;
    }
    open_form(
        9, [] { use_field_table(table, ""); }, nullptr);
    // The date starts at column 10: the month takes 10 and 11, the literal 12, the day 13 and 14.
    // After the 1 the cursor is on 11, and the slash takes it to 13.
    edit_from(7, Keys().type("1/"));
    EXPECT_EQ(last().col, 13);  // the month's end passed: the first digit of the day
}

// On a freshly entered number the first digit replaces the old value instead of shifting into it:
// 30.50 becomes 4.00 and keeps neither its other digits nor its decimals.
TEST_F(FormsTest, FirstDigitClearsTheNumber) {
    open_dog();
    edit_from(4, Keys().type("4"));
    EXPECT_EQ(after(0).value(4), "30.50");
    EXPECT_EQ(after(1).value(4), " 4.00");
}

TEST_F(FormsTest, SignEntersBeforeTheDigits) {
    open_dog(dog_with(24, "15"));
    // The field covers columns 47 to 49 and the cursor starts at 49. A minus typed there would
    // follow the 1, so it is refused. After Left the cursor is at 48 with just a blank before it,
    // so the minus is accepted and replaces the 1, giving " -5".
    edit_from(24, Keys().type("-").ext(scan::LEFT).type("-"));
    EXPECT_EQ(after(0).value(24), " 15");
    EXPECT_EQ(after(1).value(24), " 15");
    EXPECT_EQ(after(1).row25, message_row(NUMERIC_MESSAGE));
    EXPECT_EQ(after(2).col, 48);
    EXPECT_EQ(after(3).value(24), " -5");
    EXPECT_EQ(after(3).row25, BLANK_ROW);

    open_dog(dog_with(24, ""));
    // In an empty number the sign enters at the right end and is pushed left by the digits, as
    // digits are.
    edit_from(24, Keys().type("-59"));
    EXPECT_EQ(after(1).value(24), "  -");
    EXPECT_EQ(after(2).value(24), " -5");
    EXPECT_EQ(after(3).value(24), "-59");
    EXPECT_EQ(after(3).field, 25);  // the field is full
}

// The field has two places and is left as soon as they are filled, so the third digit of 100 is
// typed into field 4, which a null record has left blank.
TEST_F(FormsTest, RaceNumberCannotReachThreeDigits) {
    open_race(nullptr);
    edit_from(3, Keys().type("99"));
    EXPECT_EQ(after(2).value(3), "99");
    EXPECT_EQ(after(2).field, 4);
    EXPECT_EQ(after(2).row25, BLANK_ROW);

    open_race(nullptr);
    edit_from(3, Keys().type("100"));
    EXPECT_EQ(after(2).value(3), "10");
    EXPECT_EQ(after(2).field, 4);
    EXPECT_EQ(after(3).value(4).substr(0, 2), "0 ");
}

// --- Delete, Insert and the cursor keys -----------------------------------

TEST_F(FormsTest, DeleteAndBackspaceInNumbers) {
    open_dog(dog_with(4, "30.45"));
    // The cursor starts at column 39, on the 0 of 30. Delete removes it and the 3 moves right into
    // its place. The first Backspace then just moves the cursor to 38; the second is at the first
    // column and tries to leave, which the minimum of 28 prevents.
    edit_from(4, Keys().ext(scan::DEL).key(BACKSPACE).key(BACKSPACE));
    EXPECT_EQ(after(1).value(4), " 3.45");  // the digit goes, the integer part moves right
    EXPECT_EQ(after(1).col, 39);
    EXPECT_EQ(after(2).value(4), " 3.45");  // Backspace erases nothing
    EXPECT_EQ(after(2).col, 38);
    EXPECT_EQ(after(3).field, 4);  // at the first column it acts as Up: 3.45 is refused
    EXPECT_EQ(after(3).row25, message_row(MIN_TIME));

    open_dog(dog_with(4, "30.45"));
    // Right skips the point at column 40. At the first decimal Delete pulls the later decimals
    // left, so .45 becomes .50 and then .00, while the integer part is untouched.
    edit_from(4, Keys().ext(scan::RIGHT).ext(scan::DEL).ext(scan::DEL));
    EXPECT_EQ(after(1).col, 41);
    EXPECT_EQ(after(2).value(4), "30.50");  // the decimals move left, a zero enters
    EXPECT_EQ(after(2).col, 41);
    EXPECT_EQ(after(3).value(4), "30.00");

    // Left stops on a blank of a number
    open_dog(dog_with(24, "5"));
    // The cursor may go one column left of the 5, onto the blank at 48, but no further. Since 48
    // is not the first column of the field, Backspace does not act as Up here and field 24 is
    // kept.
    edit_from(24, Keys().ext(scan::LEFT).ext(scan::LEFT).key(BACKSPACE));
    EXPECT_EQ(after(0).col, 49);
    EXPECT_EQ(after(1).col, 48);
    EXPECT_EQ(after(2).col, 48);
    EXPECT_EQ(after(3).col, 48);
    EXPECT_EQ(after(3).field, 24);
    EXPECT_EQ(after(3).value(24), "  5");
}

TEST_F(FormsTest, InsertInNumbers) {
    open_dog(dog_with(4, "3"));
    // Insert at column 39 pushes the 3 left and puts a zero in its place. After Right, the second
    // Insert works on the decimals alone, which are already zeros.
    edit_from(4, Keys().ext(scan::INS).ext(scan::RIGHT).ext(scan::INS));
    EXPECT_EQ(after(1).value(4), "30.00");
    EXPECT_EQ(after(1).col, 39);
    EXPECT_EQ(after(3).value(4), "30.00");
    EXPECT_EQ(after(3).col, 41);

    open_dog(dog_with(4, "30.45"));
    // At the first decimal Insert pushes to the right: the 4 moves to the second decimal, the 5
    // drops off, and a zero enters, so .45 becomes .04.
    edit_from(4, Keys().ext(scan::RIGHT).ext(scan::INS));
    EXPECT_EQ(after(2).value(4), "30.04");
}

TEST_F(FormsTest, InsertAndDeleteKeepLiteralsInPlace) {
    open_order();
    // open_order loads a blank record, so the value is set afterwards and then loaded and
    // formatted again; otherwise the screen check below would have nothing to compare.
    test_record[13] = "12/34";
    load_test_record();
    FMTFLDS();
    // The shift stops at the slash. Inserting a blank before 12 drops the 2 instead of pushing it
    // into the 34.
    edit_from(13, Keys().ext(scan::INS));
    EXPECT_EQ(after(1).value(13), " 1/34");
    EXPECT_EQ(after(1).col, 20);
    EXPECT_EQ(text_at(19, 20, 5), " 1/34");

    // Written straight into the field, which undoes the edit before it; the value already has its
    // full width.
    form.field_value[13] = "12/34";
    edit_from(13, Keys().ext(scan::DEL));
    EXPECT_EQ(after(1).value(13), "2 /34");

    form.field_value[13] = "12/34";
    edit_from(13, Keys().ext(scan::END).ext(scan::LEFT).ext(scan::INS));
    EXPECT_EQ(after(1).col, 24);
    EXPECT_EQ(after(2).col, 23);
    EXPECT_EQ(after(3).value(13), "12/ 3");

    form.field_value[12] = "1234-5678-9012-3456";
    // Delete closes up the first group of four only and leaves a blank before the dash. The group
    // covers columns 12 to 15, so the fourth Right goes from 15 over the dash at 16 to 17.
    edit_from(12, Keys().ext(scan::DEL).ext(scan::RIGHT).ext(scan::RIGHT).ext(scan::RIGHT).ext(scan::RIGHT));
    EXPECT_EQ(after(1).value(12), "234 -5678-9012-3456");
    EXPECT_EQ(after(4).col, 15);
    EXPECT_EQ(after(5).col, 17);  // the cursor steps over the literal
}

TEST_F(FormsTest, InsertAndDeleteInText) {
    open_dog(dog_with(1, "ABC"));
    // Text has no literals to stop at, so the whole 29-column field shifts. Insert leaves the
    // cursor where it is, so two in a row put two blanks before BC.
    edit_from(1, Keys().ext(scan::DEL).ext(scan::INS).ext(scan::INS));
    EXPECT_EQ(after(1).value(1), "BC" + std::string(27, ' '));
    EXPECT_EQ(after(2).value(1), " BC" + std::string(26, ' '));
    EXPECT_EQ(after(3).value(1), "  BC" + std::string(25, ' '));
    EXPECT_EQ(after(3).col, 50);
}

TEST_F(FormsTest, HomeEndAndFunctionKeysChangeNothingInNumbers) {
    open_dog();
    Keys keys;
    keys.ext(scan::HOME).ext(scan::END);
    // Home, End and the ten function keys make twelve keys, hence the loop up to 12 below and the
    // digit at snapshot 13. The loop relies on the scan codes from F1 to F10 being consecutive.
    for (uint8_t f = scan::F1; f <= scan::F10; ++f) keys.ext(f);
    keys.type("7");
    edit_from(4, keys);
    for (std::size_t n = 0; n <= 12; ++n) {
        EXPECT_EQ(after(n).value(4), "30.50") << n;
        EXPECT_EQ(after(n).col, 39) << n;
    }
    // Had one of those keys ended the fresh entry, the 7 would have been combined with the old
    // 30.50 instead of clearing it.
    EXPECT_EQ(after(13).value(4), " 7.00");  // still a fresh entry
}

TEST_F(FormsTest, HomeEndAndCursorKeysInText) {
    open_dog(dog_with(1, "ABC"));
    // End goes to the last column of the field, 78, not to the end of the text ABC. Leaving
    // upwards from field 1 wraps to field 26.
    edit_from(1, Keys().ext(scan::END).ext(scan::HOME).ext(scan::RIGHT).ext(scan::LEFT).key(BACKSPACE));
    EXPECT_EQ(after(0).col, 50);
    EXPECT_EQ(after(1).col, 78);
    EXPECT_EQ(after(2).col, 50);
    EXPECT_EQ(after(3).col, 51);
    EXPECT_EQ(after(4).col, 50);
    EXPECT_EQ(after(5).field, 26);  // Backspace at the first column acts as Up
    EXPECT_EQ(after(5).value(1), "ABC" + std::string(26, ' '));

    open_race();
    edit_from(2, Keys().ext(scan::RIGHT).ext(scan::RIGHT).ext(scan::LEFT).ext(scan::END));
    EXPECT_EQ(after(1).col, 22);
    EXPECT_EQ(after(2).col, 24);  // over the "/"
    EXPECT_EQ(after(3).col, 22);
    EXPECT_EQ(after(4).col, 28);
}

TEST_F(FormsTest, TypingTextFieldsAndPictures) {
    open_dog(dog_with(2, "F"));
    // The x is refused and changes neither value nor cursor. The m is stored in upper case, fills
    // the one-character field and so moves on, and the accepted key also clears the message.
    edit_from(2, Keys().type("x").type("m"));
    EXPECT_EQ(after(1).value(2), "F");
    EXPECT_EQ(after(1).row25, message_row(SEX_MESSAGE));
    EXPECT_EQ(after(1).col, 7);
    EXPECT_EQ(after(1).field, 2);
    EXPECT_EQ(after(2).value(2), "M");
    EXPECT_EQ(after(2).field, 3);
    EXPECT_EQ(after(2).row25, BLANK_ROW);

    open_order();
    // The refused letter uses up a snapshot but no position, so the fourth digit is key 5. It
    // fills the first group and the cursor steps over the dash to column 17.
    edit_from(12, Keys().type("a1234"));
    EXPECT_EQ(after(1).value(12), "    -    -    -    ");
    EXPECT_EQ(after(1).row25, message_row(NUMERIC_MESSAGE));
    EXPECT_EQ(after(1).col, 12);
    EXPECT_EQ(after(5).value(12), "1234-    -    -    ");
    EXPECT_EQ(after(5).col, 17);
    EXPECT_EQ(after(5).row25, BLANK_ROW);

    edit_from(1, Keys().type("ab"));
    EXPECT_EQ(after(2).value(1).substr(0, 3), "AB ");
    EXPECT_EQ(after(2).col, 11);
}

TEST_F(FormsTest, DateTypedAndChecked) {
    open_race(nullptr);
    // The sixth digit completes 12/31/86, one day before the allowed range, and the cursor returns
    // to the start. Unlike a number, the date is not cleared by the next digit: 08239 overwrites
    // five digits and the old final 6 remains, giving 08/23/96.
    edit_from(2, Keys().type("123186").type("08239"));
    EXPECT_EQ(after(2).col, 24);
    EXPECT_EQ(after(6).value(2), "12/31/86");
    EXPECT_EQ(after(6).field, 2);
    EXPECT_EQ(after(6).row25, message_row("The date should be between 01/01/1987 and 12/31/2079"));
    EXPECT_EQ(after(6).col, 21);  // back at the start of the field
    EXPECT_EQ(after(11).value(2), "08/23/96");
    EXPECT_EQ(after(11).row25, BLANK_ROW);
    EXPECT_EQ(last().field, 2);

    open_race(nullptr);
    // The year 24 is accepted as 2024; read as 1924 it would lie before the range.
    edit_from(2, Keys().type("060524"));
    EXPECT_EQ(last().value(2), "06/05/24");
    EXPECT_EQ(last().field, 3);
    EXPECT_EQ(last().row25, BLANK_ROW);
}

// --- moving between fields -------------------------------------------------

TEST_F(FormsTest, UpFromFirstAndEnterFromLastWrap) {
    install_hooks(2, [] { SETDOGF(1); });
    for (int k = 1; k <= 26; ++k) test_record[k] = valid_dog[k];
    // No key here ends the form, so the keys run out and the result is false.
    EXPECT_FALSE(run_form(Keys().ext(scan::UP).key(ENTER).ext(scan::DOWN).ext(scan::UP)));
    EXPECT_EQ(after(0).field, 1);
    EXPECT_EQ(after(1).field, 26);
    EXPECT_EQ(after(1).row, 21);
    EXPECT_EQ(after(1).col, 49);
    EXPECT_EQ(after(2).field, 1);
    EXPECT_EQ(after(3).field, 2);
    EXPECT_EQ(after(4).field, 1);
}

TEST_F(FormsTest, FailingValueBlocksEveryWayOut) {
    open_dog(dog_with(8, "3"));
    // The 0 fills the field and fails the minimum of 1. Up, Down, Enter and Right, which would
    // each leave a one-column field, run the same check again. The 5 passes and finally moves on.
    edit_from(8, Keys().type("0").ext(scan::UP).ext(scan::DOWN).key(ENTER).ext(scan::RIGHT).type("5"));
    for (std::size_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(after(n).field, 8);
        EXPECT_EQ(after(n).value(8), "0");
        EXPECT_EQ(after(n).row25, message_row(MIN_CLASS));
        EXPECT_EQ(after(n).row, 6);
        EXPECT_EQ(after(n).col, 52);
        EXPECT_TRUE(after(n).visible);
    }
    // One entry in the speaker's log for each of the five refusals.
    EXPECT_EQ(speaker.log.size(), 5u);
    EXPECT_EQ(after(6).value(8), "5");
    EXPECT_EQ(after(6).field, 9);
    EXPECT_EQ(after(6).row25, BLANK_ROW);
}

TEST_F(FormsTest, TimeOutOfRangeStaysAsTyped) {
    open_dog();
    // 27.99 lies just under the minimum of 28. The value stays visible for correction and the
    // cursor goes back to column 39, where entry starts.
    edit_from(4, Keys().type("2799"));
    EXPECT_EQ(after(4).value(4), "27.99");
    EXPECT_EQ(after(4).field, 4);
    EXPECT_EQ(after(4).row25, message_row(MIN_TIME));
    EXPECT_EQ(after(4).col, 39);

    open_dog();
    edit_from(4, Keys().type("6000"));
    EXPECT_EQ(after(4).value(4), "60.00");
    EXPECT_EQ(after(4).row25, message_row(MAX_TIME));
}

TEST_F(FormsTest, SecondMessageReplacesTheFirst) {
    open_race(nullptr);
    // Month 13 is refused at the sixth digit, and the first digit of the second date already
    // clears that message. The second date overwrites all six digits, so the later refusal
    // concerns its day 00.
    edit_from(2, Keys().type("130193").type("020093"));
    EXPECT_EQ(after(6).row25, message_row(MONTH_MESSAGE));
    EXPECT_EQ(after(7).row25, BLANK_ROW);
    EXPECT_EQ(after(12).row25, message_row(DAY_MESSAGE));
    // The month message has 47 characters and starts at column 17; the day message has 46 and
    // covers 18 to 63. Column 17 back at 0x07 proves that the highlight of the first message was
    // removed along with its text.
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(attr_at(25, c), (c >= 18 && c <= 63) ? 0x70 : 0x07) << c;
}

TEST_F(FormsTest, KeysWaitingAtAMessageAreDiscarded) {
    open_dog(dog_with(2, "F"));
    // feed would hand over one key per wait, so the field is set and the keys are queued directly.
    // Both are then waiting when the x is refused.
    editor.cur_field = 2;
    script.typeahead = true;  // "M" was typed before the message came
    script_type("xM");
    try {
        EDITFLD();
    } catch (ScriptEnd&) {
    }
    EXPECT_EQ(form.field_value[2], "F");
    // The x was the one key the editor read; the queued M was thrown away, or the field would now
    // hold M.
    EXPECT_EQ(script.reads, 1);
}

// --- running a whole form ---------------------------------------------------

TEST_F(FormsTest, EscWithAnInvalidFieldElsewhere) {
    install_hooks(2, [] { SETDOGF(1); });
    for (int k = 1; k <= 26; ++k) test_record[k] = valid_dog[k];
    test_record[8] = "0";
    // The first Esc starts the final check, which puts the cursor on field 8 although editing
    // began in field 1. The 4 repairs it and moves on to field 9, and the second Esc then passes
    // the check and stores.
    EXPECT_TRUE(run_form(Keys().key(ESC).type("4").key(ESC)));
    EXPECT_EQ(after(1).field, 8);
    EXPECT_EQ(after(1).row25, message_row(MIN_CLASS));
    EXPECT_EQ(after(1).row, 6);
    EXPECT_EQ(after(1).col, 52);
    EXPECT_EQ(after(2).field, 9);
    EXPECT_EQ(test_record[8], "4");
    EXPECT_EQ(test_record[4], "30.50");
    EXPECT_EQ(test_record[19], "08/15/93");
    EXPECT_EQ(editor.cur_field, 9);  // the field last entered
    EXPECT_EQ(row_text(25), BLANK_ROW);
}

TEST_F(FormsTest, RaceFormRunsToTheEnd) {
    install_hooks(1, [] { SETRACEF(0); });
    // The date needs no Enter because its sixth digit fills the field; the name and the one-digit
    // race number leave room and do.
    EXPECT_TRUE(run_form(Keys().type("tampa").key(ENTER).type("082393").type("7").key(ENTER).type("x").key(ESC)));
    EXPECT_EQ(test_record[1], "TAMPA" + std::string(29, ' '));
    EXPECT_EQ(test_record[2], "08/23/93");
    EXPECT_EQ(test_record[3], " 7");
    EXPECT_EQ(test_record[4], "X" + std::string(55, ' '));
    EXPECT_EQ(after(0).row, 9);
    EXPECT_EQ(after(0).col, 21);
    EXPECT_EQ(after(0).visible, true);
    EXPECT_EQ(console.cursor_start, 0);
    EXPECT_EQ(console.cursor_end, 13);
    EXPECT_EQ(editor.loaded_form, &desc);
    EXPECT_EQ(form.form_no, 1);
}

// The first three vectors run in parallel: entry n of mode_registers and enabled is the display
// state at the moment of calls[n]. The row 25 texts are kept apart, one for each final check.
struct HookLog {
    std::vector<std::string> calls;
    std::vector<int> mode_registers;
    std::vector<bool> enabled;
    std::vector<std::string> row25_before_check;
};
// At file level because the hooks are plain function pointers and cannot capture a log local to
// the test.
HookLog hook_log;

void note(const char* call) {
    hook_log.calls.push_back(call);
    hook_log.mode_registers.push_back(screen.mode_register);
    hook_log.enabled.push_back(screen.display_enabled);
}

TEST_F(FormsTest, ShowformHooksAndDisplaySwitching) {
    hook_log = HookLog{};
    desc.form_no = 2;
    FormDescription& h = desc;
    h.setup = [] {
        note("setup");
        SETDOGF(1);
    };
    h.defaults = [] {
        note("defaults");
        for (int k = 1; k <= 26; ++k) test_record[k] = valid_dog[k];
    };
    h.load = [] {
        note("load");
        load_test_record();
    };
    h.extras = [] {
        note("extras");
        print_text("");
    };
    h.store = [] {
        note("store");
        store_test_record();
    };
    h.background = [] { note("background"); };
    h.after_field = [] {
        note("after");
        // Enter has already set cur_field to 2 when the hook runs, and the editor goes on from
        // whatever the hook leaves there, here field 8.
        if (editor.prev_field == 1 && editor.cur_field == 2) editor.cur_field = 8;  // a skip of the program's
    };
    h.before_check = [] {
        note("check");
        // The row is recorded before the hook writes its own text into it, so the log shows what
        // the form itself left there.
        hook_log.row25_before_check.push_back(row_text(25));
        locate(25, 30);
        print_text("Checking");
    };
    // With -1 the defaults hook runs, ahead of load; the second run sets 0 and its log has no such
    // call.
    editor.form_reset = -1;
    EXPECT_TRUE(run_form(Keys().key(ENTER).key(ESC)));
    EXPECT_EQ(after(1).field, 8);
    const std::vector<std::string> expected = {"setup", "background", "defaults", "load", "extras",
                                               "after", "after",      "check",    "store"};
    EXPECT_EQ(hook_log.calls, expected);
    // off from the background until the fields are drawn, then on
    EXPECT_EQ(hook_log.mode_registers[1], 0x01);
    EXPECT_FALSE(hook_log.enabled[1]);
    EXPECT_EQ(hook_log.mode_registers[3], 0x01);
    EXPECT_EQ(hook_log.mode_registers[4], 0x29);
    EXPECT_TRUE(hook_log.enabled[4]);
    EXPECT_EQ(screen.mode_register, 0x29);
    ASSERT_EQ(hook_log.row25_before_check.size(), 1u);
    EXPECT_EQ(hook_log.row25_before_check[0], BLANK_ROW);
    EXPECT_EQ(editor.cur_field, 8);

    // The same form again: values only, no set-up and no background.
    hook_log = HookLog{};
    editor.form_reset = 0;
    // Changed between the runs so that the screen check shows the new value being drawn although
    // the background is not.
    test_record[3] = "70";
    EXPECT_TRUE(run_form(Keys().key(ESC)));
    const std::vector<std::string> again = {"load", "extras", "after", "check", "store"};
    EXPECT_EQ(hook_log.calls, again);
    EXPECT_EQ(hook_log.mode_registers[0], 0x29);
    EXPECT_EQ(text_at(4, 19, 2), "70");

    // A caller that wants the background redrawn.
    hook_log = HookLog{};
    forget_loaded_form();
    EXPECT_TRUE(run_form(Keys().key(ESC)));
    EXPECT_EQ(hook_log.calls.front(), "setup");
    EXPECT_EQ(hook_log.calls[1], "background");
}

TEST_F(FormsTest, FormWithoutHooksOrFieldsReturns) {
    desc.form_no = 1;
    desc.setup = [] {
        SETORDF();
        form.field_count = 0;
    };
    // No keys are supplied, so a single wait for input would end the run with false. The true
    // result shows that a form without fields returns without waiting.
    EXPECT_TRUE(run_form(Keys()));
    EXPECT_EQ(editor.loaded_form, &desc);
    EXPECT_EQ(form.form_no, 1);
    EXPECT_EQ(row_text(25).substr(0, 78), std::string(78, ' '));
}

}  // namespace

// Extended keys a form names in exit_scans end it like ESC (after the final
// check, then the store hook), and editor.exit_key says which key it was;
// a form that names none goes on ignoring them.
TEST_F(FormsTest, ExitScansEndTheFormAndNameTheKey) {
    install_hooks(1, [] { SETRACEF(1); });
    for (int k = 1; k <= 4; ++k) test_record[k] = valid_race[k];
    // Since SETRACEF names no exit keys, all three are ignored and the run stops for lack of
    // input, still in field 1.
    EXPECT_FALSE(run_form(Keys().ext(scan::PGDN).ext(scan::PGUP).ext(scan::F10)));  // never ends
    EXPECT_EQ(last().field, 1);

    desc.setup = [] {
        SETRACEF(1);
        form.exit_scans = {static_cast<char>(scan::PGDN), static_cast<char>(scan::PGUP)};
    };
    // The description is the one already loaded, so without this its new set-up would not run and
    // exit_scans would stay as it was.
    forget_loaded_form();
    // F10 is not among the named keys and is passed over; PgDn ends the form.
    EXPECT_TRUE(run_form(Keys().type("tampa").ext(scan::F10).ext(scan::PGDN)));
    EXPECT_EQ(editor.exit_key, (Key{0, scan::PGDN}));
    EXPECT_EQ(rtrim(test_record[1]), "TAMPAOTA");  // typed over SARASOTA, stored
    EXPECT_TRUE(run_form(Keys().key(ESC)));
    EXPECT_EQ(editor.exit_key, (Key{ESC, 0}));

    // A field that fails the final check sends the person back first.
    install_hooks(2, [] {
        SETDOGF(1);
        form.exit_scans = {static_cast<char>(scan::PGUP)};
    });
    for (int k = 1; k <= 26; ++k) test_record[k] = valid_dog[k];
    forget_loaded_form();
    // Three Downs lead from field 1 to field 4. 10 leaves the time at 10.00, and PgUp is refused
    // because that is below 28. The refusal makes the entry fresh again, so 31 replaces the value
    // instead of going into the decimals, and the second PgUp ends the form.
    EXPECT_TRUE(run_form(
        Keys().ext(scan::DOWN).ext(scan::DOWN).ext(scan::DOWN).type("10").ext(scan::PGUP).type("31").ext(scan::PGUP)));
    // Searches the snapshots for the refusal instead of relying on the number of keys before it.
    EXPECT_NE(std::find_if(snaps.begin(), snaps.end(), [](const Snap& s) { return s.row25 == message_row(MIN_TIME); }),
              snaps.end());
    EXPECT_EQ(editor.exit_key, (Key{0, scan::PGUP}));
    EXPECT_EQ(test_record[4], "31.00");
}
