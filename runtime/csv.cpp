/*
 * Reads CSV text strictly into a table of fields, looks cells up by column name, and writes rows
 * so that they read back the same. The reader takes over the whole text and packs the unquoted
 * fields at its front, each closed by an end mark, while a row keeps only its line, field count
 * and start offset. Lookups walk those marks and return views into the table, which must therefore
 * outlive them unchanged. Reading faults begin with "line N: ", the form csv_fault takes apart
 * again.
 */
#include "csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "excerpt.h"

#include <unordered_map>

namespace {

// The UTF-8 byte order mark: dropped at the start of a text read, and a reason to quote a field
// that begins with it when written.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// The bytes where the scan of an unquoted field stops: its end, a quote (a
// fault there) or a byte of a UTF-8 sequence.
constexpr auto stops_field = [] {
    std::array<bool, 256> t{};
    t[','] = t['\n'] = t['\r'] = t['"'] = true;
    for (int c = 0x80; c < 256; ++c) t[c] = true;  // the start of a sequence to check
    return t;
}();

// The length of the UTF-8 sequence at i (overlong forms, surrogates and code
// points above U+10FFFF refused); 0 when it is no sequence.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    // The caller sees to it that i is inside s, as the first byte is read unchecked. Bytes are
    // taken as unsigned, since a plain char may be negative from 0x80 up.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char c = p[i];
    if (c < 0x80) return 1;
    std::size_t len;
    // Only the second byte has narrower bounds, and only after four first bytes. ED A0 80 would be
    // the surrogate U+D800, so ED allows no more than 9F; E0 and F0 raise the lower bound against
    // overlong forms, and F4 stops at 8F to stay within U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Comes before the later bytes are read: a sequence cut off by the end of the text is a fault,
    // not a read past it.
    if (i + len > s.size()) return 0;
    if (p[i + 1] < lo || p[i + 1] > hi) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (p[i + k] < 0x80 || p[i + k] > 0xBF) return 0;
    return len;
}

// The position of the first byte that breaks UTF-8 from i on, or npos.
std::size_t utf8_fault(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        const std::size_t len = utf8_length(s, i);
        if (!len) return i;
        i += len;
    }
    return std::string_view::npos;
}

// Only ASCII letters match across case; other characters must agree byte for byte.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (ascii_lower(a[k]) != ascii_lower(b[k])) return false;
    return true;
}

}  // namespace

// Strips blanks and tabs, not line ends. The result is a view into s, empty when s is all blanks.
std::string_view cell_trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Free of the locale, and bytes from 0x80 up pass unchanged, so a UTF-8 name can be lowered byte
// by byte.
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Makes a copy, because the parser overwrites the text it reads.
Result<CsvTable> csv_read(std::string_view text) {
    return csv_read_taking(std::string(text));
}

CsvFault csv_fault(std::string_view error) {
    CsvFault f{0, std::string(error)};
    if (!error.starts_with("line ")) return f;
    std::size_t k = 5;
    int line = 0;
    while (k < error.size() && error[k] >= '0' && error[k] <= '9' && line < 100000000) line = line * 10 + (error[k++] - '0');
    // Either no digit was found or something else follows the number. The loop above stops at nine
    // digits, which keep line within an int, so a number of ten ends up here too.
    if (k == 5 || !error.substr(k).starts_with(": ")) return f;
    return {line, std::string(error.substr(k + 2))};
}

