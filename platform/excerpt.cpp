/*
 * Only a text longer than excerpt_limit bytes is cut and gains "..."; the cut precedes the
 * conversion.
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
