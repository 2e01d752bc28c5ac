// Navigation: every menu action and flow returns the next step to the
// program's loop instead of calling it, so the stack stays flat.
#pragma once

enum class Step {
    MainMenu,      // the main menu
    HandicapMenu,  // the handicapping menu
    NewRace,       // the race header entry (after the overwrite warning)
    NewDog,        // a new dog's form
    DogEntry,      // the dog form flow as set up by the caller (update mode from the rankings)
    RankView,      // the rankings view
    Quit,          // end of the program
};
