// The state shared by the program's two numbered menus.
#pragma once
#include <cstdint>
#include <string>

struct MenuState {
    std::string menu_item[10];  // [1..9]
    int16_t menu_count = 0;
    std::string menu_title;
    std::string menu_hint;
    int16_t menu_choice = 0;  // highlighted, then chosen item; 4 after the rankings (update mode)
    bool esc_leaves = false;  // ESC chooses the last item (the way back); the two first menus beep
    int16_t esc_item = 0;     // with esc_leaves, the item ESC chooses when the way back is not the last; 0 the last
};

extern MenuState menu;
