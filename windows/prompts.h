// The main program's prompt and message helpers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern std::string yn_answer;  // "Y", "N" or the ESC character

void CENTER(int16_t row, std::string_view text);
void MSGLINE(int16_t row, int16_t fg, int16_t bg, std::string_view text);
void NOTICE(std::string_view text, int16_t row, int16_t col);
void WAITKEY();

// A text cut to at most width characters: its start and its end kept, "..."
// between them, so that a question keeps its name's end and its "(Y/N)".
std::string fitted_text(std::string_view text, std::size_t width);

// A text in lines of at most width characters, broken at blanks; a word
// longer than a line is broken where the line ends.  At least one line.
std::vector<std::string> wrapped_lines(std::string_view text, std::size_t width);

// A run-time message shortened to fit a notice: folders dropped from the
// paths in it, a word (a name) of more than 60 characters cut to its start
// and end, the whole cut to at most width characters ("..." at the cut).
std::string short_notice_text(const std::string& message, std::size_t width);
// Y/N questions: true when the answer is Y; yn_answer keeps the answer
// ("Y", "N", or the ESC character after a question in a window).
bool GETYN();
bool ASKYN(std::string_view prompt, int16_t& row);
bool ASKYN(std::string_view prompt, int16_t&& row);
