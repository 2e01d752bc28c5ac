/*
 * Checks how DOS-style file names are matched to real files, and how text files are read, written
 * and deleted. Names lose their drive prefix and are then compared with the folder's entries
 * regardless of case; a name that matches nothing is returned as given. Most tests work in a
 * ScratchFolder, which is the current folder while it lives, so relative names are enough.
 * Failures arrive as FatalError exceptions whose text starts with the file name.
 */
#include "platform/dosfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fatal.h"
#include "platform/folder.h"
#include "test_support.h"

TEST(DosNames, DrivePrefixDropped) {
    EXPECT_EQ(strip_drive("C:cap.cfg"), "cap.cfg");
    EXPECT_EQ(strip_drive("c:SHARWARE.DML"), "SHARWARE.DML");
    EXPECT_EQ(strip_drive("cap.cfg"), "cap.cfg");
    // Only a letter before the colon makes a drive prefix, so a digit there leaves the name whole.
    EXPECT_EQ(strip_drive("1:x"), "1:x");
    EXPECT_EQ(strip_drive("C"), "C");
}

TEST(DosNames, WildcardMatch) {
    // A star may stand for no characters or many, and the pattern must use up the whole name. That
    // is why a*b*c matches aXXbYYc but not aXXbYY, and cap.cfg does not match cap.cfg.bak.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"Y930823E.RA2", "y930823e.RA2", true},  // case-insensitive
        {"y930823e.ra2", "Y930823E.RA2", true},
        {"*.RA2", "y930823e.RA2", true},
        {"*.RA2", "y930823e.RA3", false},
        {"Y93????E.RA2", "y930823e.RA2", true},
        {"Y93???E.RA2", "y930823e.RA2", false},  // ? is exactly one character
        {"*", "anything.txt", true},
        {"*.*", "kvtcat.txt", true},
        {"*.*", "README", true},  // as DOS: *.* matches every name
        {"cap.cfg", "cap.cfg.bak", false},
        {"cap?cfg", "cap.cfg", true},
        {"", "", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(DosNames, ResolvedCaseInsensitivelyInTheCurrentFolder) {
    ScratchFolder f;
    write_file("y930823e.RA2", "race\r\n");
    std::filesystem::create_directory("GrLib");
    EXPECT_EQ(dos_path("Y930823E.RA2"), "y930823e.RA2");
    EXPECT_EQ(dos_path("C:Y930823E.RA2"), "y930823e.RA2");
    EXPECT_EQ(dos_path("grlib/"), "GrLib");
    EXPECT_EQ(dos_path("NEW.TXT"), "NEW.TXT") << "a missing file keeps the name as given";
    // The result is the length of the name found, not the size of the file: y930823e.RA2 has 12
    // characters, while the file holds 6 bytes. Zero means that nothing matched.
    EXPECT_EQ(dos_find_first("Y930823E.RA2"), 12);
    EXPECT_EQ(dos_find_first("C:*.RA2"), 12);
    EXPECT_EQ(dos_find_first("*.DML"), 0);
    EXPECT_TRUE(dos_exists("y930823e.ra2"));
    EXPECT_FALSE(dos_exists("cap.cfg"));
    EXPECT_EQ(resolve_in(f.path, "Y930823E.RA2"), f.path + "/y930823e.RA2");
}

TEST(DosNames, ReadOnlyDataFallsBackToTheDataFolders) {
    ScratchFolder f;
    std::filesystem::create_directory("installed");
    write_file("installed/KVTCAT.TXT", "catalog\r\n");
    data_folders = {f.path + "/installed"};
    EXPECT_EQ(data_path("kvtcat.txt"), f.path + "/installed/KVTCAT.TXT");
    write_file("kvtcat.txt", "local\r\n");
    EXPECT_EQ(data_path("kvtcat.txt"), "kvtcat.txt") << "the current folder first";
    EXPECT_EQ(data_path("missing.txt"), "missing.txt");
    // data_folders is global and now names a folder inside this scratch folder, so it is emptied
    // before the next test.
    data_folders.clear();
}

TEST(DosFiles, LinesWrittenWithCrLfAndReadWithEitherEnding) {
    ScratchFolder f;
    write_text_lines("SHARWARE.DML", {"one", "", "\xAF three"});
    EXPECT_EQ(read_file("SHARWARE.DML"), "one\r\n\r\n\xAF three\r\n");
    EXPECT_EQ(read_text_lines("SHARWARE.DML"), (std::vector<std::string>{"one", "", "\xAF three"}));

    write_file("unix.txt", "a\nb\r\nc");
    // Each line may end in its own way, and a last line with no ending still counts. An ending at
    // the very end of a file adds no empty line after it.
    EXPECT_EQ(read_text_lines("unix.txt"), (std::vector<std::string>{"a", "b", "c"}));
    write_file("dos.txt", "a\r\nb\r\n\x1a");
    EXPECT_EQ(read_text_lines("dos.txt"), (std::vector<std::string>{"a", "b"})) << "the end-of-file mark";
    write_file("empty.txt", "");
    EXPECT_TRUE(read_text_lines("empty.txt").empty());

    write_text_lines("SHARWARE.DML", {"over"});
    EXPECT_EQ(read_file("SHARWARE.DML"), "over\r\n") << "overwritten, not appended";
    delete_file("SHARWARE.DML");
    EXPECT_FALSE(file_exists("SHARWARE.DML"));
}

TEST(DosFiles, FailuresAreFatalAndNameTheFile) {
    ScratchFolder f;
    // Turns the outcome of an action into text. An action that fails to throw yields "no error",
    // so it shows up as a plain mismatch in the comparison.
    auto message = [](auto&& action) {
        try {
            action();
        } catch (const FatalError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { read_text_lines("nothere.txt"); }),
              "nothere.txt: cannot open for reading: No such file or directory");
    EXPECT_EQ(message([] { delete_file("nothere.txt"); }), "nothere.txt: cannot delete: No such file or directory");
    std::string m = message([] { write_text_lines("no-folder/x.txt", {"a"}); });
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the text after the prefix is left open.
    EXPECT_EQ(m.rfind("no-folder/x.txt: cannot create in folder ", 0), 0u) << m;
}

TEST(DosFiles, ProgramFolderIsTheExecutablesFolder) {
    std::string folder = program_folder();
    // This depends on the test executable being named test_platform.
    EXPECT_TRUE(std::filesystem::exists(folder + "/test_platform")) << folder;
}

// Within one operation a folder is listed at most once: names spelt as they
// are need no listing, and a name in another case is looked up in the one
// listing taken (so an entry made since is seen only by its own spelling,
// until the operation ends).
TEST(DosNames, AFolderIsListedOnceAnOperation) {
    ScratchFolder here;
    write_file("abc.txt", "a");
    {
        FolderListingScope operation;
        EXPECT_EQ(dos_path("ABC.TXT"), "abc.txt");  // the listing is taken here
        write_file("def.txt", "d");
        EXPECT_EQ(dos_path("def.txt"), "def.txt");  // as spelt: no listing needed
        EXPECT_EQ(dos_find_first("def.txt"), 7);
        EXPECT_EQ(dos_path("DEF.TXT"), "DEF.TXT");  // not in the listing taken
        // A wildcard can be answered only from the listing, so def.txt is not found here although
        // it exists and was found by its exact name above.
        EXPECT_EQ(dos_find_first("D*.TXT"), 0);
    }
    EXPECT_EQ(dos_path("DEF.TXT"), "def.txt");  // a new operation lists again
    EXPECT_EQ(dos_find_first("D*.TXT"), 7);
}

// The one name of a folder, however it is spelt: what a cache kept by folder
// goes by.
TEST(Folders, AbsoluteFolderIsLexicallyNormal) {
    ScratchFolder here;
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    const std::string cwd = buf;
    // For a working folder directly under the root, such as /tmp, this is empty, and the table
    // then expects "/" instead.
    const std::string parent = cwd.substr(0, cwd.rfind('/'));
    struct Case {
        std::string given, absolute;
    } cases[] = {
        {".", cwd},
        {"", cwd},
        {"./", cwd},
        {"sub/../x", cwd + "/x"},
        {"..", parent.empty() ? "/" : parent},
        {"/a/b/../c/./", "/a/c"},
        {"//a//b", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/..", "/"},
        {"/", "/"},
        {"/a/b/../../..", "/"},
    };
    // The folder sub is not created in this test, so sub/../x can be worked out only from the text
    // of the path. Going up from the root stays at the root.
    for (const Case& c : cases) EXPECT_EQ(absolute_folder(c.given), c.absolute) << c.given;
}
