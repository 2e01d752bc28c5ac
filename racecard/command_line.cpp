/*
 * Parses option tables, finds the files a command line names, and builds the usage and help texts.
 * A command passes its rows to read_command_line, which writes straight into the variables the
 * rows point at and reports trouble through the caller's callbacks. The texts come from two
 * tables, one of commands and one of options, that the parser does not consult. An option added to
 * a command's rows therefore has to be added to these tables by hand to show up in the help.
 */
#include "command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "../platform/dosfile.h"
#include "../runtime/numtext.h"

// Results go through the rows' pointers, so the variables behind them must outlive the call, and a
// variable whose option is absent keeps its default. When refuse is called, options read earlier
// have already been stored.
void read_command_line(int argc, char** argv, std::initializer_list<OptionRow> rows,
                       const std::function<void(std::string_view)>& operand,
                       const std::function<void(const std::string&)>& refuse) {
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        if (arg.empty() || arg[0] != '-' || arg == "-") {
            operand(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const OptionRow* found = nullptr;
        // A row matches by its full name or, if it takes a value, by the text before "=".
        // "--formula=EARLY.DML" has its "=" at index 9, and the first 9 characters are
        // "--formula". A plain flag has no such form, so "--csv=x" ends as an unknown option.
        for (const OptionRow& row : rows)
            if (row.name == arg || (row.value && equals != std::string_view::npos && row.name == arg.substr(0, equals)))
                found = &row;
        if (!found) return refuse("unknown option " + std::string(arg));
        // A row may have both a flag and a value, as --import does: the flag is set first, then
        // the value is read.
        if (found->flag) *found->flag = true;
        if (!found->value) continue;
        // A name that differs from the argument can only have matched through "=", so the value is
        // the text after it, which may be empty. Otherwise the next argument is taken as it
        // stands, even if it begins with "-", and the ++a keeps the loop from reading it again as
        // an option.
        if (found->name != arg) {
            *found->value = std::string(arg.substr(equals + 1));
        } else if (a + 1 < argc) {
            *found->value = argv[++a];
        } else {
            return refuse(std::string(arg) + " needs " + found->needs);
        }
    }
}

namespace {

// A path that cannot be examined counts as no file, and so does a folder. stat follows symbolic
// links, so a link to a regular file counts as one.
bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string locate_file(const std::string& arg, std::string_view extension) {
    const auto slash = arg.rfind('/');
    // A slash at index 0 needs its own case: for "/A.RA2" the text before the slash is empty,
    // while the folder is "/".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : arg.substr(0, slash));
    const std::string base = slash == std::string::npos ? arg : arg.substr(slash + 1);
    const std::string found = resolve_in(folder, base);
    // The size test comes first because the subtraction is unsigned and would wrap round for a
    // name shorter than the extension. Case is ignored, so "a.ra2" already ends in ".RA2".
    const bool has_extension =
        base.size() >= extension.size() && upper(base.substr(base.size() - extension.size())) == upper(extension);
    // A file that exists under the name given wins, even if one with the extension exists too.
    if (is_file(found) || extension.empty() || has_extension) return found;
    const std::string with_extension = resolve_in(folder, base + std::string(extension));
    // When neither name is a file, the one without the added extension is returned, so that the
    // caller's message shows what was typed.
    return is_file(with_extension) ? with_extension : found;
}

// locate_file looks up a bare name in ".", which can put "./" before it; that prefix is taken off
// again. An argument typed with a slash of its own is left alone, so "./RUNS.DB" keeps its prefix.
std::string history_path(const std::string& arg) {
    const std::string found = locate_file(arg);
    return arg.find('/') == std::string::npos && found.compare(0, 2, "./") == 0 ? found.substr(2) : found;
}

void say_error(const std::string& line) {
    std::fprintf(stderr, "racecard: %s\n", line.c_str());
}

namespace {

struct OptionHelp {
    std::string_view option, does;
};

// Printed by help_text in this order. An option that means different things to different commands
// has a row for each meaning: --to stands here four times, with a folder, a day, a formula set and
// a form model.
const OptionHelp option_help[] = {
    {"--formula FILE.DML", "score with this formula set (default: the active set of the folder worked on)"},
    {"--stored", "keep the ratings stored in the race files instead of scoring them again"},
    {"--fair", "each dog's chance and fair price on the folder's line (and the blend's), or on the run history's"},
    {"--exotics", "the race's places, forecasts and tricasts"},
    {"--split YYYY-MM-DD",
     "--report, --history-report, --model-report: fit before the day, report from it on; --fit, --model-fit: the "
     "first test day"},
    {"--stakes",
     "--report, --history-report, --model-report: the Kelly stakes of stakes.cfg replayed in date order, beside the "
     "market's own line; --fair: each dog's stake, or No bet and why"},
    {"--csv", "the card as CSV; with --report or --history-report, one row per counted race"},
    {"--to FOLDER", "--import: where the races are saved (default: here); --from-history, --from-guide: save the races there too"},
    {"--distance M", "--from-guide: the race's distance in metres (100-2000)"},
    {"--grade G", "--from-guide: the race's grade"},
    {"--track T", "--from-guide: the race's track (default: from the guide's file name)"},
    {"--date YYYY-MM-DD", "--from-guide: the race's day (default: from the guide's file name)"},
    {"--race N", "--from-guide: the race's number (default: from the guide's file name)"},
    {"--to YYYY-MM-DD", "--history-report, --model-report: the last day reported"},
    {"--to NAME.DML", "--fit: save the fitted set as NAME.DML"},
    {"--from YYYY-MM-DD", "--history-report, --model-report: the first day reported"},
    {"--force", "replace race files that exist already; --fit, --model-fit --to: save a fit that did not converge"},
    {"--model FORM.CSV", "--model-report: rate every race by this form model (default: refitted monthly)"},
    {"--to FORM.CSV", "--model-fit: save the form model"},
    {"--day-first", "--import, --history-import, --from-history: read the file's slash dates day first"},
    {"--month-first", "--import, --history-import, --from-history: read the file's slash dates month first"},
    {"--replace", "--history-import: a run held with other values takes the file's (else the held run is kept)"},
    {"--svg FILE.svg",
     "--report, --history-report: the calibration and the replay's bank beside the baseline's, as one picture"},
    {"--db FILE",
     "the run history (default: HISTORY.DB of the current folder); with --fair or --exotics the lines are fitted "
     "on its races before the race's day; with a form model chosen (model.cfg), the card's model columns read it"},
    {"--help, -h", "this text"},
};

}  // namespace

// Built on the first call and kept for the rest of the program, so references and views into it
// stay valid. The card's entry, with the empty key, must stay first: command_of falls back on the
// front of the list. A form that begins with blanks carries on the line above it.
const std::vector<CommandHelp>& racecard_commands() {
    static const std::vector<CommandHelp> commands = {
        {"", {"racecard [--formula FILE.DML] [--stored] [--fair | --exotics] RACEFILE"},
         "the ranked card of a race file"},
        {"--report",
         {"racecard --report [--formula FILE.DML] [--stored] [--split YYYY-MM-DD] [--stakes] FOLDER"},
         "the formula's record over the race files of a folder, against the market"},
        {"--import",
         {"racecard --import CARD.CSV [--formula FILE.DML] [--to FOLDER] [--force] [--day-first|--month-first]"},
         "the races of a card saved as race files"},
        {"--csv",
         {"racecard --csv [--formula FILE.DML] [--stored] RACEFILE",
          "racecard --report --csv [--formula FILE.DML] [--stored] FOLDER"},
         "the ranked card as CSV, or one row per counted race of a folder"},
        {"--history-import",
         {"racecard --history-import RUNS.CSV|GUIDE.CSV|FOLDER... [--db FILE] [--day-first|--month-first] [--replace]"},
         "runs and form guides imported into the run history (a folder: its *.csv files)"},
        {"--history-backup", {"racecard --history-backup COPY.DB [--db FILE]"},
         "a safe copy of the run history, taken while it may be in use"},
        {"--from-history",
         {"racecard --from-history [--db FILE] [--formula FILE.DML] [--to FOLDER] [--force] "
          "[--day-first|--month-first] CARD.CSV"},
         "the races of a card built from the run history"},
        {"--from-guide",
         {"racecard --from-guide GUIDE.CSV... [--db FILE] --distance M --grade G [--track T] [--date YYYY-MM-DD]",
          "        [--race N] [--formula FILE.DML] [--to FOLDER] [--force]"},
         "each form guide's runs imported and its race built from the run history"},
        {"--history-report",
         {"racecard --history-report [--db FILE] [--formula FILE.DML] [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
          "[--split YYYY-MM-DD] [--stakes] [--svg FILE.svg] [--csv]"},
         "the formula's record over the races of the run history"},
        {"--fit", {"racecard --fit [--db FILE] [--formula START.DML] [--split YYYY-MM-DD] [--to NAME.DML [--force]]"},
         "a formula set fitted to the run history"},
        {"--model-fit",
         {"racecard --model-fit [--db FILE] [--formula F.DML] [--split YYYY-MM-DD] [--to FORM.CSV [--force]]"},
         "the form model fitted to the run history, beside the formula on the same test races"},
        {"--model-report",
         {"racecard --model-report [--db FILE] [--model FORM.CSV] [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
          "[--split YYYY-MM-DD] [--stakes]"},
         "the form model's record over the history (monthly refits, or the model given)"},
    };
    return commands;
}

namespace {

// "RACEFILE" is a second name for the entry with the empty key. It lets usage_of tell a request
// for the card's form alone from one for a command line that names no command. An unlisted key
// gives the card's entry too.
const CommandHelp& command_of(std::string_view key) {
    for (const CommandHelp& c : racecard_commands())
        if (c.key == key || (key == "RACEFILE" && c.key.empty())) return c;
    return racecard_commands().front();
}

}  // namespace

std::string usage_of(std::string_view key) {
    const CommandHelp& command = command_of(key);
    std::string text = "usage: ";
    for (std::size_t k = 0; k < command.forms.size(); ++k) {
        // Seven blanks, the width of "usage: ", put each further form under the first.
        if (k) text += "\n       ";
        text += command.forms[k];
    }
    // Tests the key as it was passed, not the entry found, so "RACEFILE" does not get the report's
    // form added.
    if (key.empty()) text += " | " + std::string(command_of("--report").forms.front());
    return text;
}

// The order of keys decides, not the order of the arguments: with keys --import and --csv, the
// line "--csv --import" gets the usage of --import. An empty list of keys gives the usage for no
// command.
std::string command_usage(int argc, char** argv, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys)
        for (int a = 1; a < argc; ++a)
            if (argv[a] == key) return usage_of(key);
    return usage_of(keys.size() ? *(keys.end() - 1) : std::string_view{});
}

std::string help_text() {
    std::string text = "usage: ";
    bool first = true;
    for (const CommandHelp& c : racecard_commands())
        for (std::string_view form : c.forms) {
            // The first form follows "usage: " on the same line; the later ones are indented by
            // the same seven columns.
            text += first ? "" : "       ";
            text += std::string(form) + "\n";
            first = false;
        }
    text += "       racecard --help\n\nCommands:\n";
    const auto row = [&](std::string_view left, std::string_view right) {
        std::string line = "  " + std::string(left);
        // The right column starts at column 22, or two blanks after a longer left text. "--split
        // YYYY-MM-DD" is 18 characters, 20 with the indent, and just fits; 19 characters would
        // push the text to column 23.
        line.resize(std::max<std::size_t>(line.size() + 2, 22), ' ');
        text += line + std::string(right) + "\n";
    };
    // The card's entry has an empty key, which would leave a blank left column, so its operand
    // stands in.
    for (const CommandHelp& c : racecard_commands()) row(c.key.empty() ? "RACEFILE" : c.key, c.does);
    text += "\nOptions:\n";
    for (const OptionHelp& o : option_help) row(o.option, o.does);
    text +=
        "\nA value follows its option or comes after \"=\" (--formula=EARLY.DML). Exit status 0 when the\n"
        "command did its work; 1, with the reason on standard error, when the command line, a file or a\n"
        "row was at fault. The manual page racecard(1) says more.\n";
    return text;
}
