// The order sheet: the maker's address, the customer's, the products with
// their prices, the total, the payment and a signature line, on one page.
#include <cstdio>

#include "maker.h"
#include "ordform.h"
#include "runtime/numtext.h"

std::string print_job;

namespace {

constexpr int PRINTER_COLUMNS = 80;
constexpr int LEFT_MARGIN = 10;  // the column PRTLEFT starts at

// Columns count from 1, so column 10 puts nine blanks before the text; column 1 or less gives no
// blanks, which also keeps a negative count out of the unsigned conversion.
void line_at(int col, std::string_view text) {
    print_job.append(static_cast<std::size_t>(col > 1 ? col - 1 : 0), ' ');
    print_job.append(text);
    print_job.append("\r\n");
}

// Forget the sheet once it has gone: it holds the card details.
void wipe_job() {
    for (char& c : print_job) c = '\0';
    print_job.clear();
}

}  // namespace

void PRTLEFT(std::string_view text) {
    line_at(LEFT_MARGIN, text);
}

// "Registration Form" has 17 characters: (80 - 17) / 2 = 31, so 30 blanks go before it. A text
// wider than the page is not cut but starts at the left edge.
void PRTCNTR(std::string_view text) {
    line_at((PRINTER_COLUMNS - static_cast<int>(text.size())) / 2, text);
}

void FORMFEED() {
    print_job.push_back('\f');
}

// The number is padded to seven places, so 25 becomes "  $  25.00" and amounts up to 9999.99 all
// take ten characters and line up.
std::string amount_text(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "  $%7.2f", static_cast<double>(value));
    return buf;
}

// Takes the marks, prices, total and texts from order_state without computing them, so ORDSUM has
// to run first.
PrintResult PRTORDER() {
    const OrderTables& t = order_tables;
    const OrderState& s = order_state;
    // The line helpers only append, so anything left in print_job would be printed ahead of this
    // sheet.
    wipe_job();
    for (int i = 0; i < 4; ++i) line_at(1, " ");
    PRTLEFT(t.rule_line);
    PRTCNTR("Registration Form");
    PRTLEFT(t.rule_line);
    for (std::string_view line : {MAKER_NAME, MAKER_STREET, MAKER_PO_BOX, MAKER_TOWN, MAKER_PHONE}) PRTCNTR(line);
    PRTLEFT(t.rule_line);
    PRTLEFT(" ");
    PRTLEFT("Please register the following software to:");
    PRTLEFT(" ");
    PRTLEFT(order.entry[F_NAME]);
    PRTLEFT(order.entry[F_STREET]);
    PRTLEFT(rtrim(order.entry[F_CITY]) + ", " + rtrim(order.entry[F_STATE]) + " " + rtrim(order.entry[F_ZIP]) + " " +
            rtrim(order.entry[F_COUNTRY]));
    PRTLEFT(" ");
    PRTLEFT("Medium: " + s.medium_text + " disk.");
    PRTLEFT(" ");
    // A marked product is stored as -1, hence the test for non-zero rather than for 1.
    for (int k = 1; k <= PRODUCTS; ++k)
        if (s.selected[k]) PRTLEFT(fixed_text(t.product_label[k], 20) + amount_text(s.line_price[k]));
    PRTLEFT(" ");
    PRTLEFT(fixed_text("TOTAL", 20) + amount_text(s.order_total));
    PRTLEFT(" ");
    PRTLEFT("Payment type: " + s.payment_text);
    PRTLEFT(" ");
    if (s.card_shown == 1) PRTLEFT("Card No. " + order.entry[F_CARD_NO] + " Exp. " + order.entry[F_CARD_EXP]);
    PRTLEFT(" ");
    PRTLEFT(" ");
    PRTLEFT("Signature:");
    PRTLEFT(std::string(11, ' ') + std::string(36, '-'));
    for (int i = 0; i < 8; ++i) PRTLEFT(" ");
    PRTLEFT(t.rule_line);
    PRTCNTR("Thanks for your confidence in " + std::string(MAKER_NAME) + "!");
    PRTCNTR("Send this form to the address above and we'll send  ");
    PRTCNTR("The enhanced versions of your software right away.  ");
    PRTCNTR("Or Use Our Toll-Free Order Line: " + std::string(MAKER_TOLL_FREE));
    PRTLEFT(t.rule_line);
    // The form feed comes last so that the page is ejected and the next job starts on a new one.
    FORMFEED();
    PrintResult result = lpt_print(print_job);
    // The job is wiped whatever the result, so another try has to call PRTORDER again, which
    // rebuilds the sheet.
    wipe_job();
    return result;
}
