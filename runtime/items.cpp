/*
 * Splits text into lines and lines into comma-separated items, and quotes an item so that it can
 * be read back. The column is the only state of a scan: each call moves it past one item, and npos
 * ends the loop in line_items.
 */
#include "items.h"

#include <algorithm>

std::string_view next_item_view(std::string_view s, std::size_t& col, std::string& scratch) {
    std::size_t i = col;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::string_view text;
    std::size_t comma;
    if (i < s.size() && s[i] == '"') {
        // Up to the closing quote (or the end of the line); a doubled quote
        // stands for one, so the text is copied from the first of them on.
        std::size_t from = i + 1, j = i + 1;
        bool copied = false;
        for (;; j += 2) {
            j = std::min(s.find('"', j), s.size());
            if (j + 1 >= s.size() || s[j + 1] != '"') break;
            if (!copied) scratch.clear(), copied = true;
            // Each piece is copied with the first quote of the pair, and the second is skipped.
            // For "a""b" the pieces are a" and then b, which give a"b.
            scratch.append(s.substr(from, j + 1 - from));
            from = j + 2;
        }
        if (copied) {
            scratch.append(s.substr(from, j - from));
            text = scratch;
        } else {
            text = s.substr(from, j - from);
        }
        // The search starts after the closing quote, so commas inside the quotes do not split the
        // item.
        comma = j >= s.size() ? std::string_view::npos : s.find(',', j + 1);
    } else {
        comma = i < s.size() ? s.find(',', i) : std::string_view::npos;
        if (i < s.size()) text = s.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    }
    col = comma == std::string_view::npos ? comma : comma + 1;
    return text;
}

std::string next_item(std::string_view line, std::size_t& col) {
    std::string scratch;
    // The view may point into the local scratch, so it is copied before the return.
    return std::string(next_item_view(line, col, scratch));
}

std::vector<std::string> line_items(std::string_view line) {
    std::vector<std::string> items;
    std::size_t col = 0;
    // The test comes last so that an empty line still gives one empty item.
    do {
        items.push_back(next_item(line, col));
    } while (col != std::string_view::npos);
    return items;
}

std::string item_text(std::string_view text, bool quoted) {
    // A leading blank or tab needs quotes because reading skips it outside them.
    bool needs = quoted || text.find_first_of(",\"") != std::string_view::npos ||
                 (!text.empty() && (text[0] == ' ' || text[0] == '\t'));
    if (!needs) return std::string(text);
    std::string s = "\"";
    for (char c : text) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + '"';
}

std::vector<std::string> text_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
    return lines;
}
