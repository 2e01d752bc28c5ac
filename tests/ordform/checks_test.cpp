// The order checks after each field: one disk type, one payment type, a
// VISA/MC number and a card expiry.
#include "ordform_fixture.h"

namespace {

// The order form set up with its defaults, as the editor shows it.
void order_form_with_defaults() {
    fresh_order_program();
    SETORDF();
    READFLDS();
    ORDDEF();
    ORDTOF();
    FMTFLDS();
}

struct CheckCase {
    const char* what;
    int16_t left;  // the field just left
    std::vector<std::pair<int, std::string>> values;
    float card_due;     // before the check
    const char* first;  // message shown, or nullptr
    const char* second;
    int16_t field_after;  // cur_field after the check
    float card_due_after;
};

const char* const DISK = "Check only One Disk Type.";
const char* const PAYMENT = "Check Only One Payment Type.";
const char* const CARD = "Not a Valid VISA/MC Number";
const char* const EXPIRY = "Invalid Expiration Date";
const char* const STRIKE = "Strike Any Key To Continue.";
const char* const STRIKE_CARD = "Strike Any Key to Continue";
const char* const PRESS = "Press Any Key to Continue";

const CheckCase check_cases[] = {
    {"both disk boxes", 8, {{7, "X"}, {8, "X"}}, 0, DISK, STRIKE, 7, 0},
    {"any character marks a box", 8, {{7, "."}, {8, "N"}}, 0, DISK, STRIKE, 7, 0},
    {"one disk box", 8, {{8, "X"}}, 0, nullptr, nullptr, 9, 0},
    {"disk boxes are checked only when leaving field 8", 7, {{7, "X"}, {8, "X"}}, 0, nullptr, nullptr, 8, 0},
    {"two payment boxes", 11, {{9, "X"}, {11, "X"}}, 0, PAYMENT, STRIKE, 9, 0},
    {"two payment boxes leave the card flag", 11, {{10, "X"}, {11, "X"}}, 1, PAYMENT, STRIKE, 9, 1},
    {"VISA", 11, {{10, "X"}}, 0, nullptr, nullptr, 12, 1},
    {"Master Card", 11, {{11, "X"}}, 0, nullptr, nullptr, 12, 1},
    {"check or money order", 11, {{9, "X"}}, 1, nullptr, nullptr, 12, 0},
    {"no payment box", 11, {}, 1, nullptr, nullptr, 12, 0},
    {"card number starting with 3", 12, {{12, "3111-1111-1111-1111"}}, 1, CARD, STRIKE_CARD, 10, 1},
    {"card number not typed", 12, {{12, "    -    -    -    "}}, 1, CARD, STRIKE_CARD, 10, 1},
    {"card number starting with 4", 12, {{12, "4111-1111-1111-1111"}}, 1, nullptr, nullptr, 13, 1},
    {"card number starting with 5", 12, {{12, "5500-0000-0000-0004"}}, 1, nullptr, nullptr, 13, 1},
    {"card number without a card payment", 12, {{12, "3111-1111-1111-1111"}}, 0, nullptr, nullptr, 13, 0},
    {"month 13", 13, {{13, "13/95"}}, 1, EXPIRY, PRESS, 10, 1},
    {"month 00", 13, {{13, "00/95"}}, 1, EXPIRY, PRESS, 10, 1},
    {"year 1990", 13, {{13, "12/90"}}, 1, EXPIRY, PRESS, 10, 1},
    {"year 1980", 13, {{13, "01/80"}}, 1, EXPIRY, PRESS, 10, 1},
    {"year 1991", 13, {{13, "12/91"}}, 1, nullptr, nullptr, 14, 1},
    {"year 2028", 13, {{13, "12/28"}}, 1, nullptr, nullptr, 14, 1},
    {"year 2079", 13, {{13, "01/79"}}, 1, nullptr, nullptr, 14, 1},
    {"expiry not typed", 13, {{13, "  /  "}}, 1, EXPIRY, PRESS, 10, 1},
    {"year not typed", 13, {{13, "12/  "}}, 1, EXPIRY, PRESS, 10, 1},
    {"year typed in part", 13, {{13, "12/ 5"}}, 1, EXPIRY, PRESS, 10, 1},
    {"expiry without a card payment", 13, {{13, "13/90"}}, 0, nullptr, nullptr, 14, 0},
};

TEST(OrderChecks, AfterLeavingAField) {
    for (const CheckCase& c : check_cases) {
        SCOPED_TRACE(c.what);
        order_form_with_defaults();
        for (const auto& [k, v] : c.values) form.field_value[k] = v;
        order_state.card_due = c.card_due;
        editor.prev_field = c.left;
        editor.cur_field = static_cast<int16_t>(c.left + 1);
        std::string row22, row23;
        script.on_wait = [&] {
            row22 = text_at(22, 2, 42);
            row23 = text_at(23, 2, 42);
        };
        script_key(' ');
        ORDCHECK();
        script.on_wait = nullptr;
        if (c.first) {
            EXPECT_EQ(script.reads, 1);
            const int len1 = static_cast<int>(std::string(c.first).size());
            const int len2 = static_cast<int>(std::string(c.second).size());
            EXPECT_EQ(row22, std::string((42 - len1) / 2 - 2, ' ') + c.first +
                                 std::string(42 - ((42 - len1) / 2 - 2) - len1, ' '));
            EXPECT_EQ(row23.substr((42 - len2) / 2 - 2, len2), c.second);
            EXPECT_EQ(text_at(22, 2, 42), std::string(42, ' '));  // cleared after the key
            EXPECT_EQ(text_at(23, 2, 42), std::string(42, ' '));
        } else {
            EXPECT_EQ(script.reads, 0);
        }
        EXPECT_EQ(editor.cur_field, c.field_after);
        EXPECT_EQ(order_state.card_due, c.card_due_after);
    }
}

// The position of a field's first editable cell, where the editor puts the cursor.
std::pair<int, int> field_start(int k) {
    int p = 1;
    while (!is_placeholder(form.picture[k][p - 1])) ++p;
    return {form.row[k], form.column[k] + p - 1};
}

TEST(OrderChecksInTheForm, BothDiskBoxesSendTheCursorBackToTheFirst) {
    fresh_order_program();
    enter_to(1, 7);
    script_type("XX");  // each box moves on when typed
    script_key(' ');    // the message's key
    OrderRun run = run_order_program();
    ASSERT_FALSE(run.ended);
    const int at = run.find("Check only One Disk Type.");
    ASSERT_GE(at, 0);
    EXPECT_NE(run.waits[at].row23.find("Strike Any Key To Continue."), std::string::npos);
    ASSERT_EQ(run.waits.size(), static_cast<std::size_t>(at + 2));
    const Wait& next = run.waits.back();
    EXPECT_EQ(next.field, 7);
    EXPECT_EQ(std::make_pair(next.row, next.col), field_start(7));
    EXPECT_EQ(next.row22.substr(1, 42), std::string(42, ' '));
}

TEST(OrderChecksInTheForm, VisaNumberMustStartWith4Or5) {
    fresh_order_program();
    enter_to(1, 10);
    script_type("X");   // VISA, on to field 11
    script_key(ENTER);  // leaving field 11: a card is due
    script_type("3111111111111111");
    script_key(' ');  // the message's key: back to field 10
    script_key(ENTER);
    script_key(ENTER);
    script_type("4111111111111111");
    OrderRun run = run_order_program();
    const int at = run.find("Not a Valid VISA/MC Number");
    ASSERT_GE(at, 0);
    EXPECT_NE(run.waits[at].row23.find("Strike Any Key to Continue"), std::string::npos);
    const Wait& next = run.waits.at(at + 1);
    EXPECT_EQ(next.field, 10);
    EXPECT_EQ(std::make_pair(next.row, next.col), field_start(10));
    EXPECT_EQ(run.find("Not a Valid VISA/MC Number", at + 1), -1);  // the 4 passes
    EXPECT_EQ(run.waits.back().field, 13);
    EXPECT_EQ(form.field_value[12], "4111-1111-1111-1111");
}

TEST(OrderChecksInTheForm, CheckPaymentChecksNoCard) {
    fresh_order_program();
    enter_to(1, 9);
    script_type("X");  // check or money order
    script_key(ENTER);
    script_key(ENTER);  // leaving field 11: no card due
    script_type("3111111111111111");
    script_type("1390");
    OrderRun run = run_order_program();
    for (const Wait& w : run.waits) EXPECT_NE(w.row22.find("TOLL FREE ORDERS"), std::string::npos);  // no message
    EXPECT_EQ(run.waits.back().field, 14);
    EXPECT_EQ(order_state.card_due, 0);
}

TEST(OrderChecksInTheForm, ExpiryWithACardPayment) {
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"1395", false}, {"1290", false}, {"1291", true}, {"1228", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fresh_order_program();
        enter_to(1, 11);
        script_type("X");  // Master Card, leaving field 11
        script_type("5500000000000004");
        script_type(c.typed);
        if (!c.accepted) script_key(' ');  // the message's key
        OrderRun run = run_order_program();
        const int at = run.find("Invalid Expiration Date");
        if (c.accepted) {
            EXPECT_EQ(at, -1);
            EXPECT_EQ(run.waits.back().field, 14);
        } else {
            ASSERT_GE(at, 0);
            EXPECT_NE(run.waits[at].row23.find("Press Any Key to Continue"), std::string::npos);
            EXPECT_EQ(run.waits.at(at + 1).field, 10);
        }
    }
}

