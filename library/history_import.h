// "Import Run History" of the race library: a file of runs chosen from the
// folder's *.CSV files imported into the run history HISTORY.DB, with a
// progress bar (ESC stops it and keeps nothing) and a summary.
#pragma once
#include <string>

#include "../history/history.h"

// The file whose runs were imported; "" when none was (ESC, a refusal, stopped).
std::string import_run_history();

// The refusal of a screen that reads the run history when it cannot be
// opened; a missing or empty history also names this screen's menu item.
std::string history_refusal(const Result<history::DatabasePtr>& opened);
