// The main program's prompt and message helpers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/keyboard.h"  // WAITKEY
#include "window.h"                // wm.yn_answer

void CENTER(int16_t row, std::string_view text);
void MSGLINE(int16_t row, int16_t fg, int16_t bg, std::string_view text);
void NOTICE(std::string_view text, int16_t row, int16_t col);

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
// Y/N questions: true when the answer is Y; wm.yn_answer keeps the answer
// ("Y", "N", or the ESC character after a question in a window).
bool GETYN();
bool ASKYN(std::string_view prompt, int16_t& row);
bool ASKYN(std::string_view prompt, int16_t&& row);

// A window asking for a file name of 1-8 letters and digits (shown in
// capitals, the extension after it): the proposal first, replaced by the
// first letter or digit typed; BACKSPACE takes back a character, another
// key is refused with a beep and the rule on the window's row 5. ENTER
// gives the name unless `refusal` gives a reason (shown on row 5, the
// name kept for correcting); ESC gives "". The window is closed after.
struct NameWindow {
    int16_t number;          // the window's number
    std::string title;       // its title, "@" first
    int16_t row, col, width; // its place (9 rows high)
    std::string prompt;      // row 1: what the name is for
    std::string extension;   // shown after the name, e.g. ".RA2"
};
extern const char* const name_rule_text;  // "A name is 1-8 letters or digits."
std::string ask_file_name(const NameWindow& look, const std::string& proposal,
                          const std::function<std::string(const std::string&)>& refusal = {});
