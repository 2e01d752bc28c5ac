// racecard: scores a race file with the handicapping engine and prints its
// ranked card, the lines of the rankings screen, to standard output.
//
//   racecard [--formula FILE.DML] [--stored] [--fair [--stakes]] [--db FILE] RACEFILE
//   racecard --exotics [--formula FILE.DML] [--stored] [--db FILE] RACEFILE
//   racecard --report [--formula FILE.DML] [--stored] [--split YYYY-MM-DD] [--stakes] FOLDER
//
// and the race card commands of card_csv_command.h (--import, --csv) and the
// run history's of history_command.h (--history-import, --from-history,
// --history-backup) and
// fit_command.h (--history-report, --fit).
//
// Every dog is scored again with the folder's active formula set (the one
// its formula.cfg names, as handicap keeps it; else the default set) or the
// formula file given; --stored keeps the ratings stored in the race file.  --fair
// adds each dog's probability and fair price on the fair-odds line of the
// race file's folder (and the blended line's columns when the folder allows
// a blend), or of the run history's races before the race's day when
// HISTORY.DB is in the working folder or --db names one (a first line
// names the source); with a form model chosen in the race file's folder the
// line is the model's (model_command.h); --stakes adds each dog's stake or
// "No bet" and why; --exotics prints the race's places, forecasts and tricasts;
// --report prints the formula's record over the race files of a folder
// (racecard/racecard_report.h), --split fitted before a day and reported
// from it on, --stakes with the stakes replayed (the settings of stakes.cfg
// of FOLDER, or of the current folder when FOLDER has none; so for
// formula.cfg).  Errors go to standard error
// as one line, with exit status 1.  No terminal is used and no file is
// written (but by --import).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "../engine/card.h"
#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../engine/rating.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../racefile/racefile.h"
#include "../runtime/cp437.h"
#include "../runtime/excerpt.h"
#include "../runtime/numtext.h"
#include "card_csv_command.h"
#include "command_line.h"
#include "../market/market_card.h"
#include "../market/stake_settings_file.h"
#include "fit_command.h"
#include "history_command.h"
#include "model_command.h"
#include "racecard_report.h"

