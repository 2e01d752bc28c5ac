// The fee and the printed order sheet.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "ordform_fixture.h"

namespace {

// An order stored as the form stores it: every field at its length, the
// literals in place.
void stored_order(const std::vector<std::pair<int, std::string>>& values) {
    // The calls build on one another: the field table, the defaults, then the test's own values
    // over them. FMTFLDS has to follow the values, as it brings them to their length with the
    // literals in place: a card number "4111" becomes "4111-    -    -    ". ORDFRF comes last, to
    // work on the finished values.
    fresh_order_program();
    SETORDF();
    READFLDS();
    ORDDEF();
    ORDTOF();
    for (const auto& [k, v] : values) form.field_value[k] = v;
    FMTFLDS();
    ORDFRF();
}

std::vector<std::string> sheet_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Only the pair CR LF ends a line, and it is dropped. What follows the last pair is added too,
    // even if empty: "A\r\n\f" gives "A" and "\f".
    for (;;) {
        std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    lines.push_back(bytes.substr(at));  // after the last line end: the form feed
    return lines;
}

// The same order that OrderKeys types by default, so both are compared with order_sheet.prn.
// Fields 15, 17 and 20 are products 2, 4 and 7, which cost 75 + 65 + 20 = 160.
const std::vector<std::pair<int, std::string>> sample = {
    {F_NAME, "MARGARET HOLLIS"},
    {F_STREET, "418 WILLOW BEND RD"},
    {F_CITY, "CEDAR RAPIDS"},
    {F_STATE, "IA"},
    {F_ZIP, "52401"},
    {F_DISK_35, "X"},
    {F_MC, "X"},
    {F_CARD_NO, "5105-1051-0510-5100"},
    {F_CARD_EXP, "07/28"},
    {15, "X"},
    {17, "X"},
    {20, "X"},
};

std::string fixture(const std::string& name) {
    // Binary mode keeps the CR LF pairs as they are. A file that cannot be opened gives an empty
    // string and shows up as a mismatch.
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/ordform/fixtures/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(OrderSum, EveryProductAfterTheFirstCostsTenLess) {
    const struct {
        std::vector<int> products;
        float total;
        // The full prices in product order are 30, 75, 30, 75, 30, 30 and 30. The first marked
        // product pays in full whichever it is: 4 and 5 give 75 + (30 - 10) = 95.
        std::vector<float> lines;
    } cases[] = {
        {{1, 2, 3}, 115, {30, 65, 20}},
        {{}, 0, {}},
        {{2}, 75, {75}},
        {{4, 5}, 95, {75, 20}},
        {{1, 2, 3, 4, 5, 6, 7}, 240, {30, 65, 20, 65, 20, 20, 20}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> values;
        for (int p : c.products) values.push_back({F_PRODUCT_1 + p - 1, "X"});
        stored_order(values);
        ORDSUM();
        EXPECT_EQ(order_state.order_total, c.total);
        std::vector<float> lines;
        for (int k = 1; k <= PRODUCTS; ++k) {
            EXPECT_EQ(order_state.selected[k] != 0,
                      std::find(c.products.begin(), c.products.end(), k) != c.products.end());
            if (order_state.selected[k]) lines.push_back(order_state.line_price[k]);
        }
        EXPECT_EQ(lines, c.lines);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%7.2f", static_cast<double>(c.total));
        // ORDSUM also shows the total on the form; the test does not call ORDTOTAL itself.
        EXPECT_EQ(text_at(17, 71, 7), shown);
    }
}

TEST(OrderSum, MediumAndPayment) {
    const struct {
        // Without a disk box the medium is 3.5 inch, and 5.25 wins when both are marked. Of two
        // payment boxes the later one on the form decides, and card_shown is 1 when that is a
        // card.
        std::vector<int> marked;
        const char* medium;
        const char* payment;
        int card_shown;
    } cases[] = {
        {{}, "3.5 inch", "", 0},
        {{F_DISK_525}, "5.25 inch", "", 0},
        {{F_DISK_35}, "3.5 inch", "", 0},
        {{F_DISK_525, F_DISK_35}, "5.25 inch", "", 0},  // the final check lets two boxes pass
        {{F_CHECK}, "3.5 inch", "Check/Money Order", 0},
        {{F_VISA}, "3.5 inch", "VISA", 1},
        {{F_MC}, "3.5 inch", "Master Card", 1},
        {{F_CHECK, F_VISA}, "3.5 inch", "VISA", 1},
        {{F_VISA, F_MC}, "3.5 inch", "Master Card", 1},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> values;
        for (int k : c.marked) values.push_back({k, "X"});
        stored_order(values);
        ORDSUM();
        EXPECT_EQ(order_state.medium_text, c.medium);
        EXPECT_EQ(order_state.payment_text, c.payment);
        EXPECT_EQ(order_state.card_shown, c.card_shown);
    }
}

TEST(OrderSheet, WholeSheetOfOneOrder) {
    stored_order(sample);
    // ORDSUM has to run before PRTORDER, because it works out the total and the medium and payment
    // texts for the sheet.
    ORDSUM();
    PrintResult r = PRTORDER();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(printer.recorded, fixture("order_sheet.prn"));
    // The sheet holds the card number, so print_job must not keep a copy once it is printed.
    EXPECT_TRUE(print_job.empty());
}

TEST(OrderSheet, CentredLinesAndLineEnds) {
    stored_order(sample);
    ORDSUM();
    PRTORDER();
    const std::string& bytes = printer.recorded;
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\f');
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\r\n\f");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            EXPECT_EQ(bytes[i - 1], '\r') << "at byte " << i;
        }
    std::vector<std::string> lines = sheet_lines(bytes);
    EXPECT_EQ(lines.back(), "\f");
    EXPECT_EQ(lines.at(5), std::string(30, ' ') + "Registration Form");  // column 31
    const std::string centred[] = {
        std::string(MAKER_NAME),
        std::string(MAKER_STREET),
        std::string(MAKER_PO_BOX),
        std::string(MAKER_TOWN),
        std::string(MAKER_PHONE),
        "Thanks for your confidence in Velmarsh Software!",
        "Send this form to the address above and we'll send  ",
        "The enhanced versions of your software right away.  ",
        "Or Use Our Toll-Free Order Line: " + std::string(MAKER_TOLL_FREE),
    };
    for (const std::string& text : centred) {
        // Half the space left in 80 columns, less one: 48 characters get 15 blanks and start at
        // column 16. Trailing blanks count as text, so two of them move a line one column to the
        // left. A text over 78 characters would wrap the unsigned count.
        const std::size_t blanks = (80 - text.size()) / 2 - 1;
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(blanks, ' ') + text), lines.end()) << text;
    }
}

