/*
 * Translates between the PC's screen and keyboard and a terminal's. Colour attributes and the
 * console cursor become terminal styles and positions, and the bytes a terminal sends for typing
 * become keys of a character and a scan code. Incoming bytes gather in the decoder's pending
 * string; decoder_feed takes keys off its front until it is empty or holds only the beginning of a
 * sequence. decoder_settle then decides what that remainder means, so it belongs after a pause in
 * the input, not between two parts of one sequence. Sequences given to decoder_add are tried
 * before the general rules for escape sequences.
 */
#include "termmap.h"

#include <algorithm>

#include "../runtime/cp437.h"

// --- colours ---------------------------------------------------------------

int ansi_colour(int dos_colour) {
    // DOS has blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps those
    // two bits. Bit 3, the brightness, passes through: 12 gives base[4] + 8 = 9, bright red in
    // both.
    static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[dos_colour & 7] + (dos_colour & 8);
}

TermStyle term_style(uint8_t attr, int colours, bool blink) {
    TermStyle s;
    int fg = attr & 15;
    // Bit 7 of the attribute is either blinking or a bright background, never both: 0x9F is a
    // blinking cell on background 1 with blink on, a steady cell on background 9 with it off.
    int bg = (attr >> 4) & (blink ? 7 : 15);
    s.blink = blink && (attr & 0x80);
    if (colours >= 16) {
        s.fg = ansi_colour(fg);
        s.bg = ansi_colour(bg);
    } else if (colours >= 8) {
        // With eight colours a bright foreground is shown as bold, and a bright background loses
        // its brightness: 0x1E becomes ANSI colour 3 in bold on ANSI colour 4.
        s.fg = ansi_colour(fg & 7);
        s.bg = ansi_colour(bg & 7);
        s.bold = (fg & 8) != 0;
    } else {
        s.fg = s.bg = -1;  // the terminal's own colours
        s.bold = (fg & 8) != 0;
        // Background 8, dark grey, counts as black here, so only the seven other hues and their
        // bright forms are reversed.
        s.reverse = (bg & 7) != 0;
    }
    return s;
}

// --- cursor ----------------------------------------------------------------

CursorPlace cursor_place(const Console& c) {
    CursorPlace p;
    // The console counts from 1 and the terminal from 0; a position outside the screen is pulled
    // to the nearest edge, so row 0 and row 1 both give y = 0.
    p.y = std::clamp(c.row, 1, SCREEN_ROWS) - 1;
    p.x = std::clamp(c.col, 1, SCREEN_COLS) - 1;
    if (!c.cursor_visible || (c.cursor_start & 0x20))
        p.visibility = 0;
    else if (c.cursor_end - c.cursor_start >= 3)
        p.visibility = 2;
    else
        p.visibility = 1;
    return p;
}

// --- too small a terminal --------------------------------------------------

bool terminal_fits(int rows, int cols) {
    return rows >= SCREEN_ROWS && cols >= SCREEN_COLS;
}

std::vector<std::string> small_terminal_notice(int rows, int cols) {
    std::vector<std::string> lines = {
        "The terminal is too small: " + std::to_string(cols) + "x" + std::to_string(rows) + ".",
        "This program needs 80x25.",
        "Please enlarge the window.",
    };
    if (rows <= 0 || cols <= 0) return {};
    // Lines are dropped from the end and cut at the right edge so that the notice neither scrolls
    // nor wraps. The text is plain ASCII, so bytes and columns are the same.
    if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<std::size_t>(rows));
    for (auto& l : lines)
        if (static_cast<int>(l.size()) > cols) l.resize(static_cast<std::size_t>(cols));
    return lines;
}

// --- keys ------------------------------------------------------------------

uint8_t alt_scan(uint8_t ch) {
    // Returns the scan code of Alt with this character, or 0 if there is none. Codes run on along
    // each keyboard row, so the position in the row is added to the code of its first key: 's'
    // becomes 'S', at index 1 of the second row, giving 30 + 1 = 31.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    static const char* const rows[] = {"QWERTYUIOP[]", "ASDFGHJKL;'`", "ZXCVBNM,./"};
    static const uint8_t first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        const char* p = rows[r];
        for (int i = 0; p[i]; ++i)
            if (p[i] == ch) return static_cast<uint8_t>(first[r] + i);
    }
    if (ch == '\\') return 43;
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + (ch - '1'));
    if (ch == '0') return 129;
    if (ch == '-') return 130;
    if (ch == '=') return 131;
    return 0;
}

