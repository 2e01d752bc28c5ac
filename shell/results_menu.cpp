/*
 * Runs the results menu as a loop: a pass builds the submenu, shows it, reads the choice and runs
 * one screen, until a choice leads back to the handicapping menu. Screens about the race in memory
 * open only when race_in_memory_has_dogs() agrees, while the record screen works from the race
 * files of the working folder. For that screen the folder is read into one FolderRecord, and the
 * market fits, the remark, the calibration and the stakes replay are all drawn from it. The form
 * model's menu is a second loop that returns into the first.
 */
#include "results_menu.h"

#include "../engine/fair_odds.h"
#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../market/market_record.h"
#include "../market/market_report.h"
#include "../market/pictures.h"
#include "../market/stakes_replay.h"
#include "../market/stake_settings_file.h"
#include "../model/records.h"
#include "../results/result_exotics.h"
#include "../results/form_model_screen.h"
#include "../results/history_record_screen.h"
#include "../results/race_lines.h"
#include "../results/result_fair.h"
#include "../results/result_form.h"
#include "../results/result_record.h"
#include "../library/library.h"
#include "../results/stake_settings.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "mainmenu.h"

namespace {

// These are the positions, counted from 1, of the items run_results_menu passes to set_submenu, so
// moving an item there means renumbering here. The way back is item 7 and not the last one.
constexpr int16_t ENTER_RESULT = 1, FAIR_ODDS = 2, RECORD = 3, EXOTIC_BETS = 4, STAKE_SETTINGS = 5,
                  HISTORY_RECORD = 6, HANDICAP_MENU = 7, FORM_MODEL = 8;

// The form model's menu: fit, record, features, choose, clear.
void run_form_model_menu() {
    // The case numbers follow the item order below. A continue inside the switch goes on with this
    // loop, so the menu is built afresh after a screen; item 6 and any other value return.
    for (;;) {
        set_submenu({"Fit the Model", "The Model's Record", "Feature Table", "Choose a Model", "Clear the Model",
                     "Results Menu"},
                    "FORM MODEL");
        SHOWSTAT();
        RUNMENU();
        switch (menu.menu_choice) {
            case 1: fit_form_model_screen(); continue;
            case 2: form_model_record_screen(); continue;
            case 3: form_model_table_screen(); continue;
            case 4: choose_form_model_screen(); continue;
            case 5: clear_form_model_screen(); continue;
            default: return;
        }
    }
}

// The record of the active formula set over the race files of the folder.
FolderRecord current_folder_record() {
    return folder_record(".", formula, false);
}

// What the record screen says below the picture about files it could not use.
std::string record_remark(const FolderRecord& record) {
    // An error hides the damaged files. Two damaged files a and b read "2 damaged race files
    // skipped, the first: a"; front() relies on the empty case having returned.
    if (!record.error.empty()) return record.error;
    if (record.damaged.empty()) return "";
    const std::size_t n = record.damaged.size();
    return std::to_string(n) + (n == 1 ? " damaged race file skipped: " : " damaged race files skipped, the first: ") +
           record.damaged.front();
}

// The line beta and the races come from the same record, so the fits rest on one reading of the
// folder.
market::MarketFits folder_market_fits(const FolderRecord& record) {
    return market::fit_market(record.races, folder_line_beta(record));
}

// The stake settings of the working folder; a damaged stakes.cfg is named on
// notice and the defaults are used.
market::StakeSettings current_stake_settings() {
    std::string error;
    const market::StakeSettings s = read_stake_settings(".", error);
    if (!error.empty()) stake_settings_fault_notice(error, "The defaults are used");
    return s;
}

}  // namespace

Step run_results_menu() {
    for (;;) {
        set_submenu({"Result and Prices", "Fair Odds Line", "Formula's Record", "Forecast/Tricast", "Stake Settings",
                     "Record over the History", "Handicapping Menu", "Form Model"},
                 "RESULTS AND RECORD");
        menu.esc_item = HANDICAP_MENU;
        SHOWSTAT();
        RUNMENU();
        switch (menu.menu_choice) {
            case ENTER_RESULT:
                // Without dogs no screen opens and the menu is shown again.
                if (race_in_memory_has_dogs()) enter_result();
                continue;
            case FAIR_ODDS:
                if (race_in_memory_has_dogs()) {
                    const RaceLines lines = race_lines(LinesFor::fair_odds);
                    // When race_lines reports stopped, its lines are not used and the menu
                    // returns.
                    if (!lines.stopped)
                        show_fair_odds(lines.folder_report, lines.fits, current_stake_settings(), lines.source,
                                       lines.model, lines.model_file);
                }
                continue;
            case RECORD: {
                // The record must outlive record_screen, because the replay lambda below holds a
                // reference to it. That lambda reads the stake settings when it is called, not
                // when the screen is set up. The braces keep these initialised locals out of the
                // later cases, which C++ would otherwise refuse to jump to.
                const FolderRecord record = current_folder_record();
                const market::MarketFits fits = folder_market_fits(record);
                record_screen(record.report, formula_set_name(formula_file), formula.formula_stamp,
                              record_remark(record),
                              {market::market_lines(fits, market::market_figures(record.races, fits)),
                               market::blend_source(fits, std::string(1, '\xF1')), true,
                               market::calibration(record.races, fits),
                               [&record] { return market::replay_stakes(record.races, current_stake_settings()); }});
            }
                continue;
            case EXOTIC_BETS:
                if (race_in_memory_has_dogs()) {
                    const RaceLines lines = race_lines(LinesFor::exotics);
                    if (!lines.stopped) show_exotics(lines.fits, lines.model, lines.source);
                }
                continue;
            case STAKE_SETTINGS:
                edit_stake_settings();
                continue;
            case HISTORY_RECORD:
                history_record_screen();
                continue;
            case FORM_MODEL:
                // After the way back, so that the menu's own keys stay as they were.
                run_form_model_menu();
                continue;
            case HANDICAP_MENU:
            // A value that matches no item leaves the menu as well.
            default:
                return Step::HandicapMenu;
        }
    }
}
