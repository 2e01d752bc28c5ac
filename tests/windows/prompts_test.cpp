/*
 * Runs the prompt routines against a scripted keyboard and a screen filled with letters, then
 * checks cells, colours, answers and sounds. Answers come back in wm.yn_answer, and the keys must
 * be queued before the call that reads them. What a prompt shows while it waits is checked from
 * script.on_wait, since ASKYN has restored the screen by the time it returns.
 */
#include "windows/prompts.h"

#include <gtest/gtest.h>

#include "grid.h"
#include "platform/speaker.h"
#include "test_support.h"
#include "windows/display.h"
#include "windows/window.h"

namespace {

// N and m are the same attribute, 112 being 0x70. letter_of takes the first match, so a failure
// report shows m in its got row even where N was wanted.
const Legend legend = {{'.', 7},    {'s', 8},   {'P', 0xF1}, {'t', 0x71}, {'M', 0xF0},
                       {'m', 0x70}, {'N', 112}, {'C', 0x1E}, {'R', 0x4F}};

struct PromptTest : ::testing::Test {
    void SetUp() override {
        fresh_windows();
        fill_pattern();
        set_display(true);
        wm.yn_answer.clear();
    }
};

// The background letters of the columns from col on.
std::string pattern(int col, int len) {
    // The same formula as fill_pattern, so the two must change together: column 18 gives (18 - 1)
    // % 26 = 17, an r.
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>('a' + (col - 1 + i) % 26);
    return s;
}

// Takes a string because a frame character is several bytes in UTF-8, which std::string(n, ch)
// cannot repeat.
std::string times(const char* piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

TEST_F(PromptTest, CenterStartsAtHalfTheFreeColumnsRoundedDown) {
    set_colour(14, 1);
    // The start column is (80 - length) / 2 itself: 39 / 2 = 19 for 41 characters, 20 for 40, and
    // 40 for the empty text, which only moves the cursor.
    CENTER(5, std::string(41, 'x'));
    CENTER(6, std::string(40, 'y'));
    CENTER(7, "");
    EXPECT_TRUE(cells_match(5, 18, {pattern(18, 1) + std::string(41, 'x') + pattern(60, 1)},
                            {"." + std::string(41, 'C') + "."}, legend));
    EXPECT_TRUE(cells_match(6, 19, {pattern(19, 1) + std::string(40, 'y') + pattern(60, 1)},
                            {"." + std::string(40, 'C') + "."}, legend));
    EXPECT_EQ(console.row, 7);
    EXPECT_EQ(console.col, 40);
}

TEST_F(PromptTest, CenterOfATextWiderThanTheScreenStartsInColumnOne) {
    // (80 - 79) / 2 is 0, which is no column, so the text starts in column 1 and leaves column 80
    // with its background b.
    CENTER(3, std::string(79, 'z'));
    EXPECT_EQ(text_at(3, 1, 80), std::string(79, 'z') + "b");
}

TEST_F(PromptTest, MsglineBlanksTheRowAndKeepsItsColours) {
    // Only columns 1 to 78 are blanked; 79 and 80 keep their letters and colours.
    MSGLINE(25, 15, 4, " ");
    EXPECT_TRUE(cells_match(25, 1, {std::string(78, ' ') + "ab"}, {std::string(78, 'R') + ".."}, legend));
    EXPECT_EQ(console.fg, 15);
    EXPECT_EQ(console.bg, 4);
    MSGLINE(3, 15, 4, "Hi");
    EXPECT_EQ(text_at(3, 39, 2), "Hi");
    EXPECT_EQ(attr_at(3, 39), 0x4F);
}

TEST_F(PromptTest, NoticeUsesWindowTwoOrElevenByRowAndReturnsAtOnce) {
    struct Case {
        int16_t row;
        int16_t window;
    } cases[] = {{12, 11}, {20, 11}, {21, 2}, {22, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // NOTICE leaves its window open and active, so each case needs a new window manager and
        // background.
        fresh_windows();
        fill_pattern();
        NOTICE("Saved", c.row, 30);
        EXPECT_EQ(wm.active_window, c.window);
        EXPECT_EQ(script.reads, 0);
        EXPECT_TRUE(cells_match(c.row, 29, {"c         m", "c  Saved  m", "c         m"},
                                {".NNNNNNNNN.", ".NNNNNNNNN.", ".NNNNNNNNN."}, legend));
    }
}

TEST_F(PromptTest, WaitkeyTakesOneKeyAnExtendedKeyIncluded) {
    script_ext(scan::F1);
    script_type("a");
    WAITKEY();
    EXPECT_EQ(script.keys.size(), 1u);
    WAITKEY();
    EXPECT_TRUE(script.keys.empty());
}

TEST_F(PromptTest, GetynWaitsForYOrNSilently) {
    script_type("x\r");
    script_ext(scan::UP);
    script_ext(scan::DOWN);
    script_type("y");
    GETYN();
    EXPECT_EQ(wm.yn_answer, "Y");
    // Five reads for x, Enter, Up, Down and y: each refused key is taken from the queue without a
    // sound, and an extended key counts as one.
    EXPECT_EQ(script.reads, 5);
    EXPECT_TRUE(speaker.log.empty());
    script_type("qN");
    GETYN();
    EXPECT_EQ(wm.yn_answer, "N");
}

TEST_F(PromptTest, AskynDrawsAShadowedPromptAndPutsTheScreenBack) {
    const auto before = snapshot();
    const std::string prompt = "Do You Want to Quit? (Y/N)";
    // The width of 30 is the 26 characters plus a blank and a frame cell on each side. The shadow
    // changes only attributes, so the background letters stay readable under it.
    script.on_wait = [&] {
        // 26 characters: column 27, a window 30 wide on rows 10-12, its shadow below and right.
        EXPECT_TRUE(cells_match(
            10, 26,
            {"z┌" + times("─", 28) + "┐efg", "z│ " + prompt + " │efg", "z└" + times("─", 28) + "┘efg", pattern(26, 34)},
            {"." + std::string(30, 'P') + "...", ".PP" + std::string(26, 't') + "PPss.",
             "." + std::string(30, 'P') + "ss.", "..." + std::string(30, 's') + "."},
            legend));
    };
    script_type("xy");
    int16_t row = 10;
    ASKYN(prompt, row);
    EXPECT_EQ(wm.yn_answer, "Y");
    EXPECT_EQ(row, 10);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(speaker.log.size(), 1u);
}

TEST_F(PromptTest, AskynOnMonochromeAndWithEsc) {
    set_display(false);
    script.on_wait = [] {
        EXPECT_EQ(attr_at(15, 25), 0xF0);  // the frame
        EXPECT_EQ(attr_at(16, 27), 0x70);  // the question, without blinking
    };
    // Esc ends the prompt as well and is stored as it is, so a caller that tests for Y takes it as
    // a refusal.
    script_key(27);
    ASKYN("Is This Information Correct? (Y/N)", 15);
    EXPECT_EQ(wm.yn_answer, "\x1b");
    EXPECT_NE(wm.yn_answer, "Y");
}

TEST_F(PromptTest, AskynNearTheBottomUsesADoubleFrameAndMovesUpUntilItFits) {
    struct Case {
        int16_t row, used;
        // The prompt is three rows tall. From row 22 it ends on 24, with one row to spare; from 23
        // it ends on row 25, the last, so 24 and 25 are moved up to 23.
        int16_t style;
    } cases[] = {{22, 22, 11}, {23, 23, 2}, {24, 23, 2}, {25, 23, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        fresh_windows();
        // Neither starting value is an expected one, so the case fails if on_wait is never called.
        int top = 0, style = -1;
        script.on_wait = [&] {
            top = wm.table[21].save_row;
            style = wm.table[21].style_code;
        };
        script_type("n");
        int16_t row = c.row;
        // ASKYN writes the row it really used back into the variable.
        ASKYN("Add Another Dog? (Y/N)", row);
        EXPECT_EQ(wm.yn_answer, "N");
        EXPECT_EQ(row, c.used);
        EXPECT_EQ(top, c.used);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(speaker.log.size(), 1u);  // the prompt's signal only: no error box
    }
}

TEST_F(PromptTest, AskynKeepsTheCallersWindowActive) {
    // The frame takes row 5 and column 5, so position 1,1 inside the window is row 6, column 6 of
    // the screen.
    OPENWIND(3, "", 5, 5, 20, 6, 31, 1);
    script_type("y");
    ASKYN("Delete? (Y/N)", 18);
    EXPECT_EQ(wm.active_window, 3);
    EXPECT_EQ(wm.caller_context, 0);
    PRINTW("still mine", 1, 1);
    EXPECT_EQ(text_at(6, 6, 10), "still mine");
}

}  // namespace
