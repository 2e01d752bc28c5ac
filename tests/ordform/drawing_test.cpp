// The order form's background, the message area, the fee display and the
// one-key answers.
#include "ordform_fixture.h"

namespace {

// 0xCD is the double horizontal line of code page 437. A negative n becomes a huge size_t in the
// cast, and std::string then throws std::length_error.
std::string line(int n) {
    return std::string(static_cast<std::size_t>(n), '\xCD');
}
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}
const std::string V = "\xBA";

// A left-panel text (columns 2-43) and a right-panel text (45-79) between the frame lines.
std::string panels(const std::string& left, const std::string& right) {
    // The parts add up to 80 columns: 1 + 42 + 1 + 35 + 1. A left text over 42 characters or a
    // right one over 35 gives blanks() a negative count, which throws and fails the test instead
    // of shifting the row.
    return V + left + blanks(42 - static_cast<int>(left.size())) + V + right +
           blanks(35 - static_cast<int>(right.size())) + V;
}

class DrawOrderForm : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_order_program();
        DRAWORD();
    }
};

TEST_F(DrawOrderForm, FrameRowsAndJunctions) {
    EXPECT_EQ(row_text(1), "\xC9" + line(78) + "\xBB");
    EXPECT_EQ(row_text(2), V + blanks(18) + "Velmarsh Software Registration Form" + blanks(25) + V);
    EXPECT_EQ(row_text(3), "\xCC" + line(78) + "\xB9");
    EXPECT_EQ(row_text(4),
              V + " To register your software, please fill in the form below. When you're" + blanks(8) + V);
    EXPECT_EQ(row_text(5),
              V + " finished, hit ESC to PRINT your registration form or return to the menu." + blanks(5) + V);
    EXPECT_EQ(row_text(6), "\xCC" + line(42) + "\xCB" + line(35) + "\xB9");
    EXPECT_EQ(row_text(7), panels(" Name:", " Please put an X in the box for"));
    EXPECT_EQ(row_text(8), panels(" Addr:", " each program you wish to register."));
    // Written out because panels() puts a plain bar at column 44, while here the rule across the
    // right panel joins the divider.
    EXPECT_EQ(row_text(9), V + " City:" + blanks(36) + "\xCC" + line(35) + "\xB9");
    EXPECT_EQ(row_text(10), panels(" State:", "   Kestrel 2.0          $30"));
    EXPECT_EQ(row_text(11), panels(" Zip:" + blanks(12) + "Country:", "   Kestrel Pro          $75"));
    EXPECT_EQ(row_text(12), panels(" Phone:", "   Tamarind 2.0         $30"));
    EXPECT_EQ(row_text(13), panels(" Type of Disk:  ( ) 5.25   ( ) 3.5", "   Tamarind Pro         $75"));
    EXPECT_EQ(row_text(14), panels("", "   Quillon              $30"));
    EXPECT_EQ(row_text(15), panels(" Payment by ( ) Check/MO ( ) Visa ( ) MC", "   Sextant Stats        $30"));
    EXPECT_EQ(row_text(16), panels("", "   Card Parlor          $30"));
    EXPECT_EQ(row_text(17), panels(" Card No:     -    -    -", " Total Registration Fee: $"));
    EXPECT_EQ(row_text(18), V + blanks(42) + "\xCC" + line(35) + "\xB9");
    EXPECT_EQ(row_text(19), panels(" Expiration Date:   /", " Send Your Registration Form To:"));
    EXPECT_EQ(row_text(20), panels("", "     Velmarsh Software"));
    EXPECT_EQ(row_text(21), "\xCC" + line(42) + "\xB9" + "       2217 Quarry Hill Road" + blanks(7) + V);
    EXPECT_EQ(row_text(22), panels("     TOLL FREE ORDERS 1-800-555-0175", "         P.O. Box 5150"));
    EXPECT_EQ(row_text(23), panels("", "     Ashbury Falls, OR 97999"));
    EXPECT_EQ(row_text(24), "\xC8" + line(42) + "\xCA" + line(35) + "\xBC");
}

