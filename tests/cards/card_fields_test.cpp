/*
 * Checks the helpers that turn the cells of a card into the forms' own values and sort its rows
 * into races. Dates and classes are tried from tables of texts, refused ones included, each with
 * the exact result expected. The grouping test parses a small sheet first and passes its table and
 * header on, so it also depends on the CSV reader. The tests share no state and may run in any
 * order.
 */
#include "cards/card_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CardDate, TakesBothFormsUnderTheCenturyWindowAndOnlyRealDays) {
    struct Case {
        const char* text;
        const char* mm_dd_yy;  // "" when refused
        const char* reason;
    };
    // A text in neither form is refused as such, before the calendar is looked at; 13/01/93 has
    // the right form and fails only as a day. A two-digit year cannot leave the window, so only
    // four-digit years are refused for being outside it.
    const Case cases[] = {
        {"08/23/93", "08/23/93", ""},
        {" 08/23/93 ", "08/23/93", ""},
        {"1993-08-23", "08/23/93", ""},
        {"1980-01-01", "01/01/80", ""},
        {"2079-12-31", "12/31/79", ""},
        {"1979-12-31", "", "the year 1979 is outside 1980-2079 (1979-12-31)"},
        {"2080-01-01", "", "the year 2080 is outside 1980-2079 (2080-01-01)"},
        {"02/29/00", "02/29/00", ""},  // 2000 is a leap year
        {"2000-02-29", "02/29/00", ""},
        {"02/29/80", "02/29/80", ""},                                // 1980 too
        {"02/29/79", "", "no such day in the calendar (02/29/79)"},  // 2079 is not
        {"02/29/93", "", "no such day in the calendar (02/29/93)"},
        {"04/31/93", "", "no such day in the calendar (04/31/93)"},
        {"12/31/93", "12/31/93", ""},
        {"13/01/93", "", "no such day in the calendar (13/01/93)"},
        {"00/10/93", "", "no such day in the calendar (00/10/93)"},
        {"10/00/93", "", "no such day in the calendar (10/00/93)"},
        {"1993-02-30", "", "no such day in the calendar (1993-02-30)"},
        // As a spreadsheet writes them.
        {"8/23/93", "08/23/93", ""},
        {"9/1/98", "09/01/98", ""},
        {"9/1/1998", "09/01/98", ""},
        {"08/23/1993", "08/23/93", ""},
        {"2/29/1993", "", "no such day in the calendar (2/29/1993)"},
        {"9/1/1979", "", "the year 1979 is outside 1980-2079 (9/1/1979)"},
        {"9/1/998", "", "not a date of the form MM/DD/YY or YYYY-MM-DD (9/1/998)"},
        {"123/1/98", "", "not a date of the form MM/DD/YY or YYYY-MM-DD (123/1/98)"},
        // A cell of any length, or with bytes that move the terminal, is
        // quoted as an excerpt with those bytes as glyphs.
        {"\r\n\x1b[2J", "", "not a date of the form MM/DD/YY or YYYY-MM-DD (\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x90[2J)"},
        {"1993-8-23", "08/23/93", ""},  // the one date rule of every CSV file takes it
        {"08-23-93", "", "not a date of the form MM/DD/YY or YYYY-MM-DD (08-23-93)"},
        {"", "", "no date"},
        {"  ", "", "no date"},
    };
    const std::string long_cell(70000, 'x');
    // The reason quotes the first 40 characters and three dots, so its length stays bounded
    // however long the cell is.
    EXPECT_EQ(card_date(long_cell).reason,
              "not a date of the form MM/DD/YY or YYYY-MM-DD (" + std::string(40, 'x') + "...)");
    for (const Case& c : cases) {
        // Adds the text under test to a failure message, since all cases share the same two
        // checks.
        SCOPED_TRACE(c.text);
        CardDate d = card_date(c.text);
        EXPECT_EQ(d.mm_dd_yy, c.mm_dd_yy);
        EXPECT_EQ(d.reason, c.reason);
    }
}

TEST(CardClass, LettersAndCodesBothWays) {
    struct Case {
        const char* text;
        int code;
        // What is handed on to the form's rule: the code as a digit for known letters, otherwise
        // the text unchanged. So "3" has no code from letters but still passes as 3, and "8" is
        // left for the range check.
        const char* form_text;
    };
    const Case cases[] = {
        {"AA", 1, "1"}, {"A", 2, "2"},           {"B", 3, "3"},  {"C", 4, "4"},   {"D", 5, "5"},
        {"E", 6, "6"},  {"M", 7, "7"},           {"aa", 1, "1"}, {" m ", 7, "7"}, {"AAA", 0, "AAA"},
        {"F", 0, "F"},  {"Maiden", 0, "Maiden"}, {"", 0, ""},    {"3", 0, "3"},   {"8", 0, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(class_code_of_letters(c.text), c.code);
        EXPECT_EQ(card_class_text(c.text), c.form_text);
    }
    // Goes through all seven codes, so two codes with the same letters or one without any would
    // fail.
    for (int code = 1; code <= 7; ++code) EXPECT_EQ(class_code_of_letters(class_letters(code)), code);
    EXPECT_EQ(class_letters(0), "");
    EXPECT_EQ(class_letters(8), "");
}

TEST(GroupRaces, GroupsByTrackDateAndRaceInOrderOfFirstRow) {
    // The columns stand in another order than the card's own, so they must be found by their
    // header names.
    Result<CsvSheet> read = csv_read_sheet(
        "name,race_no,date,track\n"
        "a,5,08/23/93,Tucson\n"      // 0: race 1
        "b,6,08/23/93,Tucson\n"      // 1: race 2
        "c,05,1993-08-23, tucson\n"  // 2: race 1 again, written otherwise
        "d,5,08/24/93,Tucson\n"      // 3: race 3, another day
        "e,5,08/23/93,Wheeling\n"    // 4: race 4, another track
        "f,6,08/23/93,TUCSON\n"      // 5: race 2
        "g,,bad,\n"                  // 6: race 5, its faults for the value checks
        "h,,bad,\n");                // 7: race 5
    ASSERT_TRUE(read) << read.error;
    const CsvSheet& card = *read;
    std::vector<RaceRows> races = group_races(card.table, card.header);
    ASSERT_EQ(races.size(), 5u);
    const std::vector<std::vector<std::size_t>> rows = {{0, 2}, {1, 5}, {3}, {4}, {6, 7}};
    for (std::size_t k = 0; k < races.size(); ++k) EXPECT_EQ(races[k].rows, rows[k]) << "race " << k + 1;
    // The race keeps the spelling of its first row, not " tucson", 1993-08-23 or 05 from row 2.
    EXPECT_EQ(races[0].track, "Tucson");
    EXPECT_EQ(races[0].date, "08/23/93");
    EXPECT_EQ(races[0].race_no, "5");
    EXPECT_EQ(races[3].track, "Wheeling");
}
