#include "results_menu.h"

#include "../engine/fair_odds.h"
#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../model/records.h"
#include "../platform/speaker.h"
#include "../results/result_fair.h"
#include "../results/result_form.h"
#include "../results/result_record.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "mainmenu.h"

namespace {

constexpr int16_t ENTER_RESULT = 1, FAIR_ODDS = 2, RECORD = 3;

// The record of the active formula set over the race files of the folder.
FolderRecord current_folder_record() {
    return folder_record(".", formula, false);
}

// What the record screen says below the picture about files it could not use.
std::string record_remark(const FolderRecord& record) {
    if (!record.error.empty()) return record.error;
    if (record.damaged.empty()) return "";
    const std::size_t n = record.damaged.size();
    return std::to_string(n) + (n == 1 ? " damaged race file skipped: " : " damaged race files skipped, the first: ") +
           record.damaged.front();
}

bool race_in_memory_has_dogs() {
    if (race.dog_count > 0) return true;
    NOTICE("You Must Start or Load a Race First. Hit Any Key.", 10, 15);
    tone(800, 2);
    WAITKEY();
    return false;
}

}  // namespace

Step RESULTMENU() {
    for (;;) {
        set_submenu({"Result and Prices", "Fair Odds Line", "Formula's Record", "Handicapping Menu"},
                 "RESULTS AND RECORD");
        SHOWSTAT();
        RUNMENU();
        switch (menu.menu_choice) {
            case ENTER_RESULT:
                if (race_in_memory_has_dogs()) ENTERRESULT();
                continue;
            case FAIR_ODDS:
                if (race_in_memory_has_dogs()) FAIRODDS(current_folder_record().report);
                continue;
            case RECORD: {
                const FolderRecord record = current_folder_record();
                RECORDSCREEN(record.report, formula_file, formula.formula_stamp, record_remark(record));
            }
                continue;
            default:
                return Step::HandicapMenu;
        }
    }
}
