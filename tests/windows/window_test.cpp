/*
 * Drives the window routines against a patterned screen and compares characters, attributes and
 * the bookkeeping in wm with what is expected. OPENWIND draws a window, saves what lies under it
 * and makes it the active one; PRINTW, LINEW and COLRWIND then work on that active window, USEWIND
 * switches back to an earlier one, and CLOSWIND puts the saved cells back. The style number packs
 * three choices: the units give the frame, the tens the shadow position, and 100 adds a title bar.
 * Misuse ends in an error box and a fatal message, which fatal_of hands to the test.
 */
#include "windows/window.h"

#include <gtest/gtest.h>

#include "grid.h"
#include "platform/speaker.h"
#include "test_support.h"
#include "windows/picklist.h"

namespace {

// Maps the letters of the expected attribute strings to attributes: "." is untouched background, W
// the window, s its shadow, F the error box and H a highlighted character.
const Legend legend = {{'.', 7}, {'W', 0x1F}, {'s', 8}, {'F', 0xF0}, {'H', 0x4E}, {'m', 7}};

// The pattern gives each column a letter, a to z and then a again, in attribute 7. A cell that was
// overwritten, shifted or not restored therefore shows up, and the letters at the edge of an
// expected string tell which column it starts in.
struct WindowTest : ::testing::Test {
    void SetUp() override {
        fresh_windows();
        fill_pattern();
    }
};

// A row or column of 100 asks for centring. The expected corners follow (25 - height) / 2 + 1 and
// (80 - width) / 2 + 1 in whole numbers: 52 by 10 gives row 8, column 15. An odd spare line stays
// below or to the right, so a width of 79 starts in column 1.
TEST_F(WindowTest, PlacementCentresWithHundredAndTakesGivenCorners) {
    struct Case {
        int16_t row, col, width, height;
        int top, left;
    } cases[] = {
        {100, 100, 52, 10, 8, 15}, {100, 5, 10, 24, 1, 5}, {100, 5, 10, 25, 1, 5},
        {100, 5, 10, 23, 2, 5},    {4, 100, 79, 5, 4, 1},  {4, 100, 80, 5, 4, 1},
        {4, 100, 78, 5, 4, 2},     {3, 7, 3, 3, 3, 7},     {100, 100, 80, 25, 1, 1},
    };
    for (const auto& c : cases) {
        fill_pattern();
        int16_t row = c.row, col = c.col;
        OPENWIND(1, "", row, col, c.width, c.height, 0x1F, 1);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Outside a prompt the caller's corner is left alone.
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(cell_at(c.top, c.left).ch, 218);
        EXPECT_EQ(cell_at(c.top + c.height - 1, c.left + c.width - 1).ch, 217);
        EXPECT_EQ(wm.origin_row, c.top);
        EXPECT_EQ(wm.origin_col, c.left);
        EXPECT_EQ(wm.table[1].save_row, c.top);
        EXPECT_EQ(wm.table[1].save_col, c.left);
        if (c.left > 1) {
            // The column just left of the frame must still hold its pattern letter, which catches
            // a window drawn one column too far left.
            EXPECT_EQ(cell_at(c.top, c.left - 1), (Cell{static_cast<uint8_t>('a' + (c.left - 2) % 26), 7}));
        }
    }
}

TEST_F(WindowTest, ErrorBoxIsDrawnOnRowsTwelveToFourteenAndWaitsForAKey) {
    // Row 17 with a height of 10 ends in row 26, one row past the screen.
    std::string msg = fatal_of([] { OPENWIND(6, "", 17, 1, 10, 10, 0x1F, 1); });
    EXPECT_EQ(msg, "ERROR 4 - WINDOW # 6: WINDOW WON'T FIT");
    EXPECT_TRUE(
        cells_match(12, 18,
                    {"r──────────────────────────────────────────i", "r│ ERROR 4 - WINDOW # 6: WINDOW WON'T FIT │i",
                     "r──────────────────────────────────────────i"},
                    {".FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.", ".FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.",
                     ".FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF."},
                    legend));
    EXPECT_TRUE(script.keys.empty());  // the box took its key
    EXPECT_EQ(script.reads, 1);
    ASSERT_FALSE(speaker.log.empty());
    EXPECT_EQ(speaker.log.front(), (Tone{0, 0}));
    // Nothing of the refused window was drawn.
    EXPECT_EQ(cell_at(17, 1), (Cell{'a', 7}));
}

// The number in the message keeps a leading place for its sign, hence "# 6" but "#-1". Cases come
// in pairs around a limit where possible: windows -1 and 21 are both refused, and a title bar
// needs a height of at least 5, so 4 fails here while 5 is accepted in a later test.
TEST_F(WindowTest, EveryMisuseEndsWithItsErrorLine) {
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string line, message;
        // Expected left column of the box, (80 - width) / 2 with halves rounded to the even
        // number. Width 42 gives 19; width 39 gives 20.5 and so 20; width 41 gives 19.5 and also
        // 20. Plain truncation would put the 41-wide box of error 21 one column too far left.
        int left;
    } cases[] = {
        {"bottom row 26", [] { OPENWIND(6, "", 17, 1, 10, 10, 0x1F, 1); }, "ERROR 4 - WINDOW # 6:", "WINDOW WON'T FIT",
         19},
        {"right column 81", [] { OPENWIND(6, "", 1, 75, 7, 3, 0x1F, 1); }, "ERROR 4 - WINDOW # 6:", "WINDOW WON'T FIT",
         19},
        {"row 0", [] { OPENWIND(6, "", 0, 5, 7, 3, 0x1F, 1); }, "ERROR 4 - WINDOW # 6:", "WINDOW WON'T FIT", 19},
        {"column 0", [] { OPENWIND(6, "", 5, 0, 7, 3, 0x1F, 1); }, "ERROR 4 - WINDOW # 6:", "WINDOW WON'T FIT", 19},
        {"2 wide", [] { OPENWIND(6, "", 5, 5, 2, 3, 0x1F, 1); }, "ERROR 4 - WINDOW # 6:", "WINDOW WON'T FIT", 19},
        {"2 high", [] { OPENWIND(6, "", 5, 5, 5, 2, 0x1F, 0); }, "ERROR 4 - WINDOW # 6:", "WINDOW WON'T FIT", 19},
        {"shadow above at row 1", [] { OPENWIND(1, "", 1, 10, 5, 3, 0x1F, 31); },
         "ERROR 5 - WINDOW # 1:", "SHADOW WON'T FIT", 19},
        {"shadow above right at row 1", [] { OPENWIND(1, "", 1, 10, 5, 3, 0x1F, 41); },
         "ERROR 5 - WINDOW # 1:", "SHADOW WON'T FIT", 19},
        {"shadow below at row 25", [] { OPENWIND(1, "", 23, 10, 5, 3, 0x1F, 11); },
         "ERROR 5 - WINDOW # 1:", "SHADOW WON'T FIT", 19},
        {"shadow left at column 1", [] { OPENWIND(1, "", 5, 1, 5, 3, 0x1F, 21); },
         "ERROR 5 - WINDOW # 1:", "SHADOW WON'T FIT", 19},
        {"shadow right at column 80", [] { OPENWIND(1, "", 5, 75, 6, 3, 0x1F, 11); },
         "ERROR 5 - WINDOW # 1:", "SHADOW WON'T FIT", 19},
        {"style 3", [] { OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 3); }, "ERROR 3 - WINDOW # 1:", "BAD BORDER DESIGNATION",
         16},
        {"style 50", [] { OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 50); }, "ERROR 3 - WINDOW # 1:", "BAD BORDER DESIGNATION",
         16},
        {"style 103", [] { OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 103); },
         "ERROR 3 - WINDOW # 1:", "BAD BORDER DESIGNATION", 16},
        {"style 143", [] { OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 143); },
         "ERROR 3 - WINDOW # 1:", "BAD BORDER DESIGNATION", 16},
        {"style -1", [] { OPENWIND(1, "", 5, 5, 10, 5, 0x1F, -1); }, "ERROR 3 - WINDOW # 1:", "BAD BORDER DESIGNATION",
         16},
        {"title bar 4 high", [] { OPENWIND(1, "", 5, 5, 10, 4, 0x1F, 101); },
         "ERROR 3 - WINDOW # 1:", "BAD BORDER DESIGNATION", 16},
        {"window -1", [] { OPENWIND(-1, "", 5, 5, 10, 5, 0x1F, 1); }, "ERROR 2 - WINDOW #-1:", "OUT OF RANGE", 21},
        {"window 21", [] { OPENWIND(21, "", 5, 5, 10, 5, 0x1F, 1); }, "ERROR 2 - WINDOW # 21:", "OUT OF RANGE", 20},
        {"closing window 0",
         [] {
             // Opening window 0 is allowed, so the error must come from the close.
             OPENWIND(0, "", 5, 5, 10, 5, 0x1F, 1);
             CLOSWIND(0, 1);
         },
         "ERROR 2 - WINDOW # 0:", "OUT OF RANGE", 21},
        {"using a free window", [] { USEWIND(9); }, "ERROR 6 - WINDOW # 9:", "NON-EXISTENT OR SAVED VIA SAVEWIND", 10},
        {"before SETWIND",
         [] {
             // Undoes the setup made by fresh_windows, so that OPENWIND finds no window memory.
             windows_reset();
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
         },
         "ERROR 1 - WINDOW # 1:", "WINDOW MEMORY NOT SET", 16},
        {"PRINTW without a window", [] { PRINTW("x", 1, 1); }, "ERROR 0 - NO ACTIVE WINDOW", "", 24},
        {"LINEW without a window", [] { LINEW(1, 1); }, "ERROR 0 - NO ACTIVE WINDOW", "", 24},
        {"COLRWIND without a window", [] { COLRWIND(7); }, "ERROR 0 - NO ACTIVE WINDOW", "", 24},
        {"PRINTW on row 0",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             PRINTW("x", 0, 1);
         },
         "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION", "", 9},
        {"PRINTW below the bottom frame",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             // The window is 5 high: row 4 is its bottom frame line and row 5 is already outside.
             PRINTW("x", 5, 1);
         },
         "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION", "", 9},
        {"PRINTW one too long",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             // A 10-wide window has 8 columns between its frame sides, and this text has 9
             // characters.
             PRINTW("123456789", 1, 1);
         },
         "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION", "", 9},
        {"PRINTW at column 0",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             PRINTW("x", 1, 0);
         },
         "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION", "", 9},
        {"LINEW on the bottom frame",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             // Row 4 is open to PRINTW but not to LINEW, which would draw over the bottom frame.
             LINEW(4, 1);
         },
         "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION", "", 9},
        {"pick list of no items",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             std::string o = "J";
             int16_t s = 1;
             SCRLWIND({"", "a"}, 0, o, s, 0);
         },
         "ERROR 22 - SCRLWIND:", "ENTRIES LESS THAN 1", 18},
        {"pick list short of items",
         [] {
             OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 1);
             std::string o = "J";
             int16_t s = 1;
             // Element 0 does not count as an item, so this array of two holds one item and a
             // count of 2 runs past its end. The cases with a count of 1 get beyond this check and
             // fail for other reasons.
             SCRLWIND({"", "a"}, 2, o, s, 0);
         },
         "ERROR 21 - SCRLWIND:", "ARRAY DIM. ERROR", 20},
        {"pick list 4 wide",
         [] {
             OPENWIND(1, "", 5, 5, 4, 5, 0x1F, 1);
             std::string o = "J";
             int16_t s = 1;
             SCRLWIND({"", "a"}, 1, o, s, 0);
         },
         "ERROR 23 - SCRLWIND:", "MIN. WIDTH = 5", 20},
        {"pick list without a window",
         [] {
             std::string o = "J";
             int16_t s = 1;
             SCRLWIND({"", "a"}, 1, o, s, 0);
         },
         "ERROR 0 - NO ACTIVE WINDOW", "", 24},
        {"prompt wider than the screen",
         [] {
             std::string a;
             int16_t r = 5, c = 1;
             GETANS(std::string(78, 'x'), "YN", a, r, c, 0x70, 2);
         },
         "ERROR 4 - GETANS:", "WINDOW WON'T FIT", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh start: a window left open by the case before would give PRINTW
        // an active window and hide error 0.
        fresh_windows();
        fill_pattern();
        std::string msg = fatal_of(c.action);
        EXPECT_EQ(msg, c.message.empty() ? c.line : c.line + " " + c.message);
        // When the message part is empty the box still has the space that would separate it, so
        // two blanks stand before the right side. The fatal message has no such trailing blank,
        // which is why the two are put together differently.
        std::string middle = "│ " + c.line + " " + c.message + " │";
        std::string rule;
        // The 5 is two side characters, a blank inside each of them and the blank between line and
        // message. Byte counts serve as column counts because these texts are plain ASCII.
        int width = static_cast<int>(c.line.size() + c.message.size()) + 5;
        // The rule is built one character at a time because "─" is several bytes in UTF-8. It runs
        // the full width, as the box has no corner characters.
        for (int i = 0; i < width; ++i) rule += "─";
        std::string attrs(static_cast<size_t>(width), 'F');
        EXPECT_TRUE(cells_match(12, c.left, {rule, middle, rule}, {attrs, attrs, attrs}, legend));
        EXPECT_EQ(cell_at(13, c.left - 1).attr, 7);
        EXPECT_EQ(cell_at(13, c.left + width).attr, 7);
    }
}

