// The race library: save, load, print and delete race files, import race cards.
#pragma once
#include "../windows/steps.h"

// One visit of the menu; returns the flow chosen.
Step run_library_menu();
