// racecard: scores a race file with the handicapping engine and prints its
// ranked card, the lines of the rankings screen, to standard output.
//
//   racecard [--formula FILE.DML] [--stored] [--fair] RACEFILE
//   racecard --exotics [--formula FILE.DML] [--stored] RACEFILE
//   racecard --report [--formula FILE.DML] [--stored] [--split YYYY-MM-DD] [--stakes] FOLDER
//
// and the race card commands of card_csv_command.h (--import, --csv) and the
// run history's of history_command.h (--history-import, --from-history) and
// fit_command.h (--history-report, --fit).
//
// Every dog is scored again with the folder's active formula set (the one
// its formula.cfg names, as handicap keeps it; else the default set) or the
// formula file given; --stored keeps the ratings stored in the race file.  --fair
// adds each dog's probability and fair price on the fair-odds line of the
// race file's folder (and the blended line's columns when the folder allows
// a blend); --exotics prints the race's places, forecasts and tricasts;
// --report prints the formula's record over the race files of a folder
// (racecard/racecard_report.h), --split fitted before a day and reported
// from it on, --stakes with the stakes replayed (the settings of stakes.cfg
// in the current folder).  Errors go to standard error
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
#include "../market/market_card.h"
#include "../market/stake_settings_file.h"
#include "fit_command.h"
#include "history_command.h"
#include "racecard_report.h"

namespace {

const char* const usage =
    "usage: racecard [--formula FILE.DML] [--stored] [--fair | --exotics] RACEFILE"
    " | racecard --report [--formula FILE.DML] [--stored] [--split YYYY-MM-DD] [--stakes] FOLDER";

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ends_with_ra2(std::string_view name) {
    return name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".RA2";
}

// A file named on the command line, found case-insensitively in its folder.
std::string locate(const std::string& arg, bool race_file) {
    auto slash = arg.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : arg.substr(0, slash));
    std::string base = slash == std::string::npos ? arg : arg.substr(slash + 1);
    std::string found = resolve_in(folder, base);
    if (is_file(found) || !race_file || ends_with_ra2(base)) return found;
    std::string with_extension = resolve_in(folder, base + ".RA2");
    return is_file(with_extension) ? with_extension : found;
}

void write_line(const std::string& cp437) {
    out(cp437_to_utf8(cp437) + "\n");
}

int card(int argc, char** argv) {
    std::string formula_arg, race_arg;
    bool stored = false, fair = false, report = false, exotics = false;
    market::ReportOptions report_options;
    for (int a = 1; a < argc; ++a) {
        std::string_view arg = argv[a];
        if (arg == "--stored") {
            stored = true;
        } else if (arg == "--fair") {
            fair = true;
        } else if (arg == "--report") {
            report = true;
        } else if (arg == "--exotics") {
            exotics = true;
        } else if (arg == "--stakes") {
            report_options.stakes = true;
        } else if (arg == "--split" || arg.substr(0, 8) == "--split=") {
            std::string date;
            if (arg == "--split") {
                if (a + 1 >= argc) fatal(std::string(usage) + " (--split needs a date YYYY-MM-DD)");
                date = argv[++a];
            } else {
                date = std::string(arg.substr(8));
            }
            report_options.split_day = market::split_day_of(date);
            if (!report_options.split_day)
                fatal("--split: " + excerpt(date) + " is not a date YYYY-MM-DD of 1980-2079");
            report_options.split_date = date;
        } else if (arg == "--formula") {
            if (a + 1 >= argc) fatal(std::string(usage) + " (--formula needs a file)");
            formula_arg = argv[++a];
        } else if (arg.substr(0, 10) == "--formula=") {
            formula_arg = std::string(arg.substr(10));
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", usage);
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            fatal(std::string(usage) + " (unknown option " + std::string(arg) + ")");
        } else if (race_arg.empty()) {
            race_arg = std::string(arg);
        } else {
            fatal(std::string(usage) + (report ? " (one folder only)" : " (one race file only)"));
        }
    }
    if (race_arg.empty()) fatal(usage);
    if (report && (fair || exotics)) fatal(std::string(usage) + (fair ? " (--fair" : " (--exotics") + std::string(" is for a race file)"));
    if (fair && exotics) fatal(std::string(usage) + " (--fair or --exotics, not both)");
    if (!report && (report_options.split_day || report_options.stakes))
        fatal(std::string(usage) + (report_options.stakes ? " (--stakes" : " (--split") + std::string(" is for --report)"));

    const FormulaSet formula_set = formula_arg.empty()
                                       ? active_formula_of(report ? race_arg : folder_of_file(locate(race_arg, true)))
                                       : formula_file_set(locate(formula_arg, false));
    if (report) {
        if (report_options.stakes) {
            std::string error;
            report_options.settings = read_stake_settings(".", error);
            if (!error.empty()) fatal(error);
        }
        return print_record_report(race_arg, formula_set, stored, report_options);
    }
    const std::string race_path = locate(race_arg, true);
    const RaceData card_race = scored_race(read_race_file(race_path), formula_set, stored);
    std::vector<std::string> lines;
    if (fair || exotics) {
        const market::MarketFits fits = card_market_fits(race_path, formula_set, stored);
        lines = fair ? market_card_lines(card_race, fits) : exotics_lines(card_race, fits);
    } else {
        lines = card_lines(card_race);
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
        if (is_fit_command(argc, argv)) return fit_command(argc, argv);
        if (is_history_command(argc, argv)) return history_command(argc, argv);
        if (is_card_command(argc, argv)) return card_command(argc, argv);
        return card(argc, argv);
    } catch (const FatalError& e) {
        std::fprintf(stderr, "racecard: %s\n", e.what());
        return 1;
    }
}
