/*
 * Reports a formula's record over the run history, or fits a formula set to it. fit_command takes
 * checked options and runs history_report or fit; both load the tables, choose the formula set and
 * open the history for reading. The report goes out as text or CSV, with pictures on request. The
 * fit prints its lines first and writes a set only when --to names one. Helpers end the command
 * through fatal on failure, so their callers use the results without checking.
 */
#include "fit_command.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "../engine/formula.h"
#include "../fitting/history_record.h"
#include "../fitting/set_fit.h"
#include "../market/stake_settings_file.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../runtime/numtext.h"
#include "command_line.h"
#include "racecard_report.h"

namespace {

// to has two meanings: the last day with --history-report, the file to save with --fit. It stays
// text here and is interpreted by the worker that runs.
struct Options {
    bool report = false, fit = false, csv = false, force = false, stakes = false;
    std::string db = "HISTORY.DB", formula, from, to, split, svg;
};

Options options(int argc, char** argv) {
    Options o;
    const std::string usage = command_usage(argc, argv, {"--fit", "--history-report"});
    const auto refuse = [&](const std::string& why) { fatal(usage + "\n(" + why + ")"); };
    // These commands take no operand, so the operand callback refuses a bare argument just like an
    // option it does not know.
    read_command_line(argc, argv,
                      {{"--history-report", &o.report},
                       {"--fit", &o.fit},
                       {"--csv", &o.csv},
                       {"--force", &o.force},
                       {"--stakes", &o.stakes},
                       {"--svg", nullptr, &o.svg, "a file"},
                       {"--db", nullptr, &o.db, "a file"},
                       {"--formula", nullptr, &o.formula, "a file"},
                       {"--from", nullptr, &o.from, "a date"},
                       {"--to", nullptr, &o.to, "a date or a file"},
                       {"--split", nullptr, &o.split, "a date"}},
                      [&](std::string_view arg) { refuse("unknown option " + std::string(arg)); }, refuse);
    // Refuses both commands at once as well as neither; from here on, not report means fit.
    if (o.report == o.fit) fatal(usage);
    // --force only has a meaning where a fitted set is to be saved, so it is refused with a report
    // and with a fit that has no --to.
    if (o.force && (o.report || o.to.empty())) fatal(std::string(usage) + "\n(--force goes with --fit --to)");
    if (o.fit && (o.stakes || !o.svg.empty()))
        fatal(std::string(usage) + (o.stakes ? "\n(--stakes" : "\n(--svg") + " goes with --history-report)");
    if (o.csv && !o.svg.empty()) fatal(std::string(usage) + "\n(--svg goes with the report, not --csv)");
    if (o.fit && (o.csv || !o.from.empty()))
        fatal(std::string(usage) + "\n(--from and --csv go with --history-report)");
    return o;
}

// A date of the command line as a day number.
int32_t day_of_option(const char* option, const std::string& text) {
    const std::optional<int32_t> day = history::parse_date(text);
    if (!day) fatal(std::string(option) + " " + text + ": a date is YYYY-MM-DD, in 1980-2079");
    return *day;
}

// The tables are moved out of the result, as nothing else uses it once the error has been ruled
// out.
history::Tables tables() {
    Result<history::Tables> t = history::load_tables();
    if (!t) fatal(t.error);
    return std::move(*t);
}

FormulaSet formula_set(const Options& o) {
    // The working folder's active set (its formula.cfg) unless one is named.
    return o.formula.empty() ? active_formula_of(".") : read_formula_file(resolve_in(".", o.formula));
}

history::DatabasePtr opened(const Options& o) {
    Result<history::DatabasePtr> h = history::open_history(history_path(o.db), history::OpenMode::read);
    if (!h) fatal(h.error);
    return std::move(*h);
}

int history_report(const Options& o) {
    const history::Tables t = tables();
    const FormulaSet set = formula_set(o);
    history::DatabasePtr db = opened(o);
    // An empty history gives no span. That has to be settled here because the span supplies the
    // first and last day when --from or --to is left out.
    const std::optional<history::DaySpan> span = history::history_days(*db);
    if (!span) fatal(o.db + ": the history holds no race");
    const int32_t first = o.from.empty() ? span->first : day_of_option("--from", o.from);
    const int32_t last = o.to.empty() ? span->last : day_of_option("--to", o.to);
    market::ReportOptions report;
    if (!o.split.empty()) {
        report.split_day = day_of_option("--split", o.split);
        // The day is parsed and written out again, so the report shows the date in one form.
        report.split_date = history::iso_date(*report.split_day);
    }
    report.stakes = o.stakes;
    // The stake settings are read only when --stakes or --svg needs them, so a fault in them
    // cannot stop a plain report.
    if (o.stakes || !o.svg.empty()) {
        std::string error;
        report.settings = read_stake_settings(".", error);
        if (!error.empty()) fatal(error);
    }
    const fitting::HistoryRecord record = fitting::history_record(*db, t, set, first, last, o.csv);
    // A period without a counted race is an error, not an empty report. The message gives the
    // conditions for counting and, if there are any, the number of races left out because they are
    // held only in part.
    if (record.report.races == 0)
        fatal(o.db + ": no race to count from " + history::iso_date(first) + " to " + history::iso_date(last) +
              " (a race counts with a grade of the grade table, 2 runners or more and one winner" +
              (record.partial ? "; " + std::to_string(record.partial) + " held in part, from form guides, left out"
                              : std::string()) +
              ")");
    if (o.csv) {
        out(fitting::history_record_csv(record));
    } else {
        const market::ReportWithPictures lines = fitting::history_record_report(record, report, !o.svg.empty());
        if (!o.svg.empty()) write_pictures(o.svg, "The record over the run history " + o.db, lines);
        for (const std::string& line : lines.lines) out(line + "\n");
    }
    return 0;
}

// NAME.DML: 1-8 letters or digits, as the formula editor names a set.
std::string fitted_file_name(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string base = upper(slash == std::string::npos ? path : path.substr(slash + 1));
    const auto dot = base.rfind('.');
    const std::string name = dot == std::string::npos ? base : base.substr(0, dot);
    bool ok = dot != std::string::npos && base.substr(dot) == ".DML" && !name.empty() && name.size() <= 8;
    // The cast is needed because isalnum is undefined for a negative char, which a byte above 127
    // can be.
    for (char c : name) ok = ok && std::isalnum(static_cast<unsigned char>(c));
    if (!ok) fatal("--to " + path + ": a formula set is saved as NAME.DML, NAME 1-8 letters or digits");
    // A name of the right form can still be refused by the rule for saving formula sets.
    if (const std::string own = formula_save_name_refusal(base); !own.empty()) fatal("--to " + path + ": " + own);
    return name + ".DML";
}

int fit(const Options& o) {
    // The name and the split date are checked before any data is loaded, so a slip on the command
    // line does not cost a whole fit.
    const std::string file_name = o.to.empty() ? "" : fitted_file_name(o.to);
    // Called for its check alone. It ends the command on a bad date, which is why the parse result
    // can be used unchecked further down.
    if (!o.split.empty()) day_of_option("--split", o.split);
    const history::Tables t = tables();
    const FormulaSet start = formula_set(o);
    history::DatabasePtr db = opened(o);
    bool stopped = false;
    int64_t partial = 0;
    std::vector<fitting::FitRace> races = fitting::history_fit_races(*db, t, start, stopped, {}, &partial);
    fitting::SetFitOptions options;
    options.split = o.split.empty() ? "" : history::iso_date(*history::parse_date(o.split));
    const fitting::SetFit fitted = fitting::fit_formula_set(std::move(races), start, options);
    if (!fitted.error.empty()) fatal(o.db + ": " + fitted.error);
    // The report is printed before the question of saving comes up, so the figures of a fit that
    // did not converge are still shown.
    for (const std::string& line : fitting::fit_report_lines(fitted)) out(line + "\n");
    if (partial) out("partial_races_left_out: " + std::to_string(partial) + "\n");
    if (!file_name.empty()) {
        // A fit that did not converge is written only when asked again.
        if (!fitted.converged() && !o.force) {
            // fatal does not return to fit_command, whose end_output would be skipped, so the
            // output is ended here first.
            end_output();
            fatal(std::string("the fit did not converge (") + stats::status_text(fitted.fit.status) + "): " +
                  file_name + " is not written (--force writes it all the same)");
        }
        const auto slash = o.to.rfind('/');
        // Keeps the folder as typed, with its slash, and takes the checked name: "sets/early.dml"
        // is saved as "sets/EARLY.DML".
        const std::string path = (slash == std::string::npos ? std::string() : o.to.substr(0, slash + 1)) + file_name;
        std::string error;
        if (!fitting::write_fitted_set(path, file_name, fitted.fitted, formula_stamp_text(std::time(nullptr)), error))
            fatal(error);
        out("saved: " + path + "\n");
    }
    return 0;
}

}  // namespace

// Has to agree with the commands options() accepts: a line that gets here with neither option ends
// in the usage text.
bool is_fit_command(int argc, char** argv) {
    return has_option(argc, argv, {"--history-report", "--fit"});
}

int fit_command(int argc, char** argv) {
    const Options o = options(argc, argv);
    const int status = o.report ? history_report(o) : fit(o);
    end_output();
    return status;
}
