/*
 * Rates the races of the run history with the formula in use and shows the resulting record, set
 * against the market. Tables, database and day span are obtained first, and a failure in any of
 * them ends the screen with a notice. One pass under a progress bar then fills the record, from
 * which the market fits, the remark and the stakes replay are all drawn for record_screen.
 */
#include "history_record_screen.h"

#include "../engine/formula.h"
#include "../fitting/history_record.h"
#include "../history/history.h"
#include "../library/history_import.h"
#include "../library/library.h"
#include "../market/market_record.h"
#include "../market/market_report.h"
#include "../market/pictures.h"
#include "../market/stake_settings_file.h"
#include "../market/stakes_replay.h"
#include "../platform/fatal.h"
#include "../platform/keyboard.h"
#include "../platform/speaker.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "result_record.h"
#include "stake_settings.h"

namespace {

// The reason whole, wrapped in a notice, until a key.
void refuse(const std::string& reason) {
    tone(800, 2);
    library_notice(reason);
}

}  // namespace

void history_record_screen() {
    Result<history::Tables> tables = history::load_tables();
    if (!tables) return refuse(tables.error);
    Result<history::DatabasePtr> opened = history::open_history("HISTORY.DB", history::OpenMode::read);
    if (!opened) return refuse(history_refusal(opened));
    // The span and the record are declared outside the try block because the remark and the market
    // page use them after it.
    std::optional<history::DaySpan> span;
    Progress progress{"Reading the History"};
    progress.total = 1000;
    fitting::HistoryRecord record;
    // Both calls inside read the database and may throw. history_days runs before the bar has been
    // drawn, which is why the handler looks at progress.drawn before clearing it.
    try {
        span = history::history_days(**opened);
        if (!span) return refuse("The run history HISTORY.DB holds no race.");
        record = fitting::history_record(**opened, *tables, formula, span->first, span->last, false,
                                         [&](double done) { return !progress_step(progress, static_cast<long>(done * 1000)); });
    } catch (const FatalError& e) {
        // A damaged page met midway: the record is not shown from what was read.
        if (progress.drawn >= 0) progress_clear();
        return refuse(e.what());
    }
    progress_clear();
    // A stop by the user discards the partial record without a notice.
    if (record.stopped) return;
    // This also keeps an empty record away from the market fit below.
    if (record.report.races == 0)
        return refuse("No race of the run history counts: none has a graded class, 2 runners and one winner.");
    const std::string remark = "Races of " + history::iso_date(span->first) + " to " + history::iso_date(span->last) +
                               "; " + std::to_string(record.no_form_dogs) + " runners had no earlier run.";
    // The record against the market on the second page, as for the folder.
    const market::MarketFits fits = market::fit_market(record.races, record.report.bin_beta);
    // Runs only when record_screen calls it, and the stake settings are read at that moment, not
    // here. It refers to the local record, so it must not be kept beyond this function. A fault in
    // the settings is told first, and the replay then goes on with the settings returned.
    const auto replay = [&record] {
        std::string error;
        const market::StakeSettings settings = read_stake_settings(".", error);
        if (!error.empty()) stake_settings_fault_notice(error, "The defaults are used");
        return market::replay_stakes(record.races, settings);
    };
    // The same fits serve the market lines, the blend's source and the calibration, so the figures
    // shown together rest on one fit.
    record_screen(record.report, formula_set_name(formula_file), formula.formula_stamp, remark,
                  {market::market_lines(fits, market::market_figures(record.races, fits)),
                   market::blend_source(fits, std::string(1, '\xF1')), true, market::calibration(record.races, fits),
                   replay},
                  "the Run History");
}
