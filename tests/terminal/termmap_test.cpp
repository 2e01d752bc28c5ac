#include "terminal/termmap.h"

#include <gtest/gtest.h>


#include "runtime/cp437.h"

// --- colours -------------------------------------------------------------------

TEST(TermColours, DosOrderToTerminalOrder) {
    // DOS: black blue green cyan red magenta brown light-grey, then the bright half.
    const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ansi_colour(c), want[c]) << "DOS colour " << c;
}

TEST(TermColours, AttributeStyles) {
    struct Case {
        uint8_t attr;
        int colours;
        bool blink;
        TermStyle want;
        // clang-format off
    } cases[] = {
        // 16 colours: bright foregrounds as colours 8-15, no bold
        {0x1E, 16, true, {11, 4, false, false, false}},   // yellow on blue
        {0x07, 16, true, {7, 0, false, false, false}},
        {0x70, 16, true, {0, 7, false, false, false}},    // black on light grey
        {0x4F, 16, true, {15, 1, false, false, false}},   // white on red
        {0x8E, 16, true, {11, 0, false, true, false}},    // bit 7 blinks
        {0xCE, 16, true, {11, 1, false, true, false}},    // blinking yellow on red: 8 backgrounds
        {0xCE, 16, false, {11, 9, false, false, false}},  // no blink: bright red background
        // 8 colours: bright foregrounds as bold
        {0x1E, 8, true, {3, 4, true, false, false}},
        {0x08, 8, true, {0, 0, true, false, false}},
        {0xCE, 8, false, {3, 1, true, false, false}},     // the bright background is lost
        {0x9F, 8, true, {7, 4, true, true, false}},
        // no colours: the terminal's own, reversed on a non-black background
        {0x70, 0, true, {-1, -1, false, false, true}},
        {0x0F, 0, true, {-1, -1, true, false, false}},
    };
    // clang-format on
    for (const auto& c : cases) {
        TermStyle s = term_style(c.attr, c.colours, c.blink);
        EXPECT_EQ(s, c.want) << std::hex << int(c.attr) << " colours " << std::dec << c.colours << " blink " << c.blink
                             << ": got fg " << s.fg << " bg " << s.bg << " bold " << s.bold << " blink " << s.blink
                             << " reverse " << s.reverse;
    }
}

// --- cursor and notice ---------------------------------------------------------

TEST(TermCursor, PlaceAndShape) {
    Console c;
    c.row = 24;
    c.col = 81;
    CursorPlace p = cursor_place(c);
    EXPECT_EQ(p.y, 23);
    EXPECT_EQ(p.x, 79) << "a pending wrap shows at column 80";
    EXPECT_EQ(p.visibility, 1);
    c.cursor_start = 0;
    c.cursor_end = 13;
    EXPECT_EQ(cursor_place(c).visibility, 2) << "block";
    c.cursor_start = 0x20;
    EXPECT_EQ(cursor_place(c).visibility, 0) << "start line bit 5 hides";
    c = Console{};
    c.cursor_visible = false;
    EXPECT_EQ(cursor_place(c).visibility, 0);
}

TEST(TermNotice, FitsAndNoticeLines) {
    EXPECT_TRUE(terminal_fits(25, 80));
    EXPECT_TRUE(terminal_fits(50, 132));
    EXPECT_FALSE(terminal_fits(24, 80));
    EXPECT_FALSE(terminal_fits(25, 79));
    auto lines = small_terminal_notice(20, 60);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "The terminal is too small: 60x20.");
    for (int rows = 0; rows <= 4; ++rows)
        for (int cols = 0; cols <= 12; ++cols) {
            auto l = small_terminal_notice(rows, cols);
            EXPECT_LE(static_cast<int>(l.size()), rows);
            for (auto& s : l) EXPECT_LE(static_cast<int>(s.size()), cols);
        }
}

// --- keys --------------------------------------------------------------------------

static std::vector<Key> decode(std::string_view bytes, bool settle = true) {
    KeyDecoder d;
    std::deque<Key> out;
    decoder_feed(d, bytes, out);
    if (settle) decoder_settle(d, out);
    return {out.begin(), out.end()};
}

static std::string show(const std::vector<Key>& keys) {
    std::string s;
    for (auto k : keys) s += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + ")";
    return s;
}

