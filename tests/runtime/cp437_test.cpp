/*
 * Checks the two-way mapping between code page 437 bytes and Unicode, then the UTF-8 layer that
 * carries it. The first two tests take single codes through cp437_to_unicode and unicode_to_cp437;
 * the later ones work on strings, where utf8_decode moves the position it is given past what it
 * has read. Code 0 shows as a blank and has no way back, so the loops run from 1 to 255.
 */
#include "runtime/cp437.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        char32_t u = cp437_to_unicode(static_cast<uint8_t>(code));
        EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares U+" << std::hex << static_cast<uint32_t>(u);
        EXPECT_EQ(unicode_to_cp437(u), code) << "code " << code;
    }
    // Code 0 shares its character with code 32, so the way back gives 32; inside the loop above it
    // would break both checks.
    EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(0)), 32u) << "code 0 shows as a blank";
    EXPECT_EQ(unicode_to_cp437(U' '), 32);
}

TEST(Cp437, TheCharactersTheScreensUse) {
    struct Case {
        uint8_t code;
        char32_t u;
        // clang-format off
    } cases[] = {
        {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'},
        {0xDA, U'┌'}, {0xC4, U'─'}, {0xBF, U'┐'}, {0xB3, U'│'}, {0xC0, U'└'}, {0xD9, U'┘'},
        {0x18, U'↑'}, {0x19, U'↓'}, {0x12, U'↕'}, {0xAF, U'»'}, {0xB0, U'░'}, {0xB1, U'▒'},
        {0xB2, U'▓'}, {0xDB, U'█'}, {0xA4, U'ñ'}, {0x81, U'ü'}, {0xE1, U'ß'}, {0x7F, U'⌂'},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(c.code)), static_cast<uint32_t>(c.u)) << int(c.code);
    // -1 means that no code has this character.
    EXPECT_EQ(unicode_to_cp437(U'€'), -1);
    EXPECT_EQ(unicode_to_cp437(0), -1);
    EXPECT_EQ(unicode_to_cp437(0x1F600), -1);
}

TEST(Cp437, Utf8OfAllCodesDecodesBack) {
    std::string all;
    for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
    std::string text = cp437_to_utf8(all);
    std::size_t pos = 0;
    for (int code = 1; code < 256; ++code) {
        ASSERT_LT(pos, text.size());
        EXPECT_EQ(unicode_to_cp437(utf8_decode(text, pos)), code);
    }
    EXPECT_EQ(pos, text.size());
}

TEST(Cp437, Utf8EncodeAndBadSequences) {
    EXPECT_EQ(utf8_encode(U'A'), "A");
    EXPECT_EQ(utf8_encode(U'ñ'), "\xC3\xB1");
    EXPECT_EQ(utf8_encode(U'╔'), "\xE2\x95\x94");
    EXPECT_EQ(utf8_encode(0x1F600), "\xF0\x9F\x98\x80");
    // `next` is where decoding must resume: the broken E2 95 is skipped as one unit, leaving the x
    // to be read.
    struct Case {
        const char* bytes;
        char32_t u;
        std::size_t next;
    } cases[] = {
        {"\x80x", 0xFFFD, 1},      // a continuation byte alone
        {"\xC3", 0xFFFD, 1},       // cut short
        {"\xE2\x95x", 0xFFFD, 2},  // broken off
        {"\xC3\xB1", U'ñ', 2},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(static_cast<uint32_t>(utf8_decode(c.bytes, pos)), static_cast<uint32_t>(c.u)) << c.bytes;
        EXPECT_EQ(pos, c.next) << c.bytes;
    }
}
