#include "library_menu.h"

#include "../library/card_import.h"
#include "../library/history_import.h"
#include "../library/library.h"
#include "../windows/menu_state.h"
#include "mainmenu.h"

Step LIBMENU() {
    for (;;) {
        set_submenu({"Save This Race", "Load a Saved Race", "Print the Rankings", "Delete a Saved Race",
                  "Import a Race Card", "Import Run History", "Handicapping Menu"},
                 "RACE LIBRARY");
        SHOWSTAT();
        RUNMENU();
        switch (menu.menu_choice) {
            case 1:
                SAVERACE();
                break;
            case 2:
                if (LOADRACE()) return Step::RankView;  // the race loaded, ranked
                break;
            case 3:
                PRINTRANK();
                break;
            case 4:
                DELRACE();
                break;
            case 5:
                return IMPORTCARD();
            case 6:
                IMPORTHIST();
                break;
            default:
                return Step::HandicapMenu;
        }
    }
}
