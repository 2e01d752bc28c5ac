// Start-up, cap.cfg, the main menu's keys, "Set Monitor Type" and quitting.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/formula.h"
#include "library/state_folder.h"
#include "platform/dosfile.h"
#include "platform/safefile.h"
#include "shell/catalog.h"
#include "shell/startup.h"
#include "shell_fixture.h"

namespace fs = std::filesystem;

TEST_F(ShellTest, FirstRunInAnEmptyFolderIsMonochromeWithNoRace) {
    ASSERT_FALSE(file_exists("cap.cfg"));
    bool checked = false;
    feed.check([&] {
        checked = true;
        EXPECT_EQ(read_file("cap.cfg"), "M\r\n");
        EXPECT_EQ(display.color_mode, 0);
        EXPECT_EQ(screen_driver.last_shown, "grlibmm");
        EXPECT_EQ(text_at(17, 31, 18), "Current Race: None");
        EXPECT_EQ(text_at(18, 31, 17), "Number of Dogs: 0");
        EXPECT_EQ(attr_at(17, 31), 0x0F);  // bright white on black
        EXPECT_EQ(attr_at(18, 47), 0x0F);
        EXPECT_EQ(text_at(5, 27, 25), "THE MAIN HANDICAPPER MENU");
        EXPECT_EQ(text_at(6, 19, 41), "Use ARROWS to Select. Hit ENTER to Choose");
        // The seven items, 29 columns from column 24, the first highlighted.
        const char* const lines[] = {" 1  Handicap a Race          ", " 2  Set Monitor Type         ",
                                     " 3  KVT Catalog              ", " 4  Zuz Adazuduz Ovizururezi ",
                                     " 5  Dav Azudar Erederizodi   ", " 6  Registration Form        ",
                                     " 7  Quit the Program         "};
        for (int i = 1; i <= 7; ++i) {
            EXPECT_EQ(text_at(7 + i, 24, 29), lines[i - 1]) << "item " << i;
            for (int c = 24; c < 24 + 29; ++c)
                ASSERT_EQ(attr_at(7 + i, c), i == 1 ? 0x70 : 0x0F) << "item " << i << " column " << c;
        }
        // The formula file of the start-up is gone again.
        EXPECT_FALSE(dos_exists("SHARWARE.DML"));
        EXPECT_EQ(formula_file, "SHARWARE.DML");
        EXPECT_FALSE(formula.formula_stamp.empty());
    });
    EXPECT_FALSE(run());
    EXPECT_TRUE(checked);
}

TEST_F(ShellTest, AnOldFormulaFileIsOverwrittenThenDeleted) {
    std::string fresh_stamp;
    feed.check([&] { fresh_stamp = formula.formula_stamp; });
    run();
    // A stale file of that name (not even a formula file) is replaced by
    // the defaults, read back and removed.
    write_file("SHARWARE.DML", "not a formula file\r\n");
    formula = FormulaSet{};
    bool checked = false;
    feed.check([&] {
        checked = true;
        EXPECT_FALSE(file_exists("SHARWARE.DML"));
        EXPECT_EQ(formula.formula_stamp, fresh_stamp);
    });
    EXPECT_FALSE(rerun());
    EXPECT_TRUE(checked);
}

TEST_F(ShellTest, TheFirstItemOfCapCfgChoosesTheMonitor) {
    struct Case {
        const char* bytes;
        bool colour;
    } cases[] = {
        {"C\r\n", true},   {"C", true},           {"  C  \r\n", true}, {"C,M\r\n", true}, {" C , extra\r\n", true},
        {"c\r\n", false},  {"M\r\n", false},      {"CC\r\n", false},   {"", false},       {"\r\n", false},
        {",C\r\n", false}, {"X\r\nC\r\n", false},
    };
    for (const auto& c : cases) {
        write_file("cap.cfg", c.bytes);
        bool checked = false;
        feed.check([&] {
            checked = true;
            EXPECT_EQ(display.color_mode, c.colour ? 3 : 0) << '"' << c.bytes << '"';
            EXPECT_EQ(attr_at(17, 31), c.colour ? 0x1F : 0x0F) << '"' << c.bytes << '"';
            EXPECT_EQ(wm.shadow_attr, c.colour ? 8 : 7) << '"' << c.bytes << '"';
        });
        EXPECT_FALSE(rerun());
        EXPECT_TRUE(checked) << '"' << c.bytes << '"';
        // The file is only read, never rewritten.
        EXPECT_EQ(read_file("cap.cfg"), c.bytes);
    }
}

