/*
 * Feeds queued script keys to the keyboard layer and checks what GETKEY, read_key, poll_key and
 * flush_keys make of them, with the printer, speaker and screen as witnesses. Apart from the drive
 * check, each test first calls use_script_backend, then queues its keys. A blocking read with no
 * key left throws ScriptEnd, so a test that reads too far stops instead of hanging.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "test_support.h"

TEST(Keyboard, GetkeyCodes) {
    use_script_backend();
    struct Case {
        Key key;
        // A key with a character gives that character's code, with a-z folded to capitals (97
        // becomes 65). A key with character 0 gives its scan code negated, so scan 71 becomes -71.
        int code;
        // clang-format off
    } cases[] = {
        {{'a', 0}, 65},   {{'z', 0}, 90},       {{'A', 0}, 65},     {{'Z', 0}, 90},    // a-z folded
        {{'{', 0}, 123},  {{'`', 0}, 96},       {{'1', 0}, 49},     {{' ', 0}, 32},    // nothing else folded
        {{13, 28}, 13},   {{27, 1}, 27},        {{9, 15}, 9},       {{8, 14}, 8},      // ENTER ESC TAB BS
        {{3, 46}, 3},                                                                  // Ctrl-C is a key
        {{164, 0}, 164},  {{165, 0}, 165},      {{128, 0}, 128},    {{255, 0}, 255},   // 128-255 unchanged
        {{0, 71}, -71},   {{0, 72}, -72},       {{0, 73}, -73},     {{0, 75}, -75},    // extended keys
        {{0, 77}, -77},   {{0, 79}, -79},       {{0, 80}, -80},     {{0, 81}, -81},
        {{0, 59}, -59},   {{0, 68}, -68},       {{0, 45}, -45},     {{0, 15}, -15},    // F1 F10 Alt-X Shift-Tab
    };
    // clang-format on
    for (const auto& c : cases) script_key(c.key.ch, c.key.scan);
    for (const auto& c : cases) {
        int16_t code = GETKEY();
        EXPECT_EQ(code, c.code) << "key (" << int(c.key.ch) << "," << int(c.key.scan) << ")";
        EXPECT_EQ(keyboard.last_key, c.code);
    }
    // The queue is now empty, which shows that each GETKEY took exactly one key.
    EXPECT_THROW(GETKEY(), ScriptEnd);
}

TEST(Keyboard, CurrentDriveIsC) {
    int16_t drive = 0;
    CURDRIVE(drive);
    // Drives count from 1 for A, so C is 3.
    EXPECT_EQ(drive, 3);
}

TEST(Keyboard, F12PrintsTheScreenAndIsNotPassedOn) {
    use_script_backend();
    script.typeahead = true;
    locate(3, 5);
    print_text("RANKED LIST");
    script_ext(scan::F12);
    script_type("x");
    script_ext(scan::F12);
    script_ext(scan::DOWN);
    // The first F12 is handled inside this read, which prints and goes on to the x. The second F12
    // stays queued, so only one screen is recorded so far.
    EXPECT_EQ(read_key(), (Key{'x', 0}));
    EXPECT_EQ(printer.recorded, screen_print_bytes());
    Key k;
    ASSERT_TRUE(poll_key(k)) << "poll_key skips F12 as well";
    EXPECT_EQ(k, (Key{0, scan::DOWN}));
    EXPECT_EQ(printer.recorded, screen_print_bytes() + screen_print_bytes());
    EXPECT_FALSE(poll_key(k)) << "no key left";
    EXPECT_TRUE(speaker.log.empty());
}

TEST(Keyboard, FailedPrintScreenBeepsAndIsReportedAfterTheEnd) {
    use_script_backend();
    printer.fail_reason = "LPT1.PRN: Permission denied";
    script_ext(scan::F12);
    script_type("y");
    testing::internal::CaptureStderr();
    // A failed print does not cost the key behind it: the same read still returns y.
    EXPECT_EQ(read_key(), (Key{'y', 0}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(speaker.log, (std::vector<Tone>{{0, 0}}));
    ASSERT_EQ(printer.print_screen_errors.size(), 1u);
    EXPECT_NE(printer.print_screen_errors[0].find("Permission denied"), std::string::npos);
    EXPECT_EQ(err, "print screen failed: LPT1.PRN: Permission denied\n");
    EXPECT_TRUE(printer.recorded.empty()) << "nothing counts as printed";
}

TEST(Keyboard, FlushDiscardsTypedAheadKeys) {
    use_script_backend();
    script.typeahead = true;
    script_type("abc");
    script_ext(scan::F1);
    flush_keys();
    Key k;
    EXPECT_FALSE(poll_key(k));
    script_type("d");
    EXPECT_EQ(read_key(), (Key{'d', 0}));
}

TEST(Keyboard, FlushDiscardsKeysButNotAPrintScreenAmongThem) {
    use_script_backend();
    script.typeahead = true;
    print_text("RANKED LIST");
    script_type("a");
    script_ext(scan::F12);
    script_type("b");
    // The letters on both sides of F12 are dropped, but F12 itself is acted on during the flush.
    flush_keys();
    Key k;
    EXPECT_FALSE(poll_key(k));
    EXPECT_EQ(printer.recorded, screen_print_bytes()) << "F12 typed ahead still prints the screen";
}

TEST(Keyboard, KeysTypedAtAPersonsPaceWaitForABlockingRead) {
    use_script_backend();
    script_type("ab");
    // Typeahead is not set here, so queued keys count as not yet pressed: the flush leaves them
    // and only a blocking read takes them.
    flush_keys();
    Key k;
    EXPECT_FALSE(poll_key(k)) << "not typed yet";
    EXPECT_EQ(read_key(), (Key{'a', 0}));
    EXPECT_EQ(read_key(), (Key{'b', 0}));
}

TEST(Keyboard, ScriptWaitHookSeesTheScreenBeforeEachBlockingRead) {
    use_script_backend();
    std::vector<std::string> seen;
    script.on_wait = [&] { seen.push_back(text_at(1, 1, 3)); };
    print_text("ONE");
    script_type("ab");
    read_key();
    // Back to the corner, so that TWO overwrites the three cells the hook reads.
    locate(1, 1);
    print_text("TWO");
    read_key();
    EXPECT_EQ(seen, (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(script.reads, 2);
    EXPECT_THROW(read_key(), ScriptEnd);
}
