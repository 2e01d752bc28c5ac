/*
 * Runs the CSV reader, writer and header functions over literal texts, then over rows built from
 * seeded random pieces that are written and read back. Reading gives either a table or one error
 * string, which csv_fault turns back into a line number and a reason. A row is read together with
 * its table, so the helpers and checks pass both. Line numbers count the physical lines of the
 * text, so blank lines and line breaks inside quotes move the numbers of later rows.
 */
#include "runtime/csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

// Shown readably when a check fails.
void PrintTo(const CsvFault& e, std::ostream* os) {
    *os << "line " << e.line << ": " << e.reason;
}

namespace {

using Fields = std::vector<std::string>;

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
    struct Case {
        const char* what;
        std::string text;
        std::vector<Fields> fields;
        std::vector<int> lines;
    };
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
        Result<CsvTable> r = csv_read(c.text);
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(fields_of(*r), c.fields);
        EXPECT_EQ(lines_of(*r), c.lines);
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
        Result<CsvTable> r = csv_read(c.text);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error, "line " + std::to_string(c.line) + ": " + c.reason);
        EXPECT_EQ(csv_fault(r.error), (CsvFault{c.line, c.reason}));
        EXPECT_FALSE(r.value);  // no records at all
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
        const Result<CsvTable> read = csv_read(c.text);
        ASSERT_TRUE(read) << read.error;
        const CsvTable& t = *read;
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
    // A lone empty field is written as "" because an empty line would be read back as no record,
    // while two empty fields need no quotes, as their comma already makes the line a record. A
    // leading byte order mark is quoted because the reader drops a bare one at the start of a
    // text. Blanks call for quotes at either end of a field but not in its middle.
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
    // These are the characters that matter to quoting and line counting, with some plain text
    // among them. Each piece is complete UTF-8 by itself, so no joining of them makes a text that
    // csv_read would refuse for its bytes.
    const std::vector<std::string> pieces = {"a",  "Z",  "7",    " ",  ",",        "\"",           "\"\"",
                                             "\n", "\r", "\r\n", "\t", "\xC3\xA9", "\xEF\xBB\xBF", "x y"};
    // The standard fixes the output of mt19937 for a seed, and below takes a plain remainder of
    // it, so the seed shown in the trace brings the same rows back on any platform.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::vector<Fields> rows(static_cast<std::size_t>(below(12)));
        for (Fields& row : rows) {
            row.resize(static_cast<std::size_t>(1 + below(6)));
            for (std::string& f : row) {
                int parts = below(3) == 0 ? 0 : below(6);
                for (int k = 0; k < parts; ++k)
                    f += pieces[static_cast<std::size_t>(below(static_cast<int>(pieces.size())))];
            }
        }
        const std::string text = csv_write(rows);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
        Result<CsvTable> read = csv_read(text);
        ASSERT_TRUE(read) << read.error;
        const CsvTable& r = *read;
        EXPECT_EQ(fields_of(r), rows);
        // Each row starts on the line after every line break written before it.
        int line = 1;
        // The comparison above does not stop the test, so both sizes bound the loop in case they
        // differ.
        for (std::size_t k = 0; k < rows.size() && k < r.rows.size(); ++k) {
            EXPECT_EQ(r.rows[k].line, line);
            for (const std::string& f : rows[k]) line += static_cast<int>(std::count(f.begin(), f.end(), '\n'));
            ++line;
        }
    }
}

TEST(CsvHeader, FindsColumnsByNameInAnyCaseAndOrder) {
    Result<CsvSheet> read = csv_read_sheet(" Race_No ,NAME,Track,notes\n5,Blue Flash,Tucson,x\n");
    ASSERT_TRUE(read) << read.error;
    const CsvSheet& card = *read;
    // Names are kept trimmed but in their own case; the lookups below ignore case.
    EXPECT_EQ(card.header.written, (std::vector<std::string>{"Race_No", "NAME", "Track", "notes"}));
    // The header is taken out of the table, so rows[0] is the first data row, yet it keeps its
    // line number in the text.
    ASSERT_EQ(card.table.rows.size(), 1u);
    const CsvRow& row = card.table.rows[0];
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(csv_column(card.header, "track"), 2);
    EXPECT_EQ(csv_column(card.header, "RACE_NO"), 0);
    EXPECT_EQ(csv_cell(card.table, card.header, row, "name"), "Blue Flash");
    EXPECT_EQ(csv_cell(card.table, card.header, row, "Race_No"), "5");
    EXPECT_EQ(csv_cell(card.table, card.header, row, "comments"), "");  // optional, absent
    EXPECT_EQ(csv_column(card.header, ""), -1);
    const std::string_view required[] = {"track", "date", "race_no", "name", "sex"};
    EXPECT_EQ(csv_missing_columns(card.header, required), (std::vector<std::string>{"date", "sex"}));
}

TEST(CsvHeader, RefusesANameGivenTwiceAndRowsOfAnotherWidth) {
    Result<CsvSheet> twice = csv_read_sheet("\n\nname,track,Name\n");
    ASSERT_FALSE(twice);
    EXPECT_EQ(csv_fault(twice.error), (CsvFault{3, "the column name is named twice (columns 1 and 3)"}));

    // Columns without a name are unknown columns, however many.
    EXPECT_TRUE(csv_read_sheet("name,,\n"));

    Result<CsvSheet> empty = csv_read_sheet("\xEF\xBB\xBF\n\n");
    ASSERT_FALSE(empty);
    EXPECT_EQ(csv_fault(empty.error), (CsvFault{1, "the file has no header row"}));

    Result<CsvSheet> bad = csv_read_sheet("name\n\"x\n");
    ASSERT_FALSE(bad);
    EXPECT_EQ(csv_fault(bad.error).line, 2);

    // Reading a sheet accepts rows of the wrong width; csv_check_width judges them one at a time,
    // so a short row does not cost the rest of the file.
    Result<CsvSheet> read = csv_read_sheet("a,b\n1,2\n1\n1,2,3\n");
    ASSERT_TRUE(read) << read.error;
    const CsvSheet& card = *read;
    ASSERT_EQ(card.table.rows.size(), 3u);
    EXPECT_TRUE(csv_check_width(card.header, card.table.rows[0]));
    EXPECT_EQ(card.table.rows[1].line, 3);
    EXPECT_EQ(csv_check_width(card.header, card.table.rows[1]).error, "the row has 1 field, the header 2 fields");
    EXPECT_EQ(card.table.rows[2].line, 4);
    EXPECT_EQ(csv_check_width(card.header, card.table.rows[2]).error, "the row has 3 fields, the header 2 fields");
    EXPECT_EQ(csv_cell(card.table, card.header, card.table.rows[1], "b"),
              "");  // a short row reads empty, never past its end
}