TEST_F(ShellTest, SetMonitorTypeWritesTheFileAndSwitchesColours) {
    feed.type("2")
        .check([] { EXPECT_TRUE(on_screen("Do you have a color monitor? (Y/N)")); })
        .type("y")
        .check([] {
            EXPECT_EQ(read_file("cap.cfg"), "C\r\n");
            EXPECT_EQ(screen_driver.last_shown, "grlibmc");
            EXPECT_TRUE(main_menu_up());
            EXPECT_EQ(attr_at(17, 31), 0x1F);  // bright white on blue
            EXPECT_EQ(attr_at(9, 24), 0x1F);
            EXPECT_EQ(attr_at(8, 24), 0x71);  // the highlight: blue on white
        })
        .type("2n")
        .check([] {
            EXPECT_EQ(read_file("cap.cfg"), "M\r\n");
            EXPECT_EQ(screen_driver.last_shown, "grlibmm");
            EXPECT_EQ(attr_at(17, 31), 0x0F);
        })
        .type("2")
        .key(ESC)  // ESC counts as no
        .check([] { EXPECT_EQ(read_file("cap.cfg"), "M\r\n"); });
    EXPECT_FALSE(run());
    EXPECT_TRUE(feed.items.empty());
    // The next start reads the colour setting back.
    write_file("cap.cfg", "C\r\n");
    feed.check([] { EXPECT_EQ(screen_driver.last_shown, "grlibmc"); });
    rerun();
}

TEST_F(ShellTest, MenuKeysMoveTheHighlightOrChoose) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int highlight;  // item highlighted afterwards
        int beeps;
    };
    const Key up{0, scan::UP}, down{0, scan::DOWN};
    const Case cases[] = {
        {"Up on item 1 wraps to 7", {up}, 7, 0},
        {"Down from 7 wraps to 1", {up, down}, 1, 0},
        {"Down twice", {down, down}, 3, 0},
        {"a typed P moves down", {Key{'P', 0}}, 2, 0},
        {"a typed H moves up", {Key{'H', 0}}, 7, 0},
        {"lower-case p is no arrow", {Key{'p', 0}}, 1, 1},
        {"8 is out of range", {Key{'8', 0}}, 1, 1},
        {"9 and 0 are out of range", {Key{'9', 0}, Key{'0', 0}}, 1, 2},
        {"a letter rings the bell", {Key{'x', 0}, Key{' ', 0}}, 1, 2},
        {"an extended key 51 moves to item 3", {Key{0, 51}}, 3, 0},
        {"an extended key 55 moves to item 7", {Key{0, 55}}, 7, 0},
        {"an extended key 56 is out of range", {Key{0, 56}}, 1, 1},
        {"F1 rings the bell", {Key{0, scan::F1}}, 1, 1},
        {"ESC rings the bell", {Key{ESC, 0}}, 1, 1},
    };
    for (const auto& c : cases) {
        for (const Key& k : c.keys) feed.items.push_back({k, nullptr});
        bool checked = false;
        feed.check([&] {
            checked = true;
            EXPECT_TRUE(main_menu_up()) << c.what;
            EXPECT_EQ(highlighted_item(7, 24), c.highlight) << c.what;
            EXPECT_EQ(menu.menu_choice, c.highlight) << c.what;
            EXPECT_EQ(std::count(speaker.log.begin(), speaker.log.end(), Tone{0, 0}), c.beeps) << c.what;
            EXPECT_EQ(speaker.log.size(), static_cast<std::size_t>(c.beeps)) << c.what;
        });
        rerun();
        EXPECT_TRUE(checked) << c.what;
    }
}

