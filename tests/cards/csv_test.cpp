/*
 * Checks CSV text through reading, writing and use as a race card. Most tests walk a table of
 * cases, each holding an input and the exact result wanted, so a new case is usually one more
 * entry. Reading gives a table whose rows are turned into strings with the table at hand, and
 * either an error or rows. The card tests add a header on top: columns are found by name, row
 * widths are checked one by one, and rows are gathered into races. One test feeds the writer's
 * output back to the reader with random rows, which ties the quoting rules of the two together.
 */
#include "cards/csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

// Shown readably when a check fails.
void PrintTo(const CsvError& e, std::ostream* os) {
    *os << "line " << e.line << ": " << e.reason;
}

namespace {

using Fields = std::vector<std::string>;

// Splits the rows into plain strings so that a whole table can be compared with a literal in one
// check.
std::vector<Fields> fields_of(const CsvTable& t) {
    std::vector<Fields> out;
    for (const CsvRow& r : t.rows) out.push_back(csv_fields(t, r));
    return out;
}

std::vector<int> lines_of(const CsvTable& t) {
    std::vector<int> out;
    for (const CsvRow& r : t.rows) out.push_back(r.line);
    return out;
}

}  // namespace

TEST(CsvRead, TakesEveryFormOfFieldAndLineEnd) {
    // The lists fields and lines run side by side, one entry for each record expected, not for
    // each line of text.
    struct Case {
        const char* what;
        std::string text;
        std::vector<Fields> fields;
        std::vector<int> lines;
    };
    // Line numbers count line breaks in the text, not records. In the quoted case the first record
    // holds two line feeds and ends with a third, so the next row starts on 1 + 3 = 4. In the
    // blank line case "a" is on 1, the blank lines are 2 and 3, and "b" is on 4.
    const Case cases[] = {
        {"LF line ends", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CR LF line ends", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"no final line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"byte order mark dropped",
         "\xEF\xBB\xBF"
         "track\nX\n",
         {{"track"}, {"X"}},
         {1, 2}},
        {"empty fields and a trailing comma", ",a,,\n", {{"", "a", "", ""}}, {1}},
        {"quoted comma, quote and empty", "\"a,b\",\"say \"\"hi\"\"\",\"\"\n", {{"a,b", "say \"hi\"", ""}}, {1}},
        {"quoted line breaks kept as written; next row's line counts them",
         "\"one\ntwo\r\nthree\",x\nnext\n",
         {{"one\ntwo\r\nthree", "x"}, {"next"}},
         {1, 4}},
        {"blank lines are no records but count", "a\n\n\r\nb\n\n", {{"a"}, {"b"}}, {1, 4}},
        {"blanks inside fields kept", " a , b \n", {{" a ", " b "}}, {1}},
        {"a quoted empty field alone is a record", "\"\"\n", {{""}}, {1}},
        {"UTF-8 text", "Caf\xC3\xA9,\xE2\x82\xAC\n", {{"Caf\xC3\xA9", "\xE2\x82\xAC"}}, {1}},
        {"empty text", "", {}, {}},
        {"only a byte order mark", "\xEF\xBB\xBF", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvTable r = csv_read(c.text);
        // The reason is only evaluated when the check fails, that is when there is an error to
        // take it from. A failed ASSERT also leaves the test, so the cases after it are not run.
        ASSERT_FALSE(r.error) << r.error->reason;
        EXPECT_EQ(fields_of(r), c.fields);
        EXPECT_EQ(lines_of(r), c.lines);
    }
}

TEST(CsvRead, RefusesFaultsWithTheirLineAndNothingElse) {
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"a,b\n1,\"open\n2,3\n4,5\n", 2, "the quote opening field 2 is never closed"},
        {"a\n\"multi\nline\"x,1\n", 3, "text after the closing quote of field 1"},
        {"a,b\n1,\"q\" \n", 2, "text after the closing quote of field 2"},
        {"a,b\n1,5\" box\n", 2, "a quote inside field 2, which does not start with one"},
        {"a,b\r1,2\r\n", 1, "a carriage return without a line feed after field 2"},
        {"a\n\"x\ny\"\rz\n", 3, "a carriage return without a line feed after field 1"},
        {"a\nb\r", 2, "a carriage return without a line feed after field 1"},
        {"name\nok\nCaf\xE9\n", 3, "the text is not UTF-8 (byte E9)"},
        {"\xC0\xAF\n", 1, "the text is not UTF-8 (byte C0)"},         // overlong
        {"x\n\xED\xA0\x80\n", 2, "the text is not UTF-8 (byte ED)"},  // a surrogate
        {"x\n\xE2\x82", 2, "the text is not UTF-8 (byte E2)"},        // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CsvTable r = csv_read(c.text);
        ASSERT_TRUE(r.error);
        // The parentheses around the braces are needed: the preprocessor would otherwise take the
        // comma inside them as one between macro arguments.
        EXPECT_EQ(*r.error, (CsvError{c.line, c.reason}));
        EXPECT_TRUE(r.rows.empty());
    }
}

