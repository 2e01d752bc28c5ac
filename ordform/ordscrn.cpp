// The order form's screen: the background with its frame, the message area
// of rows 22-23, the status row and the one-key answers.
#include <algorithm>
#include <cstdio>

#include "maker.h"
#include "ordform.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// Code page 437 double-line box characters.
constexpr char TOP_LEFT = '\xC9', TOP_RIGHT = '\xBB', BOTTOM_LEFT = '\xC8', BOTTOM_RIGHT = '\xBC';
constexpr char HORIZONTAL = '\xCD', VERTICAL = '\xBA';
constexpr char TEE_DOWN = '\xCB', TEE_UP = '\xCA', TEE_RIGHT = '\xCC', TEE_LEFT = '\xB9';

constexpr int DIVIDER = 44;  // the column between the left and the right panel

// One row of the form: 80 characters, a text placed at a column.
struct FormRow {
    std::string cells = std::string(80, ' ');
    void put(int col, std::string_view text) {
        for (std::size_t i = 0; i < text.size() && col - 1 + i < cells.size(); ++i) cells[col - 1 + i] = text[i];
    }
    void fill(int from, int to, char ch) {
        for (int c = from; c <= to; ++c) cells[c - 1] = ch;
    }
};

// A row with the outer frame and the divider, both panels blank.
FormRow panel_row() {
    FormRow r;
    r.cells[0] = VERTICAL;
    r.cells[DIVIDER - 1] = VERTICAL;
    r.cells[79] = VERTICAL;
    return r;
}

// A row of the full width between the outer frame lines.
FormRow wide_row() {
    FormRow r;
    r.cells[0] = VERTICAL;
    r.cells[79] = VERTICAL;
    return r;
}

std::string dollar_text(float price) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%d", static_cast<int>(price));
    return buf;
}

}  // namespace

void DRAWORD() {
    set_colour(15, 0, 0);
    cls();
    locate(1, 1);
    show_cursor(false);

    FormRow rows[25];
    rows[1].fill(1, 80, HORIZONTAL);
    rows[1].cells[0] = TOP_LEFT;
    rows[1].cells[79] = TOP_RIGHT;

    rows[2] = wide_row();
    rows[2].put(20, std::string(MAKER_NAME) + " Registration Form");

    rows[3].fill(1, 80, HORIZONTAL);
    rows[3].cells[0] = TEE_RIGHT;
    rows[3].cells[79] = TEE_LEFT;

    rows[4] = wide_row();
    rows[4].put(2, " To register your software, please fill in the form below. When you're");
    rows[5] = wide_row();
    rows[5].put(2, " finished, hit ESC to PRINT your registration form or return to the menu.");

    rows[6] = rows[3];
    rows[6].cells[DIVIDER - 1] = TEE_DOWN;

    for (int r = 7; r <= 23; ++r) rows[r] = panel_row();
    for (int r : {9, 18}) {  // right panel separators
        rows[r].fill(DIVIDER + 1, 79, HORIZONTAL);
        rows[r].cells[DIVIDER - 1] = TEE_RIGHT;
        rows[r].cells[79] = TEE_LEFT;
    }
    rows[21].fill(2, DIVIDER - 1, HORIZONTAL);  // left panel separator
    rows[21].cells[0] = TEE_RIGHT;
    rows[21].cells[DIVIDER - 1] = TEE_LEFT;

    rows[7].put(2, " Name:");
    rows[8].put(2, " Addr:");
    rows[9].put(2, " City:");
    rows[10].put(2, " State:");
    rows[11].put(2, " Zip:");
    rows[11].put(19, "Country:");
    rows[12].put(2, " Phone:");
    rows[13].put(2, " Type of Disk:  ( ) 5.25   ( ) 3.5");
    rows[15].put(2, " Payment by ( ) Check/MO ( ) Visa ( ) MC");
    rows[17].put(2, " Card No:     -    -    -");
    rows[19].put(2, " Expiration Date:   /");
    rows[22].put(7, "TOLL FREE ORDERS " + std::string(MAKER_TOLL_FREE));

    rows[7].put(45, " Please put an X in the box for");
    rows[8].put(45, " each program you wish to register.");
    for (int k = 1; k <= PRODUCTS; ++k) {
        FormRow& r = rows[9 + k];
        r.put(45, "   ");
        r.put(48, order_tables.product_label[k]);
        r.put(69, dollar_text(order_tables.product_price[k]));
    }
    rows[17].put(45, " Total Registration Fee: $");
    rows[19].put(45, " Send Your Registration Form To:");
    rows[20].put(50, MAKER_NAME);
    rows[21].put(52, MAKER_STREET);
    rows[22].put(54, MAKER_PO_BOX);
    rows[23].put(50, MAKER_TOWN);

    rows[24].fill(1, 80, HORIZONTAL);
    rows[24].cells[0] = BOTTOM_LEFT;
    rows[24].cells[DIVIDER - 1] = TEE_UP;
    rows[24].cells[79] = BOTTOM_RIGHT;

    for (int r = 1; r <= 24; ++r) {
        locate(r, 1);
        print_text(rows[r].cells);
    }
}

void ORDTOTAL() {
    set_colour(0, 7);
    locate(17, 71);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%7.2f", static_cast<double>(order_state.order_total));
    print_text(buf);
}

void CLRMSG() {
    set_colour(7, 0);
    locate(22, 2);
    print_text(std::string(42, ' '));
    locate(23, 2);
    print_text(std::string(42, ' '));
}

// Texts are centred in the 42 columns of the message area; a text too long
// for it starts at the area's first column and is cut at its last.
static void message_line(int row, std::string_view text, int width) {
    int col = std::max((42 - width) / 2, 2);
    locate(row, col);
    print_text(text.substr(0, 44 - col));
}

void ORDMSG(std::string_view first, std::string_view second) {
    CLRMSG();
    set_colour(15, 0);
    message_line(22, first, static_cast<int>(first.size()));
    message_line(23, second, second.empty() ? 2 : static_cast<int>(second.size()));
    show_cursor(true);
}

void CLRSTAT() {
    set_colour(7, 0);
    locate(25, 1);
    print_text(order_tables.blank_line);
}

void order_wait() {
    set_colour(7, 0);
    locate(25, 15);
    print_text("... Please WAIT A Moment While Checking Fields ...");
}

void ORDYN() {
    for (;;) {
        Key key = read_key();
        if (key.ch == 0) continue;  // extended keys are not answers
        char c = static_cast<char>(key.ch);
        if (c == 'y' || c == 'Y') {
            order_state.yes_answer = -1;
            order_state.no_answer = 0;
            return;
        }
        if (c == 'n' || c == 'N') {
            order_state.yes_answer = 0;
            order_state.no_answer = -1;
            return;
        }
    }
}

std::string fitted_reason(std::string_view reason) {
    constexpr std::size_t room = 38;  // what fits the message area inside the frame
    std::string text(reason);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (text.size() > room) text = "..." + text.substr(text.size() - (room - 3));
    return text;
}