Result<CsvTable> csv_read_taking(std::string&& text) {
    CsvTable out;
    auto fail = [](int line, const std::string& reason) -> Result<CsvTable> {
        // The :: is needed: inside its own initialiser the plain name would mean this lambda.
        return ::fail("line " + std::to_string(line) + ": " + reason);
    };
    auto not_utf8 = [](unsigned char c) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02X", c);
        return std::string("the text is not UTF-8 (byte ") + byte + ")";
    };
    out.cells = std::move(text);
    if (std::string_view(out.cells).starts_with(BOM)) out.cells.erase(0, BOM.size());
    // A row stores its start as a 32-bit offset, so the text has to stay below that range.
    if (out.cells.size() >= UINT32_MAX) return fail(1, "the text is too long (4 GiB or more)");
    // The fields are moved to the front of the text as they are read, one
    // after the other, each followed by the field end mark (where a comma or
    // a line end was); the text read is always ahead of the text written.
    char* const p = out.cells.data();
    const std::size_t n = out.cells.size();
    // Room for every record at once, so that the list never grows by copying.
    out.rows.reserve(static_cast<std::size_t>(std::count(p, p + n, '\n')) + 1);
    // i is the next byte to read and w the next to write, with w never beyond i while a field is
    // being moved. The 8 bytes "a""b",c become a"b, mark, c, mark: 6 bytes.
    std::size_t i = 0, w = 0;
    int line = 1;
    while (i < n) {
        // Blank lines give no record but are counted, so that the line numbers in messages stay
        // right.
        if (p[i] == '\n') {
            ++i, ++line;
            continue;
        }
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            i += 2, ++line;
            continue;
        }
        // The row keeps the line it starts on, even when a quoted field carries it over several
        // lines, and the offset where its first field will be written.
        CsvRow row{line, 0, static_cast<std::uint32_t>(w)};
        auto field_no = [&row] { return std::to_string(row.count + 1); };
        for (;;) {
            if (i < n && p[i] == '"') {
                // Kept because line moves on with the breaks inside the field, while the message
                // for an unclosed quote names the line of the opening one.
                const int opened = line;
                ++i;
                // The field runs to the next quote not written twice.
                for (;;) {
                    const void* q = i < n ? std::memchr(p + i, '"', n - i) : nullptr;
                    if (!q) return fail(opened, "the quote opening field " + field_no() + " is never closed");
                    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(q) - p);
                    const std::string_view piece(p + i, at - i);
                    // Checking piece by piece is enough, as a quote byte cannot be part of a
                    // longer UTF-8 sequence. The line breaks before the bad byte are added to give
                    // its own line.
                    if (std::size_t bad = utf8_fault(piece, 0); bad != std::string_view::npos)
                        return fail(line + static_cast<int>(std::count(piece.begin(), piece.begin() + bad, '\n')),
                                    not_utf8(static_cast<unsigned char>(piece[bad])));
                    line += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
                    // Source and target can overlap once something has been dropped, which memmove
                    // allows and memcpy does not.
                    if (w != i) std::memmove(p + w, p + i, at - i);
                    w += at - i;
                    // A doubled quote is read as two bytes and written as one, and the field goes
                    // on; a single one closes it.
                    const bool doubled = at + 1 < n && p[at + 1] == '"';
                    if (doubled) p[w++] = '"';
                    i = at + (doubled ? 2 : 1);
                    if (!doubled) break;
                }
                // After the closing quote only a comma, a line end or the end of the text may
                // follow. A carriage return passes here and is checked further down for its line
                // feed.
                if (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r')
                    return fail(line, "text after the closing quote of field " + field_no());
            } else {
                const std::size_t from = i;
                for (;;) {
                    while (i < n && !stops_field[static_cast<unsigned char>(p[i])]) ++i;
                    if (i >= n) break;
                    const unsigned char c = static_cast<unsigned char>(p[i]);
                    if (c < 0x80) break;
                    // A valid sequence is stepped over whole and the scan goes on; only an ASCII
                    // byte of the table or the end of the text ends the loop.
                    const std::size_t len = utf8_length(std::string_view(p, n), i);
                    if (!len) return fail(line, not_utf8(c));
                    i += len;
                }
                if (i < n && p[i] == '"')
                    return fail(line, "a quote inside field " + field_no() + ", which does not start with one");
                if (w != from) std::memmove(p + w, p + from, i - from);
                w += i - from;
            }
            // What ends the field, read before its mark may take its place
            // (none past the text's end, after its last field).
            const char after = i < n ? p[i] : '\0';
            // When nothing was dropped, the last field ends right at n and has no room for a mark;
            // field_end then takes the end of the text. For a,b the count w still goes on to 4
            // with n at 3, hence the min at the resize below.
            if (w < n) p[w] = csv_field_end;
            ++w;
            ++row.count;
            if (i >= n) break;
            // Another field follows even when the comma was the last byte: "a," has two fields,
            // the second empty.
            if (after == ',') {
                ++i;
                continue;
            }
            if (after == '\n') {
                ++i, ++line;
                break;
            }
            // p[i] is a carriage return
            if (i + 1 < n && p[i + 1] == '\n') {
                i += 2, ++line;
                break;
            }
            return fail(line, "a carriage return without a line feed after field " + std::to_string(row.count));
        }
        out.rows.push_back(row);
    }
    // Drops what is left behind the packed fields. Rows hold offsets and not pointers, so they
    // stay right when the table is moved.
    out.cells.resize(std::min(w, n));
    return out;
}