// A row is split when it is read: a field asked for by its position is the
// same as in the row split whole, at the ends of rows and of the text too
// (an empty last field, a text without its last line end, quoted fields
// that shrink as their quotes go, a field of several lines).
TEST(CsvRead, AFieldByItsPositionIsTheFieldOfTheSplitRow) {
    struct Case {
        std::string text;
        std::vector<Fields> fields;
    };
    const Case cases[] = {
        {"a,", {{"a", ""}}},
        {"a,\r\n,", {{"a", ""}, {"", ""}}},
        {"\"\"", {{""}}},
        {"x,\"\"", {{"x", ""}}},
        {"\"a\"\"b\",c\n\"\"\"\"\"\",\n", {{"a\"b", "c"}, {"\"\"", ""}}},
        {"1,\"two\r\nlines\"\r\n\"3\",4", {{"1", "two\r\nlines"}, {"3", "4"}}},
        {"only", {{"only"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CsvTable t = csv_read(c.text);
        ASSERT_FALSE(t.error) << t.error->reason;
        // This must stop the test on a mismatch, because the loops below index the expected fields
        // by the row numbers of the table read.
        ASSERT_EQ(fields_of(t), c.fields);
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            for (std::size_t k = 0; k < c.fields[r].size(); ++k) EXPECT_EQ(csv_field(t, t.rows[r], k), c.fields[r][k]);
            EXPECT_EQ(csv_field(t, t.rows[r], c.fields[r].size()), "");  // past the last field
        }
    }
}

TEST(CsvWrite, QuotesOnlyWhatNeedsItAndEndsLinesInCrLf) {
    struct Case {
        Fields fields;
        std::string text;
    };
    // A field is quoted where reading it bare would change it or where blanks or tabs stand at its
    // ends; a blank inside, as in "in side", needs nothing. A lone empty field must be written as
    // two quotes, since a bare line end would be a blank line and no record, while two empty
    // fields already have a comma to show them. A leading byte order mark is quoted because the
    // reader drops a bare one at the start of the text.
    const Case cases[] = {
        {{"plain", "12.5", ""}, "plain,12.5,\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"5\" box"}, "\"5\"\" box\"\r\n"},
        {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\r\n"},
        {{" lead", "trail ", "\ttab", "in side"}, "\" lead\",\"trail \",\"\ttab\",in side\r\n"},
        {{""}, "\"\"\r\n"},
        {{"", ""}, ",\r\n"},
        {{"\xEF\xBB\xBF"
          "x"},
         "\"\xEF\xBB\xBF"
         "x\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        csv_write_row(out, c.fields);
        EXPECT_EQ(out, c.text);
    }
}

TEST(CsvWrite, ReadingWhatWasWrittenGivesTheSameRows) {
    // Mostly pieces that matter to quoting and line ends. Joined at random they also form pairs no
    // single piece holds, such as a carriage return from one and a line feed from the next.
    const std::vector<std::string> pieces = {"a",  "Z",  "7",    " ",  ",",        "\"",           "\"\"",
                                             "\n", "\r", "\r\n", "\t", "\xC3\xA9", "\xEF\xBB\xBF", "x y"};
    for (unsigned seed = 1; seed <= 200; ++seed) {
        // A fresh generator for each seed lets a failing seed be run again alone, without the ones
        // before it.
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, and n must be above 0. The plain remainder keeps the draws the same
        // with every standard library, which the library's distributions do not promise.
        auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // From 0 to 11 rows, so a table without rows makes the round trip too.
        std::vector<Fields> rows(static_cast<std::size_t>(below(12)));
        for (Fields& row : rows) {
            // One to six fields. A row with no field at all is never drawn, so this test says
            // nothing about one.
            row.resize(static_cast<std::size_t>(1 + below(6)));
            for (std::string& f : row) {
                // Empty fields are made common on purpose: one in three outright, and one in six
                // of the rest, together 4 in 9.
                int parts = below(3) == 0 ? 0 : below(6);
                for (int k = 0; k < parts; ++k)
                    f += pieces[static_cast<std::size_t>(below(static_cast<int>(pieces.size())))];
            }
        }
        const std::string text = csv_write(rows);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
        CsvTable r = csv_read(text);
        ASSERT_FALSE(r.error) << r.error->reason;
        EXPECT_EQ(fields_of(r), rows);
        // Each row starts on the line after every line break written before it.
        int line = 1;
        // The check of the rows above does not stop the test, so the loop is bounded by both
        // sizes.
        for (std::size_t k = 0; k < rows.size() && k < r.rows.size(); ++k) {
            EXPECT_EQ(r.rows[k].line, line);
            for (const std::string& f : rows[k]) line += static_cast<int>(std::count(f.begin(), f.end(), '\n'));
            ++line;
        }
    }
}

TEST(CsvHeader, FindsColumnsByNameInAnyCaseAndOrder) {
    CsvCard card = csv_read_card(" Race_No ,NAME,Track,notes\n5,Blue Flash,Tucson,x\n");
    ASSERT_FALSE(card.error);
    ASSERT_EQ(card.table.rows.size(), 1u);
    const CsvRow& row = card.table.rows[0];
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(csv_column(card.header, "track"), 2);
    // Case is ignored and the blanks around " Race_No " in the header do not count. Positions
    // start at 0.
    EXPECT_EQ(csv_column(card.header, "RACE_NO"), 0);
    EXPECT_EQ(csv_cell(card.table, card.header, row, "name"), "Blue Flash");
    EXPECT_EQ(csv_cell(card.table, card.header, row, "Race_No"), "5");
    EXPECT_EQ(csv_cell(card.table, card.header, row, "comments"), "");  // optional, absent
    EXPECT_EQ(csv_column(card.header, ""), -1);
    const std::string_view required[] = {"track", "date", "race_no", "name", "sex"};
    // The missing names come in the order they were asked for.
    EXPECT_EQ(csv_missing_columns(card.header, required), (std::vector<std::string>{"date", "sex"}));
}

TEST(CsvHeader, RefusesANameGivenTwiceAndRowsOfAnotherWidth) {
    CsvCard twice = csv_read_card("\n\nname,track,Name\n");
    ASSERT_TRUE(twice.error);
    EXPECT_EQ(*twice.error, (CsvError{3, "the column name is named twice (columns 1 and 3)"}));

    // Columns without a name are unknown columns, however many.
    EXPECT_FALSE(csv_read_card("name,,\n").error);

    CsvCard empty = csv_read_card("\xEF\xBB\xBF\n\n");
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(*empty.error, (CsvError{1, "the file has no header row"}));

    // A fault found while reading comes through the card with its own line.
    CsvCard bad = csv_read_card("name\n\"x\n");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->line, 2);

    // Rows of uneven width are still read without an error. The width is checked row by row
    // afterwards, so one bad row can be named while the others stay usable.
    CsvCard card = csv_read_card("a,b\n1,2\n1\n1,2,3\n");
    ASSERT_FALSE(card.error);
    ASSERT_EQ(card.table.rows.size(), 3u);
    EXPECT_FALSE(csv_check_width(card.header, card.table.rows[0]));
    EXPECT_EQ(csv_check_width(card.header, card.table.rows[1]),
              (CsvError{3, "the row has 1 field, the header 2 fields"}));
    EXPECT_EQ(csv_check_width(card.header, card.table.rows[2]),
              (CsvError{4, "the row has 3 fields, the header 2 fields"}));
    EXPECT_EQ(csv_cell(card.table, card.header, card.table.rows[1], "b"),
              "");  // a short row reads empty, never past its end
}

TEST(CardDate, TakesBothFormsUnderTheCenturyWindowAndOnlyRealDays) {
    struct Case {
        const char* text;
        const char* mm_dd_yy;  // "" when refused
        // Empty when the date is taken. In each case just one of mm_dd_yy and reason has text.
        const char* reason;
    };
    // The window of 100 years gives each two-digit year one meaning: 80 to 99 are 1980 to 1999,
    // and 00 to 79 are 2000 to 2079. That decides leap days, so 02/29/00 is a real day and
    // 02/29/79 is not. With slashes, the month and day may have one digit and the year two or
    // four; with dashes, the full width is required, so 1993-8-23 is refused. Blanks around a date
    // are dropped, but the leading line break bytes of the terminal case are kept and shown.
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
        {"1993-8-23", "", "not a date of the form MM/DD/YY or YYYY-MM-DD (1993-8-23)"},
        {"08-23-93", "", "not a date of the form MM/DD/YY or YYYY-MM-DD (08-23-93)"},
        {"", "", "no date"},
        {"  ", "", "no date"},
    };
    // The reason quotes the first 40 characters and then "...", so a huge cell cannot swell the
    // message.
    const std::string long_cell(70000, 'x');
    EXPECT_EQ(card_date(long_cell).reason,
              "not a date of the form MM/DD/YY or YYYY-MM-DD (" + std::string(40, 'x') + "...)");
    for (const Case& c : cases) {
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
        const char* form_text;
    };
    // Code 0 means the text is not a class in letters. The form then gets the text as it stands,
    // so a digit such as "3" passes through unchanged, and so does "8", which is no class code.
    // Known letters give their code as text, whatever their case or the blanks around them.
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
    for (int code = 1; code <= 7; ++code) EXPECT_EQ(class_code_of_letters(class_letters(code)), code);
    // The codes just outside 1 to 7 have no letters and give an empty text.
    EXPECT_EQ(class_letters(0), "");
    EXPECT_EQ(class_letters(8), "");
}

TEST(GroupRaces, GroupsByTrackDateAndRaceInOrderOfFirstRow) {
    CsvCard card = csv_read_card(
        "name,race_no,date,track\n"
        "a,5,08/23/93,Tucson\n"      // 0: race 1
        "b,6,08/23/93,Tucson\n"      // 1: race 2
        "c,05,1993-08-23, tucson\n"  // 2: race 1 again, written otherwise
        "d,5,08/24/93,Tucson\n"      // 3: race 3, another day
        "e,5,08/23/93,Wheeling\n"    // 4: race 4, another track
        "f,6,08/23/93,TUCSON\n"      // 5: race 2
        "g,,bad,\n"                  // 6: race 5, its faults for the value checks
        "h,,bad,\n");                // 7: race 5
    ASSERT_FALSE(card.error);
    // Rows belong together when track, date and race number mean the same, not when they are
    // written the same: "05" matches "5", 1993-08-23 matches 08/23/93, and " tucson" matches
    // "Tucson". They need not be neighbours, as rows 1 and 5 show.
    std::vector<RaceRows> races = group_races(card.table, card.header);
    ASSERT_EQ(races.size(), 5u);
    const std::vector<std::vector<std::size_t>> rows = {{0, 2}, {1, 5}, {3}, {4}, {6, 7}};
    for (std::size_t k = 0; k < races.size(); ++k) EXPECT_EQ(races[k].rows, rows[k]) << "race " << k + 1;
    // The race keeps the track and number as its first row wrote them, not as row 2 did.
    EXPECT_EQ(races[0].track, "Tucson");
    EXPECT_EQ(races[0].date, "08/23/93");
    EXPECT_EQ(races[0].race_no, "5");
    EXPECT_EQ(races[3].track, "Wheeling");
}
