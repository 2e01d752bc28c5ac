// The order program from start to end: the form, its questions, printing,
// a printer that fails, and where the card details go.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ordform_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/ordform/fixtures/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The LPT1 setting for one test.
struct Lpt1Setting {
    explicit Lpt1Setting(const std::string& value) {
        if (const char* old = std::getenv("LPT1")) previous = old, had = true;
        ::setenv("LPT1", value.c_str(), 1);
    }
    ~Lpt1Setting() {
        if (had)
            ::setenv("LPT1", previous.c_str(), 1);
        else
            ::unsetenv("LPT1");
    }
    std::string previous;
    bool had = false;
};

const char* const CORRECT = "Is This Correct? (Y/N)";
const char* const FIX = "Fix It Now? (Y/N)";
const char* const PRINT = "Print The Registration Form? (Y/N)";
const char* const ON_LINE = "Be Sure Printer Is On Line.";
const char* const PRINTED = "Registration Form Printed!";
const char* const EXIT = "Exit From Registration Form? (Y/N)";

TEST(OrderProgram, OneOrderTypedPrintedAndExit) {
    fresh_order_program();
    OrderKeys{}.queue();
    queue_print_and_exit();
    OrderRun run = run_order_program();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(printer.recorded, fixture("order_sheet.prn"));

    // The questions in their order, each with the cursor after the second row's text.
    int at = 0;
    for (const char* q : {CORRECT, PRINT, ON_LINE, PRINTED, EXIT}) {
        int next = run.find(q, at);
        ASSERT_GE(next, at) << q;
        EXPECT_TRUE(run.waits[next].cursor_visible);
        EXPECT_EQ(run.waits[next].row, 23);
        at = next + 1;
    }
    EXPECT_EQ(static_cast<std::size_t>(at), run.waits.size());
    const Wait& printed = run.waits[run.find(PRINTED)];
    EXPECT_NE(printed.row23.find("Print Another Copy? (Y/N)"), std::string::npos);
    EXPECT_NE(run.waits[run.find(ON_LINE)].row23.find("Strike Any Key to Print."), std::string::npos);
    EXPECT_EQ(run.waits[run.find(CORRECT)].total, " 160.00");
    EXPECT_EQ(run.waits[run.find(CORRECT)].row25, std::string(80, ' '));

    // Ended: a blank screen with the cursor hidden at the top left.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(text_at(r, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(console.cursor_visible);
    EXPECT_EQ(console.row, 1);
    EXPECT_EQ(console.col, 1);
}

TEST(OrderProgram, TotalShownAfterTheForm) {
    const struct {
        const char* products;
        const char* total;
    } cases[] = {{"XXX    ", " 115.00"}, {"       ", "   0.00"}, {"      X", "  30.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.products);
        fresh_order_program();
        OrderKeys keys;
        keys.products = c.products;
        keys.queue();
        OrderRun run = run_order_program();
        const int at = run.find(CORRECT);
        ASSERT_GE(at, 0);
        EXPECT_EQ(run.waits[at].total, c.total);
        EXPECT_EQ(text_at(17, 70, 9), std::string("$") + c.total + " ");
        for (int col = 71; col <= 77; ++col) EXPECT_EQ(attr_at(17, col), 0x70);
    }
}

// The first wait of the form: field 1 with the defaults shown.
TEST(OrderProgram, FormStartsOnTheNameWithTheDefaults) {
    fresh_order_program();
    OrderRun run = run_order_program();
    ASSERT_EQ(run.waits.size(), 1u);
    EXPECT_EQ(run.waits[0].field, 1);
    EXPECT_EQ(run.waits[0].row, 7);
    EXPECT_EQ(run.waits[0].col, 9);
    EXPECT_EQ(text_at(11, 28, 14), "USA           ");
    EXPECT_EQ(text_at(17, 12, 19), "    -    -    -    ");
    EXPECT_EQ(text_at(19, 20, 5), "  /  ");
    EXPECT_EQ(text_at(17, 71, 7), "   0.00");
    EXPECT_EQ(text_at(2, 20, 35), "Velmarsh Software Registration Form");
    EXPECT_EQ(run.waits[0].row25, std::string(80, ' '));
}

// Going back to the form keeps the entries; unmarking the card payment
// there drops the card line from the sheet.
TEST(OrderProgram, FixItNowKeepsTheEntries) {
    fresh_order_program();
    OrderKeys keys;
    keys.boxes_payment = " X ";  // VISA
    keys.card = "4111111111111111";
    keys.queue();
    script_type("NY");  // not correct, fix it now
    enter_to(1, 10);
    script_type(" ");  // VISA unmarked, on to field 11
    script_key(ESC);   // leaving field 11: no card due now
    script_type("YY N");
    script_type("Y");
    OrderRun run = run_order_program();
    ASSERT_TRUE(run.ended);
    const int fix = run.find(FIX);
    ASSERT_GE(fix, 0);
    const Wait& back = run.waits.at(fix + 1);
    EXPECT_EQ(back.field, 1);
    EXPECT_EQ(order_state.card_due, 0);
    const std::string& sheet = printer.recorded;
    EXPECT_NE(sheet.find("MARGARET HOLLIS"), std::string::npos);
    EXPECT_NE(sheet.find("Payment type: \r\n"), std::string::npos);
    EXPECT_EQ(sheet.find("Card No."), std::string::npos);
    EXPECT_EQ(sheet.find("4111"), std::string::npos);
}

TEST(OrderProgram, AnswersThatLeadBackToTheFormOrOut) {
    // Not correct, no fixing: the exit question; no exit: the form again,
    // its entries kept; ESC, correct, no print: the exit question; exit.
    fresh_order_program();
    OrderKeys{}.queue();
    script_type("NN");
    script_type("N");
    script_key(ESC);
    script_type("YN");
    script_type("Y");
    OrderRun run = run_order_program();
    ASSERT_TRUE(run.ended);
    const int exit1 = run.find(EXIT);
    ASSERT_GE(exit1, 0);
    EXPECT_EQ(run.waits.at(exit1 + 1).field, 1);
    EXPECT_EQ(form.field_value[F_NAME].substr(0, 15), "MARGARET HOLLIS");
    const int correct2 = run.find(CORRECT, exit1 + 1);
    ASSERT_GE(correct2, 0);
    EXPECT_GE(run.find(EXIT, correct2 + 1), 0);
    EXPECT_TRUE(printer.recorded.empty());
}

TEST(OrderProgram, AnotherCopyPrintsTheSheetAgain) {
    fresh_order_program();
    OrderKeys{}.queue();
    script_type("YY Y");  // correct, print, a key, another copy
    script_type("Y N");   // print, a key, no further copy
    script_type("Y");     // exit
    OrderRun run = run_order_program();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(printer.recorded, fixture("order_sheet.prn") + fixture("order_sheet.prn"));
}

TEST(OrderProgram, FailingPrinterIsReportedAndTheProgramGoesOn) {
    fresh_order_program();
    printer.fail_reason = "LPT1.PRN: Permission denied";
    OrderKeys{}.queue();
    script_type("YY ");  // correct, print, a key: the print fails
    script_type("N");    // not again
    script_type("Y");    // exit
    OrderRun run = run_order_program();
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.shown(PRINTED));
    const int failed = run.find("LPT1.PRN: Permission denied");
    ASSERT_GE(failed, 0);
    const Wait& w = run.waits[failed];
    EXPECT_EQ(w.row22.substr(1, 42), std::string(5, ' ') + "LPT1.PRN: Permission denied" + std::string(10, ' '));
    EXPECT_NE(w.row23.find("NOT Printed. Try Again? (Y/N)"), std::string::npos);
    EXPECT_GE(run.find(EXIT, failed + 1), failed + 1);
    EXPECT_TRUE(printer.recorded.empty());
    EXPECT_NE(std::find(speaker.log.begin(), speaker.log.end(), Tone{0, 0}), speaker.log.end());
}