TEST_F(WindowTest, ErrorBoxTurnsTheDisplayBackOn) {
    display_off();
    fatal_of([] { USEWIND(3); });
    EXPECT_TRUE(screen.display_enabled);
    // This message makes a box 60 wide starting in column 10, so its text starts two columns
    // further in, at 12.
    EXPECT_EQ(text_at(13, 12, 20), "ERROR 6 - WINDOW # 3");
}

TEST_F(WindowTest, TallestTitleBarAndSmallestWindowsAreAccepted) {
    OPENWIND(1, "", 5, 5, 10, 5, 0x1F, 101);
    EXPECT_EQ(wm.active_window, 1);
    // The title bar and its separator take two of the five rows, leaving 3, the smallest height a
    // frame may have.
    EXPECT_EQ(wm.frame_height, 3);
    OPENWIND(2, "", 1, 1, 3, 3, 0x1F, 0);
    EXPECT_EQ(wm.active_window, 2);
    // A shadow that just fits: below and to the right, ending in row 25, column 80.
    OPENWIND(3, "", 22, 74, 5, 3, 0x1F, 11);
    // The saved rectangle is the window plus its shadow: 3 + 1 rows and 5 + 2 columns.
    EXPECT_EQ(wm.table[3].save_height, 4);
    EXPECT_EQ(wm.table[3].save_width, 7);
}

