#include "model_command.h"

#include <string>
#include <string_view>

#include "../engine/formula.h"
#include "../fitting/form_model.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "command_line.h"
#include "racecard_report.h"

namespace {

const char* const usage =
    "usage: racecard --model-fit [--db FILE] [--formula F.DML] [--split YYYY-MM-DD] [--to FORM.CSV]";

struct Options {
    bool fit = false;
    std::string db = "HISTORY.DB", formula, split, to;
};

[[noreturn]] void refuse(const std::string& why) {
    fatal(std::string(usage) + "\n(" + why + ")");
}

Options options(int argc, char** argv) {
    Options o;
    read_command_line(argc, argv,
                      {{"--model-fit", &o.fit},
                       {"--db", nullptr, &o.db, "a file"},
                       {"--formula", nullptr, &o.formula, "a file"},
                       {"--split", nullptr, &o.split, "a date"},
                       {"--to", nullptr, &o.to, "a file"}},
                      [](std::string_view arg) { refuse("unknown option " + std::string(arg)); }, refuse);
    if (!o.fit) fatal(usage);
    if (!o.split.empty() && !history::parse_date(o.split))
        fatal("--split " + o.split + ": a date is YYYY-MM-DD, in 1980-2079");
    return o;
}

int model_fit(const Options& o) {
    history::TablesRead t = history::load_tables();
    if (!t.error.empty()) fatal(t.error);
    const FormulaSet set = o.formula.empty() ? active_formula_of(".") : read_formula_file(resolve_in(".", o.formula));
    history::Opened opened = history::open_history(o.db, history::OpenMode::read);
    if (!opened.db) fatal(opened.error);
    const std::optional<history::DaySpan> span = history::history_days(*opened.db);
    if (!span) fatal(o.db + ": the history holds no race");
    fitting::ModelRaces races;
    {
        Result<history::RunsSnapshot> h = history::load_runs(*opened.db, t.tables, span->last);
        if (!h) fatal(h.error);
        opened.db.reset();
        races = fitting::model_races(*h, set, span->first, span->last);
        if (!races.error.empty()) fatal(races.error);
    }
    fitting::ModelFitOptions options;
    options.split = o.split.empty() ? "" : history::iso_date(*history::parse_date(o.split));
    const fitting::ModelFit fitted = fitting::fit_form_model(races.races, options);
    if (!fitted.error.empty()) fatal(o.db + ": " + fitted.error);
    for (const std::string& line : fitting::model_fit_lines(fitted)) out(line + "\n");
    if (!o.to.empty()) {
        const Result<> written = fitting::write_model_file(o.to, fitted.model);
        if (!written) fatal(written.error);
        if (fitted.status != stats::Status::converged)
            out(std::string("note: the fit did not converge (") + stats::status_text(fitted.status) +
                "); the model is saved as it stood\n");
        out("saved: " + o.to + "\n");
    }
    return 0;
}

}  // namespace

bool is_model_command(int argc, char** argv) {
    return has_option(argc, argv, {"--model-fit"});
}

int model_command(int argc, char** argv) {
    return model_fit(options(argc, argv));
}
