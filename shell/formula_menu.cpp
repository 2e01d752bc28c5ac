/*
 * Each pass rebuilds the menu, shows the active set and runs the chosen flow, so a set changed by
 * one flow is named afresh on the next pass; the last item or ESC ends the loop.
 */
#include "formula_menu.h"

#include "../engine/formula.h"
#include "../formulas/formula_sets.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "mainmenu.h"

Step run_formula_menu() {
    for (;;) {
        set_submenu({"Edit Active Set", "Choose Active Set", "Re-rate This Race", "Compare Two Sets",
                     "Fit a Set to History", "Handicapping Menu"},
                 "FORMULA SETS");
        // This clears the screen, so the active set is written after it. The six items take rows 8
        // to 13, which leaves row 14 for that line; a seventh item would be drawn over it.
        SHOWSTAT();
        // Inside the menu box: a long file name is cut.
        CENTER(14, "Active Set: " + formula_set_name(formula_file).substr(0, 28));
        RUNMENU();
        switch (menu.menu_choice) {
            case 1:
                edit_active_formula();
                break;
            case 2:
                choose_formula();
                break;
            case 3:
                rerate_race();
                break;
            case 4:
                compare_formulas();
                break;
            case 5:
                fit_set_to_history();
                break;
            default:
                return Step::HandicapMenu;
        }
    }
}
