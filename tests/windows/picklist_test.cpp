/*
 * Drives the scrolling pick list and the one-key prompt with queued keys and compares the cells of
 * the in-memory screen with the expected ones. A test queues its keys before the call; a function
 * set as script.on_wait looks at the screen at each key wait, before the key is taken, and the
 * other checks follow once the call is back. A list that no key ends runs until the queue is
 * empty, which raises ScriptEnd. The screen, wm, speaker and script are shared globals, so loops
 * over cases call fresh_windows before each case.
 */
#include "windows/picklist.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "grid.h"
#include "platform/speaker.h"
#include "test_support.h"
#include "windows/window.h"

namespace {

// 'B' and 't' name the same value, 113 being 0x71. cells_match compares numbers, so either letter
// matches, but letter_of takes the first hit and a failure report shows such a cell as 'B'. 'P'
// and 'b' are attributes with the blink bit 0x80 set.
const Legend legend = {{'.', 7}, {'W', 31}, {'B', 113}, {'P', 0xF1}, {'t', 0x71}, {'b', 0x9F}};

// The pattern is laid down after the reset, so a cell that the code blanks by mistake or fails to
// restore differs from its surroundings.
struct PickListTest : ::testing::Test {
    void SetUp() override {
        fresh_windows();
        fill_pattern();
    }
};

// Index 0 stays an empty string because the list counts its items from 1: numbered(3) gives four
// strings, with "Item 001" at index 1.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> items(1);
    char buf[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(buf, sizeof buf, "Item %03d", i);
        items.push_back(buf);
    }
    return items;
}

// Runs the pick list until the key script runs out; true when it did.
bool runs_out(const std::vector<std::string>& items, std::string options, int16_t& selection) {
    try {
        // The count leaves out the string at index 0, so 281 strings are passed as 280 items. An
        // empty vector would give -1. The options are this function's own copy, so changes to them
        // do not reach the test, while the selection is the caller's variable.
        SCRLWIND(items, static_cast<int16_t>(items.size() - 1), options, selection, 0);
    } catch (const ScriptEnd&) {
        return true;
    }
    // The list returned on a key of its own accord, so a test that expects it to keep waiting
    // fails here.
    return false;
}

// What a 280-item list in a window of 16 rows shows at one key wait.
struct Page {
    int first = 0, last = 0;  // item numbers on the top and the bottom row
    int bar_row = 0;          // the window row in the bar colour
    int indicator_row = 0;    // the window row of the scroll indicator
    int indicator = 0;        // its character
    int other_frame = 0;      // rows of the right frame holding anything but 179
    // Counted since the last reset, not since the previous key wait.
    size_t beeps = 0;
};

constexpr int TOP = 3, LEFT = 10;  // the list window's corner

// The marker column is LEFT + 1 and the text starts at LEFT + 2, so the digits after the five
// characters of "Item " begin at LEFT + 7. std::stoi throws if the row holds no number.
int item_on(int wrow) {
    return std::stoi(text_at(TOP + wrow, LEFT + 7, 3));
}

// Needs the 30 by 18 window at TOP, LEFT and a list that fills all 16 inner rows, since item_on
// cannot read a blank row. A bar_row or indicator_row of 0 means that none was found.
Page read_page() {
    Page p;
    p.first = item_on(1);
    p.last = item_on(16);
    for (int r = 1; r <= 16; ++r) {
        if (attr_at(TOP + r, LEFT + 1) == 113) p.bar_row = r;
        uint8_t ch = cell_at(TOP + r, LEFT + 29).ch;
        // The indicator takes the place of one frame character: 25 points down on the first item,
        // 24 up on the last, and 18 both ways in between.
        if (ch == 25 || ch == 24 || ch == 18) {
            p.indicator_row = r;
            p.indicator = ch;
        } else if (ch != 179) {
            ++p.other_frame;
        }
        EXPECT_EQ(attr_at(TOP + r, LEFT + 29), 31) << "right frame row " << r;
    }
    p.beeps = speaker.log.size();
    return p;
}

