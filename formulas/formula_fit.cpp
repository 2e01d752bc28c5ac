// "Fit a Set to History": the active set's points fitted to the races of the
// run history (HISTORY.DB of this folder), a progress bar on row 25 while it
// works (ESC stops it), the report of the starting and the fitted set side
// by side under the fit's verdict, then "Save this formula set? (Y/N)" and
// the name as the editor asks it.  When nothing changed the window says so
// and offers no save; a fit that did not converge is saved only when asked
// again ("Save it all the same?").
#include <cstdio>

#include "../engine/formula.h"
#include "../fitting/history_record.h"
#include "../fitting/set_fit.h"
#include "../history/history.h"
#include "../platform/fatal.h"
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

// Number that ties OPENWIND to CLOSWIND for the report; both calls must be given the same one.
constexpr int16_t REPORT_WINDOW = 6;

// A figure in the format, never "-0.0" (a value that rounds to zero has no sign).
std::string cell(double v, const char* format) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    std::string s = buf;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// Pads on the left only. A text already as wide as the column comes back uncut, so an oversized
// number pushes the columns after it to the right.
std::string right(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A standard error as the window shows it, or why there is none.
std::string se_cell(const fitting::LogitFit& fit, int parameter, const char* format) {
    const std::size_t k = static_cast<std::size_t>(parameter);
    if (k < fit.estimate.size() && (fit.estimate[k] == stats::Estimate::at_bound ||
                                    fit.estimate[k] == stats::Estimate::no_information))
        return stats::estimate_text(fit.estimate[k]);
    return "s.e. " + cell(fit.se[k], format);
}

// The lines of the report window, each at most `width` characters (a long
// one wrapped at blanks).
std::vector<std::string> report_lines(const fitting::SetFit& f, std::size_t width) {
    std::vector<std::string> text;
    text.push_back("Verdict: " + f.verdict + ".");
    text.push_back("Races before " + f.split + " fit the points; the " + std::to_string(f.test) +
                   " on or after it test them.");
    std::vector<std::string> table;
    table.push_back(std::string(22, ' ') + "Active set         Fitted set");
    table.push_back(std::string(20, ' ') + "Training    Test   Training    Test");
    const fitting::SetRecord* c[4] = {&f.start_training, &f.start_test, &f.fitted_training, &f.fitted_test};
    auto row = [&](const std::string& name, auto value) {
        std::string line = name;
        line.resize(18, ' ');
        for (int k = 0; k < 4; ++k) line += right(value(*c[k]), k == 2 ? 11 : 9);
        table.push_back(line);
    };
    row("Races", [](const fitting::SetRecord& r) { return std::to_string(r.races); });
    row("Log-likelihood", [](const fitting::SetRecord& r) { return cell(r.log_likelihood, "%.1f"); });
    row("Pseudo R2", [](const fitting::SetRecord& r) { return cell(r.pseudo_r2, "%.4f"); });
    row("Top-pick rate", [](const fitting::SetRecord& r) { return cell(double(r.top_pick_wins) / r.races, "%.4f"); });
    row("Top-pick ROI",
        [](const fitting::SetRecord& r) { return r.roi_bets ? cell(r.top_pick_roi, "%+.4f") : std::string("-"); });
    row("Beta", [](const fitting::SetRecord& r) { return cell(r.beta, "%.5f"); });
    row("Beta s.e.", [](const fitting::SetRecord& r) { return r.beta_se > 0 ? cell(r.beta_se, "%.5f") : "-"; });
    std::vector<std::string> tail;
    tail.push_back("Ridge weight " + cell(f.ridge_weight, "%g") +
                   (f.ridge_split.empty() ? "" : ", chosen on the training races' own split " + f.ridge_split) + ".");
    tail.push_back("Fitted beta " + cell(f.fit.x[0], "%.5f") + " (" + se_cell(f.fit, 0, "%.5f") +
                   ") before rounding; whole points lose " + cell(f.rounding_cost, "%.1f") +
                   " of test log-likelihood.");
    tail.push_back("The free fit, with the turns' own weight: test log-likelihood " +
                   cell(f.free_test_log_likelihood, "%.1f") + ", the turns " +
                   cell(f.free_fit.x[1 + fitting::turn_weight], "%.2f") + " points a position (" +
                   se_cell(f.free_fit, 1 + fitting::turn_weight, "%.2f") + "; the formula gives 1).");
    if (f.start_made_plain) tail.push_back("The fitted set has no custom variable in use and every multiplier 1.");

    std::vector<std::string> out;
    for (const std::string& l : text)
        for (const std::string& w : wrapped_lines(l, width)) out.push_back(w);
    for (const std::string& l : table) out.push_back(l.substr(0, width));
    for (const std::string& l : tail)
        for (const std::string& w : wrapped_lines(l, width)) out.push_back(w);
    return out;
}

void refuse(const std::string& reason) {
    show_message("FIT A SET TO HISTORY", {reason});
}

}  // namespace

void fit_set_to_history() {
    Result<history::Tables> tables = history::load_tables();
    if (!tables) return refuse(tables.error);
    Result<history::DatabasePtr> opened = history::open_history("HISTORY.DB", history::OpenMode::read);
    if (!opened) return refuse(history_refusal(opened));
    Progress progress{"Fitting a Set"};
    progress.total = 1000;
    // The walk over the history is the first third of the work, the fit the rest.
    bool stopped = false;
    std::vector<fitting::FitRace> races;
    try {
        races = fitting::history_fit_races(
            **opened, *tables, formula, stopped,
            [&](double done) { return !progress_step(progress, static_cast<long>(done * 333)); });
    } catch (const FatalError& e) {
        // A damaged page met midway: nothing is fitted to what was read.
        progress_end(progress);
        return refuse(e.what());
    }
    fitting::SetFit fitted;
    if (!stopped) {
        fitting::SetFitOptions options;
        options.progress = [&](double done) { return !progress_step(progress, 333 + static_cast<long>(done * 667)); };
        fitted = fitting::fit_formula_set(std::move(races), formula, options);
        stopped = fitted.stopped;
    }
    progress_end(progress);
    if (stopped) return;
    if (!fitted.error.empty()) return refuse("HISTORY.DB: " + fitted.error);

    std::vector<std::string> lines = report_lines(fitted, 76);
    // The window (rows 2-22 at most) keeps rows 23-25 for the question;
    // when nothing changed there is none, and its last line (row 23 at
    // most) says so instead.
    const bool nothing_to_save = fitted.converged() && !fitted.changed;
    constexpr std::size_t most = 17;
    if (lines.size() > most) lines.resize(most);
    if (nothing_to_save) lines.push_back("Nothing changed: there is no new set to save. Hit Any Key.");
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    OPENWIND(REPORT_WINDOW, "@" + formula_set_name(formula_file) + " FITTED TO THE RUN HISTORY", 2, 1, 80,
             static_cast<int16_t>(lines.size() + 4), colour, 101);
    for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(lines[i], static_cast<int16_t>(i + 1), 2);
    bool save = false;
    if (!fitted.converged()) {
        save = ASKYN(std::string("The fit did not converge. Save it all the same? (Y/N)"), 24);
    } else if (nothing_to_save) {
        WAITKEY();
    } else {
        save = ASKYN("Save this formula set? (Y/N)", 24);
    }
    CLOSWIND(REPORT_WINDOW, 1);
    if (!save) return;
    FormulaSet set = fitted.fitted;
    const std::string saved = save_formula_as(set);
    if (saved.empty()) return;
    if (ASKYN("Make " + saved + " the Active Formula Set? (Y/N)", 12)) activate_file(saved);
}
