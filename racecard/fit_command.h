// racecard's commands that learn from the run history:
//   racecard --history-report [--db FILE] [--formula F.DML] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--csv]
//   racecard --fit [--db FILE] [--formula START.DML] [--split YYYY-MM-DD] [--to NAME.DML [--force]]
#pragma once

// True when the command line asks for one of them.
bool is_fit_command(int argc, char** argv);

// Runs it; the exit status.  A fault of the command line, a file or the
// history, no race in the dates and too few races to fit are fatal
// (FatalError).
int fit_command(int argc, char** argv);
