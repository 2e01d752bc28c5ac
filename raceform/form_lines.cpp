// The form-lines window: the history opened read-only for the one dog,
// its runs and their speed figures read with one query's standards.
#include "form_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../fitting/form_lines.h"
#include "../history/history.h"
#include "../platform/dosfile.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../runtime/cp437.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

namespace {

constexpr int16_t WINDOW = 14;
// Rows 1-24, the title bar on row 2; inside it the column heads, 17 runs,
// a blank row and the hint row (row 25 stays the message line).
constexpr int16_t HEIGHT = 24, HINT_ROW = 20;
constexpr int SHOWN = 17;
constexpr std::size_t WIDTH = 78;

// A text cut or padded to its width, left-aligned.
std::string cell(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    return out + std::string(width - out.size(), ' ');
}

// A number right-aligned with two decimals; blank when none.
std::string number(double value, std::size_t width, bool shown) {
    if (!shown || !std::isfinite(value)) return std::string(width, ' ');
    char text[32];
    std::snprintf(text, sizeof text, "%*.2f", static_cast<int>(width), value);
    std::string out = text;
    if (out.size() > width) {  // a price of 100 and more: fewer decimals
        std::snprintf(text, sizeof text, "%*.0f", static_cast<int>(width), value);
        out = text;
    }
    return out.size() > width ? std::string(width, '*') : out;
}

std::string whole(int value, std::size_t width) {
    if (value <= 0) return std::string(width, ' ');
    const std::string text = std::to_string(value);
    return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}

// A text of the history (UTF-8) as the screen shows it.
std::string screen_text(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const int code = unicode_to_cp437(utf8_decode(utf8, pos));
        out += code < 32 ? '?' : static_cast<char>(code);
    }
    return out;
}

// The dog's name without the box number the form puts before it
// ("1 Velvet Rocket"); the name itself when it has none.
std::string without_box(const std::string& name) {
    std::size_t k = 0;
    while (k < name.size() && name[k] >= '0' && name[k] <= '9') ++k;
    if (k == 0 || k >= name.size() || name[k] != ' ') return name;
    return trim(name.substr(k));
}

void hint(const std::string& text) {
    const std::string line = cell(text, WIDTH);
    PRINTW(line, HINT_ROW, 1);
}

}  // namespace

bool is_form_lines_key(int16_t key) {
    return key == -form_lines_scan;
}

std::string form_lines_heads() {
    return cell("Date     Track     Dist Grade Bx Fn  Time  Sect  Fig. Price Comment   Trainer", WIDTH);
}

std::vector<std::string> form_lines_rows(const history::DogRuns& dog) {
    const std::vector<fitting::RunFigure> figures = fitting::run_figures(dog);
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < dog.runs.size(); ++k) {
        const history::DogRun& r = dog.runs[k];
        std::string line = history::mmddyy_date(r.day) + " " + cell(screen_text(r.track), 9) + " " +
                           whole(r.distance, 4) + " " + cell(screen_text(r.grade), 5) + " " + whole(r.box, 2) +
                           " " + whole(r.finish, 2) + " " + number(r.time, 5, r.time > 0) + " " +
                           number(r.sectional, 5, r.sectional > 0) + " " + number(figures[k].figure, 5, true) +
                           " " + number(r.price, 5, r.price > 0) + " " + cell(screen_text(r.comment), 9) + " " +
                           screen_text(r.trainer);
        rows.push_back(cell(line, WIDTH));
    }
    return rows;
}

void show_form_lines(const std::string& dog_name) {
    const Console cursor = console;
    const int16_t under = wm.active_window;  // the list's window goes on after this one
    show_cursor(false);
    const std::string name = rtrim(dog_name);
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    OPENWIND(WINDOW, "@Form Lines of " + (name.empty() ? std::string("the Dog") : name), 1, 1, 80, HEIGHT,
             colour, 101);

    std::vector<std::string> rows;
    std::string message;  // instead of the rows
    if (!dos_exists("HISTORY.DB")) {
        message = "No Run History (HISTORY.DB) in This Folder.";
    } else {
        Result<history::DatabasePtr> o = history::open_history(dos_path("HISTORY.DB"), history::OpenMode::read);
        if (!o) {
            message = o.error;
        } else {
            // The name after the box, else as written (a name that starts with a number).
            Result<history::DogRuns> dog = history::dog_runs(**o, cp437_to_utf8(without_box(name)));
            if (dog && !dog->known && without_box(name) != name) dog = history::dog_runs(**o, cp437_to_utf8(name));
            if (!dog) message = dog.error;
            else if (dog->runs.empty()) message = "No Run of This Dog in the Run History.";
            else rows = form_lines_rows(*dog);
        }
    }

    const int count = static_cast<int>(rows.size());
    int top = 0;  // the first run shown
    for (;;) {
        if (!message.empty()) {
            // A long reason (a damaged history's) wrapped, never cut.
            const std::vector<std::string> lines = wrapped_lines(message, WIDTH - 2);
            for (std::size_t k = 0; k < lines.size() && k + 2 < static_cast<std::size_t>(HINT_ROW); ++k)
                PRINTW(cell(" " + lines[k], WIDTH), static_cast<int16_t>(k + 2), 1);
            hint(" Hit ESC to Close.");
        } else {
            PRINTW(form_lines_heads(), 1, 1);
            for (int k = 0; k < SHOWN; ++k)
                PRINTW(top + k < count ? rows[static_cast<std::size_t>(top + k)] : std::string(WIDTH, ' '),
                       static_cast<int16_t>(k + 2), 1);
            const int last = std::min(count, top + SHOWN);
            hint(" Runs " + std::to_string(top + 1) + "-" + std::to_string(last) + " of " + std::to_string(count) +
                 ".  Cursor, PgUp, PgDn, Home and End Scroll.  ESC Closes.");
        }
        const int16_t key = GETKEY();
        if (key == key::ESC) break;
        const int bottom = std::max(0, count - SHOWN);
        int to = top;
        switch (key) {
            case -scan::DOWN: to = top + 1; break;
            case -scan::UP: to = top - 1; break;
            case -scan::PGDN: to = top + SHOWN; break;
            case -scan::PGUP: to = top - SHOWN; break;
            case -scan::HOME: to = 0; break;
            case -scan::END: to = bottom; break;
            default: WINDBEEP(); continue;
        }
        to = std::clamp(to, 0, bottom);
        if (to == top) WINDBEEP();
        top = to;
    }
    CLOSWIND(WINDOW, 1);
    if (under >= 0) USEWIND(under);
    locate(cursor.row, cursor.col);
    show_cursor(cursor.cursor_visible);
}
