// Results and the formula's record: a race's result and scratches, fair odds, overlays, the record of the folder's
// races.
#pragma once
#include "../windows/steps.h"

// One visit of the menu; returns the flow chosen.
Step run_results_menu();
