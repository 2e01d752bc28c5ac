// racecard's run history commands:
//   racecard --history-import RUNS.CSV... [--db FILE]
//   racecard --from-history [--db FILE] [--formula F.DML] [--to FOLDER] [--force] CARD.CSV
#pragma once

// True when the command line asks for one of them.
bool is_history_command(int argc, char** argv);

// Runs it; the exit status (1 when a row was refused or a file not written).
// A fault of the command line, a file or the history is fatal (FatalError).
int history_command(int argc, char** argv);
