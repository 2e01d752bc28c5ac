/*
 * Feeds command strings to SCRCMD and checks the resulting cells, the cursor and the state in
 * screen_driver, then calls load_screen_image directly on damaged files. The driver tests write
 * two small images to disk, select their folder with an L command and show one with an S command.
 * Text that forms no command goes to the screen as ordinary characters. The loader is expected to
 * refuse a bad image with a short reason, and the driver to leave the old screen standing when a
 * name is unknown.
 */
#include "windows/scrdrv.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/cp437.h"
#include "test_support.h"

namespace {

// A screen image file of the library format: 25 rows of text (UTF-8), 25
// rows of attribute letters, the legend.  Row r is filled with `fill`, with
// `mark` at the start of row 1, in letter 'a' (yellow on blue) on row 1 and
// letter 'b' (grey on black) elsewhere.
std::string image_text(char32_t fill, const std::string& mark) {
    std::string s = "# a test screen\n\nTEXT\n";
    for (int r = 1; r <= 25; ++r) {
        // Width is counted in decoded characters, not bytes, because a row must be 80 columns
        // wide: "╔═ MENU »" takes 14 bytes but 9 columns, so 71 fill characters follow. A line
        // break inside the mark is counted too, and splits row 1 into two short lines.
        std::string row = r == 1 ? mark : "";
        std::size_t shown = 0;
        for (std::size_t pos = 0; pos < row.size(); ++shown) utf8_decode(row, pos);
        for (std::size_t c = shown; c < 80; ++c) row += utf8_encode(fill);
        s += row + "\n";
    }
    s += "ATTR\n";
    for (int r = 1; r <= 25; ++r) s += std::string(80, r == 1 ? 'a' : 'b') + "\n";
    s += "LEGEND\na=1E\nb=07\n";
    return s;
}

// The base class is constructed first, so its folder exists before the relative GRLIB paths are
// written. One file name is in capitals and the other in small letters, which lets the tests ask
// for each in the opposite case.
struct Library : ScratchFolder {
    Library() {
        use_script_backend();
        driver_reset();
        std::filesystem::create_directory("GRLIB");
        write_file("GRLIB/MENU.scr", image_text(U'░', "╔═ MENU »"));
        write_file("GRLIB/dgdatac3.scr", image_text(U' ', "DOG FORM"));
    }
};

}  // namespace

TEST(ScreenDriver, LoadsTheLibraryAndShowsScreensInEitherCase) {
    Library lib;
    locate(10, 20);
    SCRCMD("~x:l=grlib/");
    SCRCMD("~x:s=menu/");
    // The name is kept as the command spelled it, not as the file on disk does.
    EXPECT_EQ(screen_driver.last_shown, "menu");
    EXPECT_EQ(text_at(1, 1, 9), "\xC9\xCD MENU \xAF");
    EXPECT_EQ(attr_at(1, 1), 0x1E);
    EXPECT_EQ(text_at(2, 1, 80), std::string(80, '\xB0'));
    EXPECT_EQ(attr_at(25, 80), 0x07);
    EXPECT_EQ(console.row, 10);
    EXPECT_EQ(console.col, 20) << "the cursor does not move";

    SCRCMD("~X:S=DGDATAC3/");
    EXPECT_EQ(text_at(1, 1, 8), "DOG FORM");
    EXPECT_EQ(text_at(2, 1, 80), std::string(80, ' '));
    // Two commands in one string: the second must start right after the slash that ends the first.
    SCRCMD("~X:L=GRLIB/~x:S=Menu/");
    EXPECT_EQ(text_at(1, 4, 4), "MENU");
}

