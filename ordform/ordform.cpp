// The order program's record, hooks and checks, the fee, and the flow of
// questions around the form.
#include "ordform.h"

#include "forms/editor.h"
#include "forms/fields.h"
#include "forms/validate.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "runtime/dates.h"
#include "runtime/numtext.h"

OrderRecord order;
OrderTables order_tables;
OrderState order_state;

namespace {

struct Product {
    const char* label;
    float price;
};

constexpr Product product_table[PRODUCTS] = {
    {"Kestrel 2.0", 30}, {"Kestrel Pro", 75},   {"Tamarind 2.0", 30}, {"Tamarind Pro", 75},
    {"Quillon", 30},     {"Sextant Stats", 30}, {"Card Parlor", 30},
};

constexpr float PRODUCT_DISCOUNT = 10;  // every product after the first costs this much less

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A card expiry MM/YY that may be accepted: a month 1-12 and a year not
// before 1991 under the century window.  The year must be typed in full:
// a blank year would read as 00, which the window makes 2000.
bool expiry_valid(const std::string& expiry) {
    const std::string text = fixed_text(expiry, 5);
    const double month = num_value(text.substr(0, 2));
    if (month < 1 || month > 12) return false;
    const std::string year = text.substr(3, 2);
    if (!is_digit(year[0]) || !is_digit(year[1])) return false;
    return windowed_year(static_cast<int>(num_value(year))) >= 1991;
}

// An order check failed: the message, a key, and the cursor to a field.
void check_failed(std::string_view first, std::string_view second, int16_t field) {
    ORDMSG(first, second);
    WAITKEY();
    CLRMSG();
    editor.cur_field = field;
}

}  // namespace

void set_product_table() {
    for (int k = 1; k <= PRODUCTS; ++k) {
        order_tables.product_label[k] = product_table[k - 1].label;
        order_tables.product_price[k] = product_table[k - 1].price;
    }
    order_tables.rule_line = std::string(60, '=');
    order_tables.blank_line = std::string(78, ' ');
}

void ordform_reset() {
    order = OrderRecord{};
    order_tables = OrderTables{};
    order_state = OrderState{};
    print_job.clear();
    set_product_table();
    form_reset_all();
    editor_reset();
}

bool marked(const std::string& box) {
    return box > " ";
}

void ORDDEF() {
    for (auto& text : order.entry) text.clear();
    order.entry[F_COUNTRY] = "USA";
    order.entry[F_CARD_NO] = "    -    -    -";
    order.entry[F_CARD_EXP] = "  /";
}

void ORDTOF() {
    for (int k = 1; k <= ORDER_FIELDS; ++k) form.field_value[k] = order.entry[k];
}

void ORDFRF() {
    for (int k = 1; k <= ORDER_FIELDS; ++k) order.entry[k] = form.field_value[k];
}

namespace {

// The order checks, each true when it passes; a failing one shows its
// message and sends the cursor to its field, unless `quiet` (it has just
// been shown).
enum Check : int16_t { DISKS = 1, PAYMENT = 2, CARD_NUMBER = 3, EXPIRY = 4 };

void failed(bool quiet, std::string_view first, std::string_view second, int16_t field) {
    if (quiet)
        editor.cur_field = field;
    else
        check_failed(first, second, field);
}

bool disks_checked(bool quiet = false) {
    if (marked(form.field_value[F_DISK_525]) && marked(form.field_value[F_DISK_35])) {
        failed(quiet, "Check only One Disk Type.", "Strike Any Key To Continue.", F_DISK_525);
        return false;
    }
    return true;
}

bool payment_checked(bool quiet = false) {
    int count = 0;
    for (int16_t k = F_CHECK; k <= F_MC; ++k)
        if (marked(form.field_value[k])) ++count;
    if (count > 1) {
        failed(quiet, "Check Only One Payment Type.", "Strike Any Key To Continue.", F_CHECK);
        return false;
    }
    order_state.card_due = marked(form.field_value[F_VISA]) || marked(form.field_value[F_MC]) ? 1 : 0;
    return true;
}

bool card_number_checked(bool quiet = false) {
    if (order_state.card_due != 1) return true;
    const std::string number = trim(form.field_value[F_CARD_NO]);
    if (number.empty() || (number[0] != '4' && number[0] != '5')) {
        failed(quiet, "Not a Valid VISA/MC Number", "Strike Any Key to Continue", F_VISA);
        return false;
    }
    return true;
}

bool expiry_checked(bool quiet = false) {
    if (order_state.card_due != 1) return true;
    if (!expiry_valid(form.field_value[F_CARD_EXP])) {
        failed(quiet, "Invalid Expiration Date", "Press Any Key to Continue", F_VISA);
        return false;
    }
    return true;
}

}  // namespace