// Leaving a checked field with ESC still shows its message; the final check
// shows it once more and sends the cursor back to the form.
// ESC on a field whose check fails: its message once (not again from the
// final check), then the form at the check's field.
TEST(OrderChecksInTheForm, EscOnAFailingFieldShowsItsMessageOnce) {
    fresh_order_program();
    enter_to(1, 11);
    script_type("X");
    script_type("3111111111111111");  // refused: back to field 10
    script_key(' ');
    script_key(ENTER);
    script_key(ENTER);  // field 12 again, card still due
    script_key(ESC);    // leaving field 12 with ESC
    script_key(' ');
    OrderRun run = run_order_program();
    const int first = run.find("Not a Valid VISA/MC Number");
    ASSERT_GE(first, 0);
    const int second = run.find("Not a Valid VISA/MC Number", first + 1);
    ASSERT_GE(second, 0);
    EXPECT_EQ(run.find("Not a Valid VISA/MC Number", second + 1), -1);
    EXPECT_EQ(run.find("Is This Correct? (Y/N)"), -1);
    ASSERT_EQ(run.waits.size(), static_cast<std::size_t>(second + 2));
    EXPECT_EQ(run.waits.back().field, 10);
    EXPECT_EQ(std::make_pair(run.waits.back().row, run.waits.back().col), field_start(10));
    EXPECT_EQ(run.waits.back().row25, std::string(80, ' '));
}