TEST(OrderProgram, FailingPrinterTriedAgainPrints) {
    fresh_order_program();
    printer.fail_reason = "lp: lp not found";
    OrderKeys{}.queue();
    script_type("YY ");  // the print fails
    script_type("Y ");   // try again, a key: now it prints
    script_type("N");
    script_type("Y");
    OrderRun run = run_order_program([](const Wait& w) {
        if (w.row23.find("NOT Printed.") != std::string::npos) printer.fail_reason.clear();
    });
    ASSERT_TRUE(run.ended);
    const int failed = run.find("lp: lp not found");
    ASSERT_GE(failed, 0);
    EXPECT_EQ(run.find(PRINTED), run.find(ON_LINE, failed) + 1);
    EXPECT_EQ(printer.recorded, fixture("order_sheet.prn"));
}

TEST(OrderProgram, UnwritablePrinterFileIsReported) {
    ScratchFolder scratch;
    fs::create_directory("LPT1.PRN");  // the default destination cannot be written
    fresh_order_program();
    printer.record_only = false;
    Lpt1Setting default_destination("");
    OrderKeys{}.queue();
    script_type("YY NY");
    OrderRun run = run_order_program();
    ASSERT_TRUE(run.ended);
    const int failed = run.find("NOT Printed. Try Again? (Y/N)");
    ASSERT_GE(failed, 0);
    EXPECT_NE(run.waits[failed].row22.find("LPT1.PRN: Is a directory"), std::string::npos);
    EXPECT_FALSE(run.shown(PRINTED));
}

TEST(OrderProgram, LongPrinterReasonsFitTheMessageArea) {
    EXPECT_EQ(fitted_reason("LPT1.PRN: Permission denied"), "LPT1.PRN: Permission denied");
    const std::string long_reason = "/home/someone/printers/office/LPT1.PRN: No such file or directory";
    const std::string fitted = fitted_reason(long_reason);
    EXPECT_EQ(fitted.size(), 38u);
    EXPECT_EQ(fitted, "..." + long_reason.substr(long_reason.size() - 35));
    EXPECT_EQ(fitted_reason("lp: error\non two lines"), "lp: error on two lines");
}

// The card number and expiry go to the printer and nowhere else: no file
// but the printer's, nothing on standard error.
TEST(OrderProgram, CardDetailsOnlyOnThePrintedSheet) {
    ScratchFolder scratch;
    const std::string out = scratch.path + "/printer.out";
    Lpt1Setting lpt1(out);
    fresh_order_program();
    printer.record_only = false;
    OrderKeys{}.queue();
    queue_print_and_exit();
    testing::internal::CaptureStderr();
    OrderRun run = run_order_program();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(read_file(out), fixture("order_sheet.prn"));
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const char* const secrets[] = {"5105", "07/28", "0728"};
    for (const char* s : secrets) EXPECT_EQ(err.find(s), std::string::npos) << s;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    EXPECT_EQ(files, std::vector<std::string>{out});
    EXPECT_TRUE(print_job.empty());
}

}  // namespace
