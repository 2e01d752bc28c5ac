// The main program's prompt and message helpers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

extern std::string yn_answer;  // "Y", "N" or the ESC character

void CENTER(int16_t row, std::string_view text);
void MSGLINE(int16_t row, int16_t fg, int16_t bg, std::string_view text);
void NOTICE(std::string_view text, int16_t row, int16_t col);
void WAITKEY();

// A run-time message shortened to fit a notice: folders dropped from the
// paths in it, cut to at most width characters ("..." at the cut).
std::string short_notice_text(const std::string& message, std::size_t width);
// Y/N questions: true when the answer is Y; yn_answer keeps the answer
// ("Y", "N", or the ESC character after a question in a window).
bool GETYN();
bool ASKYN(std::string_view prompt, int16_t& row);
bool ASKYN(std::string_view prompt, int16_t&& row);
