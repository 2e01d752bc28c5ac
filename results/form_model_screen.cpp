/*
 * Fits a form model to the run history, reports its record, and shows, picks or clears the
 * folder's chosen model. The two screens that need the history get it from open_here, turn it into
 * races with history_races and pass these on to be fitted or rated. One Progress of 1000 units
 * spans both stages, so each stage reports only its own share. A progress callback that returns
 * false asks the work to stop; such a stop ends the screen silently, while a failure is told
 * through refuse. Longer results are built as text lines with padded and right and shown by
 * text_window.
 */
#include "form_model_screen.h"

#include <algorithm>
#include <cstdio>

#include "../engine/formula.h"
#include "../fitting/form_model.h"
#include "../fitting/form_report.h"
#include "../history/history.h"
#include "../library/history_import.h"
#include "../library/library.h"
#include "../platform/folder.h"
#include "../platform/keyboard.h"
#include "../platform/speaker.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

namespace {

// Kept apart from window 3 of the model list and window 9 of the file name prompt.
constexpr int16_t MODEL_WINDOW = 6;

// The format must take exactly one double; text beyond 39 characters is cut. cell(0.25, "%+.4f")
// gives "+0.2500".
std::string cell(double v, const char* format) {
    char buf[40];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Fills up to the width but never cuts: the max keeps a longer text whole, at the price of pushing
// the columns after it to the right.
std::string padded(std::string s, std::size_t width) {
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

// Blanks go in front, so "12.5" in 10 columns gets six. The size test also keeps the unsigned
// subtraction from wrapping round on a text wider than its column.
std::string right(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Returns nothing, so the void screens can write "return refuse(...)" and leave in one step.
void refuse(const std::string& reason) {
    tone(800, 2);
    library_notice(reason);
}

// The lines in a window from row 2, then `ask` on row 24, or "Hit Any Key"
// and a key; the window closed after.  The answer of the question.
bool text_window(const std::string& title, const std::vector<std::string>& text, const std::string& ask = "") {
    // The text is wrapped before anything is opened, because the window's height and the choice of
    // layout depend on the number of wrapped lines.
    std::vector<std::string> lines;
    for (const std::string& l : text) {
        // An empty line is a spacer: it goes through unwrapped and later takes up a row without
        // being printed.
        if (l.empty()) {
            lines.push_back(l);
            continue;
        }
        for (const std::string& w : wrapped_lines(l, 76)) lines.push_back(w);
    }
    // The window (rows 2-22) keeps rows 23-25 for the question or the
    // notice; a longer text without a question takes the whole screen, its
    // hint on its last line.
    const bool tall = ask.empty() && lines.size() > 17;
    // At most 20 lines of text are kept here, so that with the hint there are 21 in the 25-row
    // window; lines past the twentieth are dropped.
    if (tall) {
        if (lines.size() > 20) lines.resize(20);
        // The hint is 23 characters long, so (76 - 23) / 2 = 26 blanks centre it.
        lines.push_back(std::string((76 - 23) / 2, ' ') + "Hit Any Key to Go Back.");
    } else if (lines.size() > 17) {
        // Reached only with a question. 17 lines make a window of 17 + 4 = 21 rows, from row 2 to
        // row 22, which leaves row 24 free for the question.
        lines.resize(17);
    }
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    OPENWIND(MODEL_WINDOW, "@" + title, tall ? 1 : 2, 1, 80, static_cast<int16_t>(tall ? 25 : lines.size() + 4),
             colour, 101);
    // Window rows count from 1. Skipped spacers still advance i, so the lines below them keep
    // their place.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty()) PRINTW(lines[i].substr(0, 76), static_cast<int16_t>(i + 1), 2);
    // Stays false when there is no question; the callers that only show text ignore it.
    bool answer = false;
    if (!ask.empty()) {
        answer = ASKYN(ask, 24);
    } else if (tall) {
        WAITKEY();
    } else {
        NOTICE("Hit Any Key to Go Back.", 24, 0);
        WAITKEY();
        CLOSWIND(2, 1);
    }
    CLOSWIND(MODEL_WINDOW, 1);
    return answer;
}

// What a screen holds of the history. The database is released by history_races once the runs are
// read, while the tables and the span stay usable for as long as this object lives.
struct Opened {
    history::Tables tables;
    history::DatabasePtr db;
    history::DaySpan span;
};

// Any refusal has already been told when this returns nullopt, so the caller just leaves.
std::optional<Opened> open_here() {
    Result<history::Tables> tables = history::load_tables();
    // refuse has no value; the comma makes std::nullopt the one returned.
    if (!tables) return refuse(tables.error), std::nullopt;
    Result<history::DatabasePtr> opened = history::open_history("HISTORY.DB", history::OpenMode::read);
    if (!opened) return refuse(history_refusal(opened)), std::nullopt;
    const std::optional<history::DaySpan> span = history::history_days(**opened);
    if (!span) return refuse("The run history HISTORY.DB holds no race."), std::nullopt;
    return Opened{std::move(*tables), std::move(*opened), *span};
}

// The races of the whole history with their features, the bar from 0 to
// `share` of the total; nullopt when stopped or refused.
std::optional<fitting::ModelRaces> history_races(Opened& h, Progress& progress, long share,
                                                 const FormulaSet* set) {
    // Loading the runs takes the first 60% of the share and building the features the other 40%:
    // with a share of 400 the bar goes from 0 to 240, then from 240 to 400.
    Result<history::RunsSnapshot> runs = history::load_runs(
        *h.db, h.tables, h.span.last, [&](double done) { return !progress_step(progress, long(done * share * 0.6)); });
    if (!runs) {
        progress_end(progress);
        // The loader reports a stop as the error text "stopped". That is the user's own doing, not
        // a fault, so it gets no notice.
        if (runs.error != "stopped") refuse(runs.error);
        return std::nullopt;
    }
    // From here on the work uses the snapshot alone, so the database is let go before the features
    // are built. h.db must not be used after this call.
    h.db.reset();
    fitting::ModelRaces races = fitting::model_races(*runs, set, h.span.first, h.span.last, [&](double done) {
        return !progress_step(progress, long(share * (0.6 + 0.4 * done)));
    });
    // This flag covers failures as well as a stop by the user; a non-empty error tells them apart.
    if (races.stopped) {
        progress_end(progress);
        if (!races.error.empty()) refuse(races.error);
        return std::nullopt;
    }
    // On success the bar is left running: the caller carries on from its share and must end it.
    return races;
}

// With lost null the last column is left out of both the header and the rows, which have to agree
// in their widths.
std::vector<std::string> feature_lines(const fitting::FormModel& m, const std::array<double, fitting::feature_count>* lost) {
    std::vector<std::string> out;
    out.push_back(padded("Feature", 18) + right("Mean", 10) + right("SD", 10) + right("Coefficient", 13) +
                  right("S.E.", 16) + (lost ? right("Test LL lost", 13) : ""));
    for (int f = 0; f < fitting::feature_count; ++f) {
        // A note, where the feature has one, stands in place of the standard error. The note
        // "fixed" also turns the lost figure into "-".
        const std::string se = m.se_note[f].empty() ? cell(m.se[f], "%.4f") : m.se_note[f];
        out.push_back(padded(fitting::feature_name(f), 18) + right(cell(m.mean[f], "%.3f"), 10) +
                      right(cell(m.sd[f], "%.3f"), 10) + right(cell(m.coefficient[f], "%+.4f"), 13) + right(se, 16) +
                      (lost ? right(m.se_note[f] == "fixed" ? "-" : cell((*lost)[f], "%.1f"), 13) : ""));
    }
    return out;
}

}  // namespace

void fit_form_model_screen() {
    std::optional<Opened> h = open_here();
    if (!h) return;
    Progress progress{"Fitting the Form Model"};
    progress.total = 1000;
    // Reading has the first 400 units of the bar. The formula set goes along here because the
    // fit's result also carries the formula's figures on the test races.
    std::optional<fitting::ModelRaces> races = history_races(*h, progress, 400, &formula);
    if (!races) return;
    fitting::ModelFitOptions options;
    // The fit has the remaining 600 units: half done stands at 400 + 300 = 700.
    options.progress = [&](double done) { return !progress_step(progress, 400 + long(done * 600)); };
    const fitting::ModelFit fit = fitting::fit_form_model(races->races, options);
    progress_end(progress);
    // A stop is checked before the error, so it ends the screen without a notice.
    if (fit.stopped) return;
    if (!fit.error.empty()) return refuse("HISTORY.DB: " + fit.error);

    std::vector<std::string> lines;
    lines.push_back("Races before " + fit.split + " fit the model; the " + std::to_string(fit.test) +
                    " on or after it test it.");
    lines.push_back(std::string("The fit: ") + stats::status_text(fit.status) + " in " +
                    std::to_string(fit.iterations) + " steps; ridge weight " + cell(fit.ridge_weight, "%g") + ".");
    lines.push_back("");
    lines.push_back(padded("On the test races", 24) + right("Form model", 14) + right(formula_file, 16));
    lines.push_back(padded("Log-likelihood", 24) + right(cell(fit.model_test.log_likelihood, "%.1f"), 14) +
                    right(cell(fit.formula_test.fit.log_likelihood, "%.1f"), 16));
    lines.push_back(padded("Pseudo R2", 24) + right(cell(fit.model_test.pseudo_r2, "%.4f"), 14) +
                    right(cell(fit.formula_test.pseudo_r2, "%.4f"), 16));
    lines.push_back(padded("Top-pick rate", 24) + right(cell(fit.model_test.top_pick_win_rate, "%.4f"), 14) +
                    right(cell(fit.formula_test.top_pick_win_rate, "%.4f"), 16));
    lines.push_back("");
    // The features that carry most, by the test log-likelihood lost without them.
    std::vector<int> order;
    // Feature numbers are sorted instead of the losses themselves, since a number is needed
    // afterwards to find both the name and the loss. The stable sort leaves equal losses in
    // feature order.
    for (int f = 0; f < fitting::feature_count; ++f) order.push_back(f);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fit.lost[a] > fit.lost[b]; });
    lines.push_back("Most worth (test log-likelihood lost without it):");
    // The first five entries of order are read unchecked, so feature_count must not fall below 5.
    std::string most;
    for (std::size_t k = 0; k < 5; ++k)
        most += std::string(k ? ", " : "") + fitting::feature_name(order[k]) + " " + cell(fit.lost[order[k]], "%.1f");
    lines.push_back(most + ".");
    // A fit that did not converge can still be saved; only the question changes to say so.
    const bool converged = fit.status == stats::Status::converged;
    if (!text_window("THE FORM MODEL FITTED TO THE RUN HISTORY", lines,
                     converged ? "Save this model? (Y/N)" : "The fit did not converge. Save it all the same? (Y/N)"))
        return;
    const std::string name = ask_file_name({9, "@SAVE THE FORM MODEL", 8, 20, 40, " Save the Form Model as:", ".CSV"},
                                           "FORM");
    // An empty name means nothing is to be saved, and the fit is discarded.
    if (name.empty()) return;
    const std::string file = name + ".CSV";
    // A failed write leaves here, before the model can be chosen, so the folder's choice is not
    // pointed at a file that was not written.
    if (const Result<> saved = fitting::write_model_file(file, fit.model); !saved) return refuse(saved.error);
    if (ASKYN("Use " + file + " as the Form Model? (Y/N)", 12)) {
        if (const Result<> chosen = fitting::choose_model_file(".", file); !chosen) refuse(chosen.error);
    }
}

void form_model_record_screen() {
    const std::string chosen = fitting::chosen_model_file(".");
    fitting::ModelReportOptions options;
    // The chosen file is read before the history, so a bad one is told without a long wait. It
    // ends the screen; there is no falling back to refits. With no choice options.model stays
    // unset and the report refits month by month.
    if (!chosen.empty()) {
        Result<fitting::FormModel> m = fitting::read_model_file(chosen);
        if (!m) return refuse(m.error);
        options.model = std::move(*m);
    }
    std::optional<Opened> h = open_here();
    if (!h) return;
    Progress progress{"Rating the History"};
    progress.total = 1000;
    std::optional<fitting::ModelRaces> races = history_races(*h, progress, 300, nullptr);
    if (!races) return;
    // The span is still valid here, although history_races has released the database.
    options.first_day = h->span.first;
    options.last_day = h->span.last;
    options.progress = [&](double done) { return !progress_step(progress, 300 + long(done * 700)); };
    const fitting::ModelReport report = fitting::model_report(races->races, races->unclassed, options);
    progress_end(progress);
    if (report.stopped) return;
    const fitting::ModelFigures f = fitting::model_figures(report, market::ReportOptions{});
    if (f.record.races == 0) return refuse("No race of the run history is rated: too few races to fit on.");
    const RecordReport& r = f.record;
    std::vector<std::string> lines;
    lines.push_back((chosen.empty() ? std::string("Each race rated by a model refitted at the start of its month (") +
                                          std::to_string(report.refits) + " refits)."
                                    : "Each race rated by " + chosen + ".") +
                    " Races of " + history::iso_date(h->span.first) + " to " + history::iso_date(h->span.last) + ".");
    lines.push_back("");
    // Names fill 34 columns so that the values line up below each other.
    auto row = [&](const std::string& name, const std::string& value) {
        lines.push_back(padded(name, 34) + value);
    };
    row("Races counted", std::to_string(r.races) + " (" + std::to_string(r.skipped) + " skipped, " +
                             std::to_string(report.unrated) + " of them unrated)");
    // The rates are fractions, so 0.25 is shown as 25.0%.
    row("Top pick won", std::to_string(r.top_pick_wins) + " (" + cell(r.top_pick_win_rate * 100, "%.1f") + "%; chance " +
                            cell(r.chance_win_rate * 100, "%.1f") + "%)");
    // Without a bet there is no return to show, so the row is left out.
    if (r.roi_bets) row("Top pick's return per unit", cell(r.top_pick_roi, "%+.4f"));
    row("Log-likelihood (model)", cell(r.fit.log_likelihood, "%.1f") + "   pseudo R2 " + cell(r.pseudo_r2, "%.4f"));
    // The market and blend rows appear only when at least one race has prices.
    if (f.figures.priced_races > 0) {
        row("Log-likelihood (market)", cell(f.figures.market_log_likelihood, "%.1f") + " over " +
                                           std::to_string(f.figures.priced_races) + " priced races");
        row("Log-likelihood (blend)", cell(f.figures.blend_log_likelihood, "%.1f"));
        row("Blend", market::blend_source(f.fits, std::string(1, '\xF1')));
    }
    row("Runners without an earlier run", std::to_string(report.no_form_dogs));
    lines.push_back("");
    lines.push_back(padded("Chance", 12) + right("Dogs", 10) + right("Expected", 12) + right("Won", 10));
    for (const ProbabilityBin& b : r.bins)
        lines.push_back(padded(cell(b.low, "%.1f") + "-" + cell(b.high, "%.1f"), 12) + right(std::to_string(b.dogs), 10) +
                        right(cell(b.expected, "%.1f"), 12) + right(std::to_string(b.wins), 10));
    // No question is passed, so a long record may use the whole screen.
    text_window("THE FORM MODEL'S RECORD OVER THE RUN HISTORY", lines);
}

void form_model_table_screen() {
    const std::string chosen = fitting::chosen_model_file(".");
    if (chosen.empty()) return refuse("No form model is chosen: fit one, or choose a model file.");
    Result<fitting::FormModel> m = fitting::read_model_file(chosen);
    if (!m) return refuse(m.error);
    text_window(chosen + ": THE FORM MODEL'S FEATURES", feature_lines(*m, nullptr));
}

// Every CSV file of the folder is tried as a model, and those that cannot be read as one are
// passed over without a notice.
void choose_form_model_screen() {
    std::vector<std::string> files;
    for (const std::string& name : matching_files(".", "*.CSV"))
        if (fitting::read_model_file(name)) files.push_back(name);
    if (files.empty()) return refuse("No model file here: fit the model and save it first.");
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(2, "CHOOSE THE FORM MODEL");
    CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    CENTER(24, "Hit ENTER to Choose a Model. Hit ESC for the Form Model Menu.");
    // 16 files at most show at once: 16 + 4 = 20 rows from row 3 end on row 22, just above the two
    // hint lines. A longer list scrolls.
    const int16_t shown = static_cast<int16_t>(std::min<std::size_t>(files.size(), 16));
    OPENWIND(3, " Model file", 3, 20, 40, static_cast<int16_t>(shown + 4), colour, 101);
    // The list counts its entries from 1, so entry 0 is a filler.
    std::vector<std::string> items{""};
    const std::string current = fitting::chosen_model_file(".");
    for (const std::string& f : files) items.push_back(padded(f, 14) + (f == current ? "(chosen)" : ""));
    std::string options = "J";
    int16_t choice = 1;
    SCRLWIND(items, static_cast<int16_t>(files.size()), options, choice, 0);
    CLOSWIND(3, 1);
    // A choice outside the list, such as 0 after ESC, leaves the folder's model as it was.
    if (choice < 1 || choice > static_cast<int16_t>(files.size())) return;
    // files has no filler entry, hence the step back by one: choice 1 is files[0].
    if (const Result<> r = fitting::choose_model_file(".", files[static_cast<std::size_t>(choice - 1)]); !r)
        refuse(r.error);
}

// Once the choice is cleared, form_model_record_screen goes over to monthly refits and
// form_model_table_screen has nothing to show.
void clear_form_model_screen() {
    const std::string chosen = fitting::chosen_model_file(".");
    if (chosen.empty()) return refuse("No form model is chosen.");
    if (!ASKYN("Clear the form model " + chosen + "? The file is kept. (Y/N)", 24)) return;
    if (const Result<> r = fitting::clear_model_choice("."); !r) refuse(r.error);
}
