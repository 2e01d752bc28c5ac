// The folder steps of racecard: the formula's record of a folder
// (`racecard --report`) and the beta of the fair-odds columns of a card
// (`racecard --fair`), which is that of the race file's folder.
#pragma once
#include <string>

#include "../model/formula_set.h"

// Prints the record lines of the folder's race files on standard output,
// one per line, and each damaged file ("FILE: line N: REASON") on standard
// error; returns 0.  A folder that cannot be read is fatal with its reason.
int print_record_report(const std::string& folder, const FormulaSet& set, bool stored);

// The beta of the fair-odds line of the race file at path: the fitted beta
// of its folder's races with a result when at least min_fit_races count
// (ratings as the card has them: re-scored with set, or as stored), else
// default_beta.  Damaged files of the folder are passed over.
double card_fair_beta(const std::string& race_path, const FormulaSet& set, bool stored);
