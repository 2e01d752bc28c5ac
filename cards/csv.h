// Race cards as CSV text: the reader and writer of comma-separated values,
// the header of named columns, the card's dates and class letters, and the
// grouping of rows into races.  Nothing here knows the race records; the
// import and export build on these pieces.
//
// The text: comma separated, one record a line, the first record naming the
// columns.  A field may be put between double quotes; it may then hold
// commas, line breaks and quotes (a quote written twice).  UTF-8 or plain
// ASCII, a leading byte order mark dropped; lines end in LF or CR LF, the
// last one may have no line end.  A line with nothing on it is no record.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Why a text, a header or a row is refused, and the line where it is.
struct CsvError {
    int line = 0;
    std::string reason;
    bool operator==(const CsvError&) const = default;
};

// One record: the line of the file where it starts (1-based) and where its
// fields lie in the table.
struct CsvRow {
    int line = 0;
    std::uint32_t count = 0;  // its number of fields, at least 1
    std::uint32_t begin = 0;  // where its first field starts in CsvTable::cells
};

// Every record of a text, or the first fault and no records at all.  The
// fields are kept in the text's own bytes, one after the other, each
// followed by csv_field_end (a byte UTF-8 text never holds), so that a card
// of thousands of rows costs the text, a handful of allocations and twelve
// bytes a record; a row is split into its fields when it is read.
struct CsvTable {
    std::string cells;  // the text the fields lie in
    std::vector<CsvRow> rows;
    std::optional<CsvError> error;
};

// The byte after each field in CsvTable::cells (the last field of the text
// may have none).
constexpr char csv_field_end = '\xFF';

// Reads the whole text in one pass.  Faults: bytes that are not UTF-8, a
// quoted field never closed (the line where it opens), text after the closing
// quote of a field, a quote inside a field that does not start with one, a
// carriage return that is not followed by a line feed outside quotes, a text
// of 4 GiB or more.
CsvTable csv_read(std::string_view text);
CsvTable csv_read_taking(std::string&& text);  // the same, reading in the text's own bytes (no copy)

// Field k (from 0) of a row; empty past its last field.  Valid while the
// table lives.  It is found by passing the fields before it: where a row's
// every field is wanted, split it once with csv_split.
std::string_view csv_field(const CsvTable& table, const CsvRow& row, std::size_t k);

// Every field of a row, in order, as views valid while the table lives;
// `fields` is replaced (its room kept, so that one vector serves every row).
void csv_split(const CsvTable& table, const CsvRow& row, std::vector<std::string_view>& fields);

// Every field of a row, copied.
std::vector<std::string> csv_fields(const CsvTable& table, const CsvRow& row);

// One record as a line, line end included.  A field is quoted when it holds
// a comma, a quote, CR or LF, when it starts or ends with a blank or a tab
// (so that no reader trims it), when it starts with a byte order mark, or
// when it is the only field of its record and empty (an empty line is no
// record).  Lines end in CR LF.
void csv_write_row(std::string& out, const std::vector<std::string>& fields);

// Every record, in order.  csv_read(csv_write(rows)) gives the same fields
// for any records of UTF-8 text with at least one field each.
std::string csv_write(const std::vector<std::vector<std::string>>& rows);

// The header: the column names of the first record, blanks around them
// dropped, in lower case (ASCII), by position.
struct CsvHeader {
    std::vector<std::string> names;
};

struct CsvHeaderRead {
    CsvHeader header;
    std::optional<CsvError> error;  // a name given twice, in any case
};

CsvHeaderRead csv_header(const CsvTable& table, const CsvRow& row);

// The position of a column, any case; -1 when the header has none.
int csv_column(const CsvHeader& header, std::string_view name);

// The cell of a row at a column position; empty for -1 or a short row.
std::string_view csv_cell(const CsvTable& table, const CsvRow& row, int column);
// The same of a row split with csv_split.
std::string_view csv_cell(const std::vector<std::string_view>& fields, int column);

// The cell of a row by column name; empty when the header has no such column.
// Resolve the column once with csv_column where many rows are read.
std::string_view csv_cell(const CsvTable& table, const CsvHeader& header, const CsvRow& row, std::string_view name);

// The names of those required that the header lacks, in the order given.
std::vector<std::string> csv_missing_columns(const CsvHeader& header, std::span<const std::string_view> required);

// A row whose number of fields differs from the header's is refused.
std::optional<CsvError> csv_check_width(const CsvHeader& header, const CsvRow& row);

// A card: its header and the records after it (table.rows holds those only).
struct CsvCard {
    CsvHeader header;
    CsvTable table;
    std::optional<CsvError> error;  // a fault of the text or the header, or no header at all
};

CsvCard csv_read_card(std::string_view text);
CsvCard csv_read_card_taking(std::string&& text);

// A date of the card, MM/DD/YY, YYYY-MM-DD, or as a spreadsheet writes it
// (M/D/YY, M/D/YYYY, MM/DD/YYYY), blanks around it dropped, as the race file
// holds it: MM/DD/YY.  Two-digit years are read under the century window
// (00-79 are 2000-2079, 80-99 are 1980-1999), so a four-digit year must lie
// in 1980-2079.  Only real calendar dates pass.  A reason quotes at most the
// first 40 characters of the text (control bytes as glyphs).
struct CardDate {
    std::string mm_dd_yy;  // empty when refused
    std::string reason;    // empty when taken
};

CardDate card_date(std::string_view text);

// The same date as it would be typed into a form's date field, MM/DD/YY,
// its month and day not checked (the form's own rule does that); empty with
// no reason when the text has no date's shape, and a reason only for a
// four-digit year outside 1980-2079.
CardDate card_date_as_typed(std::string_view text);

// Class codes as the dog form takes them: 1 AA, 2 A, 3 B, 4 C, 5 D, 6 E,
// 7 M (maiden).  The code of a letter grade, any case, blanks around it
// dropped; 0 for any other text.
int class_code_of_letters(std::string_view letters);

// The class text of a card as the dog form's field takes it: a letter grade
// becomes its code ("B" -> "3"); any other text is left as it is, for the
// form's own rule to check (so "8" meets the form's maximum message).
std::string card_class_text(std::string_view text);

// The letters of a class code 1-7 ("AA" ... "M"); empty for any other code.
std::string_view class_letters(int code);

// Rows of one race: the positions (in table.rows) of its rows, in file order.
struct RaceRows {
    std::string track;    // as on its first row
    std::string date;     // as on its first row
    std::string race_no;  // as on its first row
    std::vector<std::size_t> rows;
};

// Groups rows by track, date and race number, races in the order of their
// first row.  Rows of a race need not be next to each other.  The same race
// however written: the track without surrounding blanks and in any case, a
// date in either form, the race number without blanks or leading zeros.
std::vector<RaceRows> group_races(const CsvTable& table, const CsvHeader& header);
