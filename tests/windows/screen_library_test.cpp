// The screen library of data/grlib: every screen the programs ask the
// driver for is there and loads, and each image leaves free the cells the
// program writes over it (form fields, field help, custom-variable names,
// message row, menu texts, status lines, hint rows).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/fields.h"
#include "platform/backend.h"
#include "platform/dosfile.h"
#include "platform/screen.h"
#include "raceform/forms.h"
#include "runtime/cp437.h"
#include "test_support.h"
#include "windows/scrdrv.h"

namespace fs = std::filesystem;

namespace {

// Every screen command of the handicapper, as it sends it; the form
// screens are sent as "~X:S=" + the form's screen name.
const std::vector<std::string> menu_commands = {
    "~x:s=grlibmm/", "~x:s=grlibmc/", "~x:s=grlibhm/", "~x:s=grlibhc/", "~x:s=whyreg/",  "~x:s=BACKGRD/",
    "~x:s=ABOUTEM/", "~x:s=ABOUTEC/", "~x:s=ABOUTCM/", "~x:s=ABOUTCC/",
};

// Monochrome images, and the two images shown on either monitor type.
const std::vector<std::string> mono_names = {"grlibmm",  "grlibhm", "ABOUTEM", "ABOUTCM", "RCDATEM",
                                             "DGDATAM3", "whyreg",  "BACKGRD"};

// Monochrome and colour variants of one screen.
const std::vector<std::pair<std::string, std::string>> variant_pairs = {
    {"grlibmm", "grlibmc"}, {"grlibhm", "grlibhc"}, {"ABOUTEM", "ABOUTEC"},   {"ABOUTCM", "ABOUTCC"},
    {"RCDATEM", "RCDATEC"}, {"DGDATAM3", "DGDATAC3"},
};

constexpr uint8_t MONO_BODY = 0x0F;    // bright white on black
constexpr uint8_t COLOUR_BODY = 0x1F;  // bright white on blue

struct ScreensTest : ::testing::Test {
    ScratchFolder folder;  // empty: the library is found through the data folder

    void SetUp() override {
        use_script_backend();
        driver_reset();
        data_folders = {source_data_folder()};
        SCRCMD("~x:l=grlib/");
    }
    void TearDown() override {
        driver_reset();
        data_folders.clear();
    }

    // Sends one screen command over a screen of sentinel cells and returns
    // what the driver drew; fails when the name is missing or the file is
    // unusable (with the loader's reason).
    ScreenImage show(const std::string& command, const std::string& name) {
        ScreenImage img{};
        std::string path = screen_file(screen_driver.library, name);
        EXPECT_FALSE(path.empty()) << name << ": no such screen in " << screen_driver.library;
        if (path.empty()) return img;
        std::string error;
        EXPECT_TRUE(load_screen_image(path, img, error)) << error;
        for (auto& row : screen.cells)
            for (auto& c : row) c = Cell{'?', 0x4E};
        screen_driver.last_shown.clear();
        SCRCMD(command);
        EXPECT_EQ(screen_driver.last_shown, name) << command;
        std::vector<std::string> differ;
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c)
                if (!(screen.cells[r][c] == img.cells[r][c]))
                    differ.push_back(std::to_string(r + 1) + "," + std::to_string(c + 1));
        EXPECT_TRUE(differ.empty()) << name << ": not drawn from the file at "
                                    << (differ.empty() ? "" : differ.front());
        return img;
    }

    ScreenImage image(const std::string& name) {
        ScreenImage img{};
        std::string error;
        std::string path = screen_file(screen_driver.library, name);
        EXPECT_TRUE(!path.empty() && load_screen_image(path, img, error)) << name << ": " << error;
        return img;
    }
};

std::string text_of(const ScreenImage& img, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(img.cells[row - 1][c - 1].ch);
    return cp437_to_utf8(s);
}

// Cells of a rectangle (1-based, inclusive) that are not blanks in attr.
std::vector<std::string> not_plain(const ScreenImage& img, int r1, int c1, int r2, int c2, uint8_t attr) {
    std::vector<std::string> bad;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const Cell& cell = img.cells[r - 1][c - 1];
            if (cell.ch != ' ' || cell.attr != attr) bad.push_back(std::to_string(r) + "," + std::to_string(c));
        }
    return bad;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

}  // namespace

TEST_F(ScreensTest, EveryScreenTheProgramSendsIsDrawnWhole) {
    for (const auto& cmd : menu_commands) {
        std::string name = cmd.substr(5, cmd.size() - 6);
        show(cmd, name);
    }
    for (int16_t mode : {0, 3}) {
        SETRACEF(mode);
        show("~X:S=" + form.screen_name + "/", form.screen_name);
        SETDOGF(mode);
        show("~X:S=" + form.screen_name + "/", form.screen_name);
    }
}

