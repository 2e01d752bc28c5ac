// "Print the Rankings": the ranked card of the race in memory with the
// fair-odds columns (and, with a form model chosen, the model's chance and
// price), the formula stamp and the time printed, as one job to LPT1.
#include <ctime>
#include <string>

#include "../engine/card.h"
#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../fitting/form_card.h"
#include "../model/records.h"
#include "../platform/printer.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "library.h"

namespace {

// "MM/DD/YY HH:MM", the local time now.
std::string now_text() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%y %H:%M", &local);
    return buf;
}

}  // namespace

void print_rankings() {
    if (!race_in_memory_has_dogs()) return;
    // Inside the menu box, and closed before the next notice takes its place.
    NOTICE("Printing ... Please WAIT ...", 12, 24);
    // With each dog's probability and fair price on the line of the active
    // set, fitted over the folder's results as the record screen has it.
    const CardOptions fair{true, folder_line_beta(folder_record(".", formula, false))};
    std::vector<std::string> lines = printed_card_lines(race_in_memory(), formula.formula_stamp, now_text(), fair);
    // With a form model chosen in this folder, its chance and fair price too.
    const Result<> model = fitting::add_model_columns(lines, race_in_memory(), ".", "");
    const PrintResult r = lpt_print(printed_card_job(lines));
    CLOSWIND(11, 1);
    if (!model) library_notice("The form model is not on the card: " + model.error);
    if (!r.ok) {
        library_notice("Not Printed: " + r.error);
        return;
    }
    NOTICE("Rankings Printed. Strike Any Key.", 12, 22);
    WAITKEY();
}
