// Text from a file as a message quotes it: at most the first 40 characters,
// so that a damaged item of any length gives a message of one short line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t excerpt_limit = 40;

// The CP437 text as UTF-8; a text longer than excerpt_limit is cut there
// and ends in "..." to show that it was cut.
std::string excerpt(std::string_view text);

// The excerpt between double quotes: "TEXT" or "FIRST 40...".
std::string quoted_excerpt(std::string_view text);

// The same for UTF-8 text (the screen images, race cards): cut after 40
// characters, never inside one; control bytes (CR, LF, ESC, ...) shown as
// the PC's glyphs for them, so that no quoted text moves the terminal.
std::string utf8_excerpt(std::string_view text);
std::string quoted_utf8_excerpt(std::string_view text);
