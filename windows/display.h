// Display settings, read from cap.cfg: the colours of every screen.
#pragma once
#include <cstdint>

struct Display {
    int16_t screen_fg = 15;
    int16_t screen_bg = 0;
    int16_t screen_border = 0;
    int16_t color_mode = 0;  // 0 monochrome, 3 colour
    int16_t prompt_bg = 15;
    int16_t prompt_fg = 0;
};

extern Display display;

// Set the display settings for a colour ("C") or any other (monochrome) monitor.
void set_display(bool colour);
