#include "handicap.h"

#include <optional>

#include "../library/library.h"
#include "../library/working_race.h"
#include "../platform/folder.h"
#include "../raceform/entry.h"
#include "../raceform/history_race.h"
#include "../raceform/rankings.h"
#include "../windows/steps.h"
#include "formula_menu.h"
#include "hcapmenu.h"
#include "library_menu.h"
#include "mainmenu.h"
#include "results_menu.h"
#include "startup.h"

int handicap_main() {
    {
        FolderListingScope one_listing;  // each folder read at most once while starting
        start_up();
    }
    Step s = Step::MainMenu;
    std::optional<HistoryBuild> building;  // a race being built from the run history
    while (s != Step::Quit) {
        switch (s) {
            case Step::MainMenu:
                s = main_menu();
                break;
            case Step::HandicapMenu:
                s = HCAPMENU();
                break;
            case Step::NewRace:
                // A race begun may be built from the run history.
                s = NEWRACE();
                if (s == Step::NewDog) {
                    building = history_race();
                    if (building) s = Step::HistoryDog;
                }
                break;
            case Step::NewDog:
                s = NEWDOG();
                break;
            case Step::UpdateDog:
                s = update_dog();
                break;
            case Step::RankView:
                s = RANKVIEW();
                break;
            case Step::RaceLibrary:
                s = run_library_menu();
                break;
            case Step::ResultsMenu:
                s = run_results_menu();
                break;
            case Step::FormulaMenu:
                s = run_formula_menu();
                break;
            case Step::HistoryDog:
                s = building ? history_dog(*building) : Step::HandicapMenu;
                if (s != Step::HistoryDog) building.reset();
                break;
            case Step::Quit:
                break;
        }
    }
    // Quitting with a race no file holds as it is keeps the working file,
    // so the next start gives the race back; otherwise nothing is left.
    if (!race_unsaved()) drop_working_race();
    return 0;
}
