// racecard's commands of the form model, learned from the run history:
//   racecard --model-fit [--db FILE] [--formula F.DML] [--split YYYY-MM-DD] [--to FORM.CSV [--force]]
//   racecard --model-report [--db FILE] [--model FORM.CSV] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//                           [--split YYYY-MM-DD] [--stakes]
#pragma once

// True when the command line asks for one of them.
bool is_model_command(int argc, char** argv);

// Runs it; the exit status.  A fault of the command line, a file or the
// history, too few races to fit and no race to count are fatal (FatalError).
int model_command(int argc, char** argv);