TEST(TermKeys, SequencesAndCharactersToBiosKeys) {
    struct Case {
        const char* bytes;
        std::vector<Key> want;
        // clang-format off
    } cases[] = {
        // cursor keys, both cursor-key modes
        {"\x1b[A", {{0, 72}}}, {"\x1bOA", {{0, 72}}}, {"\x1b[B", {{0, 80}}}, {"\x1b[D", {{0, 75}}},
        {"\x1b[C", {{0, 77}}}, {"\x1b[H", {{0, 71}}}, {"\x1bOF", {{0, 79}}},
        // the editing keys of the VT220 family, and rxvt's Home/End
        {"\x1b[1~", {{0, 71}}}, {"\x1b[4~", {{0, 79}}}, {"\x1b[7~", {{0, 71}}}, {"\x1b[8~", {{0, 79}}},
        {"\x1b[5~", {{0, 73}}}, {"\x1b[6~", {{0, 81}}}, {"\x1b[2~", {{0, 82}}}, {"\x1b[3~", {{0, 83}}},
        // function keys: F1-F4 as SS3 and as VT220, F5-F12, the Linux console's F1-F5
        {"\x1bOP", {{0, 59}}}, {"\x1bOS", {{0, 62}}}, {"\x1b[11~", {{0, 59}}}, {"\x1b[15~", {{0, 63}}},
        {"\x1b[17~", {{0, 64}}}, {"\x1b[21~", {{0, 68}}}, {"\x1b[23~", {{0, 133}}},
        {"\x1b[24~", {{0, scan::F12}}}, {"\x1b[[A", {{0, 59}}}, {"\x1b[[E", {{0, 63}}},
        // modifiers: Shift, Ctrl, Alt (xterm), and rxvt's Ctrl/Shift finals
        {"\x1b[1;2A", {{0, 72}}}, {"\x1b[1;5A", {{0, 141}}}, {"\x1b[1;3A", {{0, 152}}},
        {"\x1b[1;5D", {{0, 115}}}, {"\x1b[1;5C", {{0, 116}}}, {"\x1b[1;5H", {{0, 119}}},
        {"\x1b[5;5~", {{0, 132}}}, {"\x1b[6;5~", {{0, 118}}}, {"\x1b[1;2P", {{0, 84}}},
        {"\x1b[15;5~", {{0, 98}}}, {"\x1b[21;3~", {{0, 113}}}, {"\x1b[24;2~", {{0, 136}}},
        {"\x1b[5^", {{0, 132}}}, {"\x1b[2$", {{0, 82}}}, {"\x1b[Z", {{0, 15}}},
        // keypad in application mode
        {"\x1bOM", {{13, 0}}}, {"\x1bOp", {{'0', 0}}}, {"\x1bOy", {{'9', 0}}}, {"\x1bOk", {{'+', 0}}},
        // Alt with a character
        {"\x1bx", {{0, 45}}}, {"\x1bX", {{0, 45}}}, {"\x1bq", {{0, 16}}}, {"\x1bm", {{0, 50}}},
        {"\x1b" "1", {{0, 120}}}, {"\x1b" "0", {{0, 129}}}, {"\x1b\x7f", {{0, 14}}}, {"\x1b\r", {{0, 28}}},
        // control keys
        {"\r", {{13, 0}}}, {"\n", {{10, 0}}}, {"\x7f", {{8, 0}}}, {"\x08", {{8, 0}}}, {"\t", {{9, 0}}},
        {"\x03", {{3, 0}}}, {"\x1a", {{26, 0}}}, {std::string_view("\0", 1).data(), {}},
        // characters: ASCII as they are; others as their CP437 code, or dropped
        {"aZ", {{'a', 0}, {'Z', 0}}}, {"\xC3\xB1", {{164, 0}}}, {"\xC3\x91", {{165, 0}}},
        {"\xC3\xA9", {{130, 0}}}, {"\xC2\xA3", {{156, 0}}}, {"\xE2\x82\xAC", {}}, {"\xE2\x98\xBA", {}},
        {"\xF0\x9F\x98\x80", {}}, {"\xC3\xB1x", {{164, 0}, {'x', 0}}},
        // CSI u: a character with modifiers
        {"\x1b[97;5u", {{1, 0}}}, {"\x1b[120;3u", {{0, 45}}}, {"\x1b[27u", {{27, 0}}},
        // what is no key is dropped whole: unknown, private, focus
        {"\x1b[99~", {}}, {"\x1b[?1;2c", {}}, {"\x1b[I", {}}, {"\x1b[200~ab\x1b[201~", {{'a', 0}, {'b', 0}}},
        // several keys in one read
        {"\x1b[A\x1b[Bq", {{0, 72}, {0, 80}, {'q', 0}}},
        {"\x1b\x1b[A", {{27, 0}, {0, 72}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string_view bytes = c.bytes;
        EXPECT_EQ(show(decode(bytes)), show(c.want)) << "bytes: " << ::testing::PrintToString(std::string(bytes));
    }
}

TEST(TermKeys, EscAloneWaitsThenCounts) {
    static_assert(ESC_WAIT_MS > 0 && ESC_WAIT_MS <= 50, "a lone ESC must register within 50 ms");
    KeyDecoder d;
    std::deque<Key> out;
    decoder_feed(d, "\x1b", out);
    EXPECT_TRUE(out.empty()) << "a lone ESC might start a sequence";
    EXPECT_EQ(d.pending, "\x1b");
    decoder_settle(d, out);
    EXPECT_EQ(show({out.begin(), out.end()}), "(27,0)");
    EXPECT_TRUE(d.pending.empty());

    // ESC [ and ESC O with nothing after them: Alt-[ and Alt-O.
    EXPECT_EQ(show(decode("\x1b[")), "(0,26)");
    EXPECT_EQ(show(decode("\x1bO")), "(0,24)");
    // A broken-off sequence is dropped.
    EXPECT_EQ(show(decode("\x1b[1;5")), "");
}

TEST(TermKeys, SequencesSplitAcrossReads) {
    KeyDecoder d;
    std::deque<Key> out;
    for (char c : std::string("\x1b[24~\x1b[1;5B\xC3\xB1")) decoder_feed(d, std::string(1, c), out);
    EXPECT_EQ(show({out.begin(), out.end()}), "(0,134)(0,145)(164,0)");
    EXPECT_TRUE(d.pending.empty());
}

TEST(TermKeys, TerminalDescriptionSequencesComeFirst) {
    KeyDecoder d;
    decoder_add(d, "\x1b[4~", Key{0, 79});
    decoder_add(d, "\x1b[E", Key{0, 76});  // a sequence only the description knows
    decoder_add(d, "\x1bOw", Key{0, 71});  // overrides the keypad 7
    decoder_add(d, "\x7f", Key{0, 83});    // not a sequence: ignored
    std::deque<Key> out;
    decoder_feed(d, "\x1b[E\x1bOw\x7f", out);
    EXPECT_EQ(show({out.begin(), out.end()}), "(0,76)(0,71)(8,0)");
    // The start of a described sequence waits for the rest.
    out.clear();
    decoder_feed(d, "\x1b[4", out);
    EXPECT_TRUE(out.empty());
    decoder_feed(d, "~", out);
    EXPECT_EQ(show({out.begin(), out.end()}), "(0,79)");
    for (int i = 0; i < terminfo_key_count; ++i) EXPECT_NE(terminfo_keys[i].key, Key{}) << terminfo_keys[i].capname;
}

TEST(TermKeys, AltScanCodes) {
    const char* letters = "qwertyuiopasdfghjklzxcvbnm";
    const uint8_t scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                             33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    for (int i = 0; letters[i]; ++i) {
        EXPECT_EQ(alt_scan(static_cast<uint8_t>(letters[i])), scans[i]) << letters[i];
        EXPECT_EQ(alt_scan(static_cast<uint8_t>(letters[i] - 32)), scans[i]) << letters[i];
    }
    EXPECT_EQ(alt_scan('!'), 0);
}

TEST(TermKeys, BiosExtendedKeysWithModifiers) {
    EXPECT_EQ(bios_ext_key(TermKey::F1, 1, 0), (Key{0, 59}));
    EXPECT_EQ(bios_ext_key(TermKey::F1, 10, 0), (Key{0, 68}));
    EXPECT_EQ(bios_ext_key(TermKey::F1, 12, 0), (Key{0, scan::F12}));
    EXPECT_EQ(bios_ext_key(TermKey::F1, 1, MOD_SHIFT), (Key{0, 84}));
    EXPECT_EQ(bios_ext_key(TermKey::F1, 1, MOD_CTRL), (Key{0, 94}));
    EXPECT_EQ(bios_ext_key(TermKey::F1, 1, MOD_ALT), (Key{0, 104}));
    EXPECT_EQ(bios_ext_key(TermKey::F1, 13, 0), Key{});
    EXPECT_EQ(bios_ext_key(TermKey::PgDn, 0, MOD_META), (Key{0, 161}));
    EXPECT_EQ(bios_ext_key(TermKey::Del, 0, MOD_SHIFT), (Key{0, 83}));
}

TEST(TermKeys, GarbageNeverHangsOrCrashes) {
    // Pseudo-random bytes: decoding ends, nothing stays pending after settling,
    // and every key is a character or an extended key with a scan code.
    uint32_t x = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 64; ++i) {
            x = x * 1103515245u + 12345u;
            uint8_t b = static_cast<uint8_t>(x >> 16);
            if (b % 5 == 0) b = 0x1b;
            bytes += static_cast<char>(b);
        }
        KeyDecoder d;
        std::deque<Key> out;
        decoder_feed(d, bytes, out);
        EXPECT_LE(d.pending.size(), 33u);
        decoder_settle(d, out);
        EXPECT_TRUE(d.pending.empty());
        for (auto k : out) EXPECT_TRUE(k.ch != 0 || k.scan != 0);
    }
}
