// The text screen: one 80x25 array of (CP437 character, attribute) cells,
// the single truth of what the screen shows, and the console services that
// write into it with the current colours.  The window manager writes the
// cells directly, as the original wrote video memory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    Cell cells[SCREEN_ROWS][SCREEN_COLS];
    int16_t bios_columns = 80;     // the BIOS column count
    bool colour_adapter = true;    // the equipment word: a colour adapter
    bool display_enabled = true;   // mode-control register: video signal on
    uint8_t mode_register = 0x29;  // last value written to the mode-control register
};

struct Console {
    int fg = 7, bg = 0, border = 0;
    int row = 1, col = 1;  // cursor, 1-based
    bool cursor_visible = true;
    int cursor_start = 6, cursor_end = 7;
};

extern Screen screen;
extern Console console;

// Cell at a 1-based row and column; out-of-range positions are clamped.
Cell& cell_at(int row, int col);

// Attribute byte of a colour pair: foreground 0-15 (16-31 blinking), background 0-7.
uint8_t make_attr(int fg, int bg);

void screen_reset();  // blank screen, console defaults
void set_colour(int fg, int bg);
void set_colour(int fg, int bg, int border);
void locate(int row, int col);
void show_cursor(bool visible);
void cursor_shape(int start, int end);
void cls();                               // whole screen in the current colours, cursor to 1,1
void print_text(std::string_view text);   // at the cursor, no line end; BEL beeps
void print_line(std::string_view text);   // with a line end
void write_mode_register(uint8_t value);  // 01h: display off, 29h: on with blink
inline void display_off() {
    write_mode_register(0x01);
}
inline void display_on() {
    write_mode_register(0x29);
}

// The text of one screen row (80 CP437 bytes) and of a rectangle, for tests.
std::string row_text(int row);
std::string screen_text(int row, int col, int len);