// TermKey::F1 stands for all the function keys, with fkey saying which; for other keys fkey is
// ignored. When several modifiers are held, Ctrl wins over Alt and Alt over Shift. Ctrl-F3 gives
// 94 + 3 - 1 = 96.
Key bios_ext_key(TermKey key, int fkey, int modifiers) {
    bool ctrl = modifiers & MOD_CTRL;
    bool alt = modifiers & (MOD_ALT | MOD_META);
    bool shift = modifiers & MOD_SHIFT;
    if (key == TermKey::F1) {
        if (fkey >= 1 && fkey <= 10) {
            int base = ctrl ? 94 : alt ? 104 : shift ? 84 : 59;
            return Key{0, static_cast<uint8_t>(base + fkey - 1)};
        }
        if (fkey == 11 || fkey == 12) {
            int base = ctrl ? 137 : alt ? 139 : shift ? 135 : 133;
            return Key{0, static_cast<uint8_t>(base + fkey - 11)};
        }
        return Key{};
    }
    // plain (and shifted), with Ctrl, with Alt
    // clang-format off
    static const uint8_t table[][3] = {
        {72, 141, 152},  // Up
        {80, 145, 160},  // Down
        {75, 115, 155},  // Left
        {77, 116, 157},  // Right
        {71, 119, 151},  // Home
        {79, 117, 159},  // End
        {73, 132, 153},  // PgUp
        {81, 118, 161},  // PgDn
        {82, 146, 162},  // Ins
        {83, 147, 163},  // Del
    };
    // clang-format on
    const uint8_t* t = table[static_cast<int>(key)];
    // The row was picked by the numeric value of the key, so the table must keep the order of
    // TermKey. Shift has no column and gives the plain code; Ctrl-Left gives 115.
    return Key{0, t[ctrl ? 1 : alt ? 2 : 0]};
}

// clang-format off
const TerminfoKey terminfo_keys[] = {
    {"kcuu1", {0, 72}}, {"kcud1", {0, 80}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}}, {"khome", {0, 71}},
    {"kend", {0, 79}},  {"kpp", {0, 73}},   {"knp", {0, 81}},   {"kich1", {0, 82}}, {"kdch1", {0, 83}},
    {"kf1", {0, 59}},   {"kf2", {0, 60}},   {"kf3", {0, 61}},   {"kf4", {0, 62}},   {"kf5", {0, 63}},
    {"kf6", {0, 64}},   {"kf7", {0, 65}},   {"kf8", {0, 66}},   {"kf9", {0, 67}},   {"kf10", {0, 68}},
    {"kf11", {0, 133}}, {"kf12", {0, scan::F12}}, {"kcbt", {0, 15}}, {"kent", {13, 0}},
};
// clang-format on
const int terminfo_key_count = static_cast<int>(sizeof terminfo_keys / sizeof terminfo_keys[0]);

void decoder_add(KeyDecoder& d, std::string_view sequence, Key key) {
    // Single bytes and strings that do not begin with ESC are refused, so a description naming a
    // plain control character for a key cannot change what that character means.
    if (sequence.size() < 2 || sequence[0] != '\x1b') return;
    for (auto& [seq, k] : d.sequences)
        if (seq == sequence) {
            // The last registration of a sequence wins, which keeps each sequence in the list
            // once.
            k = key;
            return;
        }
    d.sequences.emplace_back(std::string(sequence), key);
}