TEST_F(DrawOrderForm, AllInBrightWhiteOnBlackWithTheCursorHidden) {
    // 24 rows, not 25: the bottom frame line is row 24. ASSERT stops at the first wrong cell
    // instead of reporting up to 1920 of them.
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(attr_at(r, c), 0x0F) << "row " << r << " column " << c;
    EXPECT_FALSE(console.cursor_visible);
    EXPECT_EQ(console.border, 0);
}

// Every field of the order table stands where the form leaves room for it:
// its literals over the same literals of the background, its editable
// positions on blanks, the boxes inside "( )" or beside their product.
TEST_F(DrawOrderForm, EveryFieldFallsInItsPlace) {
    SETORDF();
    READFLDS();
    for (int k = 1; k <= ORDER_FIELDS; ++k) {
        SCOPED_TRACE("field " + std::to_string(k));
        const int row = form.row[k], col = form.column[k];
        for (int p = 1; p <= form.length[k]; ++p) {
            // Fields and positions count from 1, the picture string from 0, hence p - 1. Position
            // 5 of a field at column 12 stands at column 16.
            const char pic = form.picture[k][p - 1];
            const char under = static_cast<char>(cell_at(row, col + p - 1).ch);
            if (is_placeholder(pic))
                EXPECT_EQ(under, ' ') << "position " << p;
            else
                EXPECT_EQ(under, pic) << "position " << p;
        }
        // The last column covered must stay left of the divider (44) for left-panel fields and
        // left of the frame (80) otherwise: 19 positions from column 12 end at 30.
        EXPECT_LT(col + form.length[k] - 1, row >= 7 && col < 44 ? 44 : 80);
        // The disk and payment boxes have consecutive field numbers, so a range test picks them.
        // The field is the cell between the brackets, so the text is read from one column before
        // it.
        if (k >= F_DISK_525 && k <= F_MC) {
            EXPECT_EQ(text_at(row, col - 1, 3), "( )");
        }
        // Products are the last fields of the table: field 14 is product 1 on row 10, field 20 is
        // product 7 on row 16.
        if (k >= F_PRODUCT_1) {
            const int product = k - F_PRODUCT_1 + 1;
            EXPECT_EQ(row, 9 + product);
            EXPECT_EQ(col, 46);
            EXPECT_EQ(text_at(row, 48, static_cast<int>(order_tables.product_label[product].size())),
                      order_tables.product_label[product]);
        }
    }
    EXPECT_EQ(text_at(17, 70, 8), "$       ");  // the fee goes after the "$"
}

TEST(OrderFee, ShownAtRow17Column71InBlackOnWhite) {
    fresh_order_program();
    const struct {
        float total;
        const char* shown;
    } cases[] = {{0, "   0.00"}, {115, " 115.00"}, {240, " 240.00"}};
    for (const auto& c : cases) {
        order_state.order_total = c.total;
        // DRAWORD is not called, so ORDTOTAL is seen by itself. The amount is right-aligned in
        // seven columns, 71-77, so a new one covers the one before.
        ORDTOTAL();
        EXPECT_EQ(text_at(17, 71, 7), c.shown);
        for (int col = 71; col <= 77; ++col) EXPECT_EQ(attr_at(17, col), 0x70);
        EXPECT_EQ(text_at(17, 78, 1), " ");
    }
}

