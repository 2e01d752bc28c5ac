/*
 * Drives the text screen through its public calls and reads the result back from the cells, the
 * cursor position and the tone log. Rows and columns count from 1, on a screen of 25 by 80. The
 * console, screen and speaker objects are global, so each test begins its screen work with
 * use_script_backend and then relies on the colours and position it sets itself.
 */
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/speaker.h"
#include "test_support.h"

TEST(Console, ColoursBecomeAttributes) {
    // The low four bits hold the foreground, the next three the background, and the top bit
    // blinking. For 30 on 4, 30 is 16 + 14, so 0x0E, 0x40 and 0x80 combine to 0xCE. Background 9
    // keeps only its low three bits, giving 1.
    struct Case {
        int fg, bg;
        uint8_t attr;
        // clang-format off
    } cases[] = {
        {7, 0, 0x07}, {15, 0, 0x0F}, {14, 1, 0x1E}, {0, 7, 0x70}, {15, 4, 0x4F},
        {30, 4, 0xCE},  // 16-31: blinking
        {16, 0, 0x80}, {7, 9, 0x17},  // backgrounds 0-7 only
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(make_attr(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;

    use_script_backend();
    set_colour(14, 1, 3);
    EXPECT_EQ(console.border, 3) << "the border colour is kept";
    locate(2, 3);
    print_text("Hi");
    EXPECT_EQ(cell_at(2, 3), (Cell{'H', 0x1E}));
    EXPECT_EQ(cell_at(2, 4), (Cell{'i', 0x1E}));
    set_colour(7, 0);
    EXPECT_EQ(console.border, 3);
}

TEST(Console, PrintWrapsAtTheLastColumnAndScrollsAtTheBottom) {
    use_script_backend();
    locate(1, 79);
    print_text("ABC");
    EXPECT_EQ(text_at(1, 79, 2), "AB");
    EXPECT_EQ(text_at(2, 1, 1), "C");
    EXPECT_EQ(console.row, 2);
    EXPECT_EQ(console.col, 2);

    // Ten characters from column 71 fill columns 71 to 80 exactly. The cursor stays on the row at
    // column 81 until more is printed, which keeps a full row from costing an extra blank line.
    locate(3, 71);
    print_text("0123456789");
    EXPECT_EQ(console.row, 3);
    EXPECT_EQ(console.col, 81) << "a wrap is pending after the last column";
    print_line("");
    EXPECT_EQ(console.row, 4) << "a line end after a full row moves one row only";
    EXPECT_EQ(console.col, 1);

    locate(1, 1);
    print_text("TOP");
    locate(25, 78);
    set_colour(7, 1);
    print_text("xyzW");  // W wraps past the bottom: the screen scrolls
    EXPECT_EQ(text_at(24, 78, 3), "xyz");
    EXPECT_EQ(text_at(25, 1, 1), "W");
    // Column 2 was not printed to after the scroll, so its attribute comes from the fill of the
    // new row: 7 on 1 is 0x17.
    EXPECT_EQ(attr_at(25, 2), 0x17) << "the new row in the current colours";
    EXPECT_NE(text_at(1, 1, 3), "TOP");
    EXPECT_EQ(console.row, 25);

    locate(25, 1);
    print_line("last");
    EXPECT_EQ(text_at(24, 1, 4), "last") << "a line end on row 25 scrolls";
    EXPECT_EQ(console.row, 25);
    EXPECT_EQ(console.col, 1);
}

TEST(Console, BelBeepsAndWritesNothing) {
    use_script_backend();
    locate(4, 4);
    print_text("a\ab");
    // BEL is logged as a tone of {0, 0} and takes up no column, so b lands directly after a.
    EXPECT_EQ(speaker.log, (std::vector<Tone>{{0, 0}}));
    EXPECT_EQ(text_at(4, 4, 3), "ab ");
    tone(440, 9);
    EXPECT_EQ(speaker.log, (std::vector<Tone>{{0, 0}, {440, 9}}));
}

TEST(Console, ClearLocateAndCursor) {
    use_script_backend();
    set_colour(15, 1);
    locate(7, 7);
    cls();
    EXPECT_EQ(cell_at(1, 1), (Cell{' ', 0x1F}));
    EXPECT_EQ(cell_at(25, 80), (Cell{' ', 0x1F}));
    EXPECT_EQ(console.row, 1);
    EXPECT_EQ(console.col, 1);
    locate(0, 99);
    EXPECT_EQ(console.row, 1);
    EXPECT_EQ(console.col, 80);
    locate(30, -4);
    EXPECT_EQ(console.row, 25);
    EXPECT_EQ(console.col, 1);
    show_cursor(false);
    EXPECT_FALSE(console.cursor_visible);
    cursor_shape(0, 13);
    EXPECT_EQ(console.cursor_start, 0);
    EXPECT_EQ(console.cursor_end, 13);
    // Addresses are compared, so this shows that cell_at returns a reference into screen.cells and
    // not a copy.
    EXPECT_EQ(&cell_at(99, 99), &screen.cells[24][79]) << "out-of-range cells are clamped";
}

TEST(Console, DisplayOffAndOnThroughTheModeRegister) {
    use_script_backend();
    EXPECT_TRUE(screen.display_enabled);
    EXPECT_EQ(screen.mode_register, 0x29);
    write_mode_register(0x01);
    EXPECT_FALSE(screen.display_enabled);
    EXPECT_EQ(screen.mode_register, 0x01);
    write_mode_register(0x29);
    EXPECT_TRUE(screen.display_enabled);
    display_off();
    EXPECT_FALSE(screen.display_enabled);
    print_text("still written");  // the cells change while the display is off
    EXPECT_EQ(text_at(1, 1, 5), "still");
    display_on();
    EXPECT_TRUE(screen.display_enabled);
    EXPECT_EQ(screen.bios_columns, 80);
    EXPECT_TRUE(screen.colour_adapter);
}
