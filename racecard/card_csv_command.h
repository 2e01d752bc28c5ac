// racecard's race card commands:
//   racecard --import CARD.CSV [--formula F.DML] [--to FOLDER] [--force]
//   racecard --csv [--formula F.DML] [--stored] RACEFILE
//   racecard --report --csv [--formula F.DML] [--stored] FOLDER
#pragma once

// True when the command line asks for one of them (--import or --csv).
bool is_card_command(int argc, char** argv);

// Runs it; the exit status.  A fault of the command line or of a file read
// is fatal (FatalError) with its reason.
int card_command(int argc, char** argv);
