// The order program: one fill-in order form for the maker's software, its
// checks and fee, the questions that follow it and the printed order sheet.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/editor.h"
#include "platform/keyboard.h"  // WAITKEY
#include "platform/printer.h"

constexpr int ORDER_FIELDS = 20;
constexpr int PRODUCTS = 7;

// Field numbers of the order form.
constexpr int16_t F_NAME = 1, F_STREET = 2, F_CITY = 3, F_STATE = 4, F_ZIP = 5, F_COUNTRY = 6, F_DISK_525 = 7,
                  F_DISK_35 = 8, F_CHECK = 9, F_VISA = 10, F_MC = 11, F_CARD_NO = 12, F_CARD_EXP = 13,
                  F_PRODUCT_1 = 14;  // product box k is field 13 + k

// The order record: one text per form field, [1..20].
struct OrderRecord {
    std::string entry[ORDER_FIELDS + 1];
};
extern OrderRecord order;

// The product table (by product box 1..7) and the fixed texts of the program.
struct OrderTables {
    std::string product_label[PRODUCTS + 1];
    float product_price[PRODUCTS + 1] = {};
    std::string rule_line;   // 60 "="
    std::string blank_line;  // 78 blanks
};
extern OrderTables order_tables;

// The order state: the card flag of the checks, the results of ORDSUM and
// the last answer of ORDYN.
struct OrderState {
    float card_due = 0;                   // 1 when VISA or Master Card was marked
    int16_t selected[PRODUCTS + 1] = {};  // -1 marked, 0 not
    float line_price[PRODUCTS + 1] = {};
    float order_total = 0;
    std::string medium_text;
    std::string payment_text;
    int16_t card_shown = 0;  // 1 when the card line is printed
    float yes_answer = 0, no_answer = 0;
    int16_t failed_on_leaving = 0;  // the check (1 disks .. 4 expiry) that failed as its field was left
};
extern OrderState order_state;

// Everything to its start: empty record and state, the tables set, the
// editor fresh.
void ordform_reset();
void set_product_table();  // the product table, rule_line and blank_line

// A box counts as marked when its text is greater than a single blank.
bool marked(const std::string& box);

// The order form: its set-up in the form descriptor (the field table) and
// its description for the field editor, made of the hooks below.
void SETORDF();
extern const FormDescription order_form;

// Form hooks and the program's steps for the form engine.
void ORDDEF();    // defaults of a new order
void ORDTOF();    // order record -> field values
void ORDFRF();    // field values -> order record
void ORDTOTAL();  // the fee at row 17, column 71
void ORDCHECK();  // the order checks after every field edit
void order_wait();   // the waiting message before the final check
void order_final_check();  // order_wait, then every order check again; a failure goes back to the form
void DRAWORD();   // the form background
void ORDSUM();    // which products, line prices, total, medium and payment

// Screen helpers: the message area of rows 22-23 and the status row 25.
void ORDMSG(std::string_view first, std::string_view second);
void CLRMSG();
void CLRSTAT();
void ORDYN();    // waits for Y or N

// The order sheet: built line by line, then sent to LPT1 as one job.
PrintResult PRTORDER();
void PRTLEFT(std::string_view text);
void PRTCNTR(std::string_view text);
void FORMFEED();
std::string amount_text(float value);  // "  $####.##"
extern std::string print_job;          // the sheet being built

// The message rows after a failed print: the reason (fitted to the message
// area) over the question whether to try again.
std::string fitted_reason(std::string_view reason);
constexpr std::string_view NOT_PRINTED_QUESTION = "NOT Printed. Try Again? (Y/N)";

// The whole program; returns the exit status.
int ordform_main();
