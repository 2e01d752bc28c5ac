// The dog form's help area: rows 18-21, columns 53-79.
#include "raceform/fieldhelp.h"

#include "race_fixture.h"

namespace {

// Checks the text and colours FLDHELP writes for a given dog form field number. The fixture first
// fills the screen with a marker cell, so a cell that FLDHELP leaves alone can be told from one it
// blanks. The tests then call FLDHELP and read the screen back, by whole rows through help_row or
// cell by cell.
class FieldHelp : public RaceFlow {
  protected:
    void SetUp() override {
        // The base set-up runs first, so nothing it does to the screen can undo the fill below.
        RaceFlow::SetUp();
        // Something on every cell, so that the blanking shows.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) cell_at(r, c) = Cell{'#', 0x4E};
    }
    // Columns 53 to 79 make 27 characters, trailing blanks included, so expected texts must be
    // padded to that width.
    static std::string help_row(int row) { return text_at(row, 53, 27); }
};

struct HelpCase {
    int16_t field;
    const char* rows[4];
};

TEST_F(FieldHelp, TextsOfTheFixedFields) {
    // Fields 21 to 26 are left to the last test, because their text depends on the formula.
    const HelpCase cases[] = {
        {1, {"Enter the Dog's Box Number", "Followed by its name", "And hit ENTER.", ""}},
        {2, {"Enter the Dog's Sex", "Type M for Male", "Type F for Female", ""}},
        {3, {"", "Enter the Dog's Weight", "", ""}},
        {4, {"Enter the Dog's Time", "in its most recent race", "at this distance. Note:", "Averaging NOT Used."}},
        {6, {"Enter the Dog's Time in", "it's 3rd most recent race", "at this distance.", ""}},
        {8, {"Enter the number for high-", "est class dog has raced.", "1-AA  3-B  5-D  7-Maiden", "2-A   4-C  6-E"}},
        {9, {"Enter the number for the", "Class of THIS race.", "1-AA  3-B  5-D  7-Maiden", "2-A   4-C  6-E"}},
        {10, {"Enter the number of the", "BOX from which this dog", "is running.", ""}},
        {12,
         {"Enter the number of times", "OUTSIDE OR WIDE appears in", "program comments for the", "last SIX races."}},
        {13, {"Enter the dog's position", "going into the turn in its", "LAST race.", ""}},
        {16, {"Enter the dog's position", "going into the turn in its", "4th Most Recent Race", ""}},
        {17,
         {"If the dog was the dollar", "odds favorite in last race", "but did NOT win, type 'Y'",
          "Otherwise, type 'N'"}},
        {18,
         {"If the dog's kennel is in", "the TOP 4 at this track,", "type 'Y' in this field.", "Otherwise, type 'N'"}},
        {19, {"Enter the date of the dog's", "Last race in M/D/Y format.", "", ""}},
        {20, {"If the dog's is running at", "this track for the FIRST", "TIME, type 'Y' here.", "Otherwise, type 'N'"}},
    };
    for (const auto& c : cases) {
        FLDHELP(c.field);
        // The screen is not refilled between cases, so the padded comparison also catches
        // leftovers: on row 19, field 2's 15 characters must fully replace field 1's 20.
        for (int r = 0; r < 4; ++r) EXPECT_EQ(help_row(18 + r), fixed_text(c.rows[r], 27)) << "field " << c.field;
    }
}

TEST_F(FieldHelp, BlanksTheWholeAreaFirstInTheFormColoursAndNothingOutside) {
    FLDHELP(17);
    FLDHELP(3);  // one line only: nothing of the four-line help is left
    for (int r = 18; r <= 21; ++r) {
        // Blank cells count too: the fill was 0x4E, so 0x0F everywhere shows that the whole area
        // was repainted.
        for (int c = 53; c <= 79; ++c) EXPECT_EQ(attr_at(r, c), 0x0F) << r << "," << c;
        EXPECT_EQ(cell_at(r, 52), (Cell{'#', 0x4E}));
        EXPECT_EQ(cell_at(r, 80), (Cell{'#', 0x4E}));
    }
    // Row 19 is not checked here because it holds field 3's single line.
    EXPECT_EQ(help_row(18), std::string(27, ' '));
    EXPECT_EQ(help_row(20), std::string(27, ' '));
    EXPECT_EQ(help_row(21), std::string(27, ' '));
    // Column 60 lies within the area's columns, so blanking one row too many would show here.
    EXPECT_EQ(cell_at(17, 60), (Cell{'#', 0x4E}));
    EXPECT_EQ(cell_at(22, 60), (Cell{'#', 0x4E}));

    // On the colour display the same area takes 0x1F; two opposite corners are sampled.
    set_display(true);
    FLDHELP(13);
    EXPECT_EQ(attr_at(18, 53), 0x1F);
    EXPECT_EQ(attr_at(21, 79), 0x1F);
}

TEST_F(FieldHelp, CustomFieldsSayWhetherTheFormulaUsesThem) {
    formula.yesno_in_use[1] = -1;  // not positive: not in use
    // Any positive value means in use, not just 1.
    formula.yesno_in_use[2] = 2;
    formula.yesno_in_use[3] = 0;
    formula.numeric_in_use[1] = 0;
    // A fraction counts as in use; cut to a whole number it would become 0 and read as unused.
    formula.numeric_in_use[2] = 0.5f;
    formula.numeric_in_use[3] = 0;
    const HelpCase cases[] = {
        {21, {"You are NOT using this", "Factor. Ignore this field.", "", ""}},
        {22, {"This is a Custom Yes/No", "Variable. Type 'Y' or 'N'", "", ""}},
        {23, {"You are NOT using this", "Factor. Ignore this field.", "", ""}},
        {24, {"You are NOT using this", "Factor. Ignore this field.", "", ""}},
        {25, {"This is a Custom Numeric", "Variable. Enter your value", "In this field.", ""}},
        {26, {"You are NOT using this", "Factor. Ignore this field.", "", ""}},
    };
    // Fields 21-23 follow yesno_in_use[1] to [3] and fields 24-26 numeric_in_use[1] to [3]. Only
    // index 2 is in use in each, so an index off by one gives the wrong text.
    for (const auto& c : cases) {
        FLDHELP(c.field);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(help_row(18 + r), fixed_text(c.rows[r], 27)) << "field " << c.field;
    }
}

}  // namespace