namespace {

constexpr char ESC = '\x1b';
constexpr std::size_t LONGEST_SEQUENCE = 32;

// Done means that at least one byte was removed from the front, with or without a key coming out;
// the loop in decoder_feed ends because of this. Incomplete means that more bytes are needed.
enum class Step { Done, Incomplete };

// A key with neither character nor scan code means "no key" throughout the decoder and is dropped
// here.
void emit(std::deque<Key>& out, Key k) {
    if (k.ch != 0 || k.scan != 0) out.push_back(k);
}

// A character key: control keys as the PC keyboard gives them.
Key char_key(uint8_t b) {
    if (b == 0x7F) return Key{8, 0};
    return Key{b, 0};
}

// ESC and one more character, read as Alt with that character.
Key alt_key(uint8_t b) {
    if (b == 0x7F || b == 0x08) return Key{0, 14};  // Alt-Backspace
    if (b == '\r') return Key{0, 28};               // Alt-Enter
    if (b == '\t') return Key{0, 165};              // Alt-Tab
    // A scan code is preferred to the character: 'a' gives {0, 30}, while '!' has none and comes
    // through as itself. Remaining control characters give the empty key, which next_key and
    // decoder_settle take as a sign that the ESC was a key by itself.
    if (uint8_t s = alt_scan(b)) return Key{0, s};
    if (b >= 0x20 && b < 0x7F) return Key{b, 0};  // Alt has no code of its own here
    return Key{};
}

// A missing number is stored as -1 and the result has at least one element, so callers may read
// v[0] unchecked: ";5" gives {-1, 5}. The cap keeps a long run of digits from overflowing the int.
std::vector<int> params_of(std::string_view p) {
    std::vector<int> v;
    int cur = -1;
    for (char c : p) {
        if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
            if (cur > 100000) cur = 100000;
        } else if (c == ';' || c == ':') {
            v.push_back(cur);
            cur = -1;
        }
    }
    v.push_back(cur);
    return v;
}

int modifiers_of(int param) {
    // The terminal sends the modifier bits plus one: 5 gives 4. Both 1 and a missing parameter
    // (-1) mean no modifiers.
    return param > 1 ? param - 1 : 0;
}

// The key of a letter final of CSI or SS3 (A-D, H, F, P-S), none otherwise.
bool letter_key(char final, int mods, Key& k) {
    // clang-format off
    switch (final) {
        case 'A': k = bios_ext_key(TermKey::Up, 0, mods); return true;
        case 'B': k = bios_ext_key(TermKey::Down, 0, mods); return true;
        case 'C': k = bios_ext_key(TermKey::Right, 0, mods); return true;
        case 'D': k = bios_ext_key(TermKey::Left, 0, mods); return true;
        case 'H': k = bios_ext_key(TermKey::Home, 0, mods); return true;
        case 'F': k = bios_ext_key(TermKey::End, 0, mods); return true;
        case 'P': case 'Q': case 'R': case 'S':
            k = bios_ext_key(TermKey::F1, final - 'P' + 1, mods);
            return true;
        default: return false;
    }
    // clang-format on
}

// The numbering skips 16 and 22, hence the different offsets: 15 is F5, 17 is F6, 21 is F10 and 23
// is F11.
Key tilde_key(int number, int mods) {
    // clang-format off
    switch (number) {
        case 1: case 7: return bios_ext_key(TermKey::Home, 0, mods);
        case 2: return bios_ext_key(TermKey::Ins, 0, mods);
        case 3: return bios_ext_key(TermKey::Del, 0, mods);
        case 4: case 8: return bios_ext_key(TermKey::End, 0, mods);
        case 5: return bios_ext_key(TermKey::PgUp, 0, mods);
        case 6: return bios_ext_key(TermKey::PgDn, 0, mods);
        case 11: case 12: case 13: case 14: case 15: return bios_ext_key(TermKey::F1, number - 10, mods);
        case 17: case 18: case 19: case 20: case 21: return bios_ext_key(TermKey::F1, number - 11, mods);
        case 23: case 24: return bios_ext_key(TermKey::F1, number - 12, mods);
        default: return Key{};
    }
    // clang-format on
}

// A character reported with its modifiers (CSI code ; mods u).
Key unicode_key(int code, int mods) {
    if (code <= 0 || code > 0x10FFFF) return Key{};
    if (code == 27) return Key{27, 0};
    if (code == 13) return (mods & (MOD_ALT | MOD_META)) ? Key{0, 28} : Key{13, 0};
    if (code == 9) return (mods & MOD_SHIFT) ? Key{0, 15} : Key{9, 0};
    if (code == 127 || code == 8) return (mods & (MOD_ALT | MOD_META)) ? Key{0, 14} : Key{8, 0};
    if (code < 0x80) {
        auto b = static_cast<uint8_t>(code);
        // Ctrl is tried before Alt. Ctrl-a gives 97 - 96 = 1 and Ctrl-[ gives 91 - 64 = 27; a
        // character without a control code, such as '1', goes on to the tests below.
        if (mods & MOD_CTRL) {
            if (b >= 'a' && b <= 'z') return Key{static_cast<uint8_t>(b - 96), 0};
            if (b >= '@' && b <= '_') return Key{static_cast<uint8_t>(b - 64), 0};
        }
        if (mods & (MOD_ALT | MOD_META)) return alt_key(b);
        return Key{b, 0};
    }
    int cp = unicode_to_cp437(static_cast<char32_t>(code));
    return cp >= 128 ? Key{static_cast<uint8_t>(cp), 0} : Key{};
}