TEST_F(PickListTest, PagingThroughTwoHundredEightyItems) {
    OPENWIND(1, "", TOP, LEFT, 30, 18, 31, 1);
    std::vector<Page> pages;
    // The page is read before each key is delivered, so seven keys give eight pages: the opening
    // one and one after each key. The eighth wait finds the queue empty and ends the list.
    script.on_wait = [&] { pages.push_back(read_page()); };
    script_ext(scan::PGDN);
    script_ext(scan::PGDN);
    script_ext(scan::PGUP);
    script_ext(scan::END);
    script_ext(scan::DOWN);  // the last item of a long list: no wrap
    script_ext(scan::HOME);
    script_ext(scan::UP);  // the first item: no wrap either
    int16_t selection = 1;
    ASSERT_TRUE(runs_out(numbered(280), "J", selection));
    // Paging down puts the bar on the bottom row and paging up on the top row. The indicator row
    // is 1 + (item - 1) * 15 / 279, rounded: item 32 gives 2.67 and so row 3, item 48 gives 3.53
    // and row 4, item 17 gives 1.86 and row 2. The beeps add up, so the refused DOWN shows as 1
    // and the refused UP as 2.
    struct Want {
        int first, last, bar_row, indicator_row, indicator;
        size_t beeps;
    } want[] = {
        {1, 16, 1, 1, 25, 0},      {17, 32, 16, 3, 18, 0},    {33, 48, 16, 4, 18, 0}, {17, 32, 1, 2, 18, 0},
        {265, 280, 16, 16, 24, 0}, {265, 280, 16, 16, 24, 1}, {1, 16, 1, 1, 25, 1},   {1, 16, 1, 1, 25, 2},
    };
    ASSERT_EQ(pages.size(), std::size(want));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("key wait " + std::to_string(i));
        EXPECT_EQ(pages[i].first, want[i].first);
        EXPECT_EQ(pages[i].last, want[i].last);
        EXPECT_EQ(pages[i].bar_row, want[i].bar_row);
        EXPECT_EQ(pages[i].indicator_row, want[i].indicator_row);
        EXPECT_EQ(pages[i].indicator, want[i].indicator);
        EXPECT_EQ(pages[i].other_frame, 0);
        EXPECT_EQ(pages[i].beeps, want[i].beeps);
    }
}