namespace {

// The end of the field that starts at `from`: its mark, or the text's end.
const char* field_end(const std::string& cells, const char* from) {
    // Relies on no field holding the byte csv_field_end itself; such a field would be split there.
    const char* const end = cells.data() + cells.size();
    const void* mark = std::memchr(from, csv_field_end, static_cast<std::size_t>(end - from));
    return mark ? static_cast<const char*>(mark) : end;
}

}  // namespace

// Walks over the k fields before it, so reading a whole row this way costs more with each column;
// csv_split does it in one pass. A k past the end gives an empty view, the same as an empty field.
std::string_view csv_field(const CsvTable& table, const CsvRow& row, std::size_t k) {
    if (k >= row.count) return {};
    const char* from = table.cells.data() + row.begin;
    for (std::size_t j = 0; j < k; ++j) from = field_end(table.cells, from) + 1;
    return std::string_view(from, static_cast<std::size_t>(field_end(table.cells, from) - from));
}

// Refills the caller's vector, which can be kept from row to row to save allocations. The count
// alone tells where to stop, since the next row's fields follow directly.
void csv_split(const CsvTable& table, const CsvRow& row, std::vector<std::string_view>& fields) {
    fields.clear();
    const char* from = table.cells.data() + row.begin;
    for (std::size_t k = 0; k < row.count; ++k) {
        const char* const end = field_end(table.cells, from);
        fields.emplace_back(from, static_cast<std::size_t>(end - from));
        from = end + 1;
    }
}

// Copies the fields, so the result does not depend on the table.
std::vector<std::string> csv_fields(const CsvTable& table, const CsvRow& row) {
    std::vector<std::string_view> views;
    csv_split(table, row, views);
    return std::vector<std::string>(views.begin(), views.end());
}

void csv_write_row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string& f = fields[k];
        if (k) out += ',';
        bool quote = f.find_first_of(",\"\r\n") != std::string::npos;
        // Blanks at the edges are quoted so that a reader which trims unquoted fields keeps them.
        if (!f.empty() && (f.front() == ' ' || f.front() == '\t' || f.back() == ' ' || f.back() == '\t')) quote = true;
        if (f.starts_with(BOM)) quote = true;
        // A row of one empty field would be a blank line, which the reader skips; written as "" it
        // comes back as a row.
        if (f.empty() && fields.size() == 1) quote = true;
        if (!quote) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
            // An inner quote is doubled: a"b is written "a""b".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

std::string csv_write(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) csv_write_row(out, r);
    return out;
}