// CSI: ESC [ parameters intermediates final.
Step csi(std::string& p, std::deque<Key>& out) {
    std::size_t n = p.size(), i = 2;
    if (i < n && p[i] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (i + 1 >= n) return Step::Incomplete;
        char f = p[i + 1];
        if (f >= 'A' && f <= 'E') emit(out, bios_ext_key(TermKey::F1, f - 'A' + 1, 0));
        p.erase(0, i + 2);
        return Step::Done;
    }
    std::size_t params_start = i;
    while (i < n && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
    std::size_t params_end = i;
    while (i < n && p[i] >= 0x20 && p[i] <= 0x2F && p[i] != '$') ++i;
    // An unfinished sequence waits for more input, but one that has grown past the limit is thrown
    // away so that it cannot hold up the keys after it. '$' is kept out of the intermediates above
    // because it serves as a final.
    if (i >= n) {
        if (n > LONGEST_SEQUENCE) p.clear();
        return Step::Incomplete;
    }
    char final = p[i];
    if (!((final >= 0x40 && final <= 0x7E) || final == '$')) {
        // Broken off: drop what was read of it; the byte is read afresh.
        p.erase(0, i);
        return Step::Done;
    }
    // This view points into p, so p must not be changed until the parameters have been read.
    std::string_view params(p.data() + params_start, params_end - params_start);
    // A first byte of '<', '=', '>' or '?' marks a private sequence, such as a mouse report, which
    // must not be read as a key.
    bool private_marker = !params.empty() && (params[0] < '0' || params[0] > ';');
    std::vector<int> v = params_of(params);
    Key k;
    if (!private_marker && params_end == i) {
        int first = v[0];
        int mods = v.size() >= 2 ? modifiers_of(v[1]) : 0;
        // A letter key carries its modifier second ("1;5A"), or alone ("5A").
        if (letter_key(final, v.size() >= 2 ? mods : modifiers_of(first), k)) {
            emit(out, k);
        } else if (final == 'Z') {
            emit(out, Key{0, 15});  // Shift-Tab
        } else if (final == '~' || final == '^' || final == '$' || final == '@') {
            // Some terminals put the modifier in the final byte: "3^" is Ctrl-Del, scan code 147.
            if (final == '^') mods |= MOD_CTRL;
            if (final == '$') mods |= MOD_SHIFT;
            if (final == '@') mods |= MOD_CTRL | MOD_SHIFT;
            emit(out, tilde_key(first, mods));
        } else if (final == 'u') {
            emit(out, unicode_key(first, mods));
        }
        // Anything else (focus, mouse, replies) is no key.
    }
    // The sequence is removed even when it gave no key, or its bytes would be read as typed
    // characters.
    p.erase(0, i + 1);
    return Step::Done;
}

// SS3: ESC O [modifier] final.
Step ss3(std::string& p, std::deque<Key>& out) {
    std::size_t n = p.size(), i = 2;
    if (i >= n) return Step::Incomplete;
    int mods = 0;
    if (p[i] >= '0' && p[i] <= '9') {
        mods = modifiers_of(p[i] - '0');
        if (++i >= n) return Step::Incomplete;
    }
    auto f = static_cast<uint8_t>(p[i]);
    if (f < 0x20 || f >= 0x7F) {
        // ESC O and then something else: Alt-O.
        emit(out, alt_key('O'));
        p.erase(0, 2);
        return Step::Done;
    }
    // Keypad finals from 'j' to 'y' lie 0x40 above their characters: 'p' (0x70) is '0' (0x30).
    Key k;
    if (letter_key(static_cast<char>(f), mods, k))
        emit(out, k);
    else if (f == 'M')
        emit(out, Key{13, 0});  // keypad Enter
    else if (f == 'X')
        emit(out, Key{'=', 0});
    else if (f >= 'j' && f <= 'y')
        emit(out, Key{static_cast<uint8_t>(f - 0x40), 0});  // keypad * + , - . / 0-9
    p.erase(0, i + 1);
    return Step::Done;
}

// One key from the front of p.
Step next_key(KeyDecoder& d, std::deque<Key>& out) {
    std::string& p = d.pending;
    auto b = static_cast<uint8_t>(p[0]);
    if (b == static_cast<uint8_t>(ESC)) {
        if (p.size() == 1) return Step::Incomplete;
        // The longest registered sequence that is complete wins at once, even if a still longer
        // one could follow. Only when none is complete does a partial match make the decoder wait.
        std::size_t best = 0;
        Key best_key;
        bool longer = false;
        for (const auto& [seq, k] : d.sequences) {
            if (p.size() >= seq.size() && p.compare(0, seq.size(), seq) == 0) {
                if (seq.size() > best) best = seq.size(), best_key = k;
            } else if (seq.size() > p.size() && seq.compare(0, p.size(), p) == 0) {
                longer = true;
            }
        }
        if (best) {
            emit(out, best_key);
            p.erase(0, best);
            return Step::Done;
        }
        if (longer) return Step::Incomplete;
        auto c = static_cast<uint8_t>(p[1]);
        if (c == '[') return csi(p, out);
        if (c == 'O') return ss3(p, out);
        // The first ESC is the Escape key; the byte after it stays in place, since it may begin a
        // sequence or a UTF-8 character of its own.
        if (c == static_cast<uint8_t>(ESC) || c >= 0x80) {
            emit(out, Key{27, 0});
            p.erase(0, 1);
            return Step::Done;
        }
        Key k = alt_key(c);
        if (k == Key{}) {
            emit(out, Key{27, 0});
            p.erase(0, 1);
            return Step::Done;
        }
        emit(out, k);
        p.erase(0, 2);
        return Step::Done;
    }
    if (b < 0x80) {
        if (b != 0) emit(out, char_key(b));
        p.erase(0, 1);
        return Step::Done;
    }
    int len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // The length rule also gives 3 for bytes above 0xF4, which begin no UTF-8 character, hence the
    // second test.
    if (len == 0 || b > 0xF4) {
        p.erase(0, 1);
        return Step::Done;
    }
    // The bytes already here are checked before waiting for the rest, so 0xE2 followed by 'a'
    // drops 0xE2 at once and 'a' is not delayed.
    for (int i = 1; i < len && i < static_cast<int>(p.size()); ++i)
        if ((static_cast<uint8_t>(p[i]) & 0xC0) != 0x80) {
            p.erase(0, 1);  // a broken character
            return Step::Done;
        }
    if (static_cast<int>(p.size()) < len) return Step::Incomplete;
    std::size_t pos = 0;
    char32_t u = utf8_decode(std::string_view(p).substr(0, static_cast<std::size_t>(len)), pos);
    int cp = unicode_to_cp437(u);
    // Characters that code page 437 lacks are dropped; é arrives as C3 A9 and leaves as 130.
    if (cp >= 128) emit(out, Key{static_cast<uint8_t>(cp), 0});
    p.erase(0, static_cast<std::size_t>(len));
    return Step::Done;
}

}  // namespace

void decoder_feed(KeyDecoder& d, std::string_view bytes, std::deque<Key>& out) {
    d.pending.append(bytes);
    while (!d.pending.empty())
        if (next_key(d, out) == Step::Incomplete) break;
}

void decoder_settle(KeyDecoder& d, std::deque<Key>& out) {
    std::string& p = d.pending;
    // One or two bytes starting with ESC were typed: ESC alone is Escape, and ESC O, which might
    // have begun a sequence, is now Alt-O.
    if (!p.empty() && p[0] == ESC && p.size() <= 2) {
        auto c = p.size() == 2 ? static_cast<uint8_t>(p[1]) : 0;
        Key k = p.size() == 2 ? alt_key(c) : Key{};
        if (k == Key{}) {
            emit(out, Key{27, 0});
            if (c != 0 && c < 0x80) emit(out, char_key(c));
        } else {
            emit(out, k);
        }
    }
    // Longer remainders and half characters are discarded, so they cannot join the next key typed.
    p.clear();
}