namespace {

void write_line(const std::string& cp437) {
    out(cp437_to_utf8(cp437) + "\n");
}

int card(int argc, char** argv) {
    std::string formula_arg, race_arg;
    bool stored = false, fair = false, report = false, exotics = false, db_given = false, svg_given = false;
    std::string db_arg, svg_arg;
    market::ReportOptions report_options;
    // The usage of the command the line names: the card's, the report's, or
    // both on one line when it names neither.
    const std::string usage = usage_of(has_option(argc, argv, {"--report"})                ? "--report"
                                       : has_option(argc, argv, {"--fair", "--exotics"}) ? "RACEFILE"
                                                                                         : "");
    const auto refuse = [&](const std::string& why) { fatal(std::string(usage) + " (" + why + ")"); };
    bool split = false;
    std::string split_date;
    read_command_line(argc, argv,
                      {{"--stored", &stored},
                       {"--fair", &fair},
                       {"--report", &report},
                       {"--exotics", &exotics},
                       {"--stakes", &report_options.stakes},
                       {"--split", &split, &split_date, "a date YYYY-MM-DD"},
                       {"--db", &db_given, &db_arg, "a file"},
                       {"--svg", &svg_given, &svg_arg, "a file"},
                       {"--formula", nullptr, &formula_arg, "a file"}},
                      [&](std::string_view arg) {
                          if (!race_arg.empty()) refuse(report ? "one folder only" : "one race file only");
                          race_arg = std::string(arg);
                      },
                      refuse);
    if (split) {
        report_options.split_day = market::split_day_of(split_date);
        if (!report_options.split_day)
            fatal("--split: " + excerpt(split_date) + " is not a date YYYY-MM-DD of 1980-2079");
        report_options.split_date = split_date;
    }
    if (race_arg.empty()) fatal(usage);
    if (report && (fair || exotics)) fatal(std::string(usage) + (fair ? " (--fair" : " (--exotics") + std::string(" is for a race file)"));
    if (fair && exotics) fatal(std::string(usage) + " (--fair or --exotics, not both)");
    if (!report && report_options.split_day) fatal(std::string(usage) + " (--split is for --report)");
    if (!report && !fair && report_options.stakes) fatal(std::string(usage) + " (--stakes is for --report or --fair)");
    if (!report && svg_given) fatal(std::string(usage) + " (--svg is for --report)");
    if (report && db_given) fatal(std::string(usage) + " (--db is for a race file; --history-report reports the history)");

    const FormulaSet formula_set = formula_arg.empty()
                                       ? active_formula_of(report ? settings_folder(race_arg, "formula.cfg")
                                                                  : folder_of_file(locate_file(race_arg, ".RA2")))
                                       : formula_file_set(locate_file(formula_arg));
    const auto stake_settings = [](const std::string& folder) {
        std::string error;
        const market::StakeSettings s = read_stake_settings(settings_folder(folder, stake_settings_file), error);
        if (!error.empty()) fatal(error);
        return s;
    };
    if (report) {
        if (report_options.stakes || svg_given) report_options.settings = stake_settings(race_arg);
        return print_record_report(race_arg, formula_set, stored, report_options, svg_arg);
    }
    const std::string race_path = locate_file(race_arg, ".RA2");
    const RaceData card_race = scored_race(read_race_file(race_path), formula_set, stored);
    std::vector<std::string> lines;
    if (fair || exotics) {
        // With a form model chosen, the blend, the stakes and the exotics
        // are on the model's line; the card keeps the formula's fair
        // columns beside the model's chance.
        const std::string folder = folder_of_file(race_path);
        const std::string db = db_given ? db_arg : "";
        const std::optional<ModelCardLine> model = model_card_line(card_race, folder, db);
        const std::span<const double> chances = model ? std::span<const double>(model->chances) : std::span<const double>();
        const std::optional<CardFits> card =
            fair || !model ? std::optional<CardFits>(card_fits(race_path, card_race, formula_set, stored, db)) : std::nullopt;
        if (card && !card->source.empty()) write_line(card->source);
        if (model) write_line(model->source);
        const market::MarketFits& fits = model ? model->fits : card->fits;
        lines = fair ? market_card_lines(card_race, fits, chances, card->fits.rating_beta)
                     : exotics_lines(card_race, fits, chances);
        if (fair && report_options.stakes) {
            const std::vector<std::string> stakes = stake_lines(card_race, fits, stake_settings(folder), chances);
            lines.insert(lines.end(), stakes.begin(), stakes.end());
        }
    } else {
        lines = card_lines(card_race);
        add_model_columns(lines, card_race, folder_of_file(race_path), db_given ? db_arg : "");
    }
    for (const std::string& line : lines) write_line(line);
    end_output();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The grade table and the comment tokens may come from the installed data.
    data_folders = {program_folder() + "/../share/handicap"};
#ifdef HANDICAP_DATA_DIR
    if (*HANDICAP_DATA_DIR) data_folders.push_back(HANDICAP_DATA_DIR);
#endif
    try {
        if (has_option(argc, argv, {"--help", "-h"})) {
            out(help_text());
            end_output();
            return 0;
        }
        if (is_fit_command(argc, argv)) return fit_command(argc, argv);
        if (is_model_command(argc, argv)) return model_command(argc, argv);
        if (is_history_command(argc, argv)) return history_command(argc, argv);
        if (is_card_command(argc, argv)) return card_command(argc, argv);
        return card(argc, argv);
    } catch (const FatalError& e) {
        std::fprintf(stderr, "racecard: %s\n", e.what());
        return 1;
    }
}
