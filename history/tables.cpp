// The grade table (GRADES.CSV) and the comment tokens (COMMENTS.CSV).
#include "../platform/dosfile.h"
#include "../platform/safefile.h"
#include "../runtime/csv.h"
#include "history.h"
#include "run_values.h"
#include "text.h"

namespace history {

namespace {

bool read_whole(const std::string& path, std::string& text) {
    std::string error;
    return read_file_bounded(path, NO_READ_LIMIT, text, error);
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a two-column table; `take` returns a reason to refuse a row or "".
template <class Take>
std::string read_table(const std::string& path, std::string_view key_column, std::string_view value_column,
                       Take take) {
    const std::string name = base_name(path);
    std::string text;
    if (path.empty() || !read_whole(path, text)) return name + ": cannot be read";
    Result<CsvSheet> read = csv_read_sheet_taking(std::move(text));
    if (!read) return name + ": " + read.error;
    const CsvSheet& card = *read;
    const int key = csv_column(card.header, key_column);
    const int value = csv_column(card.header, value_column);
    if (key < 0 || value < 0)
        return name + ": the columns " + std::string(key_column) + " and " + std::string(value_column) +
               " are needed";
    for (const CsvRow& row : card.table.rows) {
        const std::string_view k = trimmed(csv_cell(card.table, row, key));
        const std::string_view v = trimmed(csv_cell(card.table, row, value));
        if (k.empty()) return name + ": line " + std::to_string(row.line) + ": no " + std::string(key_column);
        std::string reason = take(lower(k), lower(v));
        if (!reason.empty()) return name + ": line " + std::to_string(row.line) + ": " + reason;
    }
    return "";
}

}  // namespace

TablesRead read_tables(const std::string& grades_path, const std::string& comments_path) {
    TablesRead r;
    r.error = read_table(grades_path, "grade", "class", [&](const std::string& grade, const std::string& code) {
        if (code.size() != 1 || code[0] < '1' || code[0] > '7') return std::string("a class is 1 to 7");
        r.tables.grade_class[grade] = code[0] - '0';
        return std::string();
    });
    if (!r.error.empty()) return r;
    r.error = read_table(comments_path, "token", "side", [&](const std::string& token, const std::string& side) {
        if (side != "inside" && side != "outside") return std::string("a side is inside or outside");
        r.tables.comment_inside[token] = side == "inside";
        return std::string();
    });
    return r;
}

TablesRead load_tables() {
    std::string grades = data_file("GRADES.CSV");
    std::string comments = data_file("COMMENTS.CSV");
    if (grades.empty()) return {{}, "GRADES.CSV: not found"};
    if (comments.empty()) return {{}, "COMMENTS.CSV: not found"};
    return read_tables(grades, comments);
}

int grade_class(const Tables& tables, std::string_view grade) {
    auto it = tables.grade_class.find(lower(trimmed(grade)));
    return it == tables.grade_class.end() ? 0 : it->second;
}

CommentSides comment_sides(const Tables& tables, std::string_view comment) {
    CommentSides sides;
    std::string piece;
    auto end_piece = [&] {
        if (!piece.empty()) {
            auto it = tables.comment_inside.find(piece);
            if (it != tables.comment_inside.end()) (it->second ? sides.inside : sides.outside) = true;
        }
        piece.clear();
    };
    for (char c : comment) {
        if (c == ',' || c == '&' || c == ' ' || c == '\t') {
            end_piece();
        } else if ((c >= '0' && c <= '9') || c == '/' || c == '-' || c == '(' || c == ')' || c == '[' || c == ']' ||
                   c == '{' || c == '}') {
            continue;
        } else {
            piece += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    end_piece();
    return sides;
}

}  // namespace history