Result<CsvHeader> csv_header(const CsvTable& table, const CsvRow& row) {
    std::vector<std::string_view> fields;
    csv_split(table, row, fields);
    CsvHeader out;
    out.names.reserve(fields.size());
    out.written.reserve(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // Two lists in step: written keeps the trimmed name as it stands, for showing, and names
        // its lower case, for finding.
        out.written.emplace_back(cell_trimmed(fields[k]));
        std::string name = out.written.back();
        for (char& c : name) c = ascii_lower(c);
        out.names.push_back(std::move(name));
    }
    // A name given twice, found through a table of positions by hash (one
    // allocation, however many columns), open addressing.
    std::size_t size = 16;
    while (size < 2 * out.names.size()) size *= 2;
    // The size is a power of two, so & (size - 1) wraps a position round, and at least twice the
    // number of names, so a probe meets an empty slot. Ten names get 32 slots.
    std::vector<std::uint32_t> slots(size, UINT32_MAX);  // a position, or empty
    const std::hash<std::string_view> hash;
    for (std::size_t k = 0; k < out.names.size(); ++k) {
        const std::string& name = out.names[k];
        // Several columns may go without a name; csv_column does not find them either.
        if (name.empty()) continue;
        for (std::size_t at = hash(name) & (size - 1);; at = (at + 1) & (size - 1)) {
            if (slots[at] == UINT32_MAX) {
                slots[at] = static_cast<std::uint32_t>(k);
                break;
            }
            // The names themselves are compared, as different ones can meet in a slot. A header of
            // Dog,DOG fails with columns 1 and 2, counted from 1.
            if (out.names[slots[at]] == name)
                return fail("the column " + utf8_excerpt(name) + " is named twice (columns " +
                            std::to_string(slots[at] + 1) + " and " + std::to_string(k + 1) + ")");
        }
    }
    return out;
}

// Gives a position from 0, or -1 for an unknown or empty name; csv_cell turns that -1 into an
// empty cell.
int csv_column(const CsvHeader& header, std::string_view name) {
    name = cell_trimmed(name);
    for (std::size_t k = 0; k < header.names.size(); ++k)
        if (!name.empty() && same_name(header.names[k], name)) return static_cast<int>(k);
    return -1;
}

std::string_view csv_cell(const CsvTable& table, const CsvRow& row, int column) {
    if (column < 0) return {};
    return csv_field(table, row, static_cast<std::size_t>(column));
}

// For a row already split by csv_split. A row shorter than the header gives an empty cell here
// too.
std::string_view csv_cell(const std::vector<std::string_view>& fields, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return {};
    return fields[static_cast<std::size_t>(column)];
}

// Searches the header at each call; in a loop over rows it is cheaper to take csv_column once.
std::string_view csv_cell(const CsvTable& table, const CsvHeader& header, const CsvRow& row, std::string_view name) {
    return csv_cell(table, row, csv_column(header, name));
}

// Gives the missing names in the order and spelling of required; an empty result means all are
// there.
std::vector<std::string> csv_missing_columns(const CsvHeader& header, std::span<const std::string_view> required) {
    std::vector<std::string> missing;
    for (std::string_view name : required)
        if (csv_column(header, name) < 0) missing.emplace_back(name);
    return missing;
}

// Not called by csv_read_sheet, so uneven rows get through unless the caller asks. The message,
// such as "the row has 1 field, the header 4 fields", names no line; row.line has it.
Result<> csv_check_width(const CsvHeader& header, const CsvRow& row) {
    if (row.count == header.names.size()) return Done{};
    auto count = [](std::size_t v) { return std::to_string(v) + (v == 1 ? " field" : " fields"); };
    return fail("the row has " + count(row.count) + ", the header " + count(header.names.size()));
}

Result<CsvSheet> csv_read_sheet(std::string_view text) {
    return csv_read_sheet_taking(std::string(text));
}

Result<CsvSheet> csv_read_sheet_taking(std::string&& text) {
    Result<CsvTable> table = csv_read_taking(std::move(text));
    if (!table) return fail(table.error);
    if (table->rows.empty()) return fail("line 1: the file has no header row");
    // A copy, because the table is moved and its first row erased below.
    const CsvRow first = table->rows.front();
    Result<CsvHeader> header = csv_header(*table, first);
    // csv_header names no line, so it is added here; an error of csv_read_taking already begins
    // with one.
    if (!header) return fail("line " + std::to_string(first.line) + ": " + header.error);
    CsvSheet sheet{std::move(*header), std::move(*table), first.line};
    // Only the header's row entry goes. Its text stays in cells, so the offsets of the other rows
    // still hold.
    sheet.table.rows.erase(sheet.table.rows.begin());
    return sheet;
}

