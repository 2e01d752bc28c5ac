// The terminal's output: what a terminal of a given description must be sent
// to show the cells wanted, worked out from what it shows now.  Nothing here
// talks to a terminal; the functions take the terminal's strings and what it
// shows, and give the bytes to send (updating what it then shows).
#pragma once
#include <string>

#include "../platform/screen.h"
#include "termmap.h"

// The strings of a terminal description the output uses ("" when the
// terminal has none), its delays taken out: the terminals of today need
// none, and a program that waits for keys gives them time anyway.
struct TermCaps {
    std::string cup;    // cursor to row, column
    std::string hpa;    // cursor to column
    std::string cuf;    // cursor right by n
    std::string cuu;    // cursor up by n
    std::string cuu1;   // cursor up one
    std::string clear;  // clear the screen, cursor home
    std::string sgr0;   // attributes and colours off
    std::string setaf, setab, bold, blink, rev;
    std::string civis, cnorm, cvvis;  // cursor hidden, normal, very visible
    std::string smam, rmam;           // automatic margins on, off
    bool bce = false;   // a clear takes the background colour in use
    bool am = false;    // writing the last column moves to the next row
    bool xenl = false;  // ... only at the next character
    int colours = 0;    // 0 (none), 8 or 16 (16 or more)
};

// The strings of the terminal description in use (the one terminfo loaded).
TermCaps term_caps_load();

// A capability string with its delays ("$<...>") taken out.
std::string without_delays(const char* cap);

// What the terminal shows and how it stands, as far as it is known.
struct TermShown {
    bool style_known = false;
    TermStyle style;  // fg/bg -1: the terminal's own colours
    bool at_known = false;
    bool wrap_pending = false;  // y, x is where the next character goes, the cursor still at the margin
    int y = 0, x = 0;
    int cursor_visibility = -1;  // -1 not known, 0 hidden, 1 normal, 2 very visible
    bool known[SCREEN_ROWS][SCREEN_COLS] = {};  // the cell shows cells[r][c]
    Cell cells[SCREEN_ROWS][SCREEN_COLS];
};

// The size of the terminal (at least 80x25 when the cells are drawn).
struct TermSize {
    int lines = SCREEN_ROWS, cols = SCREEN_COLS;
};

// The bytes that make the terminal show `wanted` (in the blink mode given)
// and the cursor as placed; with `clear_first`, the terminal is cleared and
// everything drawn.  Only cells that differ from what is shown are sent, a
// style only when it changes, the cursor moved by the shortest of the
// terminal's ways.  A blank shows no bold, so it keeps the bold in use.
// `shown` becomes what the terminal shows after the bytes.
std::string frame_bytes(const TermCaps& caps, TermSize size, TermShown& shown,
                        const Cell (&wanted)[SCREEN_ROWS][SCREEN_COLS], bool blink, bool clear_first,
                        const CursorPlace& cursor);

// The terminal cleared in its own colours (nothing of it known afterwards)
// and the cursor as placed.
std::string clear_bytes(const TermCaps& caps, TermSize size, TermShown& shown, const CursorPlace& cursor);

// The notice of a terminal too small for the screen, centred, in bold, the
// cursor hidden; all cells count as unknown afterwards.
std::string notice_bytes(const TermCaps& caps, TermSize size, TermShown& shown);

// The terminal back to its own style and a normal cursor, before it is
// handed to the shell or a child program; nothing is known afterwards.
std::string release_bytes(const TermCaps& caps, TermShown& shown);

// The 25 rows of cells written as text where the cursor stands (the normal
// screen, after the alternate one is left): rows separated by CR LF, the
// style reset at the end of every row, then the cursor moved back up to row
// `row`, column `col` (1-based) of the rows written; a row past the last
// (26) leaves the cursor at the start of the line below them.
std::string final_screen_bytes(const TermCaps& caps, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], bool blink, int row,
                               int col);

// The cursor to row, column (0-based) by its address, and then down to the
// start of the next line when `next_line` is set.
std::string cursor_bytes(const TermCaps& caps, int y, int x, bool next_line = false);
