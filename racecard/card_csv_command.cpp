/*
 * Saves the races of a CSV card as race files, writes a race file as a CSV card, and writes a
 * folder's counted races as CSV rows. card_command reads the command line into an Options value,
 * which options() returns only when its switches agree, and hands it to one of three workers. Each
 * worker settles the formula set first, then reads its input and writes its result. A fault of the
 * whole command goes through fatal; a single race refused or file not written in an import is
 * reported and turns the exit status to 1.
 */
#include "card_csv_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "../cards/card_csv.h"
#include "../cards/card_save.h"
#include "../runtime/csv.h"
#include "../engine/card.h"
#include "../engine/fair_odds.h"
#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/safefile.h"
#include "../racefile/race_folder.h"
#include "../racefile/racefile.h"
#include "../runtime/cp437.h"
#include "../runtime/numtext.h"
#include "command_line.h"
#include "date_options.h"
#include "racecard_report.h"

namespace {

// The most a card may hold: 2,000 races of 16 dogs come to about 5 MB.
constexpr std::size_t CARD_READ_LIMIT = 64 * 1024 * 1024;

// import, csv and report choose the worker, the rest adjust it. file is the card, the race file
// or, with report, the folder to read; folder is where an import saves its races and looks for its
// active set.
struct Options {
    bool import = false, csv = false, report = false, stored = false, force = false, day_first = false,
         month_first = false;
    std::string formula, folder = ".", file;
};

Options options(int argc, char** argv) {
    Options o;
    const std::string usage = command_usage(argc, argv, {"--import", "--csv"});
    const auto refuse = [&](const std::string& why) { fatal(usage + "\n(" + why + ")"); };
    read_command_line(argc, argv,
                      {{"--import", &o.import, &o.file, "a card"},
                       {"--csv", &o.csv},
                       {"--report", &o.report},
                       {"--formula", nullptr, &o.formula, "a file"},
                       {"--to", nullptr, &o.folder, "a folder"},
                       {"--force", &o.force},
                       {"--stored", &o.stored},
                       {"--day-first", &o.day_first},
                       {"--month-first", &o.month_first}},
                      [&](std::string_view arg) {
                          // --import stores its value in o.file too, so a bare argument after
                          // "--import CARD.CSV" is refused here as a second file.
                          if (!o.file.empty()) refuse("one file only");
                          o.file = std::string(arg);
                      },
                      refuse);
    // Equal flags mean both or neither of --import and --csv. Past this line exactly one of them
    // is set, and the checks below build on that.
    if (o.import == o.csv || o.file.empty()) fatal(usage);
    if (o.csv && (o.force || o.folder != ".")) fatal(std::string(usage) + "\n(--to and --force go with --import)");
    if (o.import && o.stored) fatal(std::string(usage) + "\n(--stored goes with --csv)");
    // As one of --import and --csv is set by now, this turns away --report beside --import.
    if (o.report && !o.csv) fatal(usage);
    if (o.day_first && o.month_first) fatal(std::string(usage) + "\n(--day-first or --month-first, not both)");
    if ((o.day_first || o.month_first) && !o.import)
        fatal(std::string(usage) + "\n(--day-first and --month-first go with --import)");
    return o;
}

// The set of --formula, else the active set of the folder the command is
// about: where the races go (--import), the race file's or the folder of --report.
FormulaSet formula_set(const Options& o) {
    if (!o.formula.empty()) return formula_file_set(locate_file(o.formula));
    // With --report, o.file is itself the folder and is passed on as it stands; for --csv alone it
    // names a race file, which has to be located before its folder can be asked for.
    return active_formula_of(o.import ? o.folder : o.report ? o.file : folder_of_file(locate_file(o.file)));
}

// Every race of the card saved in the folder as the card is read; one line
// per race file written, refusals and files not written on standard error.
int import_card(const Options& o) {
    const FormulaSet set = formula_set(o);
    const std::string path = locate_file(o.file);
    Result<std::string> read = read_file_bounded(path, CARD_READ_LIMIT);
    if (!read) fatal(read.error);
    std::string text = std::move(*read);
    // The callback gives every race the same answer, whatever its path: replace under --force,
    // else keep. The files kept come back in saved.kept and are reported below.
    const CardSave saved = save_card_races(
        std::move(text), o.file, set, o.folder,
        [&o](const RacePath&, const CardRace&) { return o.force ? Replace::Yes : Replace::No; }, nullptr,
        given_date_order(o.day_first, o.month_first));
    const CardRead& card = saved.read;
    // card.error speaks for the card as a whole and ends the command. card.refused holds single
    // races, which are only reported.
    if (card.error) fatal(refusal_text(*card.error) + both_orders_advice(card.error->message));
    if (!card.date_note.empty()) say_error(o.file + ": " + date_note_with_option(card.date_note));
    // One entry in either list is enough for status 1, even when other races were saved. The loop
    // over saved.saved can still raise a 0 to 1, but nothing sets it back.
    int status = card.refused.empty() && saved.kept.empty() ? 0 : 1;
    for (const CardRefusal& r : card.refused) say_error(refusal_text(r) + " (race not imported)");
    for (const std::string& target : saved.kept)
        say_error(target + ": the race file exists; not replaced (--force replaces it)");
    for (const SavedRace& s : saved.saved) {
        if (!s.error.empty()) {
            say_error(s.error);
            status = 1;
            continue;
        }
        // The description is held in code page 437 and has to be converted for the terminal; the
        // path is printed as it is.
        out(s.path + ": " + cp437_to_utf8(s.description) + ", " + std::to_string(s.dogs) +
            (s.dogs == 1 ? " dog\n" : " dogs\n"));
    }
    return status;
}

// The race and its beta are worked out with the same set and the same stored choice. They must
// stay alike, or the card's ratings and its fair prices would rest on different scores.
int export_card(const Options& o) {
    const FormulaSet set = formula_set(o);
    const std::string path = locate_file(o.file, ".RA2");
    RaceData r = read_race_file(path);
    out(card_csv_text(scored_race(std::move(r), set, o.stored), card_fair_beta(path, set, o.stored)));
    return 0;
}

// Four decimals with a leading digit: 0.25 becomes "0.2500".
std::string probability_text(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", p);
    return buf;
}

// One row per counted race of the folder: its file, date, track and number,
// the top pick with its finish and price, and the winner's probability on
// the folder's line.  Damaged files go to standard error, as with --report.
int report_csv(const Options& o) {
    const FormulaSet set = formula_set(o);
    const FolderRecord record = folder_record(o.file, set, o.stored);
    if (!record.error.empty()) fatal(record.error);
    const double beta = folder_line_beta(record);
    // One beta serves every row, so it has to be known before the first race is priced. A row's
    // probability therefore depends on the whole folder, and adding a race file can change the
    // rows of the others.
    const RaceFolder listing = race_files_in(o.file);
    std::string text, bytes;
    csv_write_row(text, {"file", "date", "track", "race_no", "top_pick", "top_pick_finish", "top_pick_price",
                         "winner_probability"});
    for (const std::string& path : listing.paths) {
        ParsedRace parsed = read_race_value(path, bytes);
        if (!parsed) {
            std::fprintf(stderr, "%s\n", parsed.error.c_str());
            continue;
        }
        // Takes the same set and stored choice as folder_record above, so that beta is applied to
        // the kind of ratings it was drawn from.
        const RaceData race = o.stored ? std::move(*parsed.race) : scored_race(std::move(*parsed.race), set, false);
        const RaceOutcome outcome = race_outcome(race);
        // Stands before top_pick and winner_of because their results are used as indexes into
        // race.dogs and p with no further check. A race that does not count leaves no row.
        if (!counted(outcome)) continue;
        const std::vector<double> p = fair_probabilities(outcome, beta);
        const int pick = top_pick(outcome), winner = winner_of(outcome);
        const DogRecord& top = race.dogs[static_cast<std::size_t>(pick)];
        // Only the name after the last slash is written: "cards/A.RA2" gives "A.RA2", and a path
        // without a slash is kept whole.
        const auto slash = path.rfind('/');
        csv_write_row(text,
                      {path.substr(slash == std::string::npos ? 0 : slash + 1), rtrim(race.race_date),
                       cp437_to_utf8(rtrim(race.track_name)), trim(num_text(race.race_no)),
                       cp437_to_utf8(rtrim(top.dog_name)), std::to_string(top.result.finish),
                       result_price_text(top.result.price), probability_text(p[static_cast<std::size_t>(winner)])});
    }
    out(text);
    return 0;
}

}  // namespace

// --csv is also an option of --history-report, so a command line with both answers to this test
// and to is_fit_command; which command runs depends on the one asked first.
bool is_card_command(int argc, char** argv) {
    return has_option(argc, argv, {"--import", "--csv"});
}

int card_command(int argc, char** argv) {
    const Options o = options(argc, argv);
    // The order matters: report is looked at before export_card because --report comes with --csv,
    // and --csv alone is the remaining case.
    const int status = o.import ? import_card(o) : o.report ? report_csv(o) : export_card(o);
    end_output();
    return status;
}
