// The formula's record over a folder: every race file of the folder read,
// its dogs' ratings re-scored with a formula set (or taken as stored), and
// the record report of the races with a result.
#pragma once
#include <string>
#include <vector>

#include "../model/formula_set.h"
#include "fair_odds.h"

struct FolderRecord {
    RecordReport report;               // skipped counts the damaged files too
    std::vector<RaceOutcome> races;    // the race files read, in name order, as the record sees them
    std::vector<std::string> damaged;  // "FILE: line N: REASON" (or why it could not be read), in name order
    int files = 0;                     // race files found (*.RA2 in any case), damaged ones included
    std::string error;                 // "FOLDER: cannot read the folder: REASON"; then nothing else is set
};

// The record of every race file of the folder: rating 1 of each dog as
// `set` scores it, or as the file holds it with `stored`.  Files without a
// results block, or whose result does not count, are read and skipped.
//
// The races read are kept for the session, by folder and scoring (the set,
// or the stored ratings): a file whose size and modification time are as
// when it was read is not read or scored again, so a second opening reads
// only the files changed since.
FolderRecord folder_record(const std::string& folder, const FormulaSet& set, bool stored);

// Every race kept by folder_record dropped (a fresh session, for tests).
void forget_folder_records();

// The beta of the fair-odds line for the races of a folder: the fitted one
// when enough of them count (report.bin_beta, see line_beta), else default_beta;
// default_beta when the folder cannot be read.
double folder_line_beta(const FolderRecord& record);