// Both disk boxes marked, the cursor in the second box, ESC: the message
// once, and the form at the first box.
TEST(OrderChecksInTheForm, TheFinalCheckDoesNotRepeatTheMessageOfTheFieldLeft) {
    fresh_order_program();
    for (int i = 0; i < 7; ++i) script_key(ENTER);
    script_type("X");  // field 8 marked, the cursor in field 9
    script_ext(scan::UP);
    script_ext(scan::UP);
    script_type("X");  // field 7 marked, the cursor in field 8
    script_key(ESC);
    script_key(' ');
    OrderRun run = run_order_program();
    const int first = run.find("Check only One Disk Type.");
    ASSERT_GE(first, 0);
    EXPECT_EQ(run.find("Check only One Disk Type.", first + 1), -1);
    EXPECT_EQ(run.waits.back().field, 7);
    EXPECT_EQ(run.waits.back().row25, std::string(80, ' '));
}

// The final check repeats every order check, whatever fields were left:
// the first that fails shows its message and sends the cursor to its field.
TEST(OrderChecks, RepeatedInTheFinalCheck) {
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> values;
        float card_due;  // as the checks on leaving fields left it
        const char* first;
        const char* second;
        int16_t field_after;
    } cases[] = {
        {"two disk boxes", {{7, "X"}, {8, "X"}}, 0, DISK, STRIKE, 7},
        {"two payment boxes", {{9, "X"}, {10, "X"}}, 0, PAYMENT, STRIKE, 9},
        {"VISA whose number was never checked",
         {{10, "X"}, {12, "3111-1111-1111-1111"}, {13, "12/28"}},
         0,
         CARD,
         STRIKE_CARD,
         10},
        {"Master Card whose expiry was never checked",
         {{11, "X"}, {12, "5500-0000-0000-0004"}, {13, "13/95"}},
         0,
         EXPIRY,
         PRESS,
         10},
        {"disks first", {{7, "X"}, {8, "X"}, {10, "X"}}, 1, DISK, STRIKE, 7},
        {"VISA in order", {{8, "X"}, {10, "X"}, {12, "4111-1111-1111-1111"}, {13, "12/28"}}, 0, nullptr, nullptr, 0},
        {"check: no card checks", {{9, "X"}, {12, "3111-1111-1111-1111"}, {13, "13/95"}}, 1, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        order_form_with_defaults();
        for (const auto& [k, v] : c.values) form.field_value[k] = v;
        order_state.card_due = c.card_due;
        editor.exit_flag = 1;
        editor.cur_field = 5;
        std::string row22, row23, row25;
        script.on_wait = [&] {
            row22 = text_at(22, 2, 42);
            row23 = text_at(23, 2, 42);
            row25 = text_at(25, 1, 80);
        };
        script_key(' ');
        order_final_check();
        script.on_wait = nullptr;
        if (c.first) {
            EXPECT_EQ(script.reads, 1);
            EXPECT_NE(row22.find(c.first), std::string::npos) << row22;
            EXPECT_NE(row23.find(c.second), std::string::npos) << row23;
            EXPECT_NE(row25.find("... Please WAIT A Moment While Checking Fields ..."), std::string::npos);
            EXPECT_EQ(editor.cur_field, c.field_after);
            EXPECT_EQ(editor.exit_flag, 0) << "back to the form";
        } else {
            EXPECT_EQ(script.reads, 0);
            EXPECT_EQ(editor.cur_field, 5);
            EXPECT_EQ(editor.exit_flag, 1);
        }
    }
}

}  // namespace