TEST_F(PickListTest, FirstPageEndsWithAnInitialSelectionBelowIt) {
    // A selection beyond row 16 becomes the bottom row, so the top item is selection - 15: 100
    // gives 85 and 17 gives 2. Up to 16 the list starts at item 1 and the bar row equals the
    // selection.
    struct Case {
        int16_t selection;
        int first, bar_row;
    } cases[] = {{100, 85, 16}, {5, 1, 5}, {16, 1, 16}, {17, 2, 16}, {280, 265, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        fresh_windows();
        OPENWIND(1, "", TOP, LEFT, 30, 18, 31, 1);
        Page page;
        script.on_wait = [&] { page = read_page(); };
        int16_t selection = c.selection;
        ASSERT_TRUE(runs_out(numbered(280), "J", selection));
        EXPECT_EQ(page.first, c.first);
        EXPECT_EQ(page.bar_row, c.bar_row);
    }
}

TEST_F(PickListTest, MarkerModeCellForCell) {
    // Twelve columns leave eight for the text, after two frame cells, the marker column and a
    // blank on the right. "Gammaraying" is therefore cut to "Gammaray".
    OPENWIND(1, "", 3, 5, 12, 8, 31, 1);
    std::vector<std::string> items = {"", "Alpha", "Beta", "Gammaraying"};
    std::vector<std::vector<std::string>> waits;
    script.on_wait = [&] {
        std::vector<std::string> rows;
        for (int r = 3; r <= 10; ++r) rows.push_back(cp437_to_utf8(text_at(r, 5, 12)));
        waits.push_back(rows);
    };
    script_ext(scan::DOWN);
    script_key(13);
    std::string options = "s";
    int16_t selection = 2;
    SCRLWIND(items, 3, options, selection, 0);
    // The option letter is folded to upper case in the caller's string.
    EXPECT_EQ(options, "S");
    EXPECT_EQ(selection, 3);
    ASSERT_EQ(waits.size(), 2u);
    // Item 2 of 3 in 6 rows: the indicator row is 1 + 2.5 rounded half up.
    EXPECT_EQ(waits[0], (std::vector<std::string>{"┌──────────┐", "│ Alpha    │", "│»Beta     │", "│ Gammaray │",
                                                  "│          ↕", "│          │", "│          │", "└──────────┘"}));
    // After ENTER the chosen line is back in the normal colour, its marker kept.
    EXPECT_TRUE(cells_match(3, 5,
                            {"┌──────────┐", "│ Alpha    │", "│ Beta     │", "│»Gammaray │", "│          │",
                             "│          │", "│          ↑", "└──────────┘"},
                            {"WWWWWWWWWWWW", "WWWWWWWWWWWW", "WWWWWWWWWWWW", "WWWWWWWWWWWW", "WWWWWWWWWWWW",
                             "WWWWWWWWWWWW", "WWWWWWWWWWWW", "WWWWWWWWWWWW"},
                            legend));
    EXPECT_TRUE(speaker.log.empty());
}

TEST_F(PickListTest, BarSpansTheInteriorInTheReverseColour) {
    OPENWIND(1, "", 3, 5, 12, 8, 31, 1);
    script.on_wait = [] {
        // Outside marker mode the current item has no marker character. The bar covers all ten
        // inner cells, the blanks at both ends included, and leaves the two frame cells in the
        // window colour.
        EXPECT_TRUE(cells_match(4, 5, {"│ Alpha    │", "│ Beta     │", "│ Gammaray │", "│          ↕"},
                                {"WWWWWWWWWWWW", "WBBBBBBBBBBW", "WWWWWWWWWWWW", "WWWWWWWWWWWW"}, legend));
    };
    script_key(27);
    std::string options = "J";
    int16_t selection = 2;
    SCRLWIND({"", "Alpha", "Beta", "Gammaraying"}, 3, options, selection, 0);
    // Zero tells the caller that ESC was pressed, whatever item the bar was on.
    EXPECT_EQ(selection, 0);
    // ESC leaves the bar where it was.
    EXPECT_EQ(attr_at(5, 6), 113);
    EXPECT_EQ(script.reads, 1);
}

TEST_F(PickListTest, BarColoursFromTheWindowAttribute) {
    // The bar swaps the two colours and drops the bright bit of the text colour: 31 is 0x1F and
    // becomes 0x71, which is 113; 79 is 0x4F and becomes 0x74, which is 116. The blink bit of 0xCF
    // is left out of the item rows, giving 79, while the frame still shows 0xCF.
    struct Case {
        int16_t colour;
        int normal, bar;
    } cases[] = {{31, 31, 113}, {15, 15, 112}, {112, 112, 7}, {79, 79, 116}, {0xCF, 79, 116}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        fresh_windows();
        OPENWIND(1, "", 3, 5, 12, 6, c.colour, 1);
        script_key(13);
        std::string options = "J";
        int16_t selection = 1;
        SCRLWIND({"", "One", "Two"}, 2, options, selection, 0);
        // The window covers columns 5 to 16, so these are its ten inner columns.
        for (int col = 6; col <= 15; ++col) {
            EXPECT_EQ(attr_at(4, col), c.bar) << col;
            EXPECT_EQ(attr_at(5, col), c.normal) << col;
        }
        EXPECT_EQ(attr_at(3, 5), c.colour);   // the frame keeps the window attribute
        EXPECT_EQ(attr_at(4, 16), c.colour);  // so does the indicator cell
        EXPECT_EQ(cell_at(4, 16).ch, 25);
    }
}

TEST_F(PickListTest, ShortListsWrapAndPageToTheirLastItem) {
    OPENWIND(1, "", 3, 5, 12, 8, 31, 1);
    std::vector<int> bar_rows;
    // Each row in the bar colour is recorded, so a second bar left behind, or a missing one, would
    // change the length of the sequence as well as its values.
    script.on_wait = [&] {
        for (int r = 1; r <= 6; ++r)
            if (attr_at(3 + r, 6) == 113) bar_rows.push_back(r);
    };
    script_ext(scan::UP);    // first → last
    script_ext(scan::DOWN);  // last → first
    script_ext(scan::PGDN);  // the last item, on its own row
    script_ext(scan::PGUP);  // back to the first
    script_ext(scan::END);
    script_ext(scan::HOME);
    int16_t selection = 1;
    // All three items fit in the six rows, so UP on the first item wraps to the last without a
    // beep, unlike in the 280-item list. PGDN stops at item 3, not at the bottom row of the
    // window.
    ASSERT_TRUE(runs_out({"", "Alpha", "Beta", "Gamma"}, "J", selection));
    EXPECT_EQ(bar_rows, (std::vector<int>{1, 3, 1, 3, 1, 3, 1}));
    EXPECT_TRUE(speaker.log.empty());
    // The rows below the list keep the blanks of the window.
    EXPECT_EQ(text_at(8, 6, 10), std::string(10, ' '));
}

TEST_F(PickListTest, OneItemListHasNoMarkerNoIndicatorAndBeeps) {
    OPENWIND(1, "", 3, 5, 12, 6, 31, 1);
    script.on_wait = [] {
        // With a single item even marker mode draws the bar, and the right frame stays whole
        // because there is nowhere to scroll.
        EXPECT_TRUE(cells_match(4, 5, {"│ Only     │", "│          │"}, {"WBBBBBBBBBBW", "WWWWWWWWWWWW"}, legend));
    };
    script_ext(scan::DOWN);
    script_ext(scan::UP);
    script_ext(scan::PGDN);
    script_ext(scan::PGUP);
    script_ext(scan::LEFT);
    script_key(9);
    std::string options = "S";
    int16_t selection = 1;
    SCRLWIND({"", "Only"}, 1, options, selection, 0);
    // TAB ends the list in marker mode, but with a single item it reports -1 instead of the item
    // number. The five keys before it gave one signal each.
    EXPECT_EQ(selection, -1);
    EXPECT_EQ(speaker.log, (std::vector<Tone>(5, Tone{0, 0})));
    EXPECT_TRUE(cells_match(4, 5, {"│ Only     │"}, {"WWWWWWWWWWWW"}, legend));

    fresh_windows();
    OPENWIND(1, "", 3, 5, 12, 6, 31, 1);
    script_key(9);  // TAB outside marker mode is no move
    script_key(13);
    options = "J";
    selection = 1;
    SCRLWIND({"", "Only"}, 1, options, selection, 0);
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(speaker.log.size(), 1u);
}

TEST_F(PickListTest, TabInMarkerModeReturnsTheCurrentItem) {
    OPENWIND(1, "", 3, 5, 12, 6, 31, 1);
    script_ext(scan::DOWN);
    script_key(9);
    std::string options = "S";
    int16_t selection = 1;
    SCRLWIND({"", "One", "Two", "Six"}, 3, options, selection, 0);
    EXPECT_EQ(selection, 2);
    // The indicator stands on the third row: item 2 of 3 in 4 rows gives 1 + 1.5, rounded up to 3.
    EXPECT_TRUE(cells_match(4, 5, {"│ One      │", "│»Two      │", "│ Six      ↕"},
                            {"WWWWWWWWWWWW", "WWWWWWWWWWWW", "WWWWWWWWWWWW"}, legend));
}

TEST_F(PickListTest, OutOfRangeSelectionStartsOnTheFirstItem) {
    // The valid range is 1 to 3, so these are the values just outside it at either end and a
    // negative one.
    for (int16_t start : {0, 4, -3}) {
        SCOPED_TRACE(start);
        fresh_windows();
        OPENWIND(1, "", 3, 5, 12, 6, 31, 1);
        int16_t selection = start;
        int16_t seen = 99;
        // Reads the caller's variable while the list waits, which shows that the selection is
        // corrected before the first key and not merely on return. The 99 would remain if no wait
        // took place.
        script.on_wait = [&] { seen = selection; };
        script_key(13);
        std::string options = "S";
        SCRLWIND({"", "One", "Two", "Six"}, 3, options, selection, 0);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(selection, 1);
        EXPECT_EQ(cell_at(4, 6).ch, 175);
    }
}

TEST_F(PickListTest, SelectOnFirstLetterReturnsAtOnce) {
    const std::vector<std::string> menu = {"", "View/Update Entry", "Delete Entry", "Return to Menu"};
    // With option "A" a matching letter ends the list without ENTER, in either case. A letter
    // without a match beeps and the list waits on, so "xR" takes two reads.
    struct Case {
        const char* keys;
        int16_t selection;
        size_t beeps;
        long reads;
    } cases[] = {
        {"d", 2, 0, 1},   // found below: moved there and returned
        {"v", 1, 0, 1},   // the current item's own letter
        {"xR", 3, 1, 2},  // no such letter: the signal, then the next key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh_windows();
        OPENWIND(1, "", 3, 5, 24, 7, 31, 1);
        script_type(c.keys);
        std::string options = "A";
        int16_t selection = 1;
        SCRLWIND(menu, 3, options, selection, 0);
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(speaker.log.size(), c.beeps);
        EXPECT_EQ(script.reads, c.reads);
        EXPECT_EQ(attr_at(3 + c.selection, 6), 113);  // the bar stays on the chosen item
    }
}

TEST_F(PickListTest, FirstLetterSearchDoesNotWrap) {
    OPENWIND(1, "", 3, 5, 12, 8, 31, 1);
    std::vector<int> bar_rows;
    script.on_wait = [&] {
        for (int r = 1; r <= 6; ++r)
            if (attr_at(3 + r, 6) == 113) bar_rows.push_back(r);
    };
    // The first "a" goes from Apple to avocado, as case does not matter and the search starts
    // below the current item. Nothing below avocado matches the second "a", and "b" would have to
    // go back up to Banana, so the bar stays on row 3. Without option "A" a match moves the bar
    // but does not return.
    script_type("aabx");
    script_key(13);
    std::string options = "J";
    int16_t selection = 1;
    SCRLWIND({"", "Apple", "Banana", "avocado", "Cherry"}, 4, options, selection, 0);
    EXPECT_EQ(selection, 3);
    EXPECT_EQ(bar_rows, (std::vector<int>{1, 3, 3, 3, 3}));
    EXPECT_EQ(speaker.log.size(), 3u);  // "a" past the last one, "b" above, "x" nowhere
}

TEST_F(PickListTest, HotKeyAtIsHiddenAndTakesTheLetterBeforeIt) {
    OPENWIND(1, "", 3, 5, 12, 6, 31, 1);
    script_type("x");
    script_key(13);
    std::string options = "J";
    int16_t selection = 1;
    // The '@' is taken out before the text is cut to eight characters, so "Tall@abcdefgh" shows as
    // "Tallabcd". The "x" finds item 2 although that begins with "E".
    SCRLWIND({"", "Start", "Ex@it", "Tall@abcdefgh"}, 3, options, selection, 0);
    EXPECT_EQ(selection, 2);
    EXPECT_TRUE(cells_match(4, 5, {"│ Start    │", "│ Exit     │", "│ Tallabcd ↕"},
                            {"WWWWWWWWWWWW", "WBBBBBBBBBBW", "WWWWWWWWWWWW"}, legend));
}

TEST_F(PickListTest, BlankFrameGetsNoIndicator) {
    OPENWIND(1, "", 3, 5, 12, 6, 31, 0);
    script.on_wait = [] {
        EXPECT_EQ(cell_at(4, 16).ch, 0);  // the frame cell rewritten, still showing blank
        // Row 4 is where the indicator of a first item would stand; the others make sure that it
        // was not drawn lower down.
        for (int r = 4; r <= 7; ++r) EXPECT_NE(cell_at(r, 16).ch, 25) << r;
    };
    script_key(13);
    std::string options = "J";
    int16_t selection = 1;
    SCRLWIND({"", "One", "Two"}, 2, options, selection, 0);
    EXPECT_EQ(selection, 1);
}

// --- the one-key prompt ---------------------------------------------------

TEST_F(PickListTest, FramedPromptIsCentredAndRestoresScreenAndWindow) {
    OPENWIND(7, "", 2, 2, 20, 6, 31, 11);
    const auto before = snapshot();
    // A copy, because wm itself changes while the prompt is open. Both it and the snapshot are
    // taken with window 7 already on the screen.
    const WindowManager state = wm;
    script.on_wait = [] {
        // Eleven characters need a window 15 wide, which centred in 80 columns covers 33 to 47.
        // The neighbours "f" and "v" are the untouched pattern in columns 32 and 48. The text
        // loses the blink bit of 0xF1, while the frame and the padding keep it.
        EXPECT_TRUE(cells_match(12, 32, {"f╔═════════════╗v", "f║ Save? (Y/N) ║v", "f╚═════════════╝v"},
                                {".PPPPPPPPPPPPPPP.", ".PPtttttttttttPP.", ".PPPPPPPPPPPPPPP."}, legend));
        EXPECT_EQ(wm.caller_context, 4);
        EXPECT_EQ(wm.active_window, 21);
    };
    script_type("x");
    script_ext(scan::DOWN);
    script_key(0, 'N');  // an extended key whose scan code reads as an allowed letter
    script_type("y");
    std::string answer;
    // A row and column off the screen ask for centring. Both are passed by reference and come back
    // as the position used, 12 and 33.
    int16_t row = 100, col = 100;
    GETANS("Save? (Y/N)", "YyNn", answer, row, col, 0xF1, 2);
    EXPECT_EQ(answer, "Y");
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 33);
    EXPECT_EQ(script.reads, 4);
    EXPECT_EQ(speaker.log.size(), 1u);  // the prompt's signal; ignored keys are silent
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(wm.active_window, 7);
    EXPECT_EQ(wm.origin_row, state.origin_row);
    EXPECT_EQ(wm.origin_col, state.origin_col);
    EXPECT_EQ(wm.frame_width, state.frame_width);
    EXPECT_EQ(wm.frame_height, state.frame_height);
    EXPECT_EQ(wm.colour, state.colour);
    EXPECT_EQ(wm.caller_context, 0);
    // The prompt's own table entry is cleared again, so window 21 counts as closed.
    EXPECT_EQ(wm.table[21].save_row, 0);
}

