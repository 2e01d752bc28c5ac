// The menu background, the numbered menu of both menus, and the main menu
// with its two entries of its own: "Set Monitor Type" and "Quit the Program".
#pragma once
#include <initializer_list>

#include "../windows/steps.h"

// Set the items, title and hint of the next RUNMENU; both menus show the
// main menu's hint.
void set_menu(std::initializer_list<const char*> items, const char* title);
// A menu of the enhanced edition: as set_menu, and ESC chooses its last item (the way back).
void set_submenu(std::initializer_list<const char*> items, const char* title);

// The menu background image and the two status lines (rows 17 and 18).
void SHOWSTAT();

// Show menu.menu_title, menu_hint and menu_item[1..menu_count]; return the
// choice in menu.menu_choice (1..menu_count, no way to cancel).
void RUNMENU();

// One pass of the main menu: draw, choose, act; the next step.
Step main_menu();

// "Set Monitor Type": ask, write cap.cfg, read it again.
void SETMON();

// "Quit the Program": true when the user confirmed and the closing image is up.
bool QUITPROG();
