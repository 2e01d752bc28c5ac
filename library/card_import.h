// Importing a race card (CSV) from the race library.
#pragma once
#include "../windows/steps.h"

// Choose a card of the folder, import its races; returns the next step.
Step import_race_card();
