/*
 * Draws and runs the numbered menus and handles the main menu's own choices. The shared menu state
 * links the parts: set_menu or set_submenu fills it, SHOWSTAT picks a background by its item
 * count, and RUNMENU draws the items and leaves the answer in menu.menu_choice. They must be
 * called in that order, because SHOWSTAT clears the screen and RUNMENU draws over what it left.
 */
#include "mainmenu.h"

#include <algorithm>

#include "../library/working_race.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "../windows/scrdrv.h"
#include "../windows/window.h"
#include "catalog.h"
#include "startup.h"

void SHOWSTAT() {
    set_colour(15, 0, 0);
    cls();
    locate(1, 1);
    show_cursor(false);
    // A menu of eight items (the handicapping menu) has a box one row deeper.
    if (menu.menu_count > 7)
        SCRCMD(display.color_mode == 0 ? "~x:s=grlibhm/" : "~x:s=grlibhc/");
    else
        SCRCMD(display.color_mode == 0 ? "~x:s=grlibmm/" : "~x:s=grlibmc/");
    set_colour(display.screen_fg, display.screen_bg);
    CENTER(17, "Current Race: " + race.race_label);
    // No blank is needed after the colon, since num_text puts one before a non-negative number: 8
    // dogs give "Number of Dogs: 8".
    CENTER(18, "Number of Dogs:" + num_text(race.dog_count));
}

// The item line: number right-aligned in 2 columns, 2 blanks, the text
// padded to width + 1 columns.
static std::string item_line(int i, std::size_t width) {
    std::string number = std::to_string(i);
    if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
    // The line is always width + 5 characters (2 + 2 + width + 1), so a redraw in other colours
    // covers the old one exactly. RUNMENU centres with the same sum, so change both together.
    return number + "  " + fixed_text(menu.menu_item[i], width + 1);
}

void RUNMENU() {
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    CENTER(5, menu.menu_title);
    CENTER(6, menu.menu_hint);

    // Discard keystrokes typed ahead.
    for (int i = 0; i < 16; ++i) {
        Key discarded;
        poll_key(discarded);
    }

    // Each visit starts on item 1; the choice of an earlier visit is not kept.
    menu.menu_choice = 1;
    std::size_t width = 2;
    for (int i = 1; i <= menu.menu_count; ++i) width = std::max(width, menu.menu_item[i].size());
    // Halves go to the even column: a longest item of 20 characters gives 38 - 12.5 = 25.5, so
    // column 26, while 22 gives 24.5, so column 24.
    int col = cint(38 - static_cast<double>(width + 5) / 2);

    // Highlighting swaps foreground and background. The normal colours are set again afterwards,
    // so later text does not come out reversed.
    auto draw = [&](int i, bool highlight) {
        if (highlight)
            set_colour(display.screen_bg, display.screen_fg);
        else
            set_colour(display.screen_fg, display.screen_bg);
        locate(7 + i, col);
        print_text(item_line(i, width));
        set_colour(display.screen_fg, display.screen_bg);
    };
    for (int i = 1; i <= menu.menu_count; ++i) draw(i, false);
    draw(menu.menu_choice, true);

    for (;;) {
        Key key = read_key();
        // An extended key is two characters, 0 and the scan code; only the
        // last one is looked at, so "H" and "P" move like the arrows.
        int k = key.ch == 0 ? key.scan : key.ch;
        int next = menu.menu_choice;
        if (k == scan::UP) {
            // The ends wrap round: in a menu of 7 items, up from item 1 goes to 7 and down from 7
            // goes to 1.
            next = menu.menu_choice - 1;
            if (next < 1) next = menu.menu_count;
        } else if (k == scan::DOWN) {
            next = menu.menu_choice + 1;
            if (next > menu.menu_count) next = 1;
        } else if (key.ch >= '1' && key.ch <= '9' && key.ch - '0' <= menu.menu_count) {
            // A digit chooses at once, without ENTER and without moving the highlight; one above
            // menu_count falls through to the beep.
            menu.menu_choice = static_cast<int16_t>(key.ch - '0');
            return;
        } else if (k == key::ENTER) {
            return;
        } else if (key.ch == key::ESC && menu.esc_leaves) {
            // With esc_item at 0, ESC stands for the last item, so a submenu must keep its way
            // back in that place. Where esc_leaves is false, ESC only beeps.
            menu.menu_choice = menu.esc_item > 0 ? menu.esc_item : menu.menu_count;
            return;
        } else if (k - 48 >= 1 && k - 48 <= menu.menu_count) {
            // A typed digit has already returned above, so in menus of up to nine items this sees
            // scan codes: 50 moves the highlight to item 2 without choosing it.
            next = k - 48;
        } else {
            print_text("\a");
            continue;
        }
        // Only the two rows that change are redrawn.
        if (next != menu.menu_choice) {
            draw(menu.menu_choice, false);
            menu.menu_choice = static_cast<int16_t>(next);
            draw(menu.menu_choice, true);
        }
    }
}