void ORDCHECK() {
    const int16_t p = editor.prev_field;
    order_state.failed_on_leaving = 0;
    bool passed = true;
    Check check = DISKS;
    if (p == F_DISK_35)
        passed = disks_checked();
    else if (p == F_MC)
        check = PAYMENT, passed = payment_checked();
    else if (p == F_CARD_NO)
        check = CARD_NUMBER, passed = card_number_checked();
    else if (p == F_CARD_EXP)
        check = EXPIRY, passed = expiry_checked();
    if (!passed) order_state.failed_on_leaving = check;
}

void order_final_check() {
    order_wait();
    // A check that failed as the last field was left (ESC there) has shown
    // its message: it fails again here without showing it twice.
    const int16_t shown = order_state.failed_on_leaving;
    order_state.failed_on_leaving = 0;
    if (disks_checked(shown == DISKS) && payment_checked(shown == PAYMENT) &&
        card_number_checked(shown == CARD_NUMBER) && expiry_checked(shown == EXPIRY))
        return;
    CLRSTAT();
    editor.exit_flag = 0;  // back to the form at the field of the check
}

void ORDSUM() {
    OrderState& s = order_state;
    for (int k = 1; k <= PRODUCTS; ++k) s.selected[k] = marked(order.entry[F_PRODUCT_1 + k - 1]) ? -1 : 0;
    s.order_total = 0;
    int n = 0;
    for (int k = 1; k <= PRODUCTS; ++k) {
        if (!s.selected[k]) continue;
        ++n;
        s.order_total += order_tables.product_price[k];
        s.line_price[k] = order_tables.product_price[k];
        if (n > 1) {
            s.order_total -= PRODUCT_DISCOUNT;
            s.line_price[k] -= PRODUCT_DISCOUNT;
        }
    }
    ORDTOTAL();
    s.medium_text = marked(order.entry[F_DISK_525]) ? "5.25 inch" : "3.5 inch";
    s.payment_text.clear();
    s.card_shown = 0;
    if (marked(order.entry[F_CHECK])) s.payment_text = "Check/Money Order";
    if (marked(order.entry[F_VISA])) {
        s.payment_text = "VISA";
        s.card_shown = 1;
    }
    if (marked(order.entry[F_MC])) {
        s.payment_text = "Master Card";
        s.card_shown = 1;
    }
}

namespace {

enum class Stage { form, confirm, print, exit_question, done };

bool yes() {
    return order_state.yes_answer != 0;
}

// The form, then the fee.
Stage fill_form() {
    SHOWFORM(order_form);
    ORDSUM();
    CLRSTAT();
    ORDSUM();
    return Stage::confirm;
}

Stage confirm() {
    ORDMSG("Is This Correct? (Y/N)", " ");
    ORDYN();
    if (yes()) return Stage::print;
    ORDMSG("Fix It Now? (Y/N)", " ");
    ORDYN();
    if (!yes()) return Stage::exit_question;
    editor.form_reset = 0;
    return Stage::form;
}

// Printing, as often as copies are wanted.  A print that fails says why and
// offers to try again; it never reports the form as printed.
Stage print() {
    ORDMSG("Print The Registration Form? (Y/N)", " ");
    ORDYN();
    if (!yes()) return Stage::exit_question;
    for (;;) {
        ORDMSG("Be Sure Printer Is On Line.", "Strike Any Key to Print.");
        WAITKEY();
        PrintResult result = PRTORDER();
        if (result.ok) break;
        beep();
        ORDMSG(fitted_reason(result.error), NOT_PRINTED_QUESTION);
        ORDYN();
        if (!yes()) return Stage::exit_question;
    }
    ORDMSG("Registration Form Printed!", "Print Another Copy? (Y/N)");
    ORDYN();
    return yes() ? Stage::print : Stage::exit_question;
}

Stage exit_question() {
    ORDMSG("Exit From Registration Form? (Y/N)", " ");
    ORDYN();
    if (yes()) return Stage::done;
    editor.form_reset = 0;
    return Stage::form;
}

}  // namespace

int ordform_main() {
    ordform_reset();
    cls();
    show_cursor(false);
    locate(1, 1);
    editor.form_reset = -1;
    Stage stage = Stage::form;
    while (stage != Stage::done) {
        switch (stage) {
            case Stage::form:
                stage = fill_form();
                break;
            case Stage::confirm:
                stage = confirm();
                break;
            case Stage::print:
                stage = print();
                break;
            case Stage::exit_question:
                stage = exit_question();
                break;
            case Stage::done:
                break;
        }
    }
    cls();
    show_cursor(false);
    locate(1, 1);
    return 0;
}