// Goes the whole way from a fresh program, so the bytes returned are one sheet even when a test
// calls this twice.
std::string printed(const std::vector<std::pair<int, std::string>>& values) {
    stored_order(values);
    ORDSUM();
    PRTORDER();
    return printer.recorded;
}

TEST(OrderSheet, NoProductPrintsNoProductLinesAndAZeroTotal) {
    std::vector<std::string> lines = sheet_lines(printed({{F_CHECK, "X"}}));
    const std::string margin(9, ' ');
    auto medium = std::find(lines.begin(), lines.end(), margin + "Medium: 3.5 inch disk.");
    // ASSERT and not EXPECT, since the checks below step on from this iterator.
    ASSERT_NE(medium, lines.end());
    EXPECT_EQ(*(medium + 1), margin + " ");
    EXPECT_EQ(*(medium + 2), margin + " ");
    EXPECT_EQ(*(medium + 3), margin + "TOTAL                 $   0.00");
    // Empty entries are skipped because find("") succeeds at position 0 of any line and would fail
    // the check.
    for (const std::string& label : order_tables.product_label)
        if (!label.empty()) {
            for (const std::string& l : lines) EXPECT_EQ(l.find(label), std::string::npos);
        }
}

TEST(OrderSheet, CheckPaymentPrintsNoCardLine) {
    const std::string margin(9, ' ');
    // A card number and an expiry are filled in on purpose: paying by check must keep them off the
    // sheet.
    std::vector<std::string> lines =
        sheet_lines(printed({{F_CHECK, "X"}, {F_CARD_NO, "4111-1111-1111-1111"}, {F_CARD_EXP, "12/28"}}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), margin + "Payment type: Check/Money Order"), lines.end());
    for (const std::string& l : lines) EXPECT_EQ(l.find("Card No."), std::string::npos);
    for (const std::string& l : lines) EXPECT_EQ(l.find("4111"), std::string::npos);

    lines = sheet_lines(printed({}));  // no payment box at all
    EXPECT_NE(std::find(lines.begin(), lines.end(), margin + "Payment type: "), lines.end());
}

TEST(OrderSheet, CardLineAsOnTheForm) {
    const std::string margin(9, ' ');
    std::vector<std::string> lines = sheet_lines(printed({{F_VISA, "X"}, {F_CARD_NO, "4111"}}));
    // Of the five blanks before "Exp." four are the empty last group of the number and one
    // separates; the empty expiry still prints its slash.
    EXPECT_NE(std::find(lines.begin(), lines.end(), margin + "Card No. 4111-    -    -     Exp.   /  "), lines.end());
}

TEST(OrderSheet, AddressLineJoinsTheTextsWithoutTheirTrailingBlanks) {
    std::vector<std::string> lines =
        sheet_lines(printed({{F_CITY, "BRAINTREE"}, {F_STATE, "MA"}, {F_ZIP, "02184"}, {F_COUNTRY, "UNITED STATES"}}));
    // The 9 letters are stored with 25 trailing blanks, so the next check really shows them
    // removed before the comma.
    EXPECT_EQ(form.field_value[F_CITY].size(), 34u);
    EXPECT_EQ(lines.at(18), std::string(9, ' ') + "BRAINTREE, MA 02184 UNITED STATES");
}

TEST(OrderSheet, AmountsAsTwoBlanksDollarAndFourDigits) {
    EXPECT_EQ(amount_text(30), "  $  30.00");
    EXPECT_EQ(amount_text(0), "  $   0.00");
    EXPECT_EQ(amount_text(240), "  $ 240.00");
    // Seven characters follow the "$", and 1234.50 fills them with no blank left.
    EXPECT_EQ(amount_text(1234.5f), "  $1234.50");
}

}  // namespace