void SETMON() {
    const bool colour = ASKYN("Do you have a color monitor? (Y/N)", 10);
    // The file must be written before READCFG, which takes the new setting from it.
    write_text_lines(dos_path("cap.cfg"), {colour ? "C" : "M"});
    READCFG();
}

bool QUITPROG() {
    // A refusal returns before the screen is touched; main_menu then yields Step::MainMenu and the
    // menu is drawn again.
    if (!ASKYN("Do You Want to Quit? (Y/N)", 10)) return false;
    set_colour(7, 0, 0);
    cls();
    locate(1, 1);
    show_cursor(false);
    SCRCMD("~x:s=whyreg/");
    locate(24, 1);
    return true;
}

void set_menu(std::initializer_list<const char*> items, const char* title) {
    menu.menu_count = static_cast<int16_t>(items.size());
    int16_t i = 0;
    // Items are stored from index 1, so menu_choice is also the index of the chosen item.
    for (const char* item : items) menu.menu_item[++i] = item;
    menu.menu_title = title;
    menu.menu_hint = "Use ARROWS to Select. Hit ENTER to Choose";
    // Both ESC fields are reset here so that nothing carries over from the previous menu; a caller
    // that wants them otherwise must set them after this call.
    menu.esc_leaves = false;
    menu.esc_item = 0;
}

void set_submenu(std::initializer_list<const char*> items, const char* title) {
    set_menu(items, title);
    menu.esc_leaves = true;
}

Step main_menu() {
    set_menu({"Handicap a Race", "Set Monitor Type", "KVT Catalog", "Zuz Adazuduz Ovizururezi",
              "Dav Azudar Erederizodi", "Registration Form", "Quit the Program"},
             "THE MAIN HANDICAPPER MENU");
    SHOWSTAT();
    if (!restored_race_notice.empty()) {
        // Said once: the race in memory came back from a working file.
        const std::string lines[] = {"Taken Back from a Working File:", restored_race_notice.substr(0, 70),
                                     "Hit Any Key."};
        std::size_t width = 0;
        for (const std::string& l : lines) width = std::max(width, l.size());
        // The notice is cut to 70 characters, so the window is at most 74 wide and starts at
        // column (80 - 74) / 2 + 1 = 4, inside the 80 columns.
        const int16_t w = static_cast<int16_t>(width + 4);
        OPENWIND(11, "", 10, static_cast<int16_t>((80 - w) / 2 + 1), w, 5, 112, 1);
        for (int16_t row = 1; row <= 3; ++row) PRINTW(lines[row - 1], row, 100);
        WAITKEY();
        CLOSWIND(11, 1);
        restored_race_notice.clear();
        SHOWSTAT();
    }
    RUNMENU();
    // The case numbers follow the order of the items in set_menu above; moving an item means
    // renumbering here.
    switch (menu.menu_choice) {
        case 1:
            return Step::HandicapMenu;
        case 2:
            SETMON();
            break;
        case 3:
            CATVIEW();
            break;
        case 4:
            INFOSCR(1);
            break;
        case 5:
            INFOSCR(2);
            break;
        case 6:
            RUNORDER();
            break;
        case 7:
            if (QUITPROG()) return Step::Quit;
            break;
    }
    return Step::MainMenu;
}