TEST_F(ScreensTest, EveryFileOfTheLibraryLoads) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(source_data_folder() + "/grlib")) {
        if (entry.path().extension() != ".scr") continue;
        ++files;
        ScreenImage img;
        std::string error;
        EXPECT_TRUE(load_screen_image(entry.path().string(), img, error)) << error;
    }
    EXPECT_GT(files, 0);
}

// A broken copy of a real image is refused: the checks above would see a
// bad file, not an old screen left standing.
TEST_F(ScreensTest, ABrokenImageIsRefusedAndLeavesTheScreen) {
    std::vector<std::string> lines;
    {
        std::string all = read_file(source_data_folder() + "/grlib/DGDATAC3.scr");
        std::size_t p = 0, q;
        while ((q = all.find('\n', p)) != std::string::npos) {
            lines.push_back(all.substr(p, q - p));
            p = q + 1;
        }
    }
    auto at = [&](const std::string& section) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == section) return i;
        ADD_FAILURE() << "no " << section;
        return std::size_t{0};
    };
    std::size_t text = at("TEXT"), attr = at("ATTR");
    struct Case {
        const char* what;
        const char* reason;  // part of the loader's message
        std::vector<std::string> (*edit)(std::vector<std::string>, std::size_t, std::size_t);
    };
    const Case cases[] = {
        {"a text row of 79 characters", "79 columns",
         [](std::vector<std::string> l, std::size_t t, std::size_t) {
             l[t + 3].erase(l[t + 3].find(' '), 1);
             return l;
         }},
        {"a character outside code page 437", "outside code page 437",
         [](std::vector<std::string> l, std::size_t t, std::size_t) {
             l[t + 25].replace(0, 1, "\xe2\x82\xac");  // the euro sign
             return l;
         }},
        {"24 attribute rows", "is not 80 letters",
         [](std::vector<std::string> l, std::size_t, std::size_t a) {
             l.erase(l.begin() + static_cast<long>(a) + 1);
             return l;
         }},
        {"a letter missing from the legend", "not in the legend",
         [](std::vector<std::string> l, std::size_t, std::size_t a) {
             l[a + 1][0] = '~';
             return l;
         }},
    };
    fs::create_directory("grlib");
    SCRCMD("~x:l=grlib/");  // the copy in the working folder comes first
    for (const auto& tc : cases) {
        std::string out;
        for (const auto& l : tc.edit(lines, text, attr)) out += l + "\n";
        write_file("grlib/BROKEN.scr", out);
        ScreenImage img;
        std::string error;
        EXPECT_FALSE(load_screen_image("grlib/BROKEN.scr", img, error)) << tc.what;
        EXPECT_NE(error.find(tc.reason), std::string::npos) << tc.what << ": " << error;
        for (auto& row : screen.cells)
            for (auto& c : row) c = Cell{'?', 0x4E};
        screen_driver.last_shown.clear();
        SCRCMD("~x:s=broken/");
        EXPECT_EQ(screen_driver.last_shown, "") << tc.what;
        EXPECT_EQ(text_at(1, 1, 3), "???") << tc.what;
        screen_driver.unknown.clear();
    }
}

TEST_F(ScreensTest, MonochromeImagesUseOnlyGreyShadesAndNothingBlinks) {
    auto grey = [](int nibble) { return nibble == 0 || nibble == 7 || nibble == 8 || nibble == 15; };
    for (const auto& name : mono_names) {
        ScreenImage img = image(name);
        std::vector<std::string> bad;
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) {
                int a = img.cells[r][c].attr;
                if (!grey(a & 15) || ((a >> 4) != 0 && (a >> 4) != 7))
                    bad.push_back(std::to_string(r + 1) + "," + std::to_string(c + 1));
            }
        EXPECT_TRUE(bad.empty()) << name << ": colours at " << join(bad);
    }
    for (const auto& [mono, colour] : variant_pairs) {
        ScreenImage img = image(colour);
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c)
                ASSERT_EQ(img.cells[r][c].attr & 0x80, 0) << colour << " blinks at " << r + 1 << "," << c + 1;
    }
}

// Both variants of a screen say the same thing in the same places, so the
// layout checks below hold for either monitor type.
TEST_F(ScreensTest, VariantsShareTheirText) {
    for (const auto& [mono, colour] : variant_pairs) {
        ScreenImage m = image(mono), c = image(colour);
        for (int r = 1; r <= SCREEN_ROWS; ++r)
            EXPECT_EQ(text_of(m, r, 1, 80), text_of(c, r, 1, 80)) << mono << "/" << colour << " row " << r;
    }
}

