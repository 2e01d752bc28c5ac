/*
 * Shows the handicapping menu in a loop and turns the item chosen into the Step that the main loop
 * runs next. Starting over a race and adding a dog without one are checked here first, and a
 * refusal leads back to the menu. The demonstration race is the one item carried out on the spot:
 * it replaces the shared race and dog_table, has its dogs marked as scored or not, and is then
 * sorted, ranked and kept as the working race.
 */
#include "hcapmenu.h"

#include "../platform/folder.h"

#include "../engine/formula.h"
#include "../library/library.h"
#include "../library/stamp_warning.h"
#include "../library/working_race.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/speaker.h"
#include "../racefile/racefile.h"
#include "../raceform/rankings.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "mainmenu.h"

const char* const demo_file = "Y930823E.RA2";
const char* const demo_label = "Test Race - Your Track 8/23/93 No. 5";

void NRWARN() {
    overwrite_warning(" Starting a New Race Will Overwrite ", " Do you want to Start a New Race Now? (Y/N)");
}

void DEMOWARN() {
    overwrite_warning(" Loading the Demo Race Will Overwrite ", " Do you want to load the Test Race Now? (Y/N)");
}

// The demonstration race is read-only data: the current directory first,
// then the installed data folders.  The path of the file found, "" when
// there is none.
static std::string demo_race_path() {
    return data_file(demo_file);
}

bool DEMOLOAD() {
    FolderListingScope one_listing;  // each folder read at most once
    if (race.dog_count > 0) {
        DEMOWARN();
        if (!GETYN()) return false;
    }
    const std::string name = "y930823e";
    try {
        read_race_path(demo_race_path());
    } catch (const FatalError& e) {
        // The loader leaves the race in memory untouched on a damaged file.
        std::string text = short_notice_text(e.what(), 61);
        // The error text may come without a full stop; one is added so that the key hint starts a
        // new sentence.
        if (text.empty() || text.back() != '.') text += '.';
        text += " Hit Any Key.";
        // Centred on 80 columns, counting 4 more than the text for the window: a text of 56
        // characters gives (80 - 60) / 2 + 1 = column 11.
        NOTICE(text, 12, static_cast<int16_t>((80 - static_cast<int>(text.size() + 4)) / 2 + 1));
        WAITKEY();
        return false;
    }
    // Set after the read, so that a failed load changes neither the name nor the caption.
    race.race_file_name = name;
    race.demo_loaded = 1;
    race.race_label = demo_label;
    // Equal stamps mean that the ratings in the file come from the formula set now loaded, so the
    // dogs count as scored.
    if (race.race_stamp == formula.formula_stamp) {
        for (int i = 1; i <= race.dog_count; ++i) dog_table[i].scored_flag = 1;
    } else {
        for (int i = 1; i <= 24; ++i) dog_table[i].scored_flag = 0;
    }
    SORTDOGS();
    BUILDRNK();
    remember_saved_race();  // the demo file holds it
    keep_working_race();
    return true;
}

Step HCAPMENU() {
    for (;;) {
        set_menu({"Start a New Race", "Add A Dog", "View/Update Entries", "Load Demo Race", "Race Library",
                  "Results and Record", "Formula Sets", "Main Menu"},
                 "HANDICAPPING MENU");
        SHOWSTAT();
        RUNMENU();
        switch (menu.menu_choice) {
            case 1:
                if (race.demo_loaded == 1 || race.dog_count > 0) {
                    NRWARN();
                    if (!GETYN()) continue;
                }
                return Step::NewRace;
            case 2:
                if (race.dog_count == 0) {
                    NOTICE("You Must Start or Load a Race First. Hit Any Key.", 10, 15);
                    tone(800, 2);
                    WAITKEY();
                    continue;
                }
                return Step::NewDog;
            case 3:
                return Step::RankView;
            case 4: {
                // Looked up before DEMOLOAD, so that a missing file is reported before the user is
                // asked to give up the current race.
                if (demo_race_path().empty()) {
                    NOTICE("No Test File on This Disk. Hit Any Key.", 12, 30);
                    WAITKEY();
                    continue;
                }
                if (DEMOLOAD()) {
                    // The same test that left the dogs unscored in DEMOLOAD; here it warns the
                    // user.
                    if (race.race_stamp != formula.formula_stamp) {
                        STAMPWRN();
                        WAITKEY();
                    }
                    NOTICE("Demo Race Loaded. Strike Any Key.", 12, 20);
                    WAITKEY();
                }
                continue;
            }
            case 5:
                return Step::RaceLibrary;
            case 6:
                return Step::ResultsMenu;
            case 7:
                return Step::FormulaMenu;
            // Item 8. ESC does not lead here, because set_menu leaves esc_leaves off and RUNMENU
            // then only beeps.
            default:
                return Step::MainMenu;
        }
    }
}
