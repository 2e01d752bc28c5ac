/*
 * Trims and compares text for the table readers and lookups, folding only A to Z, so other bytes
 * pass unchanged whatever the locale.
 */
#include "text.h"

namespace history {

namespace {
char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

// The result points into the caller's text and must not outlive it; text of blanks alone gives an
// empty view.
std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    auto b = text.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = text.find_last_not_of(blanks);
    return text.substr(b, e - b + 1);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = fold(c);
    return out;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (fold(text[i]) != fold(prefix[i])) return false;
    return true;
}

bool equal_nocase(std::string_view a, std::string_view b) {
    // With equal sizes, a matching prefix is the whole text.
    return a.size() == b.size() && starts_with_nocase(a, b);
}

}  // namespace history