TEST_F(ShellTest, DigitsChooseAtOnceAndEnterChoosesTheHighlight) {
    // "4" takes the enhanced edition's screen without moving the highlight first.
    feed.type("4")
        .check([] {
            EXPECT_EQ(screen_driver.last_shown, "ABOUTEM");
            EXPECT_EQ(menu.menu_choice, 4);
        })
        .type(" ")
        .check([] { EXPECT_TRUE(main_menu_up()); })
        .type("5")
        .check([] { EXPECT_EQ(screen_driver.last_shown, "ABOUTCM"); })
        .ext(scan::DOWN)  // the information screen takes any key, extended ones too
        .check([] { EXPECT_TRUE(main_menu_up()); })
        .type("PP")
        .key(ENTER)
        .check([] { EXPECT_TRUE(on_screen("Velmarsh Software Catalog")); })
        .key(ESC)
        .check([] {
            EXPECT_TRUE(main_menu_up());
            EXPECT_EQ(highlighted_item(7, 24), 1);  // every visit starts on item 1
        })
        .type("1")
        .check([] { EXPECT_TRUE(handicap_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(ShellTest, InformationScreensFollowTheMonitorType) {
    struct Case {
        const char* cfg;
        const char* key;
        const char* image;
    } cases[] = {
        {"M\r\n", "4", "ABOUTEM"},
        {"M\r\n", "5", "ABOUTCM"},
        {"C\r\n", "4", "ABOUTEC"},
        {"C\r\n", "5", "ABOUTCC"},
    };
    for (const auto& c : cases) {
        write_file("cap.cfg", c.cfg);
        bool checked = false;
        feed.type(c.key).check([&] {
            checked = true;
            EXPECT_EQ(screen_driver.last_shown, c.image);
            EXPECT_FALSE(console.cursor_visible);
            EXPECT_EQ(console.border, 0);
        });
        rerun();
        EXPECT_TRUE(checked) << c.image;
    }
}

TEST_F(ShellTest, TheMenuDiscardsSixteenKeysTypedAhead) {
    // While the information screen waits, the user has typed ahead: the
    // key that ends the screen, then 16 more, then a "5".  The menu throws
    // the 16 away and takes the "5".
    feed.type("4").check([] {
        script.typeahead = true;
        script.keys.push_back(Key{' ', 0});
        for (int i = 0; i < 16; ++i) script.keys.push_back(Key{'2', 0});
        script.keys.push_back(Key{'5', 0});
    });
    feed.pass().pass().check([] {
        EXPECT_EQ(screen_driver.last_shown, "ABOUTCM");
        EXPECT_FALSE(on_screen("Do you have a color monitor? (Y/N)"));
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(ShellTest, QuittingLeavesTheClosingImageWithTheCursorOnRow24) {
    feed.type("7")
        .check([] { EXPECT_TRUE(on_screen("Do You Want to Quit? (Y/N)")); })
        .type("n")
        .check([] { EXPECT_TRUE(main_menu_up()); })
        .type("7")
        .key(ESC)
        .check([] { EXPECT_TRUE(main_menu_up()); })
        .type("7y");
    EXPECT_TRUE(run());
    EXPECT_EQ(screen_driver.last_shown, "whyreg");
    EXPECT_EQ(console.row, 24);
    EXPECT_EQ(console.col, 1);
    EXPECT_FALSE(console.cursor_visible);
    // The closing image is what the screen shows: no menu, no prompt.
    EXPECT_FALSE(on_screen("THE MAIN HANDICAPPER MENU"));
    EXPECT_FALSE(on_screen("(Y/N)"));
}

TEST_F(ShellTest, QuitAnsweredWithAnUpperCaseYAlsoEnds) {
    feed.type("PPPPPP").key(ENTER).type("Y");
    EXPECT_TRUE(run());
    EXPECT_EQ(screen_driver.last_shown, "whyreg");
}

// A folder the program may not write into: writable again when done.  As
// root, permissions bind only after dropping to an ordinary user id.
struct ReadOnlyFolder {
    bool dropped = false;
    bool ok = false;
    explicit ReadOnlyFolder(const std::string& path) {
        ::chmod(path.c_str(), 0555);
        if (::geteuid() == 0) dropped = ::seteuid(65534) == 0;
        ok = ::faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) != 0;
    }
    ~ReadOnlyFolder() {
        if (dropped) (void)!::seteuid(0);
    }
};

TEST_F(ShellTest, AReadOnlyFolderEndsTheStartUpNamingTheFormulaFileAndFolder) {
    write_file("cap.cfg", "M\r\n");
    ::chmod("cap.cfg", 0644);
    std::string here = fs::current_path().string();
    std::string message;
    {
        ReadOnlyFolder ro(folder.path);
        if (!ro.ok) GTEST_SKIP() << "cannot make a folder read-only here";
        try {
            run();
        } catch (const FatalError& e) {
            message = e.what();
        }
    }
    ::chmod(folder.path.c_str(), 0755);
    EXPECT_NE(message.find("SHARWARE.DML"), std::string::npos) << message;
    EXPECT_NE(message.find(here), std::string::npos) << message;
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
}

TEST_F(ShellTest, AReadOnlyFolderWithoutCapCfgNamesCapCfg) {
    std::string message;
    {
        ReadOnlyFolder ro(folder.path);
        if (!ro.ok) GTEST_SKIP() << "cannot make a folder read-only here";
        try {
            run();
        } catch (const FatalError& e) {
            message = e.what();
        }
    }
    ::chmod(folder.path.c_str(), 0755);
    EXPECT_NE(message.find("cap.cfg"), std::string::npos) << message;
    EXPECT_NE(message.find(fs::current_path().string()), std::string::npos) << message;
}

// Copies started together in one folder: every start reads its formula
// file, none finds it gone or half written.
TEST_F(ShellTest, CopiesStartedTogetherInOneFolderAllStart) {
    constexpr int COPIES = 8, STARTS = 30;
    std::vector<pid_t> copies;
    for (int c = 0; c < COPIES; ++c) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int failed = 0;
            for (int s = 0; s < STARTS; ++s) {
                reset_program_state();
                try {
                    handicap_main();
                } catch (const ScriptEnd&) {
                    // at the main menu: started
                } catch (const FatalError& e) {
                    std::fprintf(stderr, "copy %d start %d: %s\n", c, s, e.what());
                    ++failed;
                }
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        copies.push_back(pid);
    }
    int failed_copies = 0;
    for (pid_t pid : copies) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed_copies;
    }
    EXPECT_EQ(failed_copies, 0);
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
}

// A link planted where the start-up writes its formula file: the link is
// replaced and removed, its target is never written.
TEST_F(ShellTest, APlantedFormulaLinkIsNotFollowed) {
    write_file("victim.txt", "keep me\r\n");
    fs::create_symlink("victim.txt", "SHARWARE.DML");
    feed.check([] { EXPECT_FALSE(fs::is_symlink("SHARWARE.DML")); });
    run();
    EXPECT_EQ(read_file("victim.txt"), "keep me\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status("SHARWARE.DML")));
}

// The start removes the temporary files of writes a crash left (older than
// a few minutes): on the first start in a folder (no state folder yet) from
// the working folder itself, where an earlier version wrote them, and on
// every start from the state folder; younger ones, and files only like
// them, stay.  Once the state folder is there the working folder is not
// listed at all.
TEST_F(ShellTest, TheStartRemovesOldTemporaryFilesOfTheWriters) {
    struct Case {
        const char* name;
        long age;  // seconds
        bool stays;
    } cases[] = {
        {".SAVED1.RA2.177845.tmp", 600, false},
        {".WORK4242.WRK.7.tmp", 3600, false},
        {".formula.cfg.999999.tmp", stale_temporary_age + 5, false},
        {".MINE.RA2.12.tmp", 10, true},                   // young: another copy may be writing it
        {".notes.tmp", 600, true},                        // no number
        {"SAVED1.RA2.177845.tmp", 600, true},             // no leading dot
        {".SAVED1.RA2.1234567.tmp", 600, true},           // more digits than the writers use
        {".SAVED1.RA2.17x.tmp", 600, true},
    };
    const std::time_t now = std::time(nullptr);
    const auto plant = [&](const std::string& folder) {
        for (const Case& c : cases) {
            const std::string path = folder + "/" + c.name;
            write_file(path, "x");
            const timeval times[2] = {{now - c.age, 0}, {now - c.age, 0}};
            ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
        }
    };
    plant(".");
    ASSERT_FALSE(fs::exists(state_folder));
    fs::create_directory(".OLD.RA2.5.tmp");  // a folder of such a name is no file of ours
    feed.check([&] {
        for (const Case& c : cases) EXPECT_EQ(file_exists(c.name), c.stays) << c.name;
        EXPECT_TRUE(fs::is_directory(".OLD.RA2.5.tmp"));
        EXPECT_TRUE(fs::is_directory(state_folder));
    });
    run();

    // A later start: the state folder swept, the working folder left alone.
    plant(state_folder);
    write_file(".LATER.RA2.42.tmp", "x");
    const timeval old_times[2] = {{now - 3600, 0}, {now - 3600, 0}};
    ASSERT_EQ(::utimes(".LATER.RA2.42.tmp", old_times), 0);
    feed = Feed{};
    feed.check([&] {
        for (const Case& c : cases) EXPECT_EQ(file_exists(state_path(c.name)), c.stays) << c.name;
        EXPECT_TRUE(file_exists(".LATER.RA2.42.tmp"));
    });
    rerun();
}

// The start-up's own files are looked up only as the program spells them.
// The first start in a folder from before (no state folder yet) gives them
// that spelling: another spelling of the start-up's set file is cleared
// away, the remembered set's file is renamed and its set made active.  A
// later start looks for neither in another spelling.
TEST_F(ShellTest, TheFirstStartGivesTheStartUpsOwnFilesTheirSpelling) {
    std::vector<std::string> early = WRITEDEF();
    early[0] = "EARLY\x81" "01-02-199408:00:00";
    write_text_lines("EARLY.DML", early);
    write_file("sharware.dml", "an older file of that name\r\n");
    write_file("FORMULA.CFG", "EARLY.DML\r\n");
    ASSERT_FALSE(fs::exists(state_folder));
    feed.check([] { EXPECT_TRUE(main_menu_up()); });
    run();
    EXPECT_EQ(formula_file, "EARLY.DML");
    EXPECT_FALSE(file_exists("sharware.dml"));
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
    EXPECT_FALSE(file_exists("FORMULA.CFG"));
    EXPECT_EQ(read_file("formula.cfg"), "EARLY.DML\r\n");

    fs::remove("formula.cfg");
    write_file("Formula.Cfg", "EARLY.DML\r\n");
    write_file("Sharware.Dml", "x");
    feed = Feed{};
    feed.check([] { EXPECT_TRUE(main_menu_up()); });
    rerun();
    EXPECT_EQ(formula_file, "SHARWARE.DML");
    EXPECT_EQ(read_file("Sharware.Dml"), "x");
    EXPECT_EQ(read_file("Formula.Cfg"), "EARLY.DML\r\n");
}
