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
    RaceLibrary,   // the race library: saved races, printing, race cards
    ResultsMenu,   // results, scratches, fair odds and the formula's record
    FormulaMenu,   // the formula sets: edit, choose, re-rate, compare
    HistoryDog,    // the next dog of a race built from the run history: its box and name
    Quit,          // end of the program
};