TEST_F(PickListTest, FramelessPromptCoversItsRowExactly) {
    const auto before = snapshot();
    script.on_wait = [] {
        // Without a frame there is no padding either: the three characters take columns 10 to 12,
        // and the pattern letters on both sides survive.
        EXPECT_TRUE(cells_match(5, 9, {"iGo?m"}, {".bbb."}, legend));  // the blink bit stays
    };
    script_key(27);
    std::string answer;
    int16_t row = 5, col = 10;
    GETANS("Go?", "YN", answer, row, col, 0x9F, 0);
    // ESC is returned although it is not among the allowed keys.
    EXPECT_EQ(answer, "\x1b");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(wm.active_window, -1);
    EXPECT_EQ(wm.caller_context, 0);
}

TEST_F(PickListTest, PromptWithoutAllowedKeysTakesAnyKey) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        fresh_windows();
        if (extended)
            script_ext(scan::F1);
        else
            script_type("q");
        // The old text shows that the answer is really emptied: with no allowed keys the prompt
        // reports that a key came, not which one.
        std::string answer = "old";
        int16_t row = 5, col = 10;
        GETANS("Press a key", "", answer, row, col, 0x70, 2);
        EXPECT_EQ(answer, "");
        EXPECT_EQ(script.reads, 1);
    }
}

