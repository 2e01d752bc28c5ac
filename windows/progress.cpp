/*
 * Turns a work count into a bar on row 25, redrawn only when its cell count changes, with the
 * row's old cells kept in the caller's Progress from the first step until the end call puts them
 * back.
 */
#include "progress.h"

#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "display.h"

namespace {

constexpr int BAR_CELLS = 40;
constexpr unsigned char FULL = 219, EMPTY = 176;

}  // namespace

bool progress_step(Progress& p, long done) {
    const long total = p.total > 0 ? p.total : 1;
    // Held to 0..total, then rounded down: 50 of 200 gives 40 * 50 / 200 = 10 cells, shown as 25%.
    const int cells = static_cast<int>(BAR_CELLS * (done < 0 ? 0 : done > total ? total : done) / total);
    if (cells != p.drawn) {
        // Saved before the first drawing only; later the row holds the bar itself.
        if (p.drawn < 0)
            for (int c = 1; c <= SCREEN_COLS; ++c) p.under.push_back(cell_at(25, c));
        p.drawn = cells;
        // The widest row, at 100%, fits in 79 columns: the label is cut to
        // what the bar, the figure and "ESC Stops" leave.
        std::string row = p.label.substr(0, 79 - (1 + BAR_CELLS + 5 + 11)) + " ";
        row.append(static_cast<std::size_t>(cells), static_cast<char>(FULL));
        row.append(static_cast<std::size_t>(BAR_CELLS - cells), static_cast<char>(EMPTY));
        row += " " + std::to_string(100 * cells / BAR_CELLS) + "%  ESC Stops";
        set_colour(display.prompt_bg, display.prompt_fg);
        locate(25, 1);
        print_text(std::string(79, ' '));
        locate(25, static_cast<int>((80 - row.size()) / 2 + 1));
        print_text(row);
        show_screen();
    }
    // Keys waiting ahead of ESC are read and dropped.
    Key k;
    while (poll_key(k))
        if (k.ch == 27) return true;
    return false;
}

void progress_clear() {
    set_colour(display.screen_fg, display.screen_bg);
    locate(25, 1);
    print_text(std::string(79, ' '));
}

void progress_end(Progress& p) {
    // Without a full saved row, a drawn bar is blanked and an undrawn one leaves the screen
    // untouched.
    if (p.under.size() != static_cast<std::size_t>(SCREEN_COLS)) {
        if (p.drawn >= 0) progress_clear();
        return;
    }
    for (int c = 1; c <= SCREEN_COLS; ++c) cell_at(25, c) = p.under[static_cast<std::size_t>(c - 1)];
    p.under.clear();
    // Lets the same Progress start again, saving the row afresh.
    p.drawn = -1;
}