TEST_F(WindowTest, FrameStylesCellForCell) {
    struct Case {
        int16_t style;
        std::vector<std::string> chars;
    } cases[] = {
        {0, {"d      k", "d      k", "d      k", "d      k"}},
        {1, {"d┌AB──┐k", "d│    │k", "d│    │k", "d└────┘k"}},
        {2, {"d╔AB══╗k", "d║    ║k", "d║    ║k", "d╚════╝k"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        fill_pattern();
        OPENWIND(1, "AB", 3, 5, 6, 4, 0x1F, c.style);
        std::vector<std::string> chars = c.chars;
        if (c.style == 0) chars[0] = "d AB   k";
        // Reading starts in column 4, one left of the window, and ends in column 11, one right of
        // it, so the d and k prove that the frame stayed within its 6 columns. The two checks
        // after this do the same for the rows above and below.
        EXPECT_TRUE(cells_match(3, 4, chars, {".WWWWWW.", ".WWWWWW.", ".WWWWWW.", ".WWWWWW."}, legend));
        EXPECT_TRUE(cells_match(2, 4, {"defghijk"}, {"........"}, legend));
        EXPECT_TRUE(cells_match(7, 4, {"defghijk"}, {"........"}, legend));
    }
}

TEST_F(WindowTest, TitleBarWithCentredTitleAndSeparator) {
    // Style 112 is a title bar, a shadow below and to the right, and a double frame. The leading
    // "@" is dropped and asks for a centred title: "Hi" in 6 inner columns gets two blanks on each
    // side.
    OPENWIND(1, "@Hi", 3, 5, 8, 6, 0x1F, 112);
    EXPECT_TRUE(cells_match(
        3, 5, {"╔══════╗mn", "║  Hi  ║mn", "╠══════╣mn", "║      ║mn", "║      ║mn", "╚══════╝mn", "efghijklmn"},
        {"WWWWWWWW..", "WWWWWWWWss", "WWWWWWWWss", "WWWWWWWWss", "WWWWWWWWss", "WWWWWWWWss", "..ssssssss"}, legend));
    // With a title bar the origin moves down two rows, from 3 to the separator in row 5, and text
    // rows count from there: row 1 is screen row 6 and row 3 is screen row 8.
    EXPECT_EQ(wm.origin_row, 5);
    EXPECT_EQ(wm.frame_height, 4);
    // Row 1 is the first row below the separator; the bottom frame is row 3.
    PRINTW("ab", 1, 1);
    PRINTW("cd", 3, 1);
    EXPECT_TRUE(cells_match(6, 5, {"║ab    ║"}, {"WWWWWWWW"}, legend));
    EXPECT_TRUE(cells_match(8, 5, {"╚cd════╝"}, {"WWWWWWWW"}, legend));
}

TEST_F(WindowTest, TitlesAreCutAndALoneAtWritesNothing) {
    // A title may fill the space between the corners, here 6 - 2 = 4 characters, and the rest is
    // cut off without an error.
    OPENWIND(1, "ABCDEFGHIJ", 3, 5, 6, 3, 0x1F, 1);
    EXPECT_TRUE(cells_match(3, 5, {"┌ABCD┐"}, {"WWWWWW"}, legend));
    OPENWIND(2, "@", 10, 5, 6, 3, 0x1F, 1);
    EXPECT_TRUE(cells_match(10, 5, {"┌────┐"}, {"WWWWWW"}, legend));
    OPENWIND(3, "@ab", 15, 5, 8, 3, 0x1F, 2);
    EXPECT_TRUE(cells_match(15, 5, {"╔══ab══╗"}, {"WWWWWWWW"}, legend));
}

TEST_F(WindowTest, ShadowPositionsCellForCellAndCloseRestoresTheirArea) {
    struct Case {
        int16_t style;
        std::vector<std::string> attrs;
        int save_row, save_col;
    } cases[] = {
        {11, {".........", "..WWWWW..", "..WWWWWss", "..WWWWWss", "....sssss"}, 5, 10},
        {21, {".........", "..WWWWW..", "ssWWWWW..", "ssWWWWW..", "sssss...."}, 5, 8},
        {31, {"sssss....", "ssWWWWW..", "ssWWWWW..", "..WWWWW..", "........."}, 4, 8},
        {41, {"....sssss", "..WWWWWss", "..WWWWWss", "..WWWWW..", "........."}, 4, 10},
    };
    // One set of characters serves all four cases because a shadow changes attributes and leaves
    // the letters under it readable.
    const std::vector<std::string> chars = {"hijklmnop", "hi┌───┐op", "hi│   │op", "hi└───┘op", "hijklmnop"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        fill_pattern();
        auto before = snapshot();
        // The shadow is two columns wide and one row high, shifted from the window by the same
        // amounts. Position 1 lies below right, 2 below left, 3 above left and 4 above right. A
        // shadow to the left moves the saved corner from column 10 to 8, and one above moves it
        // from row 5 to 4.
        OPENWIND(1, "", 5, 10, 5, 3, 0x1F, c.style);
        EXPECT_TRUE(cells_match(4, 8, chars, c.attrs, legend));
        EXPECT_EQ(wm.table[1].save_row, c.save_row);
        EXPECT_EQ(wm.table[1].save_col, c.save_col);
        EXPECT_EQ(wm.table[1].shadow_pos, c.style / 10);
        // The saved rectangle covers the shadow too: closing puts every cell back.
        CLOSWIND(1, 1);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(wm.table[1].save_row, 0);
        EXPECT_EQ(wm.active_window, -1);
    }
}

TEST_F(WindowTest, ShadowAttributeIsTakenModulo128) {
    SETWIND(1, 2, 3 + 128, 0, 1);  // later calls only change the settings
    // The setting is stored as given and reduced when the shadow is drawn: 131 modulo 128 is 3.
    // Unreduced, it would carry the top bit of the attribute into the cells.
    EXPECT_EQ(wm.shadow_attr, 131);
    OPENWIND(1, "", 5, 10, 5, 3, 0x1F, 11);
    EXPECT_EQ(cell_at(8, 12), (Cell{'l', 3}));
}

TEST_F(WindowTest, OpeningTwiceAndClosingBringsBackTheFirstWindow) {
    OPENWIND(3, "One", 5, 10, 12, 5, 0x1F, 1);
    PRINTW("first", 1, 1);
    auto with_first = snapshot();
    // Window 3 is still open here, so the area saved now contains part of its first drawing.
    // Closing brings that back, not the pattern from before the first opening.
    OPENWIND(3, "Two", 7, 14, 12, 5, 0x4E, 2);
    EXPECT_EQ(cell_at(7, 14).ch, 201);
    CLOSWIND(3, 1);
    EXPECT_EQ(snapshot(), with_first);
}

TEST_F(WindowTest, ClosingWithoutDiscardKeepsTheEntry) {
    auto before = snapshot();
    OPENWIND(3, "", 5, 10, 12, 5, 0x1F, 1);
    // A second argument of 0 restores the screen but leaves the table entry and the active window
    // alone. With 1, as in the shadow test, the entry is cleared and no window is active.
    CLOSWIND(3, 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(wm.table[3].save_row, 5);
    EXPECT_EQ(wm.active_window, 3);
    CLOSWIND(4, 1);  // a free entry: nothing happens
    EXPECT_EQ(wm.active_window, 3);
}

TEST_F(WindowTest, WindowZeroDrawsButIsNeverSaved) {
    OPENWIND(0, "", 5, 10, 5, 3, 0x1F, 1);
    EXPECT_EQ(cell_at(5, 10).ch, 218);
    // Window 0 gets a table entry and becomes active like the others, but the cells under it are
    // not kept, so there is nothing a close could put back.
    EXPECT_TRUE(wm.save_area[0].empty());
    EXPECT_EQ(wm.active_window, 0);
    EXPECT_EQ(wm.table[0].save_row, 5);
}

TEST_F(WindowTest, PrintwPositionsCentringAndEmptyText) {
    OPENWIND(1, "", 3, 5, 10, 5, 0x1F, 1);
    PRINTW("", 0, 0);  // nothing written, no error
    // Column 100 centres the text. With 8 inner columns, "abc" leaves five spare: two go to the
    // left and three to the right, so it starts in column 3.
    PRINTW("abc", 1, 100);
    PRINTW("1234567", 2, 100);  // frame_width - 3 characters start in column 1
    PRINTW("bot", 4, 100);      // the bottom frame line may be written
    PRINTW("12345678", 3, 1);   // exactly the interior
    EXPECT_TRUE(cells_match(3, 4, {"d┌────────┐o", "d│  abc   │o", "d│1234567 │o", "d│12345678│o", "d└──bot───┘o"},
                            {".WWWWWWWWWW.", ".WWWWWWWWWW.", ".WWWWWWWWWW.", ".WWWWWWWWWW.", ".WWWWWWWWWW."}, legend));
}

TEST_F(WindowTest, CheckOverrideHighlightsSkipsAtAndIsOneShot) {
    OPENWIND(1, "", 3, 5, 12, 5, 0x1F, 1);
    // A check_override of 3 gives the third character, C, the highlight attribute, and the "@"
    // right after it is dropped, so "ABC@DE" takes five cells.
    wm.check_override = 3;
    wm.highlight_attr = 0x4E;
    PRINTW("ABC@DE", 1, 1);
    wm.check_override = 2;
    wm.highlight_attr = 0x4E;
    PRINTW("AB@", 2, 1);  // too few characters after the "@": it is shown
    // 81 lies beyond any character of the text, so nothing is highlighted and just the lifting of
    // the position check remains.
    wm.check_override = 81;
    PRINTW("top", 0, 2);  // position check skipped: the top frame line
    EXPECT_TRUE(cells_match(3, 5, {"┌─top──────┐", "│ABCDE     │", "│AB@       │"},
                            {"WWWWWWWWWWWW", "WWWHWWWWWWWW", "WWHWWWWWWWWW"}, legend));
    EXPECT_EQ(wm.check_override, 0);
    // The same call that worked a moment ago now fails, because the override was used up by the
    // PRINTW before it.
    EXPECT_EQ(fatal_of([] { PRINTW("top", 0, 2); }), "ERROR 11 - PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION");
}

TEST_F(WindowTest, EmptyTextAlsoEndsTheOverride) {
    OPENWIND(1, "", 3, 5, 12, 5, 0x1F, 1);
    // If an empty text left the override set, the next PRINTW would skip its position check by
    // surprise.
    wm.check_override = 81;
    PRINTW("", 1, 1);
    EXPECT_EQ(wm.check_override, 0);
}

// The ends of the line depend on both styles, since the joining character must match the frame's
// vertical and the line's horizontal. Line style 0 clears the row and keeps the plain frame sides,
// and frame 0 has blank sides, so the line stops short of them.
TEST_F(WindowTest, LinewJoinsEveryFrameStyleAndLineStyle) {
    struct Case {
        int16_t frame, line;
        const char* chars;
    } cases[] = {
        {0, 0, "        "}, {0, 1, " ────── "}, {0, 2, " ══════ "}, {1, 0, "│      │"}, {1, 1, "├──────┤"},
        {1, 2, "╞══════╡"}, {2, 0, "║      ║"}, {2, 1, "╟──────╢"}, {2, 2, "╠══════╣"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + "/" + std::to_string(c.line));
        OPENWIND(1, "", 3, 5, 8, 5, 0x1F, c.frame);
        LINEW(2, c.line);
        EXPECT_TRUE(cells_match(5, 5, {c.chars}, {"WWWWWWWW"}, legend));
    }
}

TEST_F(WindowTest, UsewindRestoresTheActiveStateFromTheEntry) {
    OPENWIND(4, "", 3, 10, 20, 8, 0x1F, 131);  // title bar, shadow above and to the left
    // Kept before window 5 replaces the active state, so that the values after USEWIND can be
    // compared with what window 4 really had. The title bar accounts for 5 = 3 + 2 and 6 = 8 - 2;
    // the shadow does not move the origin.
    const auto origin_row = wm.origin_row, origin_col = wm.origin_col;
    const auto fw = wm.frame_width, fh = wm.frame_height;
    EXPECT_EQ(origin_row, 5);
    EXPECT_EQ(fh, 6);
    OPENWIND(5, "", 15, 40, 10, 5, 0x4E, 2);
    // COLRWIND changes the current colour in the window's entry and leaves the colour it was
    // opened with in base_colour. Window 4 must not pick up the change when it becomes active
    // again.
    COLRWIND(0x71);
    EXPECT_EQ(wm.table[5].colour, 0x71);
    EXPECT_EQ(wm.table[5].base_colour, 0x4E);
    USEWIND(4);
    EXPECT_EQ(wm.active_window, 4);
    EXPECT_EQ(wm.origin_row, origin_row);
    EXPECT_EQ(wm.origin_col, origin_col);
    EXPECT_EQ(wm.frame_width, fw);
    EXPECT_EQ(wm.frame_height, fh);
    EXPECT_EQ(wm.colour, 0x1F);
    EXPECT_EQ(wm.style_code, 131);
}

TEST_F(WindowTest, AttributeIsTakenByItsLowByte) {
    // 0x11F has a bit above the low byte; both the cell and the table entry must hold 0x1F.
    OPENWIND(1, "", 3, 5, 5, 3, 0x11F, 1);
    EXPECT_EQ(cell_at(3, 5).attr, 0x1F);
    EXPECT_EQ(wm.table[1].colour, 0x1F);
}

}  // namespace
