// "Import Run History" of the race library: a file of runs chosen from the
// folder's *.CSV files imported into the run history HISTORY.DB, with a
// progress bar (ESC stops it and keeps nothing) and a summary.
#pragma once

void import_run_history();
