// The folder steps of racecard: the formula's record of a folder
// (`racecard --report`) and the beta of the fair-odds columns of a card
// (`racecard --fair`), which is that of the race file's folder.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "../market/market_report.h"
#include "../model/formula_set.h"
#include "../model/race.h"

// Prints the record lines of the folder's race files on standard output,
// one per line, and each damaged file ("FILE: line N: REASON") on standard
// error; returns 0.  A folder that cannot be read is fatal with its reason.
// The lines are market::report_lines: the record against the market, the
// split and the stakes as the options ask.
// With an svg path the two pictures (market/pictures.h) are written there,
// atomically, titled with the set and the folder; a failed write is fatal.
int print_record_report(const std::string& folder, const FormulaSet& set, bool stored,
                        const market::ReportOptions& options = {}, const std::string& svg = "");

// The pictures' SVG written atomically at path; fatal with the reason.
void write_pictures(const std::string& path, const std::string& title, const market::ReportWithPictures& report);

// The lines of the race file at path, fitted over its folder's races with a
// result (ratings as the card has them: re-scored with set, or as stored):
// the rating-only line's beta when at least min_fit_races count, else
// default_beta, and the blend and places of market::fit_market.  Damaged
// files of the folder are passed over.
market::MarketFits card_market_fits(const std::string& race_path, const FormulaSet& set, bool stored);
// The lines of a race file's card: those of the run history's races before
// the race's day (fitting/history_line.h) when `db` names a history or
// HISTORY.DB is in the working folder, with `source` naming them in one line
// ("Lines fitted on 1,816 races of the run history to 01/07/25."); else
// card_market_fits and no source.  A history that cannot be read is fatal
// with its reason.
struct CardFits {
    market::MarketFits fits;
    std::string source;
};
CardFits card_fits(const std::string& race_path, const RaceView& race, const FormulaSet& set, bool stored,
                   const std::string& db);

// The folder a settings file is read from: `folder` when it holds the file
// `name`, else the current folder.
std::string settings_folder(const std::string& folder, const std::string& name);

// The rating-only line's beta of card_market_fits alone.
double card_fair_beta(const std::string& race_path, const FormulaSet& set, bool stored);

// The set racecard scores with when no --formula is given: the active set of
// the folder (formula.cfg, engine/formula.h folder_active_formula); a set it
// names that cannot be used is said on standard error, and the default set
// is used.
FormulaSet active_formula_of(const std::string& folder);
// The folder of a file's path ("." for a bare name).
std::string folder_of_file(const std::string& path);
// The set of the formula file at path (--formula); one that can rate a dog
// beyond the ranked card's three-digit columns is said on standard error.
FormulaSet formula_file_set(const std::string& path);

// Standard output of the racecard commands: text as it is; the end of a
// command's output (a write that failed is fatal with its reason).
void out(const std::string& utf8);
void end_output();
// Whether any of the options is among the command line's arguments.
bool has_option(int argc, char** argv, std::initializer_list<std::string_view> options);
