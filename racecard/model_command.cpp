/*
 * Fits the form model to the run history, reports on how a model rates past races, and supplies
 * the model's figures for a race card. model_command reads the options and runs either the fit or
 * the report; both load a snapshot of the history, turn it into model races and print lines made
 * by the fitting library. The last two functions serve a caller that has a race in hand and take a
 * folder and a database name instead of a command line. Errors that the libraries return as
 * results are turned into fatal ones here.
 */
#include "model_command.h"

#include <string>
#include <string_view>

#include "../engine/formula.h"
#include "../fitting/form_card.h"
#include "../fitting/form_model.h"
#include "../fitting/form_report.h"
#include "../fitting/model_line.h"
#include "../market/stake_settings_file.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "command_line.h"
#include "racecard_report.h"

namespace {

// --to has two meanings: the model file to write with --model-fit, the last day with
// --model-report. The other texts are empty when not given, except `db`, which has a default.
struct Options {
    bool fit = false, report = false, stakes = false, force = false;
    std::string db = "HISTORY.DB", formula, split, to, from, model;
};

// Turns an option's date into the history's day number; the option's name is passed only for the
// message.
int32_t day_of_option(const char* option, const std::string& text) {
    const std::optional<int32_t> day = history::parse_date(text);
    if (!day) fatal(std::string(option) + " " + text + ": a date is YYYY-MM-DD, in 1980-2079");
    return *day;
}

Options options(int argc, char** argv) {
    Options o;
    const std::string usage = command_usage(argc, argv, {"--model-fit", "--model-report"});
    const auto refuse = [&](const std::string& why) { fatal(usage + "\n(" + why + ")"); };
    read_command_line(argc, argv,
                      {{"--model-fit", &o.fit},
                       {"--model-report", &o.report},
                       {"--stakes", &o.stakes},
                       {"--force", &o.force},
                       {"--db", nullptr, &o.db, "a file"},
                       {"--formula", nullptr, &o.formula, "a file"},
                       {"--model", nullptr, &o.model, "a file"},
                       {"--from", nullptr, &o.from, "a date"},
                       {"--split", nullptr, &o.split, "a date"},
                       {"--to", nullptr, &o.to, "a date or a file"}},
                      [&](std::string_view arg) { refuse("unknown option " + std::string(arg)); }, refuse);
    // Equal flags mean that neither mode or both were asked for, and both cases are refused.
    if (o.fit == o.report) fatal(usage);
    if (o.fit && (o.stakes || !o.from.empty() || !o.model.empty()))
        refuse("--model, --from and --stakes go with --model-report");
    if (o.report && (!o.formula.empty() || o.force)) refuse("--formula and --force go with --model-fit");
    // Called only for the check, with the day thrown away: a bad date ends the command before the
    // history is read. The commands convert the text again when they need it.
    if (!o.split.empty()) day_of_option("--split", o.split);
    if (!o.from.empty()) day_of_option("--from", o.from);
    // Only a report's --to is a date; with --model-fit it is a file name and must not be tested as
    // one.
    if (o.report && !o.to.empty()) day_of_option("--to", o.to);
    return o;
}

history::Tables tables() {
    Result<history::Tables> t = history::load_tables();
    if (!t) fatal(t.error);
    return std::move(*t);
}

// The history's runs up to the last day, and its span.
struct Loaded {
    history::RunsSnapshot h;
    history::DaySpan span;
};
// With no last day given, the last day of the history is used. An empty history has no span and is
// fatal, so the callers can rely on both ends of it.
Loaded load(const Options& o, const history::Tables& t, const std::optional<int32_t>& last) {
    Result<history::DatabasePtr> opened = history::open_history(o.db, history::OpenMode::read);
    if (!opened) fatal(opened.error);
    const std::optional<history::DaySpan> span = history::history_days(**opened);
    if (!span) fatal(o.db + ": the history holds no race");
    Result<history::RunsSnapshot> h = history::load_runs(**opened, t, last.value_or(span->last));
    if (!h) fatal(h.error);
    return {std::move(*h), *span};
}

int model_fit(const Options& o) {
    const history::Tables t = tables();
    const FormulaSet set = o.formula.empty() ? active_formula_of(".") : read_formula_file(resolve_in(".", o.formula));
    fitting::ModelRaces races;
    {
        // The block ends the snapshot's life before the fit begins; only the model races are kept.
        const Loaded l = load(o, t, std::nullopt);
        races = fitting::model_races(l.h, &set, l.span.first, l.span.last);
        if (!races.error.empty()) fatal(races.error);
    }
    fitting::ModelFitOptions options;
    // Written afresh as an ISO date for the fit. The optional can be read without a test because
    // options() has already refused a split that does not parse.
    options.split = o.split.empty() ? "" : history::iso_date(*history::parse_date(o.split));
    const fitting::ModelFit fitted = fitting::fit_form_model(races.races, options);
    if (!fitted.error.empty()) fatal(o.db + ": " + fitted.error);
    for (const std::string& line : fitting::model_fit_lines(fitted)) out(line + "\n");
    if (races.partial) out("partial_races_left_out: " + std::to_string(races.partial) + "\n");
    if (!o.to.empty()) {
        const bool converged = fitted.status == stats::Status::converged;
        // The fit's lines are already printed by now, so an unconverged fit can still be read;
        // only the saving is refused. Without --to this is not reached, and the command ends with
        // 0.
        if (!converged && !o.force)
            fatal(o.to + ": not saved: the fit did not converge (" + stats::status_text(fitted.status) +
                  "); --force saves it as it stood");
        const Result<> written = fitting::write_model_file(o.to, fitted.model);
        if (!written) fatal(written.error);
        if (!converged)
            out(std::string("note: the fit did not converge (") + stats::status_text(fitted.status) +
                "); the model is saved as it stood\n");
        out("saved: " + o.to + "\n");
    }
    return 0;
}

int model_report(const Options& o) {
    const history::Tables t = tables();
    fitting::ModelReportOptions options;
    // Without --model the option stays empty and no model file is read.
    if (!o.model.empty()) {
        Result<fitting::FormModel> m = fitting::read_model_file(o.model);
        if (!m) fatal(m.error);
        options.model = std::move(*m);
    }
    market::ReportOptions report;
    if (!o.split.empty()) {
        report.split_day = day_of_option("--split", o.split);
        report.split_date = history::iso_date(*report.split_day);
    }
    report.stakes = o.stakes;
    // The stake settings are read from the current folder, and only when --stakes asks for them,
    // so a fault in them cannot stop a plain report.
    if (o.stakes) {
        std::string error;
        report.settings = read_stake_settings(".", error);
        if (!error.empty()) fatal(error);
    }
    std::optional<int32_t> last;
    if (!o.to.empty()) last = day_of_option("--to", o.to);
    fitting::ModelRaces races;
    int unclassed = 0, partial = 0;
    {
        // The snapshot is let go once the races' features are worked out.
        const Loaded l = load(o, t, last);
        options.first_day = o.from.empty() ? l.span.first : day_of_option("--from", o.from);
        options.last_day = last.value_or(l.span.last);
        for (const history::SnapshotRace& r : l.h.races) {
            const bool dated = r.day >= options.first_day && r.day <= options.last_day;
            // A race in the dates is counted once: a partial race without a class adds to
            // `partial` and not to `unclassed`. Races outside the dates add to neither.
            partial += dated && r.partial;
            unclassed += dated && !r.partial && r.race_class == 0;
        }
        // Starts at the first day of the history and not at --from, so the report also receives
        // the earlier races; options.first_day tells it where the dates asked for begin. No
        // formula set is passed, unlike in the fit.
        races = fitting::model_races(l.h, nullptr, l.span.first, options.last_day);
        if (!races.error.empty()) fatal(races.error);
    }
    const fitting::ModelReport rated = fitting::model_report(races.races, unclassed, options);
    int counted_races = 0;
    for (const RaceOutcome& r : rated.races) counted_races += counted(r);
    // Tested before anything is printed, so a report with no race to count ends with this message
    // alone.
    if (counted_races == 0)
        fatal(o.db + ": no race to count from " + history::iso_date(options.first_day) + " to " +
              history::iso_date(options.last_day) +
              (options.model ? "" : " with a model fitted on at least 50 earlier races") +
              " (a race counts with a grade of the grade table, 2 runners or more and one winner)");
    for (const std::string& line : fitting::model_report_lines(rated, report)) out(line + "\n");
    if (partial) out("partial_races_left_out: " + std::to_string(partial) + "\n");
    return 0;
}

}  // namespace