TEST(OrderMessages, CentredInTheMessageArea) {
    fresh_order_program();
    DRAWORD();
    // The start column is (42 - length) / 2 rounded down: 25 characters give 8, 27 give 7. The
    // area begins at column 2, which leaves 6 and 5 blanks before the texts.
    ORDMSG("Check only One Disk Type.", "Strike Any Key To Continue.");  // 25 and 27 characters
    EXPECT_EQ(text_at(22, 2, 42), blanks(6) + "Check only One Disk Type." + blanks(11));
    EXPECT_EQ(text_at(23, 2, 42), blanks(5) + "Strike Any Key To Continue." + blanks(10));
    EXPECT_EQ(attr_at(22, 8), 0x0F);
    EXPECT_EQ(attr_at(22, 7), 0x07);  // cleared in grey on black first
    EXPECT_TRUE(console.cursor_visible);
    EXPECT_EQ(console.row, 23);
    EXPECT_EQ(console.col, 7 + 27);

    ORDMSG("Is This Correct? (Y/N)", " ");  // 22 characters: column 10; one blank: column 20
    // There is no CLRMSG between the two messages. The old text started at column 8, so its first
    // two characters would still show if ORDMSG did not clear the area.
    EXPECT_EQ(text_at(22, 2, 42), blanks(8) + "Is This Correct? (Y/N)" + blanks(12));
    EXPECT_EQ(console.row, 23);
    EXPECT_EQ(console.col, 21);
    ORDMSG("Fix It Now? (Y/N)", "");  // an empty second text counts as two wide
    // Taken as two wide, the text starts at (42 - 2) / 2 = 20, and with nothing printed the cursor
    // stays there.
    EXPECT_EQ(console.col, 20);

    // The frame and the divider survive a text too long for the area.
    ORDMSG(std::string(50, 'W'), std::string(45, 'W'));
    // Columns 1 to 44 take in both bars, so the comparison covers the frame as well as the cut
    // from 50 characters to 42.
    EXPECT_EQ(text_at(22, 1, 44), V + std::string(42, 'W') + V);
    EXPECT_EQ(text_at(23, 1, 44), V + std::string(42, 'W') + V);

    CLRMSG();
    EXPECT_EQ(text_at(22, 1, 44), V + blanks(42) + V);
    EXPECT_EQ(text_at(23, 1, 44), V + blanks(42) + V);
    EXPECT_EQ(attr_at(22, 2), 0x07);
}

TEST(OrderMessages, StatusRowClearedAndWaitingMessage) {
    fresh_order_program();
    set_colour(0, 7);
    locate(25, 1);
    print_text(std::string(80, 'x'));
    order_wait();
    EXPECT_EQ(text_at(25, 15, 50), "... Please WAIT A Moment While Checking Fields ...");
    EXPECT_EQ(attr_at(25, 15), 0x07);
    CLRSTAT();
    // CLRSTAT blanks columns 1-78; the x's in the last two stay, so text put there would not be
    // cleared.
    EXPECT_EQ(text_at(25, 1, 80), blanks(78) + "xx");
    EXPECT_EQ(attr_at(25, 1), 0x07);
}

TEST(OrderAnswers, OnlyYOrNInEitherCaseCount) {
    const struct {
        std::vector<Key> keys;
        float yes, no;
        // The number of keys ORDYN takes before it returns. In the last case the blank is skipped
        // and Y answers, so N stays queued and the count is 2.
        long reads;
    } cases[] = {
        {{{'y', 0}}, -1, 0, 1},
        {{{'N', 0}}, 0, -1, 1},
        {{{'x', 0}, {0, scan::F1}, {0, 21 /* Alt-Y */}, {13, 0}, {'n', 0}}, 0, -1, 5},
        {{{' ', 0}, {'Y', 0}, {'N', 0}}, -1, 0, 2},
    };
    for (const auto& c : cases) {
        // A fresh program per case keeps the answers, the read count and leftover keys of the case
        // before out of this one.
        fresh_order_program();
        for (Key k : c.keys) script_key(k.ch, k.scan);
        ORDYN();
        EXPECT_EQ(order_state.yes_answer, c.yes);
        EXPECT_EQ(order_state.no_answer, c.no);
        EXPECT_EQ(script.reads, c.reads);
        EXPECT_EQ(text_at(1, 1, 80), blanks(80));  // the key is not shown
    }
}

}  // namespace
