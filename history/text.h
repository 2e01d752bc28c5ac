// Small text helpers of the history: blanks trimmed, ASCII case folded.
#pragma once
#include <string>
#include <string_view>

namespace history {

std::string_view trimmed(std::string_view text);
std::string lower(std::string_view text);  // ASCII letters folded, the rest kept
bool starts_with_nocase(std::string_view text, std::string_view prefix);
bool equal_nocase(std::string_view a, std::string_view b);

}  // namespace history
