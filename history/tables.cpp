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
    Result<std::string> read = read_file_bounded(path, NO_READ_LIMIT);
    if (!read) return false;
    text = std::move(*read);
    return true;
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
        std::string reason = take(lower(k), std::string(v));
        if (!reason.empty()) return name + ": line " + std::to_string(row.line) + ": " + reason;
    }
    return "";
}

}  // namespace

Result<Tables> read_tables(const std::string& grades_path, const std::string& comments_path,
                           const std::string& tracks_path) {
    Tables t;
    std::string error = read_table(grades_path, "grade", "class", [&](const std::string& grade, const std::string& code) {
        if (code.size() != 1 || code[0] < '1' || code[0] > '7') return std::string("a class is 1 to 7");
        t.grade_class[grade] = code[0] - '0';
        return std::string();
    });
    if (!error.empty()) return fail(error);
    error = read_table(comments_path, "token", "side", [&](const std::string& token, const std::string& written) {
        const std::string side = lower(written);
        if (side != "inside" && side != "outside") return std::string("a side is inside or outside");
        t.comment_inside[token] = side == "inside";
        return std::string();
    });
    if (!error.empty()) return fail(error);
    if (tracks_path.empty()) return t;
    error = read_table(tracks_path, "alias", "track", [&](const std::string& alias, const std::string& track) {
        if (track.empty()) return std::string("no track");
        t.track_of_alias[alias] = track;
        return std::string();
    });
    if (!error.empty()) return fail(error);
    return t;
}

Result<Tables> load_tables() {
    std::string grades = data_file("GRADES.CSV");
    std::string comments = data_file("COMMENTS.CSV");
    if (grades.empty()) return fail("GRADES.CSV: not found");
    if (comments.empty()) return fail("COMMENTS.CSV: not found");
    return read_tables(grades, comments, data_file("TRACKS.CSV"));
}

namespace {

// The grades a class is given by name when the table has none of them
// (Australian guides' names for open and novice races).
struct NamedGrade {
    const char* grade;  // lower case, blanks single
    int race_class;
};
const NamedGrade named_grades[] = {
    {"free for all", 1}, {"open", 1},           {"group listed", 1},  {"group 1", 1},     {"group 2", 1},
    {"group 3", 1},      {"s/e group 1", 1},    {"s/e group 2", 1},   {"s/e group 3", 1}, {"inv", 1},
    {"invitation", 1},   {"nov", 7},            {"novice", 7},
};

// The words around a grade that say which round or series of it a race is;
// taken off to find the grade itself.
const char* const trailing_words[] = {"semi final", "heat", "final", "tier 3", "t3", "no penalty", "non penalty"};

bool digit(char c) { return c >= '0' && c <= '9'; }

// The text in lower case with runs of blanks made one and none at the ends.
std::string folded(std::string_view text) {
    std::string out;
    for (char c : trimmed(text)) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

// One leading "tier N - " or one trailing word of trailing_words taken off;
// false when the text holds neither.
bool strip_one(std::string& g) {
    if (g.rfind("tier ", 0) == 0) {
        std::size_t k = 5;
        while (k < g.size() && digit(g[k])) ++k;
        if (k > 5 && g.compare(k, 3, " - ") == 0) {
            g.erase(0, k + 3);
            return true;
        }
    }
    for (const char* w : trailing_words) {
        const std::size_t n = std::char_traits<char>::length(w);
        if (g.size() > n && g.compare(g.size() - n, n, w) == 0 && g[g.size() - n - 1] == ' ') {
            g.erase(g.size() - n - 1);
            return true;
        }
    }
    return false;
}

int table_class(const Tables& tables, const std::string& key) {
    auto it = tables.grade_class.find(key);
    return it == tables.grade_class.end() ? 0 : it->second;
}

// "grade N", "gr N", "grN" or "N" (1-7): N; numbers joined by '/' with an
// optional "mixed " before them ("4/5", "mixed 3/4/5"): the smallest; else 0.
int grade_number(std::string_view g) {
    for (std::string_view prefix : {"grade ", "gr ", "gr", "mixed "})
        if (g.substr(0, prefix.size()) == prefix) {
            g.remove_prefix(prefix.size());
            break;
        }
    int smallest = 0;
    while (!g.empty()) {
        if (!digit(g[0])) return 0;
        int n = 0;
        while (!g.empty() && digit(g[0])) {
            n = n * 10 + (g[0] - '0');
            if (n > 99) return 0;
            g.remove_prefix(1);
        }
        if (n < 1 || n > 7) return 0;
        if (smallest == 0 || n < smallest) smallest = n;
        if (g.empty()) break;
        if (g[0] != '/' || g.size() == 1) return 0;
        g.remove_prefix(1);
    }
    return smallest;
}

}  // namespace

int grade_class(const Tables& tables, std::string_view grade) {
    std::string g = folded(grade);
    if (g.empty()) return 0;
    // As written, then with each series word taken off in turn.
    for (;;) {
        if (int c = table_class(tables, g)) return c;
        if (!strip_one(g)) break;
    }
    if (int n = grade_number(g)) return table_class(tables, "gr" + std::to_string(n));
    for (const NamedGrade& named : named_grades)
        if (g == named.grade) return named.race_class;
    return 0;
}

// Cuts the comment into pieces at commas, ampersands and blanks, and looks each up whole. With
// "Bmp1&2" the piece "bmp" is looked up, as the 1 is skipped, and the lone 2 leaves an empty piece
// that is ignored. Pieces of both kinds set both sides.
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
            // Digits, slashes, hyphens and brackets are dropped without ending the piece, so
            // letters on either side of them join: "a-b" is looked up as "ab".
            continue;
        } else {
            piece += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    // The last piece has no separator after it and would be lost without this call.
    end_piece();
    return sides;
}

}  // namespace history
