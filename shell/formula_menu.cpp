#include "formula_menu.h"

#include "../engine/formula.h"
#include "../formulas/formula_sets.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "mainmenu.h"

Step FORMMENU() {
    for (;;) {
        set_submenu({"Edit Active Set", "Choose Active Set", "Re-rate This Race", "Compare Two Sets", "Handicapping Menu"},
                 "FORMULA SETS");
        SHOWSTAT();
        // Inside the menu box: a long file name is cut.
        CENTER(14, "Active Set: " + formula_file.substr(0, 28));
        RUNMENU();
        switch (menu.menu_choice) {
            case 1:
                EDITACTIVE();
                break;
            case 2:
                CHOOSEFORM();
                break;
            case 3:
                RERATE();
                break;
            case 4:
                COMPAREFORM();
                break;
            default:
                return Step::HandicapMenu;
        }
    }
}
