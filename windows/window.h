// The window manager: framed, titled and shadowed windows written straight
// into the cell array, with saved backgrounds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/screen.h"

constexpr int WINDOW_COUNT = 22;  // windows 0..21; 21 belongs to GETANS

struct WindowEntry {
    int16_t save_row = 0, save_col = 0, save_width = 0, save_height = 0;
    int16_t colour = 0, base_colour = 0, style_code = 0, shadow_pos = 0;
};

struct WindowManager {
    int16_t direct_write = 0, sound_mode = 0, shadow_attr = 0, mono_flag = 0, decimal_flag = 0;
    bool initialised = false;
    WindowEntry table[WINDOW_COUNT];
    std::vector<Cell> save_area[WINDOW_COUNT];
    int16_t active_window = -1;
    int16_t origin_row = 0, origin_col = 0, frame_width = 0, frame_height = 0;
    int16_t colour = 0, base_colour = 0, style_code = 0;
    int16_t prev_window = -1;
    int16_t caller_context = 0;
    int16_t check_override = 0;
    int16_t highlight_attr = 0;
    int16_t err_window = 0;  // the window named by the latest window error, for the error line
    std::string yn_answer;   // the last Y/N question's answer: "Y", "N" or the ESC character
};

extern WindowManager wm;

void windows_reset();  // uninitialised manager (tests)

void SETWIND(int16_t direct_write, int16_t sound_mode, int16_t shadow_attr, int16_t mono_flag, int16_t decimal_flag);
// row and col are written back with the corner used while a prompt runs.
void OPENWIND(int16_t window, std::string_view title, int16_t& row, int16_t& col, int16_t width, int16_t height,
              int16_t colour, int16_t style_code);
void OPENWIND(int16_t window, std::string_view title, int16_t&& row, int16_t&& col, int16_t width, int16_t height,
              int16_t colour, int16_t style_code);
void PRINTW(std::string_view text, int16_t row, int16_t col);
void LINEW(int16_t row, int16_t line_style);
void CLOSWIND(int16_t window, int16_t discard);
void USEWIND(int16_t window);
void COLRWIND(int16_t attribute);
void WINDBEEP();
// The fatal error box: shown, a key awaited, then the fatal-error path.
[[noreturn]] void WINDERR(int16_t code, int16_t sub = 0);
