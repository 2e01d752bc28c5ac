// "Fit a Set to History": the active set's points fitted to the races of the
// run history (HISTORY.DB of this folder), a progress bar on row 25 while it
// works (ESC stops it), the report of the starting and the fitted set side
// by side, then "Save this formula set? (Y/N)" and the name as the editor
// asks it.
#include <cstdio>

#include "../engine/formula.h"
#include "../fitting/history_record.h"
#include "../fitting/set_fit.h"
#include "../history/history.h"
#include "../library/history_import.h"
#include "../platform/keyboard.h"
#include "../platform/speaker.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "formula_editor.h"
#include "formula_sets.h"

namespace {

constexpr int16_t REPORT_WINDOW = 6;

std::string cell(double v, const char* format) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string right(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The lines of the report window.
std::vector<std::string> report_lines(const fitting::SetFit& f) {
    std::vector<std::string> out;
    out.push_back("Races before " + f.split + " fit the points; the " + std::to_string(f.test) +
                  " on or after it test them.");
    out.push_back(std::string(22, ' ') + "Active set         Fitted set");
    out.push_back(std::string(20, ' ') + "Training    Test   Training    Test");
    const fitting::SetRecord* c[4] = {&f.start_training, &f.start_test, &f.fitted_training, &f.fitted_test};
    auto row = [&](const std::string& name, auto text) {
        std::string line = name;
        line.resize(18, ' ');
        for (int k = 0; k < 4; ++k) line += right(text(*c[k]), k == 2 ? 11 : 9);
        out.push_back(line);
    };
    row("Races", [](const fitting::SetRecord& r) { return std::to_string(r.races); });
    row("Log-likelihood", [](const fitting::SetRecord& r) { return cell(r.log_likelihood, "%.1f"); });
    row("Pseudo R2", [](const fitting::SetRecord& r) { return cell(r.pseudo_r2, "%.4f"); });
    row("Top-pick rate", [](const fitting::SetRecord& r) { return cell(double(r.top_pick_wins) / r.races, "%.4f"); });
    row("Top-pick ROI",
        [](const fitting::SetRecord& r) { return r.roi_bets ? cell(r.top_pick_roi, "%+.4f") : std::string("-"); });
    row("Beta", [](const fitting::SetRecord& r) { return cell(r.beta, "%.5f"); });
    row("Beta s.e.", [](const fitting::SetRecord& r) { return r.beta_se > 0 ? cell(r.beta_se, "%.5f") : "-"; });
    out.push_back("Ridge weight " + cell(f.ridge_weight, "%g") +
                  (f.ridge_split.empty() ? "" : ", chosen on the training races' own split " + f.ridge_split) + ".");
    out.push_back("Fitted beta " + cell(f.fit.x[0], "%.5f") + " (s.e. " + cell(f.fit.se[0], "%.5f") +
                  ") before the points are rounded;");
    out.push_back("rounded to whole points, the set loses " + cell(f.rounding_cost, "%.1f") +
                  " of test log-likelihood.");
    out.push_back("The free fit, without the ranges and with the turns' own weight:");
    out.push_back("test log-likelihood " + cell(f.free_test_log_likelihood, "%.1f") + ", the turns " +
                  cell(f.free_fit.x[1 + fitting::turn_weight], "%.2f") + " points a position (s.e. " +
                  cell(f.free_fit.se[1 + fitting::turn_weight], "%.2f") + ");");
    out.push_back("the formula gives the turns 1 point a position.");
    if (f.start_made_plain) out.push_back("The fitted set has no custom variable in use and every multiplier 1.");
    return out;
}

void refuse(const std::string& reason) {
    show_message("FIT A SET TO HISTORY", {reason});
}

}  // namespace

void fit_set_to_history() {
    history::TablesRead tables = history::load_tables();
    if (!tables.error.empty()) return refuse(tables.error);
    history::Opened opened = history::open_history("HISTORY.DB", history::OpenMode::read);
    if (!opened.db) return refuse(history_refusal(opened));
    Progress progress{"Fitting a Set"};
    progress.total = 1000;
    // The walk over the history is the first third of the work, the fit the rest.
    bool stopped = false;
    std::vector<fitting::FitRace> races = fitting::history_fit_races(
        *opened.db, tables.tables, formula, stopped,
        [&](double done) { return !progress_step(progress, static_cast<long>(done * 333)); });
    fitting::SetFit fitted;
    if (!stopped) {
        fitting::SetFitOptions options;
        options.progress = [&](double done) { return !progress_step(progress, 333 + static_cast<long>(done * 667)); };
        fitted = fitting::fit_formula_set(std::move(races), formula, options);
        stopped = fitted.stopped;
    }
    progress_clear();
    if (stopped) return;
    if (!fitted.error.empty()) return refuse("HISTORY.DB: " + fitted.error);

    const std::vector<std::string> lines = report_lines(fitted);
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    OPENWIND(REPORT_WINDOW, "@" + formula_set_name(formula_file) + " FITTED TO THE RUN HISTORY", 2, 1, 80,
             static_cast<int16_t>(lines.size() + 4), colour, 101);
    for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(lines[i].substr(0, 76), static_cast<int16_t>(i + 1), 2);
    const bool save = ASKYN("Save this formula set? (Y/N)", 24);
    CLOSWIND(REPORT_WINDOW, 1);
    if (!save) return;
    FormulaSet set = fitted.fitted;
    const std::string saved = save_formula_as(set);
    if (saved.empty()) return;
    if (ASKYN("Make " + saved + " the Active Formula Set? (Y/N)", 12)) activate_file(saved);
}
