/*
 * Shows the race library menu and calls the flow for the item chosen. Saving, printing, deleting
 * and importing run history come back to this menu, as does a load that returns false. A loaded
 * race goes on to the rankings, and a card import decides the next step itself.
 */
#include "library_menu.h"

#include "../library/card_import.h"
#include "../library/history_import.h"
#include "../library/library.h"
#include "../windows/menu_state.h"
#include "mainmenu.h"

Step run_library_menu() {
    for (;;) {
        set_submenu({"Save This Race", "Load a Saved Race", "Print the Rankings", "Delete a Saved Race",
                  "Import a Race Card", "Import Run History", "Handicapping Menu"},
                 "RACE LIBRARY");
        SHOWSTAT();
        RUNMENU();
        switch (menu.menu_choice) {
            case 1:
                save_race();
                break;
            case 2:
                if (load_race()) return Step::RankView;  // the race loaded, ranked
                break;
            case 3:
                print_rankings();
                break;
            case 4:
                delete_race();
                break;
            case 5:
                return import_race_card();
            case 6:
                import_run_history();
                break;
            // Item 7, which ESC also chooses because set_submenu was used.
            default:
                return Step::HandicapMenu;
        }
    }
}
