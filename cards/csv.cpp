/*
 * Reads CSV text into rows of fields, writes rows back, and holds the date, class and grouping
 * rules that cards need. The reader checks quoting and UTF-8 in one pass and packs the fields in
 * place at the front of the table's own text, with a mark between them; a row is then a line
 * number, a field count and an offset. Fields are found again by walking the marks, so views of
 * them last as long as the table is neither changed nor moved. A card is a table whose first row
 * has been taken off as its header.
 */
#include "csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "runtime/dates.h"
#include "runtime/excerpt.h"

namespace {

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
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char c = p[i];
    if (c < 0x80) return 1;
    std::size_t len;
    // The lead bytes at the edges narrow the second byte: E0 needs A0 or more and F0 needs 90 or
    // more, which bars overlong forms; ED ends at 9F, which bars surrogates; F4 ends at 8F, which
    // bars code points above U+10FFFF. C0, C1 and bytes from F5 up match no branch.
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

std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

char lower(char c) {
    // Changes ASCII letters alone and ignores the locale, so the bytes of a UTF-8 sequence pass
    // through as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (lower(a[k]) != lower(b[k])) return false;
    return true;
}

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view s) {
    // date_parts has tested the text with digits and limited it to four characters, so v cannot
    // overflow.
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

int days_in_month(int year, int month) {
    // The month must be 1 to 12, as it indexes the table; card_date tests that first. 2000 and
    // 2024 are leap years, 2100 is not.
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string two(int v) {
    char b[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
    return b;
}

}  // namespace

CsvTable csv_read(std::string_view text) {
    return csv_read_taking(std::string(text));
}

CsvTable csv_read_taking(std::string&& text) {
    CsvTable out;
    // Replacing out drops the half-packed text and the rows read so far, so a failed read gives an
    // error and nothing else.
    auto fail = [&out](int line, std::string reason) {
        out = CsvTable{};
        out.error = CsvError{line, std::move(reason)};
        return std::move(out);
    };
    auto not_utf8 = [](unsigned char c) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02X", c);
        return std::string("the text is not UTF-8 (byte ") + byte + ")";
    };
    out.cells = std::move(text);
    if (std::string_view(out.cells).starts_with(BOM)) out.cells.erase(0, BOM.size());
    // Rows keep their start as a 32-bit offset into the text, so the length has to fit one.
    if (out.cells.size() >= UINT32_MAX) return fail(1, "the text is too long (4 GiB or more)");
    // The fields are moved to the front of the text as they are read, one
    // after the other, each followed by the field end mark (where a comma or
    // a line end was); the text read is always ahead of the text written.
    char* const p = out.cells.data();
    const std::size_t n = out.cells.size();
    // Room for every record at once, so that the list never grows by copying.
    out.rows.reserve(static_cast<std::size_t>(std::count(p, p + n, '\n')) + 1);
    std::size_t i = 0, w = 0;
    int line = 1;
    while (i < n) {
        // A blank line gives no row but still counts as a line. A line holding just spaces is not
        // blank: it becomes a row of one field.
        if (p[i] == '\n') {
            ++i, ++line;
            continue;
        }
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            i += 2, ++line;
            continue;
        }
        CsvRow row{line, 0, static_cast<std::uint32_t>(w)};
        auto field_no = [&row] { return std::to_string(row.count + 1); };
        for (;;) {
            if (i < n && p[i] == '"') {
                // Kept because line moves on within a field of several lines, while a missing
                // closing quote is reported where the field was opened.
                const int opened = line;
                ++i;
                // The field runs to the next quote not written twice.
                for (;;) {
                    const void* q = i < n ? std::memchr(p + i, '"', n - i) : nullptr;
                    if (!q) return fail(opened, "the quote opening field " + field_no() + " is never closed");
                    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(q) - p);
                    const std::string_view piece(p + i, at - i);
                    // Here line is still that of the start of the piece, so the line breaks before
                    // the bad byte are added for the message.
                    if (std::size_t bad = utf8_fault(piece, 0); bad != std::string_view::npos)
                        return fail(line + static_cast<int>(std::count(piece.begin(), piece.begin() + bad, '\n')),
                                    not_utf8(static_cast<unsigned char>(piece[bad])));
                    line += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
                    if (w != i) std::memmove(p + w, p + i, at - i);
                    w += at - i;
                    // For "a""b" the first piece is a, and the quote after it is doubled, so one
                    // quote is written and the search goes on. The second piece is b, whose quote
                    // is single and ends the field, leaving a"b.
                    const bool doubled = at + 1 < n && p[at + 1] == '"';
                    if (doubled) p[w++] = '"';
                    i = at + (doubled ? 2 : 1);
                    if (!doubled) break;
                }
                if (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r')
                    return fail(line, "text after the closing quote of field " + field_no());
            } else {
                const std::size_t from = i;
                for (;;) {
                    while (i < n && !stops_field[static_cast<unsigned char>(p[i])]) ++i;
                    if (i >= n) break;
                    const unsigned char c = static_cast<unsigned char>(p[i]);
                    if (c < 0x80) break;
                    const std::size_t len = utf8_length(std::string_view(p, n), i);
                    if (!len) return fail(line, not_utf8(c));
                    i += len;
                }
                if (i < n && p[i] == '"')
                    return fail(line, "a quote inside field " + field_no() + ", which does not start with one");
                // Source and target may overlap, which memmove allows. As long as no byte has been
                // dropped, w equals from and there is nothing to move.
                if (w != from) std::memmove(p + w, p + from, i - from);
                w += i - from;
            }
            // What ends the field, read before its mark may take its place
            // (none past the text's end, after its last field).
            const char after = i < n ? p[i] : '\0';
            // A last field that reaches the end of the text leaves no room for its mark, and
            // field_end falls back on the text's end. The text "a," gives two fields this way: a
            // with its mark, then an empty one without.
            if (w < n) p[w] = csv_field_end;
            ++w;
            ++row.count;
            if (i >= n) break;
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
    // w is n + 1 after a last field that had no room for its mark, hence the min. What lies beyond
    // w is left over from the packing and is cut off.
    out.cells.resize(std::min(w, n));
    return out;
}

namespace {

// The end of the field that starts at `from`: its mark, or the text's end.
const char* field_end(const std::string& cells, const char* from) {
    const char* const end = cells.data() + cells.size();
    const void* mark = std::memchr(from, csv_field_end, static_cast<std::size_t>(end - from));
    return mark ? static_cast<const char*>(mark) : end;
}

}  // namespace

std::string_view csv_field(const CsvTable& table, const CsvRow& row, std::size_t k) {
    // A field past the row's count is empty rather than an error, so group_races can look at rows
    // whose width is not checked yet.
    if (k >= row.count) return {};
    const char* from = table.cells.data() + row.begin;
    for (std::size_t j = 0; j < k; ++j) from = field_end(table.cells, from) + 1;
    return std::string_view(from, static_cast<std::size_t>(field_end(table.cells, from) - from));
}

void csv_split(const CsvTable& table, const CsvRow& row, std::vector<std::string_view>& fields) {
    fields.clear();
    const char* from = table.cells.data() + row.begin;
    for (std::size_t k = 0; k < row.count; ++k) {
        const char* const end = field_end(table.cells, from);
        fields.emplace_back(from, static_cast<std::size_t>(end - from));
        from = end + 1;
    }
}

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
        if (!f.empty() && (f.front() == ' ' || f.front() == '\t' || f.back() == ' ' || f.back() == '\t')) quote = true;
        // The reader strips a byte order mark at the start of the text, so a field that begins
        // with those bytes is quoted to keep them.
        if (f.starts_with(BOM)) quote = true;
        // A row of one empty field would otherwise be a bare line end, which csv_read_taking skips
        // as a blank line.
        if (f.empty() && fields.size() == 1) quote = true;
        if (!quote) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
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

CsvHeaderRead csv_header(const CsvTable& table, const CsvRow& row) {
    CsvHeaderRead out;
    out.header.names.reserve(row.count);
    for (std::size_t k = 0; k < row.count; ++k) {
        std::string name(trimmed(csv_field(table, row, k)));
        for (char& c : name) c = lower(c);
        out.header.names.push_back(std::move(name));
    }
    const auto& names = out.header.names;
    for (std::size_t k = 0; k < names.size() && !out.error; ++k) {
        // Empty names may repeat, since csv_column does not match an empty name.
        if (names[k].empty()) continue;
        for (std::size_t j = 0; j < k; ++j)
            if (names[j] == names[k]) {
                out.error = CsvError{row.line, "the column " + names[k] + " is named twice (columns " +
                                                   std::to_string(j + 1) + " and " + std::to_string(k + 1) + ")"};
                break;
            }
    }
    return out;
}

int csv_column(const CsvHeader& header, std::string_view name) {
    name = trimmed(name);
    for (std::size_t k = 0; k < header.names.size(); ++k)
        if (!name.empty() && same_name(header.names[k], name)) return static_cast<int>(k);
    return -1;
}

std::string_view csv_cell(const CsvTable& table, const CsvRow& row, int column) {
    if (column < 0) return {};
    return csv_field(table, row, static_cast<std::size_t>(column));
}

std::string_view csv_cell(const std::vector<std::string_view>& fields, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return {};
    return fields[static_cast<std::size_t>(column)];
}

std::string_view csv_cell(const CsvTable& table, const CsvHeader& header, const CsvRow& row, std::string_view name) {
    return csv_cell(table, row, csv_column(header, name));
}

std::vector<std::string> csv_missing_columns(const CsvHeader& header, std::span<const std::string_view> required) {
    std::vector<std::string> missing;
    for (std::string_view name : required)
        if (csv_column(header, name) < 0) missing.emplace_back(name);
    return missing;
}

std::optional<CsvError> csv_check_width(const CsvHeader& header, const CsvRow& row) {
    if (row.count == header.names.size()) return std::nullopt;
    auto count = [](std::size_t v) { return std::to_string(v) + (v == 1 ? " field" : " fields"); };
    return CsvError{row.line, "the row has " + count(row.count) + ", the header " + count(header.names.size())};
}

CsvCard csv_read_card(std::string_view text) {
    return csv_read_card_taking(std::string(text));
}

CsvCard csv_read_card_taking(std::string&& text) {
    CsvCard card;
    card.table = csv_read_taking(std::move(text));
    if (card.table.error) {
        card.error = card.table.error;
        return card;
    }
    if (card.table.rows.empty()) {
        card.error = CsvError{1, "the file has no header row"};
        return card;
    }
    CsvHeaderRead h = csv_header(card.table, card.table.rows.front());
    if (h.error) {
        card.error = h.error;
        return card;
    }
    card.header = std::move(h.header);
    // Without the header row, rows[0] is the first row of data. The rows keep their line numbers,
    // so messages still name the line in the text.
    card.table.rows.erase(card.table.rows.begin());
    return card;
}

namespace {

// The month, day and year of a date as a card writes it: MM/DD/YY, M/D/YY,
// MM/DD/YYYY, M/D/YYYY (a spreadsheet's forms) or YYYY-MM-DD; the values
// are not checked.  False when the text has none of these shapes.
struct DateParts {
    int month = 0, day = 0, year = 0;  // year: four digits, or two when `two_digit_year`
    bool two_digit_year = false;
};

bool date_parts(std::string_view t, DateParts& d) {
    if (t.size() == 10 && t[4] == '-' && t[7] == '-' && digits(t.substr(0, 4)) && digits(t.substr(5, 2)) &&
        digits(t.substr(8, 2))) {
        d = {number(t.substr(5, 2)), number(t.substr(8, 2)), number(t.substr(0, 4)), false};
        return true;
    }
    const std::size_t a = t.find('/');
    // Exactly two slashes are needed. Month and day have one or two digits and the year two or
    // four, so 1/5/24 passes and 1/5/024 does not.
    const std::size_t b = a == std::string_view::npos ? a : t.find('/', a + 1);
    if (b == std::string_view::npos || t.find('/', b + 1) != std::string_view::npos) return false;
    const std::string_view m = t.substr(0, a), dd = t.substr(a + 1, b - a - 1), y = t.substr(b + 1);
    if (!digits(m) || m.size() > 2 || !digits(dd) || dd.size() > 2 || !digits(y) || (y.size() != 2 && y.size() != 4))
        return false;
    d = {number(m), number(dd), number(y), y.size() == 2};
    return true;
}

std::string shown(std::string_view t) {
    return "(" + utf8_excerpt(t) + ")";
}

}  // namespace

CardDate card_date_as_typed(std::string_view text) {
    const std::string_view t = trimmed(text);
    DateParts d;
    // Two empty strings mean that the text has no date's shape, which is left to the caller to
    // judge; a reason is given here just for a year out of range.
    if (!date_parts(t, d)) return {"", ""};
    if (!d.two_digit_year && (d.year < 1980 || d.year > 2079))
        return {"", "the year " + std::to_string(d.year) + " is outside 1980-2079 " + shown(t)};
    // From 1980 to 2079 a two-digit ending belongs to one year alone, so dropping the century
    // loses nothing: 1/5/2024 and 2024-01-05 both give 01/05/24. Month and day are not checked, so
    // a month 13 comes through as 13.
    return {two(d.month) + "/" + two(d.day) + "/" + two(d.year % 100), ""};
}

CardDate card_date(std::string_view text) {
    const std::string_view t = trimmed(text);
    if (t.empty()) return {"", "no date"};
    DateParts d;
    if (!date_parts(t, d)) return {"", "not a date of the form MM/DD/YY or YYYY-MM-DD " + shown(t)};
    const CardDate typed = card_date_as_typed(t);
    if (!typed.reason.empty()) return typed;
    // The leap year test needs the full year, so a two-digit one is widened first. The month is
    // tested before days_in_month is called, which uses it as an index.
    const int year = d.two_digit_year ? windowed_year(d.year) : d.year;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(year, d.month))
        return {"", "no such day in the calendar " + shown(t)};
    return typed;
}

namespace {
constexpr std::string_view class_names[8] = {"", "AA", "A", "B", "C", "D", "E", "M"};
}

int class_code_of_letters(std::string_view letters) {
    const std::string_view t = trimmed(letters);
    // The position in class_names is the code. The search starts at 1, so an empty text gives 0
    // and not a match with the empty entry.
    for (int code = 1; code <= 7; ++code)
        if (same_name(t, class_names[code])) return code;
    return 0;
}

std::string card_class_text(std::string_view text) {
    // A b becomes 3, while 3 itself or an unknown text is passed on unchanged for the field's own
    // rule to judge.
    const int code = class_code_of_letters(text);
    return code ? std::to_string(code) : std::string(text);
}

std::string_view class_letters(int code) {
    return code >= 1 && code <= 7 ? class_names[code] : std::string_view{};
}

std::vector<RaceRows> group_races(const CsvTable& table, const CsvHeader& header) {
    // Collects the rows that agree on track, date and race number into one race, in the order of
    // their first rows; the rows of a race need not be next to each other.
    const std::vector<CsvRow>& rows = table.rows;
    const int track_col = csv_column(header, "track");
    const int date_col = csv_column(header, "date");
    const int race_col = csv_column(header, "race_no");
    std::vector<RaceRows> races;
    std::unordered_map<std::string, std::size_t> index;  // race key -> position in races
    std::string key;
    std::string_view last[3];  // the cells of the row before, whose race is races[at]
    std::size_t at = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string_view track = csv_cell(table, rows[r], track_col);
        const std::string_view date = csv_cell(table, rows[r], date_col);
        const std::string_view race_no = csv_cell(table, rows[r], race_col);
        // A row with the same three cells as the one before skips building the key. The first row
        // is let in by r == 0, since three empty cells would equal the empty views in last while
        // races has no entry yet.
        if (r == 0 || track != last[0] || date != last[1] || race_no != last[2]) {
            key.clear();
            for (char c : trimmed(track)) key += upper(c);
            key += '\n';
            // 1/5/24 and 2024-01-05 both enter the key as 01/05/24. A text that is no valid date
            // goes in as written, so its rows still form a race that the value check can refuse.
            const CardDate d = card_date(date);
            key += d.reason.empty() ? d.mm_dd_yy : std::string(trimmed(date));
            key += '\n';
            std::string_view no = trimmed(race_no);
            // 007 becomes 7 and 000 becomes 0, as the last digit is kept.
            if (digits(no))
                while (no.size() > 1 && no.front() == '0') no.remove_prefix(1);
            key += no;
            auto [found, fresh] = index.try_emplace(key, races.size());
            if (fresh) races.push_back({std::string(track), std::string(date), std::string(race_no), {}});
            at = found->second;
            last[0] = track, last[1] = date, last[2] = race_no;
        }
        races[at].rows.push_back(r);
    }
    return races;
}