TEST_F(ScreensTest, FormImagesLeaveTheFieldsAndProgramAreasBlank) {
    struct FormCase {
        void (*setup)(int16_t);
        int16_t mode;
        int captioned;  // fields whose caption is part of the image
    };
    const FormCase cases[] = {{SETRACEF, 0, 4}, {SETRACEF, 3, 4}, {SETDOGF, 0, 20}, {SETDOGF, 3, 20}};
    for (const auto& fc : cases) {
        form_reset_all();
        fc.setup(fc.mode);
        READFLDS();
        const std::string name = form.screen_name;
        const uint8_t body = fc.mode == 0 ? MONO_BODY : COLOUR_BODY;
        ScreenImage img = image(name);
        for (int k = 1; k <= form.field_count; ++k) {
            int row = form.row[k], col = form.column[k], len = form.length[k];
            SCOPED_TRACE(name + " field " + std::to_string(k));
            // The program draws the value over these cells: nothing of the
            // image may show through or run into it.
            EXPECT_EQ(text_of(img, row, col, len), std::string(len, ' '));
            if (col > 1) {
                EXPECT_EQ(img.cells[row - 1][col - 2].ch, ' ') << "a caption touches the field";
            }
            if (col + len <= SCREEN_COLS) {
                EXPECT_EQ(img.cells[row - 1][col + len - 1].ch, ' ') << "a caption touches the field";
            }
            if (k <= fc.captioned && col > 2) {
                EXPECT_NE(img.cells[row - 1][col - 3].ch, ' ') << "no caption beside the field";
            }
        }
        // The editor clears the message row in 7 on 0 whenever it shows the form.
        EXPECT_EQ(join(not_plain(img, 25, 1, 25, 80, 0x07)), "") << name << " message row";
        if (fc.setup == SETDOGF) {
            EXPECT_EQ(join(not_plain(img, 18, 53, 21, 79, body)), "") << name << " field help";
            EXPECT_EQ(join(not_plain(img, 19, 3, 21, 23, body)), "") << name << " yes/no names";
            EXPECT_EQ(join(not_plain(img, 19, 28, 21, 45, body)), "") << name << " number names";
        }
    }
}

TEST_F(ScreensTest, MenuImagesLeaveTheMenuAndStatusRowsBlank) {
    for (const auto& [name, body] : {std::pair<std::string, uint8_t>{"grlibmm", MONO_BODY}, {"grlibmc", COLOUR_BODY}}) {
        ScreenImage img = image(name);
        EXPECT_EQ(join(not_plain(img, 5, 2, 6, 79, body)), "") << name << " title and hint";
        EXPECT_EQ(join(not_plain(img, 8, 19, 14, 61, body)), "") << name << " menu items";
        EXPECT_EQ(join(not_plain(img, 17, 2, 18, 79, body)), "") << name << " status lines";
    }
    // The eight-item menu: one more item row, the box's bottom on row 16.
    for (const auto& [name, body] : {std::pair<std::string, uint8_t>{"grlibhm", MONO_BODY}, {"grlibhc", COLOUR_BODY}}) {
        ScreenImage img = image(name);
        EXPECT_EQ(join(not_plain(img, 5, 2, 6, 79, body)), "") << name << " title and hint";
        EXPECT_EQ(join(not_plain(img, 8, 19, 15, 61, body)), "") << name << " menu items";
        EXPECT_EQ(join(not_plain(img, 17, 2, 18, 79, body)), "") << name << " status lines";
    }
    // The seven-item menu's box closes below item 7's row.
    EXPECT_EQ(text_of(image("grlibmm"), 15, 18, 45), text_of(image("grlibhm"), 16, 18, 45));
}

TEST_F(ScreensTest, HintAndCursorRowsOfTheOtherScreensAreBlank) {
    // The catalog hint is centred on row 24 in 7 on 0; the closing screen
    // leaves the cursor on row 24 for whatever comes after the program.
    EXPECT_EQ(join(not_plain(image("BACKGRD"), 24, 1, 24, 80, 0x07)), "");
    EXPECT_EQ(join(not_plain(image("whyreg"), 24, 1, 25, 80, 0x07)), "");
}

TEST_F(ScreensTest, InformationScreensNameTheirEditionAndEndWithHitAnyKey) {
    const std::pair<const char*, const char*> editions[] = {
        {"ABOUTEM", "Zuz Adazuduz Ovizururezi"},
        {"ABOUTEC", "Zuz Adazuduz Ovizururezi"},
        {"ABOUTCM", "Dav Azudar Erederizodi"},
        {"ABOUTCC", "Dav Azudar Erederizodi"},
    };
    for (const auto& [name, edition] : editions) {
        ScreenImage img = image(name);
        int named = 0, last_words = 0;
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            std::string row = text_of(img, r, 1, 80);
            if (row.find(edition) != std::string::npos) named = r;
            for (char ch : row)
                if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) last_words = r;
        }
        EXPECT_GT(named, 0) << name;
        ASSERT_GT(last_words, 0) << name;
        EXPECT_NE(text_of(img, last_words, 1, 80).find("Hit any key"), std::string::npos) << name;
    }
}
