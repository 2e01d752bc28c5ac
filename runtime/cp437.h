// Code page 437 and its Unicode counterparts, for the terminal and for the
// UTF-8 text of the screen library.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

char32_t cp437_to_unicode(uint8_t code);  // code 0 shows as a blank
int unicode_to_cp437(char32_t ch);        // -1 when CP437 has no such character
std::string utf8_encode(char32_t ch);
// Decode one UTF-8 character at pos, advancing pos; U+FFFD on a bad sequence.
char32_t utf8_decode(std::string_view s, std::size_t& pos);
// A CP437 byte string as UTF-8.
std::string cp437_to_utf8(std::string_view bytes);