TEST_F(PickListTest, PromptAnswersAreUpperCasedAndChecked) {
    // The last case shows that a digit, ENTER and a blank are passed over and that ESC ends the
    // prompt. The reads count the ignored keys too, and start from zero in each case.
    struct Case {
        const char* keys;
        const char* answer;
        long reads;
    } cases[] = {{"y", "Y", 1}, {"n", "N", 1}, {"N", "N", 1}, {"abcY", "Y", 4}, {"1\r \x1b", "\x1b", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh_windows();
        script_type(c.keys);
        std::string answer;
        int16_t row = 10, col = 20;
        GETANS("Sure? (Y/N)", "YyNn", answer, row, col, 0xF1, 11);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(script.reads, c.reads);
    }
}

}  // namespace

namespace {

// A list longer than a 16-bit count: every key works, and only the rows
// shown (and those searched) are ever made.
TEST_F(PickListTest, AListOfAnyLengthMakesOnlyTheRowsItShows) {
    // 32767 is the largest 16-bit signed count, 32768 the first one beyond it.
    for (const int count : {32767, 32768, 50000}) {
        fresh_windows();
        OPENWIND(2, "", TOP, LEFT, 40, 18, 31, 101);
        int made = 0;
        // Makes each text on demand and counts the calls, so that building the whole list in
        // advance would show.
        const PickItem item = [&made](int i) {
            ++made;
            char buf[16];
            std::snprintf(buf, sizeof buf, "Item %05d", i);
            return std::string(buf);
        };
        script_ext(scan::PGDN);
        script_ext(scan::END);
        script_ext(scan::UP);
        script_key(key::ENTER);
        std::string options = "S";
        int selection = 1;
        scroll_list(count, item, options, selection, 0);
        EXPECT_EQ(selection, count - 1) << count;  // the last but one
        // UP from the last item moves the selection within the page without scrolling, so the last
        // item stays on the bottom row. Its number has five digits in all three cases, which fits
        // both the %05d format and the ten characters read.
        EXPECT_EQ(text_at(TOP + 16, LEFT + 2, 10), "Item " + std::to_string(count)) << count;  // the bottom row
        EXPECT_LT(made, 200) << count;
        CLOSWIND(2, 1);
    }
}

}  // namespace
