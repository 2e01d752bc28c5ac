// The ratings window and the formula warning, cell by cell.
#include "raceform/ratewin.h"

#include "library/stamp_warning.h"

#include "race_fixture.h"

namespace {

struct TextCase {
    int16_t r1, r2;
    const char* text;
};

TEST(RatingsText, SignPositionOfTheFirstAndMinusOfTheSecond) {
    const TextCase cases[] = {
        {124, 116, " 124-116"}, {5, 0, " 5-0"}, {-3, 12, "-3-12"}, {2, -7, " 2--7"}, {0, 0, " 0-0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ratings_text(c.r1, c.r2), c.text) << c.r1 << " " << c.r2;
}

// Every cell of a run has the same attribute.
void expect_attr(int row, int col, int len, int attr) {
    for (int c = col; c < col + len; ++c) EXPECT_EQ(attr_at(row, c), attr) << "row " << row << " col " << c;
}

class RatingsWindow : public RaceFlow {};

TEST_F(RatingsWindow, ThreeLinesInADoubleFrameWithTitleBarAndShadowBelowLeft) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) cell_at(r, c) = Cell{'.', 0x1E};
    SHOWRATE(ratings_text(124, 116));

    // Frame rows 8-17, columns 12-63; the title row 9 and the separator row 10.
    EXPECT_EQ(cell_at(8, 12).ch, 201);
    EXPECT_EQ(cell_at(8, 63).ch, 187);
    EXPECT_EQ(cell_at(17, 12).ch, 200);
    EXPECT_EQ(cell_at(17, 63).ch, 188);
    EXPECT_EQ(text_at(9, 13, 50), std::string(13, ' ') + "HANDICAPPER CALUCLATIONS" + std::string(13, ' '));
    EXPECT_EQ(text_at(11, 13, 50), fixed_text(" The Ratings of This Dog Are  124-116", 50));
    EXPECT_EQ(text_at(12, 13, 50), fixed_text(" First Rating Includes Sex and Weight Factors.", 50));
    EXPECT_EQ(text_at(13, 13, 50), fixed_text(" Second Rating Does Not Include Sex and Weight.", 50));
    for (int r = 8; r <= 17; ++r) expect_attr(r, 12, 52, 112);

    // The shadow: one row below, two columns left; characters stay, attribute 7.
    for (int c = 10; c <= 61; ++c) {
        EXPECT_EQ(cell_at(18, c), (Cell{'.', 7})) << c;
    }
    for (int r = 9; r <= 17; ++r) {
        EXPECT_EQ(cell_at(r, 10), (Cell{'.', 7})) << r;
        EXPECT_EQ(cell_at(r, 11), (Cell{'.', 7})) << r;
    }
    EXPECT_EQ(cell_at(18, 62), (Cell{'.', 0x1E}));
    EXPECT_EQ(cell_at(8, 10), (Cell{'.', 0x1E}));

    // Left open and active: the next prompt goes to window row 5.
    EXPECT_EQ(wm.active_window, 8);
    PRINTW(" Add This Dog to the list? (Y/N)", 5, 1);
    EXPECT_EQ(text_at(15, 13, 32), " Add This Dog to the list? (Y/N)");
}

TEST_F(RatingsWindow, FormulaWarningSixLinesFromColumnTwo) {
    STAMPWRN();
    EXPECT_EQ(cell_at(8, 10).ch, 201);
    EXPECT_EQ(cell_at(17, 69).ch, 188);
    EXPECT_EQ(text_at(9, 11, 58), std::string(25, ' ') + "WARNING!" + std::string(25, ' '));
    const char* lines[] = {
        "This race was not handicapped using the formula",
        "file you most recently loaded. To re-calculate",
        "the scores, bring each dog's handicapping form to",
        "the screen. Make any required entries or changes in the",
        "custom variable fields and hit ESC to determine score.",
        "Hit Any key to continue.",
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(text_at(11 + i, 11, 58), fixed_text(std::string(" ") + lines[i], 58)) << i;
    // The longest line ends in column 56 of the window, screen column 66.
    EXPECT_EQ(cell_at(14, 66).ch, 'e');
    EXPECT_EQ(cell_at(14, 67).ch, ' ');
    for (int r = 8; r <= 17; ++r) expect_attr(r, 10, 60, 112);
    EXPECT_EQ(wm.active_window, 5);
}

}  // namespace
