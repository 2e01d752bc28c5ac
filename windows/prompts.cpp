// The main program's uniform ways of talking to the user: centred lines,
// message rows, notices, key waits and Y/N questions.
#include "prompts.h"

#include "../platform/keyboard.h"
#include "../runtime/numtext.h"
#include "../platform/screen.h"
#include "display.h"
#include "picklist.h"
#include "window.h"

namespace {

// Floor of (80 - length) / 2, also for texts wider than the screen.
int centre_column(std::string_view text) {
    int d = 80 - static_cast<int>(text.size());
    return d >= 0 ? d / 2 : -((1 - d) / 2);
}

}  // namespace

void CENTER(int16_t row, std::string_view text) {
    // A text too wide for the screen starts in column 1.
    int col = centre_column(text);
    locate(row, col < 1 ? 1 : col);
    print_text(text);
}

void MSGLINE(int16_t row, int16_t fg, int16_t bg, std::string_view text) {
    set_colour(fg, bg);
    locate(row, 1);
    print_text(std::string(78, ' '));
    CENTER(row, text);
}

void NOTICE(std::string_view text, int16_t row, int16_t col) {
    int16_t window = row > 20 ? 2 : 11;
    // A notice that carries a name of any length is cut to the screen and
    // centred; one that fits stays where it was asked for.
    std::string shown(text);
    if (col < 1 || col + static_cast<int>(shown.size()) + 3 > 80) {
        shown = fitted_text(text, 76);
        col = static_cast<int16_t>((80 - static_cast<int>(shown.size() + 4)) / 2 + 1);
    }
    OPENWIND(window, "", row, col, static_cast<int16_t>(shown.size() + 4), 3, 112, 0);
    PRINTW(shown, 1, 100);
}

bool GETYN() {
    for (;;) {
        Key k = read_key();
        if (k.ch == 'Y' || k.ch == 'y') {
            wm.yn_answer = "Y";
            return true;
        }
        if (k.ch == 'N' || k.ch == 'n') {
            wm.yn_answer = "N";
            return false;
        }
    }
}

bool ASKYN(std::string_view prompt, int16_t& row) {
    int16_t style = 0;
    // A question that would reach beyond the bottom row is asked one row
    // higher, until it fits (or reaches the top row, where the window
    // manager reports what still does not fit).
    for (;;) {
        style = row > 22 ? 2 : 11;
        int bottom = row + 2 + (style == 11 ? 1 : 0);
        if (bottom <= 25 || row <= 1) break;
        --row;
    }
    // A question that carries a name of any length is cut to the screen.
    const std::string shown = fitted_text(prompt, 70);
    int16_t col = static_cast<int16_t>(centre_column(shown));
    int16_t colour = static_cast<int16_t>(16 * display.prompt_bg + display.prompt_fg);
    std::string answer;
    GETANS(shown, "YyNn", answer, row, col, colour, style);
    wm.yn_answer = answer;
    return wm.yn_answer == "Y";
}

bool ASKYN(std::string_view prompt, int16_t&& row) {
    return ASKYN(prompt, row);
}

std::string fitted_text(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string(text);
    if (width <= 3) return std::string(text.substr(0, width));
    const std::size_t tail = (width - 3) / 2;
    return std::string(text.substr(0, width - 3 - tail)) + "..." + std::string(text.substr(text.size() - tail));
}

std::vector<std::string> wrapped_lines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        // A word longer than a line is cut where the line ends.
        while (lines.back().size() + word.size() > width) {
            const std::size_t room = width - lines.back().size();
            lines.back() += word.substr(0, room);
            word.remove_prefix(room);
            lines.emplace_back();
        }
        lines.back() += word;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string short_notice_text(const std::string& message, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        std::string word = message.substr(start, end - start);
        std::size_t slash = word.rfind('/');
        if (slash != std::string::npos && slash + 1 < word.size()) word = word.substr(slash + 1);
        if (word.size() > 60) word = fitted_text(word, 60);  // a name of any length, its start and end
        if (!out.empty()) out += ' ';
        out += word;
        start = end + 1;
    }
    if (out.size() > width) out = out.substr(0, width - 3) + "...";
    return out;
}

namespace {

bool name_character(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

constexpr std::size_t NAME_LENGTH = 8;

}  // namespace

const char* const name_rule_text = "A name is 1-8 letters or digits.";

std::string ask_file_name(const NameWindow& look, const std::string& proposal,
                          const std::function<std::string(const std::string&)>& refusal) {
    const int16_t inner = static_cast<int16_t>(look.width - 2);
    int16_t row = look.row, col = look.col;
    OPENWIND(look.number, look.title, row, col, look.width, 9, 112, 122);
    PRINTW(look.prompt, 1, 1);
    PRINTW(" 1-8 Letters and Digits. BACKSPACE", 3, 1);
    PRINTW(" Corrects. ENTER Saves, ESC Cancels.", 4, 1);
    std::string name = upper(proposal);
    bool proposed = true;  // the first letter or digit typed replaces what is shown
    auto say = [&](const std::string& why) { PRINTW(fixed_text(" " + why, static_cast<std::size_t>(inner - 1)), 5, 1); };
    for (;;) {
        PRINTW("     " + fixed_text(name + look.extension, 13) + " ", 2, 1);
        // The cursor where the next character goes, as in the forms.
        locate(wm.origin_row + 2, wm.origin_col + 6 + static_cast<int>(name.size()));
        show_cursor(true);
        const Key k = read_key();
        show_cursor(false);
        if (k.ch == key::ESC) {
            name.clear();
            break;
        }
        if (k.ch == key::ENTER) {
            const std::string why = name.empty() ? name_rule_text : refusal ? refusal(name) : "";
            if (why.empty()) break;
            WINDBEEP();
            say(why);
            proposed = true;
            continue;
        }
        if (k.ch == key::BACKSPACE) {
            if (!name.empty()) name.pop_back();
        } else if (k.ch != 0 && name_character(k.ch)) {
            if (proposed) name.clear();
            if (name.size() < NAME_LENGTH) name += static_cast<char>(k.ch);
        } else {
            WINDBEEP();
            say(name_rule_text);
            continue;
        }
        say("");
        proposed = false;
        name = upper(name);
    }
    CLOSWIND(look.number, 1);
    return name;
}
