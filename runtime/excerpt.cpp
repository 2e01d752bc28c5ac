/*
 * Shortens text for messages to excerpt_limit characters, adding "..." when some is left over. One
 * pair takes CP437 bytes, the other UTF-8, where a character may span several bytes.
 */
#include "excerpt.h"

#include "cp437.h"

std::string excerpt(std::string_view text) {
    if (text.size() <= excerpt_limit) return cp437_to_utf8(text);
    return cp437_to_utf8(text.substr(0, excerpt_limit)) + "...";
}

std::string quoted_excerpt(std::string_view text) {
    return "\"" + excerpt(text) + "\"";
}

std::string utf8_excerpt(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < excerpt_limit && pos < text.size(); ++n) {
        const std::size_t from = pos;
        utf8_decode(text, pos);
        const unsigned char c = static_cast<unsigned char>(text[from]);
        // Only a character decoded from a single byte can be a control code; longer ones are
        // copied whole.
        if (pos == from + 1 && (c < 32 || c == 127))
            out += cp437_to_utf8(text.substr(from, 1));  // a control byte as its glyph
        else
            out += text.substr(from, pos - from);
    }
    return pos >= text.size() ? out : out + "...";
}

std::string quoted_utf8_excerpt(std::string_view text) {
    return "\"" + utf8_excerpt(text) + "\"";
}