bool is_model_command(int argc, char** argv) {
    return has_option(argc, argv, {"--model-fit", "--model-report"});
}

int model_command(int argc, char** argv) {
    const Options o = options(argc, argv);
    return o.fit ? model_fit(o) : model_report(o);
}

// Changes `lines` in place; a failure is fatal, so a caller that gets control back has the
// finished lines.
void add_model_columns(std::vector<std::string>& lines, const RaceData& race, const std::string& folder,
                       const std::string& db) {
    const Result<> added = fitting::add_model_columns(lines, race, folder, db);
    if (!added) fatal(added.error);
}

std::optional<ModelCardLine> model_card_line(const RaceData& race, const std::string& folder, const std::string& db) {
    const Result<std::optional<fitting::ChosenModel>> chosen = fitting::chosen_model(folder);
    if (!chosen) fatal(chosen.error);
    // There are two layers to test: the Result fails on a fault, which is fatal above, while an
    // empty optional inside it means the folder has no chosen model, and the card then gets no
    // model line.
    if (!*chosen) return std::nullopt;
    const fitting::ChosenModel& m = **chosen;
    const std::string path = fitting::model_history_path(folder, db);
    const Result<history::Tables> tables = history::load_tables();
    if (!tables) fatal(tables.error);
    const Result<fitting::ModelRaceLine> line = fitting::model_race_line(path, *tables, m.model, race);
    // The chosen model's file is added to the error, since the caller named only a folder and
    // could not tell which model was meant.
    if (!line) fatal(line.error + " (for the form model " + m.file + ")");
    return ModelCardLine{line->line.fits, line->chances, "Lines " + fitting::model_line_source(line->line, m.file) + "."};
}
