/*
 * Keeps the text screen in memory as a grid of cells, with cursor and colours in a separate
 * console state. Printing, clearing and scrolling pack the current colours into each cell they
 * fill, so a later colour change leaves cells already written alone. Printing starts at the cursor
 * and moves it on, scrolling once the bottom row is passed.
 */
#include "screen.h"

#include <algorithm>

#include "speaker.h"

Screen screen;
Console console;

Cell& cell_at(int row, int col) {
    row = std::clamp(row, 1, SCREEN_ROWS);
    col = std::clamp(col, 1, SCREEN_COLS);
    return screen.cells[row - 1][col - 1];
}

uint8_t make_attr(int fg, int bg) {
    int a = ((bg & 7) << 4) | (fg & 15);
    // Foreground bit 16 becomes the blink bit: colours 20 on 1 give 0x14, then 0x94.
    if (fg & 16) a |= 0x80;
    return static_cast<uint8_t>(a);
}

void screen_reset() {
    screen = Screen{};
    console = Console{};
}

void set_colour(int fg, int bg) {
    console.fg = fg;
    console.bg = bg;
}

void set_colour(int fg, int bg, int border) {
    set_colour(fg, bg);
    console.border = border;
}

void locate(int row, int col) {
    console.row = std::clamp(row, 1, SCREEN_ROWS);
    console.col = std::clamp(col, 1, SCREEN_COLS);
}

void show_cursor(bool visible) {
    console.cursor_visible = visible;
}

void cursor_shape(int start, int end) {
    console.cursor_start = start;
    console.cursor_end = end;
}

void cls() {
    Cell blank{' ', make_attr(console.fg, console.bg)};
    for (auto& row : screen.cells)
        for (auto& c : row) c = blank;
    locate(1, 1);
}

static void scroll_up() {
    // Top row first: each row must be copied up before it is overwritten itself.
    for (int r = 0; r < SCREEN_ROWS - 1; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) screen.cells[r][c] = screen.cells[r + 1][c];
    Cell blank{' ', make_attr(console.fg, console.bg)};
    for (auto& c : screen.cells[SCREEN_ROWS - 1]) c = blank;
}

static void new_line() {
    console.col = 1;
    if (console.row < SCREEN_ROWS)
        ++console.row;
    else
        scroll_up();
}

void print_text(std::string_view text) {
    uint8_t attr = make_attr(console.fg, console.bg);
    for (char ch : text) {
        // Handled before the wrap test, so a bell takes no cell and never starts a new row.
        if (ch == '\a') {
            beep();
            continue;
        }
        if (console.col > SCREEN_COLS) new_line();
        screen.cells[console.row - 1][console.col - 1] = Cell{static_cast<uint8_t>(ch), attr};
        ++console.col;
    }
    // After the last column the cursor waits at column 81: the next
    // character wraps to the following row (shown at column 80 meanwhile).
}

void print_line(std::string_view text) {
    print_text(text);
    // After exactly 80 characters the wrap is still pending, so this moves down one row, not two.
    new_line();
}

void write_mode_register(uint8_t value) {
    screen.mode_register = value;
    // Bit 3 alone decides: 0x29 has it, 0x01 does not; the cells stay as they are.
    screen.display_enabled = (value & 0x08) != 0;
}

std::string row_text(int row) {
    return screen_text(row, 1, SCREEN_COLS);
}

std::string screen_text(int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len && col + i <= SCREEN_COLS; ++i) s += static_cast<char>(cell_at(row, col + i).ch);
    return s;
}
