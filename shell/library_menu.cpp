/*
 * Loops over the library menu, running the chosen flow and drawing the menu again, until a flow
 * yields a race to go on with or the user goes back; the returned step tells handicap_main what to
 * run next.
 */
#include "library_menu.h"

#include "../library/card_import.h"
#include "../library/history_import.h"
#include "../library/library.h"
#include "../raceform/history_race.h"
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
                // The import's own step is passed on whatever its outcome, so this choice leaves
                // the loop.
                return import_race_card();
            case 6: {
                // A form guide's runs in: its race may be built next.
                const std::string file = import_run_history();
                if (!file.empty() && is_form_guide(file)) {
                    // Step::RaceLibrary as the answer means staying here, and the menu is drawn
                    // again; another step ends the visit.
                    const Step next = guide_race(file);
                    if (next != Step::RaceLibrary) return next;
                }
                break;
            }
            default:
                return Step::HandicapMenu;
        }
    }
}
