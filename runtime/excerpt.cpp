#include "excerpt.h"

#include "cp437.h"

std::string excerpt(std::string_view text) {
    if (text.size() <= excerpt_limit) return cp437_to_utf8(text);
    return cp437_to_utf8(text.substr(0, excerpt_limit)) + "...";
}

std::string quoted_excerpt(std::string_view text) {
    return "\"" + excerpt(text) + "\"";
}

std::string quoted_utf8_excerpt(std::string_view text) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < excerpt_limit && pos < text.size(); ++n) utf8_decode(text, pos);
    if (pos >= text.size()) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, pos)) + "...\"";
}
