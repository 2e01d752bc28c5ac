// Navigation: every menu action and flow returns the next step to the
// program's loop instead of calling it, so the stack stays flat.
#pragma once

enum class Step {
    MainMenu,      // the main menu
    HandicapMenu,  // the handicapping menu
    NewRace,       // the race header entry (after the overwrite warning)
    NewDog,        // a new dog's form
    UpdateDog,     // the chosen dog's form from the rankings (update mode)
    RankView,      // the rankings view
    Quit,          // end of the program
};
