/*
 * Lets the person edit the four stake settings of the working folder in a form and saves them to
 * stakes.cfg after a question. edit_stake_settings reads the file into a local copy, and the
 * form's hooks carry that copy into the shared form.field_value texts and back as numbers.
 * stake_check holds the form open while a value is out of range. Nothing is written when the
 * values end as they began.
 */
#include "stake_settings.h"

#include <cstdio>

#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../forms/validate.h"
#include "../library/library.h"
#include "../market/stake_settings_file.h"
#include "../market/stakes_replay.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"

namespace {

constexpr int16_t STAKE_FORM_NO = 6;
// Positions in form.field_value, counted from 1 in the order of stake_records; a new record in the
// middle shifts those after it.
constexpr int16_t BANK = 1, FRACTION = 2, CAP = 3, COMMISSION = 4;

// Each record's row (7, 9, 11, 13) is also that of its label in stake_background, and its limits
// repeat those tested in stake_check, so a change belongs in all of these places.
const char* const stake_records[] = {
    R"(52,7,11,"N","########.##",1,10000000,0,7,)",
    R"(52,9,5,"N","#.###",0.001,1,0,7,)",
    R"(52,11,5,"N","#.###",0.001,1,0,7,)",
    R"(52,13,5,"N","#.###",0,0.2,0,7,)",
};

// Rounds to the decimals of the field's picture: 0.25 with 3 decimals is "0.250", and a bank of
// 1000 with 2 is "1000.00".
std::string figure(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void stake_setup() {
    use_field_table(stake_records, "");
    form.exit_keys = std::string(1, static_cast<char>(key::ESC));
}

void stake_load(const market::StakeSettings& s) {
    form.field_value[BANK] = figure(s.bank, 2);
    form.field_value[FRACTION] = figure(s.fraction, 3);
    form.field_value[CAP] = figure(s.cap, 3);
    form.field_value[COMMISSION] = figure(s.commission, 3);
}

// The reverse of stake_load. The values are given by position, so their order has to follow the
// members of StakeSettings.
market::StakeSettings typed() {
    return {num_value(form.field_value[BANK]), num_value(form.field_value[FRACTION]), num_value(form.field_value[CAP]),
            num_value(form.field_value[COMMISSION])};
}

void stake_background() {
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    CENTER(1, "Stake Settings");
    CENTER(3, "The Fair Odds Line stakes each race by the Kelly rule on these settings.");
    locate(7, 10);
    print_text("Bank (1 to 10000000)");
    locate(9, 10);
    print_text("Kelly fraction (above 0, at most 1)");
    locate(11, 10);
    print_text("Cap of each stake (share of the bank)");
    locate(13, 10);
    print_text("Commission (share of net winnings)");
    CENTER(19, "The commission is what the exchange takes of a market's net winnings;");
    CENTER(20, "the stakes are worked out on the prices less it.  0 (none) is the default.");
    CENTER(21, "A quarter of the Kelly stakes (0.250) with a cap of 0.050 is the default.");
    CENTER(22, "They are kept in stakes.cfg in this folder.");
    CENTER(23, "Use ENTER and the Cursor Keys to Move.  Hit ESC When Done.");
}

// A value out of its range stays in its field with the rule on row 25.
void stake_check() {
    const std::string fault = market::stake_setting_fault(typed());
    if (fault.empty()) return;
    const market::StakeSettings s = typed();
    // Finds the first field out of its range, from the top of the form: a bank of 500 with a
    // fraction of 1.5 goes to FRACTION. The commission is not tested but taken when the other
    // three pass, so the limits here must agree with those of stake_setting_fault.
    editor.cur_field = !(s.bank >= 1 && s.bank <= 10000000)   ? BANK
                       : !(s.fraction > 0 && s.fraction <= 1) ? FRACTION
                       : !(s.cap > 0 && s.cap <= 1)           ? CAP
                                                              : COMMISSION;
    FLDERROR(" " + fault + " Please re-enter. ");
    // Takes back the exit, so that the form goes on at the field chosen above.
    editor.exit_flag = 0;
}

}  // namespace

void stake_settings_fault_notice(std::string error, const std::string& instead) {
    while (!error.empty() && (error.back() == '.' || error.back() == ' ')) error.pop_back();
    library_notice(error + ". " + instead);
}

void edit_stake_settings() {
    std::string error;
    market::StakeSettings editing = read_stake_settings(".", error);
    if (!error.empty()) stake_settings_fault_notice(error, "The defaults are shown");
    // Copied before the form runs, as the store hook overwrites editing.
    const market::StakeSettings before = editing;
    // The load and store hooks hold editing by reference, so it has to live until SHOWFORM
    // returns.
    const FormDescription stake_form = {.form_no = STAKE_FORM_NO,
                                        .setup = stake_setup,
                                        .load = [&] { stake_load(editing); },
                                        .store = [&] { editing = typed(); },
                                        .background = stake_background,
                                        .before_check = stake_check};
    forget_loaded_form();
    editor.form_reset = 0;
    SHOWFORM(stake_form);
    forget_loaded_form();
    show_cursor(false);
    const bool changed =
        editing.bank != before.bank || editing.fraction != before.fraction || editing.cap != before.cap ||
        editing.commission != before.commission;
    // ASKYN is reached only when a value changed; with no change, or the answer no, stakes.cfg
    // stays as it is.
    if (!changed || !ASKYN("Save the stake settings to stakes.cfg? (Y/N)", 14)) return;
    if (!write_stake_settings(".", editing, error)) {
        NOTICE(short_notice_text("Not Saved: " + error + ". Hit Any Key.", 70), 14, 5);
    } else {
        const std::string done = "Stake Settings Saved. Hit Any Key.";
        // Centres the notice, counting 4 cells more than its text: 34 + 4 = 38, and (80 - 38) / 2
        // + 1 puts it at column 22.
        NOTICE(done, 14, static_cast<int16_t>((80 - static_cast<int>(done.size() + 4)) / 2 + 1));
    }
    WAITKEY();
}