TEST(ScreenDriver, OtherCharactersAreWrittenAtTheCursorWithAttribute7) {
    Library lib;
    set_colour(14, 1);
    locate(5, 7);
    SCRCMD("AB");
    // A is written first and B lands on the same cell. The colour set above would give 0x1E, so
    // the 7 shows that it is ignored.
    EXPECT_EQ(cell_at(5, 7), (Cell{'B', 7})) << "each character at the cursor, which stays";
    EXPECT_EQ(cell_at(5, 8), Cell{});
    EXPECT_EQ(console.row, 5);
    EXPECT_EQ(console.col, 7);
    // The start of a command that turns out not to be one reaches the screen as written.
    SCRCMD("~y");
    // The held-back "~" is written first and then covered by "y" in the same cell, so just the
    // last character can be seen.
    EXPECT_EQ(cell_at(5, 7), (Cell{'y', 7}));
    EXPECT_TRUE(screen_driver.pending.empty());
    SCRCMD("~x:q");
    EXPECT_EQ(cell_at(5, 7), (Cell{'q', 7}));
    // A command still works after that.
    SCRCMD("~x:s=MENU/");
    EXPECT_EQ(screen_driver.last_shown, "MENU");
}

TEST(ScreenDriver, UnknownScreenLeavesTheScreenAndIsReportedOnce) {
    Library lib;
    SCRCMD("~x:s=MENU/");
    testing::internal::CaptureStderr();
    SCRCMD("~x:s=NOSUCH/");
    SCRCMD("~x:s=nosuch/");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text_at(1, 4, 4), "MENU") << "the screen stays as it was";
    EXPECT_EQ(screen_driver.last_shown, "MENU");
    EXPECT_NE(err.find("screen NOSUCH not shown"), std::string::npos) << err;
    // The second request differs in case alone, so the record of reported names must ignore case
    // for this to hold.
    EXPECT_EQ(err.find("screen NOSUCH", err.find("screen NOSUCH") + 1), std::string::npos) << "reported once: " << err;
}

TEST(ScreenDriver, BadImagesAreRefusedWithAReason) {
    ScratchFolder f;
    ScreenImage img;
    std::string error;
    // Quoted lines are cut by characters, not bytes: "c=", 37 F's and one "▒" make exactly 40 and
    // are quoted whole, while two characters more bring the cut and the three dots.
    struct Case {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "missing TEXT section"},
        {image_text(U'x', "short\n"), "columns, not 80"},
        {image_text(U'€', ""), "outside code page 437"},
        {image_text(U'x', "").substr(0, image_text(U'x', "").find("ATTR")), "missing ATTR section"},
        {image_text(U'x', "") + "c\n", "bad legend line"},
        {image_text(U'x', "") + "c=ZZ\n", "bad legend line"},
        {image_text(U'x', "") + "c=100\n", "bad legend line"},
        // A long line is quoted by its first 40 characters only.
        {image_text(U'x', "") + "c=" + std::string(100000, 'F') + "\n",
         "bad legend line \"c=" + std::string(38, 'F') + "...\""},
        {image_text(U'x', "") + "c=" + std::string(37, 'F') + "\u2592\n",
         "bad legend line \"c=" + std::string(37, 'F') + "\u2592\""},
        {image_text(U'x', "") + "c=" + std::string(38, 'F') + "\u2592\u2592\n",
         "bad legend line \"c=" + std::string(38, 'F') + "...\""},
    };
    for (const auto& c : cases) {
        write_file("BAD.scr", c.text);
        EXPECT_FALSE(load_screen_image("BAD.scr", img, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error.substr(0, 200);
        EXPECT_LT(error.size(), 200u);
    }
    std::string no_letter = image_text(U'x', "");
    // Skips the five characters of "ATTR" and its line break, so the first attribute letter of row
    // 1 becomes one that the legend lacks.
    no_letter.replace(no_letter.find("ATTR\n") + 5, 1, "z");
    write_file("BAD.scr", no_letter);
    EXPECT_FALSE(load_screen_image("BAD.scr", img, error));
    EXPECT_NE(error.find("not in the legend"), std::string::npos) << error;
    EXPECT_FALSE(load_screen_image("MISSING.scr", img, error));
    write_file("GOOD.scr", image_text(U'▒', ""));
    EXPECT_TRUE(load_screen_image("GOOD.scr", img, error)) << error;
    // The last cell, row 25 column 80, proves that the whole image was read: "▒" is 0xB1 in code
    // page 437 and letter b stands for 07.
    EXPECT_EQ(img.cells[24][79], (Cell{0xB1, 0x07}));
}
