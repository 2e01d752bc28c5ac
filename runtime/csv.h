// Comma-separated values, as RFC 4180 writes them: the reader and the
// writer, and the header of named columns.  The race cards, the run files
// and the history's tables are all read through it; it knows none of them.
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

#include "../platform/result.h"

// One record: the line of the file where it starts (1-based) and where its
// fields lie in the table.
struct CsvRow {
    int line = 0;
    std::uint32_t count = 0;  // its number of fields, at least 1
    std::uint32_t begin = 0;  // where its first field starts in CsvTable::cells
};

// Every record of a text.  The fields are kept in the text's own bytes, one after the other, each
// followed by csv_field_end (a byte UTF-8 text never holds), so that a card
// of thousands of rows costs the text, a handful of allocations and twelve
// bytes a record; a row is split into its fields when it is read.
struct CsvTable {
    std::string cells;  // the text the fields lie in
    std::vector<CsvRow> rows;
};

// The byte after each field in CsvTable::cells (the last field of the text
// may have none).
constexpr char csv_field_end = '\xFF';

// Reads the whole text in one pass, or refuses it at its first fault, as
// "line N: reason" (csv_fault splits the two).  Faults: bytes that are not UTF-8, a
// quoted field never closed (the line where it opens), text after the closing
// quote of a field, a quote inside a field that does not start with one, a
// carriage return that is not followed by a line feed outside quotes, a text
// of 4 GiB or more.
Result<CsvTable> csv_read(std::string_view text);
Result<CsvTable> csv_read_taking(std::string&& text);  // the same, reading in the text's own bytes (no copy)

// The line and the reason of a refusal of csv_read or csv_read_sheet (line
// 0 and the whole text for any other).
struct CsvFault {
    int line = 0;
    std::string reason;
    bool operator==(const CsvFault&) const = default;
};
CsvFault csv_fault(std::string_view error);

// Field k (from 0) of a row; empty past its last field.  Valid while the
// table lives.  It is found by passing the fields before it: where a row's
// every field is wanted, split it once with csv_split.
std::string_view csv_field(const CsvTable& table, const CsvRow& row, std::size_t k);

// A cell without the blanks (spaces and tabs) around it.
std::string_view cell_trimmed(std::string_view cell);
// A-Z folded to a-z, and a-z to A-Z; every other byte as it is.
char ascii_lower(char c);
char ascii_upper(char c);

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

// The header: the column names of a record, blanks around them dropped, by
// position: in lower case (ASCII) for looking up, and as written for
// messages.
struct CsvHeader {
    std::vector<std::string> names;
    std::vector<std::string> written;
};

// Refused when a name is given twice, in any case.
Result<CsvHeader> csv_header(const CsvTable& table, const CsvRow& row);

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
Result<> csv_check_width(const CsvHeader& header, const CsvRow& row);

// A text of named columns: its header (the first record) and the records
// after it (table.rows holds those only).
struct CsvSheet {
    CsvHeader header;
    CsvTable table;
    int header_line = 0;  // the line where the header starts
};

// Refused, as "line N: reason", for a fault of the text or the header, or
// when the text has no record at all.
Result<CsvSheet> csv_read_sheet(std::string_view text);
Result<CsvSheet> csv_read_sheet_taking(std::string&& text);

