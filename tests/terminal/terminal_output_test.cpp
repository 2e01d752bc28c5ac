// The terminal output against the installed descriptions of seven terminal
// types.  The bytes are played into a small model of a terminal that obeys
// the description's flags (automatic margins, the pending wrap, whether a
// clear takes the background colour) and knows only the colours the
// description has; the screen it ends with must look as the cells wanted.
#include "terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/cp437.h"

// The terminal library's own loading of a description.
extern "C" {
struct term;
int setupterm(const char*, int, int*);
struct term* set_curterm(struct term*);
int del_curterm(struct term*);
char* tiparm(const char*, ...);
}

namespace {

TermCaps caps_of(const char* type) {
    int err = 0;
    if (setupterm(type, 1, &err) != 0) {
        ADD_FAILURE() << "no terminal description of " << type;
        return {};
    }
    TermCaps caps = term_caps_load();
    del_curterm(set_curterm(nullptr));
    return caps;
}

std::string with(const std::string& cap, int a) {
    return tiparm(cap.c_str(), a);
}
std::string with(const std::string& cap, int a, int b) {
    return tiparm(cap.c_str(), a, b);
}

// --- a model of a terminal -----------------------------------------------------

struct Look {
    char32_t ch = U' ';
    TermStyle style{-1, -1, false, false, false};
};

struct ModelTerminal {
    TermCaps caps;
    int lines, cols;
    std::vector<std::vector<Look>> cells;
    TermStyle pen{-1, -1, false, false, false};
    int y = 0, x = 0;
    bool wrap_pending = false;
    bool margins = true;  // automatic margins on
    bool cursor_on = true, cursor_big = false;
    bool scrolled = false;
    int colour_changes = 0;
    std::vector<std::pair<int, int>> written;  // the cells characters went to
    std::string fault;                         // the first sequence not understood

    ModelTerminal(const TermCaps& c, int l = SCREEN_ROWS, int w = SCREEN_COLS)
        : caps(c), lines(l), cols(w), cells(l, std::vector<Look>(w)) {}

    // An erase takes the colours in use where the description has bce
    // (xterm keeps both), the terminal's own elsewhere.
    Look blank_look() const {
        Look b;
        if (caps.bce) b.style.fg = pen.fg, b.style.bg = pen.bg;
        return b;
    }
    void erase(int r, int from, int to) {
        for (int c = from; c < to; ++c) cells[r][c] = blank_look();
    }
    void line_feed() {
        if (y + 1 < lines) {
            ++y;
            return;
        }
        scrolled = true;
        cells.erase(cells.begin());
        cells.emplace_back(cols, blank_look());
    }
    void put(char32_t ch) {
        if (wrap_pending) {
            wrap_pending = false;
            x = 0;
            line_feed();
        }
        cells[y][x] = Look{ch, pen};
        written.emplace_back(y, x);
        if (x + 1 < cols) {
            ++x;
        } else if (margins && caps.am) {
            if (caps.xenl) {
                wrap_pending = true;
            } else {
                x = 0;
                line_feed();
            }
        }
    }
    void colour(int& slot, int value) {
        if (value >= caps.colours) fault = "colour " + std::to_string(value) + " beyond the description's";
        slot = value;
        ++colour_changes;
    }
    void sgr(const std::vector<int>& p) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            int n = p[i] < 0 ? 0 : p[i];
            if (n == 0) pen = TermStyle{-1, -1, false, false, false};
            else if (n == 1) pen.bold = true;
            else if (n == 5) pen.blink = true;
            else if (n == 7) pen.reverse = true;
            else if (n == 10) {  // primary font
            } else if (n >= 30 && n <= 37) colour(pen.fg, n - 30);
            else if (n >= 40 && n <= 47) colour(pen.bg, n - 40);
            else if (n >= 90 && n <= 97) colour(pen.fg, n - 90 + 8);
            else if (n >= 100 && n <= 107) colour(pen.bg, n - 100 + 8);
            else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                colour(n == 38 ? pen.fg : pen.bg, p[i + 2]);
                i += 2;
            } else fault = "SGR " + std::to_string(n);
        }
    }
    void csi(bool priv, const std::vector<int>& p, char final) {
        auto arg = [&](std::size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
        if (priv) {
            for (int m : p) {
                bool on = final == 'h';
                if (m == 25) cursor_on = on;
                else if (m == 12) cursor_big = on;
                else if (m == 7) margins = on;
                else fault = "private mode " + std::to_string(m);
            }
            return;
        }
        switch (final) {
            case 'H': y = std::min(arg(0, 1), lines) - 1, x = std::min(arg(1, 1), cols) - 1, wrap_pending = false; return;
            case 'G': x = std::min(arg(0, 1), cols) - 1, wrap_pending = false; return;
            case 'C': x = std::min(x + arg(0, 1), cols - 1), wrap_pending = false; return;
            case 'A': y = std::max(y - arg(0, 1), 0), wrap_pending = false; return;
            case 'J':
                if (arg(0, 0) == 2) {
                    for (int r = 0; r < lines; ++r) erase(r, 0, cols);
                } else {
                    erase(y, x, cols);
                    for (int r = y + 1; r < lines; ++r) erase(r, 0, cols);
                }
                return;
            case 'm': sgr(p.empty() ? std::vector<int>{0} : p); return;
            case 'h': case 'l':
                if (p.size() == 1 && p[0] == 34) {  // screen's cursor shape
                    cursor_big = final == 'l';
                    return;
                }
                break;
        }
        fault = std::string("CSI ") + final;
    }
    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size() && fault.empty()) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                if (i + 1 >= bytes.size()) {
                    fault = "ESC at the end";
                    return;
                }
                char c = bytes[i + 1];
                if (c == '[') {
                    std::size_t j = i + 2;
                    bool priv = j < bytes.size() && bytes[j] == '?';
                    if (priv) ++j;
                    std::vector<int> p;
                    int cur = -1;
                    for (; j < bytes.size(); ++j) {
                        char d = bytes[j];
                        if (d >= '0' && d <= '9') cur = (cur < 0 ? 0 : cur * 10) + (d - '0');
                        else if (d == ';') p.push_back(cur), cur = -1;
                        else break;
                    }
                    if (cur >= 0 || !p.empty()) p.push_back(cur);
                    if (j >= bytes.size()) {
                        fault = "CSI broken off";
                        return;
                    }
                    csi(priv, p, bytes[j]);
                    i = j + 1;
                } else if (c == '(' && i + 2 < bytes.size()) {
                    i += 3;  // character set
                } else if (c == 'M') {
                    y = std::max(y - 1, 0), wrap_pending = false, i += 2;
                } else {
                    fault = std::string("ESC ") + c;
                    return;
                }
            } else if (b == '\r') {
                x = 0, wrap_pending = false, ++i;
            } else if (b == '\n') {
                wrap_pending = false, line_feed(), ++i;
            } else if (b == 0x0f || b == 0x0e) {
                ++i;  // character set shifts
            } else if (b < 0x20) {
                fault = "control " + std::to_string(b);
                return;
            } else {
                std::size_t pos = i;
                put(utf8_decode(bytes, pos));
                i = pos;
            }
        }
    }
    int visibility() const {
        return !cursor_on ? 0 : cursor_big ? 2 : 1;
    }
};

// Where the model's screen does not look as the cells wanted: "" when it does.
std::string differences(const ModelTerminal& t, const Cell (&want)[SCREEN_ROWS][SCREEN_COLS], bool blink,
                        bool skip_last_cell = false) {
    std::string out;
    int n = 0;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            if (skip_last_cell && r == SCREEN_ROWS - 1 && c == SCREEN_COLS - 1) continue;
            const Look& got = t.cells[r][c];
            const char32_t ch = cp437_to_unicode(want[r][c].ch);
            const TermStyle s = term_style(want[r][c].attr, t.caps.colours, blink);
            // A blank shows its colours, blink and reversal, not bold.
            const bool same = ch == U' ' ? got.ch == U' ' && got.style.fg == s.fg && got.style.bg == s.bg &&
                                               got.style.blink == s.blink && got.style.reverse == s.reverse
                                         : got.ch == ch && got.style == s;
            if (!same && n++ < 5)
                out += "row " + std::to_string(r) + " col " + std::to_string(c) + ": shows U+" +
                       std::to_string(got.ch) + " fg " + std::to_string(got.style.fg) + " bg " +
                       std::to_string(got.style.bg) + " bold " + std::to_string(got.style.bold) + " rev " +
                       std::to_string(got.style.reverse) + "; ";
        }
    if (n) out += std::to_string(n) + " cells differ";
    return out;
}

// --- screens ----------------------------------------------------------------------

using Cells = Cell[SCREEN_ROWS][SCREEN_COLS];

void fill(Cells& cells, int r, int c, int w, uint8_t ch, uint8_t attr) {
    for (int i = 0; i < w; ++i) cells[r][c + i] = Cell{ch, attr};
}

void text(Cells& cells, int r, int c, const char* s, uint8_t attr) {
    for (int i = 0; s[i]; ++i) cells[r][c + i] = Cell{static_cast<uint8_t>(s[i]), attr};
}

// A menu as the programs draw it: a double frame, a title bar in reverse,
// a highlighted item, bright texts among plain ones, a blinking mark, a
// shadow, a character in the last cell.
void menu_screen(Cells& s, int highlight) {
    for (auto& row : s)
        for (auto& c : row) c = Cell{' ', 0x07};
    fill(s, 0, 0, 80, 0xCD, 0x07);
    s[0][0] = Cell{0xC9, 0x07};
    s[0][79] = Cell{0xBB, 0x07};
    for (int r = 1; r < 22; ++r) s[r][0] = s[r][79] = Cell{0xBA, 0x07};
    fill(s, 1, 1, 78, ' ', 0x70);
    text(s, 1, 20, "T H E   M E N U", 0x70);
    text(s, 3, 25, "THE MAIN HANDICAPPER MENU", 0x0F);
    for (int i = 0; i < 7; ++i) {
        const uint8_t attr = i == highlight ? 0x70 : 0x07;
        fill(s, 6 + i, 10, 30, ' ', attr);
        s[6 + i][12] = Cell{static_cast<uint8_t>('1' + i), attr};
        text(s, 6 + i, 15, "Handicap a Race", attr);
        text(s, 6 + i, 50, " 7-5", 0x0F);
        fill(s, 6 + i, 54, 3, ' ', 0x0F);  // bright blanks among plain ones
    }
    fill(s, 14, 10, 30, 0xB0, 0x08);  // the shadow
    text(s, 16, 5, "Yellow on blue", 0x1E);
    text(s, 17, 5, "Blinking", 0x8E);
    text(s, 18, 5, "Bright background", 0xCE);
    fill(s, 22, 0, 80, 0xCD, 0x07);
    text(s, 24, 0, "Use ARROWS to Select", 0x1F);
    fill(s, 24, 20, 60, ' ', 0x1F);
    s[24][79] = Cell{'Z', 0x1F};
}

struct TermCase {
    const char* type;
    bool colours;          // the description has colours (8 or more)
    bool last_cell_writable;
};

const TermCase terminals[] = {
    {"xterm-256color", true, true}, {"tmux-256color", true, true}, {"screen-256color", true, true},
    {"xterm", true, true},          {"vt100", false, true},        {"vt220", false, true},
    {"ansi", true, false},
};

int expected_visibility(const TermCaps& caps, int v) {
    if (v == 0 && caps.civis.empty()) return 1;
    if (v == 2 && caps.cvvis.empty()) return 1;
    return v;
}

}  // namespace

// Each description: the first frame, then a frame with the highlight moved
// and the cursor placed, then the same frame again; the model shows each
// as wanted, in both blink modes, and the cursor where it must be.
TEST(TerminalOutput, EveryDescriptionShowsTheCellsWanted) {
    for (const auto& tc : terminals) {
        SCOPED_TRACE(tc.type);
        const TermCaps caps = caps_of(tc.type);
        EXPECT_EQ(caps.colours != 0, tc.colours);
        for (bool blink : {true, false}) {
            SCOPED_TRACE(blink ? "blink" : "bright backgrounds");
            ModelTerminal model(caps);
            TermShown shown;
            static Cells first, second;
            menu_screen(first, 0);
            const std::string a = frame_bytes(caps, {}, shown, first, blink, true, CursorPlace{3, 4, 0});
            model.feed(a);
            ASSERT_EQ(model.fault, "");
            EXPECT_FALSE(model.scrolled);
            EXPECT_EQ(differences(model, first, blink, !tc.last_cell_writable), "");
            EXPECT_EQ(model.visibility(), expected_visibility(caps, 0));

            menu_screen(second, 1);
            second[10][40] = Cell{'x', 0x4F};
            const std::string b = frame_bytes(caps, {}, shown, second, blink, false, CursorPlace{10, 41, 2});
            model.written.clear();
            model.feed(b);
            ASSERT_EQ(model.fault, "");
            EXPECT_FALSE(model.scrolled);
            EXPECT_EQ(differences(model, second, blink, !tc.last_cell_writable), "");
            EXPECT_EQ(model.y, 10);
            EXPECT_EQ(model.x, 41);
            EXPECT_EQ(model.visibility(), expected_visibility(caps, 2));
            for (auto [r, c] : model.written) EXPECT_TRUE(r == 10 || r == 6 || r == 7) << "row " << r << " sent again";
            EXPECT_LT(b.size(), 300u) << "an update of two rows and a cell";

            EXPECT_EQ(frame_bytes(caps, {}, shown, second, blink, false, CursorPlace{10, 41, 2}), "")
                << "nothing changed, nothing sent";
        }
    }
}

// Without colours the styles show as bold and reverse, and no colour is sent.
TEST(TerminalOutput, NoColoursMeansBoldAndReverseOnly) {
    for (const char* type : {"vt100", "vt220"}) {
        SCOPED_TRACE(type);
        const TermCaps caps = caps_of(type);
        ModelTerminal model(caps);
        TermShown shown;
        static Cells s;
        menu_screen(s, 0);
        model.feed(frame_bytes(caps, {}, shown, s, true, true, CursorPlace{}));
        ASSERT_EQ(model.fault, "");
        EXPECT_EQ(model.colour_changes, 0);
        EXPECT_TRUE(model.cells[1][20].style.reverse) << "black on grey shows reversed";
        EXPECT_TRUE(model.cells[3][25].style.bold) << "a bright foreground shows bold";
        EXPECT_FALSE(model.cells[4][25].style.reverse);
    }
}

// A terminal that scrolls when its last cell is written (am without xenl,
// no way to turn the margins off) never gets that cell; one that can turn
// the margins off gets it with the margins off around it.
TEST(TerminalOutput, TheLastCellOfTheTerminal) {
    struct Case {
        const char* type;
        int lines, cols;
        bool written;
    } cases[] = {
        {"ansi", 25, 80, false},
        {"ansi", 26, 80, true},  // a taller terminal: the screen's last cell is not the terminal's
        {"xterm-256color", 25, 80, true},
        {"vt100", 25, 80, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.lines));
        TermCaps caps = caps_of(c.type);
        ModelTerminal model(caps, c.lines, c.cols);
        TermShown shown;
        static Cells s;
        menu_screen(s, 0);
        model.feed(frame_bytes(caps, {c.lines, c.cols}, shown, s, true, true, CursorPlace{}));
        ASSERT_EQ(model.fault, "");
        EXPECT_FALSE(model.scrolled);
        EXPECT_EQ(model.cells[24][79].ch == U'Z', c.written);
        EXPECT_TRUE(model.margins) << "the margins are on again";
    }
    // The same on a description that has am and no xenl but can turn the margins off.
    TermCaps caps = caps_of("xterm-256color");
    caps.xenl = false;
    ModelTerminal model(caps);
    TermShown shown;
    static Cells s;
    menu_screen(s, 0);
    model.feed(frame_bytes(caps, {}, shown, s, true, true, CursorPlace{}));
    ASSERT_EQ(model.fault, "");
    EXPECT_FALSE(model.scrolled);
    EXPECT_EQ(model.cells[24][79].ch, U'Z');
}

// Blanks show no bold: on a terminal of 8 colours, where a bright
// foreground is bold and bold goes off only with a reset, blanks between
// bright texts keep the bold on, and bright blanks are plain ones.
TEST(TerminalOutput, BlanksKeepTheStyleInUse) {
    TermCaps caps = caps_of("xterm");
    caps.bce = false;  // every blank is written
    static Cells s;
    for (auto& row : s)
        for (auto& c : row) c = Cell{' ', 0x07};
    text(s, 5, 10, "AB", 0x0F);
    fill(s, 5, 12, 10, ' ', 0x07);
    text(s, 5, 22, "CD", 0x0F);
    TermShown shown;
    const std::string bytes = frame_bytes(caps, {}, shown, s, true, true, CursorPlace{});
    const auto from = bytes.find("AB"), to = bytes.find("CD");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(bytes.substr(from, to - from), "AB" + std::string(10, ' ')) << "no reset between the bright texts";

    // The same blanks in a bright white on the screen shown: nothing to send.
    static Cells t;
    std::memcpy(t, s, sizeof t);
    fill(t, 5, 12, 10, ' ', 0x0F);
    EXPECT_EQ(frame_bytes(caps, {}, shown, t, true, false, CursorPlace{}), "");
    // A background that changes is sent.
    fill(t, 5, 12, 10, ' ', 0x1F);
    ModelTerminal model(caps);
    TermShown fresh;
    model.feed(frame_bytes(caps, {}, fresh, s, true, true, CursorPlace{}));
    model.feed(frame_bytes(caps, {}, fresh, t, true, false, CursorPlace{}));
    ASSERT_EQ(model.fault, "");
    EXPECT_EQ(differences(model, t, true), "");
}

// Bright and plain texts taking turns on a terminal of 8 colours: a
// change from bright (bold) to plain needs the reset, so the plain cells are
// drawn in one go and the bright ones in another: one reset after the
// clear's, not one per change; an update starts with the cells of the
// attributes in use, or ends with those of the cell under the cursor.
TEST(TerminalOutput, PlainCellsNeverWaitForAReset) {
    const TermCaps caps = caps_of("xterm");
    static Cells s;
    for (auto& row : s)
        for (auto& c : row) c = Cell{' ', 0x07};
    for (int r = 2; r < 20; ++r)
        for (int w = 0; w < 8; ++w) text(s, r, 2 + 9 * w, "WORD", w % 2 ? 0x0F : 0x07);
    auto resets = [&](const std::string& bytes) {
        int n = 0;
        for (auto p = bytes.find(caps.sgr0); p != std::string::npos; p = bytes.find(caps.sgr0, p + 1)) ++n;
        return n;
    };
    TermShown shown;
    ModelTerminal model(caps);
    const std::string first = frame_bytes(caps, {}, shown, s, true, true, CursorPlace{0, 0, 0});
    model.feed(first);
    ASSERT_EQ(model.fault, "");
    EXPECT_EQ(differences(model, s, true), "");
    EXPECT_LE(resets(first), 2);
    EXPECT_TRUE(shown.style.bold) << "the bright cells came last";

    static Cells t;
    std::memcpy(t, s, sizeof t);
    text(t, 5, 2, "PLAIN", 0x07);
    text(t, 6, 11, "BRIGHT", 0x0F);
    const std::string update = frame_bytes(caps, {}, shown, t, true, false, CursorPlace{0, 0, 0});
    model.feed(update);
    ASSERT_EQ(model.fault, "");
    EXPECT_EQ(differences(model, t, true), "");
    EXPECT_EQ(resets(update), 1);
    EXPECT_LT(update.find("BRIGHT"), update.find("PLAIN")) << "the bold in use first";

    // With the cursor shown on a plain cell, the plain cells come last: a
    // character typed there next needs no reset.
    text(t, 8, 11, "MORE", 0x0F);
    text(t, 8, 2, "MORE", 0x07);
    model.feed(frame_bytes(caps, {}, shown, t, true, false, CursorPlace{21, 5, 1}));
    ASSERT_EQ(model.fault, "");
    EXPECT_EQ(differences(model, t, true), "");
    EXPECT_FALSE(shown.style.bold);
    t[21][5] = Cell{'A', 0x07};
    EXPECT_EQ(frame_bytes(caps, {}, shown, t, true, false, CursorPlace{21, 6, 1}), "A");
}

// A clear takes the background in use only where the description says so:
// on tmux (no bce) the black blanks are written, on xterm the clear leaves them.
TEST(TerminalOutput, ClearWithTheBackgroundOnlyWhereItTakesIt) {
    static Cells s;
    for (auto& row : s)
        for (auto& c : row) c = Cell{' ', 0x17};  // blue
    text(s, 12, 30, "HELLO", 0x1E);
    struct Case {
        const char* type;
        bool blanks_sent;
    } cases[] = {{"xterm-256color", false}, {"xterm", false}, {"tmux-256color", true}, {"screen-256color", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const TermCaps caps = caps_of(c.type);
        TermShown shown;
        ModelTerminal model(caps);
        const std::string bytes = frame_bytes(caps, {}, shown, s, true, true, CursorPlace{});
        model.feed(bytes);
        ASSERT_EQ(model.fault, "");
        EXPECT_EQ(differences(model, s, true), "");
        EXPECT_EQ(bytes.size() > 1900, c.blanks_sent) << bytes.size() << " bytes";
    }
}

// The bytes of small changes, spelled out from the description's strings.
TEST(TerminalOutput, SmallChangesInTheDescriptionsOwnStrings) {
    static Cells s;
    for (auto& row : s)
        for (auto& c : row) c = Cell{' ', 0x07};
    for (const char* type : {"xterm-256color", "tmux-256color", "xterm", "vt220", "ansi"}) {
        SCOPED_TRACE(type);
        const TermCaps caps = caps_of(type);
        TermShown shown;
        frame_bytes(caps, {}, shown, s, true, true, CursorPlace{0, 0, 1});
        static Cells t;
        std::memcpy(t, s, sizeof t);
        t[5][10] = Cell{'X', 0x07};
        // One character in the style in use (the clear's), then the cursor
        // goes back by its address.
        std::string got = frame_bytes(caps, {}, shown, t, true, false, CursorPlace{0, 0, 1});
        EXPECT_EQ(got, with(caps.cup, 5, 10) + "X" + with(caps.cup, 0, 0));
        // The next cell on the same row: right after the last one, no move.
        t[5][11] = Cell{'Y', 0x07};
        got = frame_bytes(caps, {}, shown, t, true, false, CursorPlace{5, 12, 1});
        EXPECT_EQ(got.substr(0, with(caps.cup, 5, 11).size()), with(caps.cup, 5, 11));
        EXPECT_EQ(got.substr(with(caps.cup, 5, 11).size()), "Y") << "the cursor stands after Y already";
        // A cell further along the row: the shorter of the column address and the move right.
        t[5][40] = Cell{'Z', 0x07};
        got = frame_bytes(caps, {}, shown, t, true, false, CursorPlace{5, 41, 1});
        std::string move = with(caps.cup, 5, 40);
        if (!caps.hpa.empty() && with(caps.hpa, 40).size() < move.size()) move = with(caps.hpa, 40);
        if (with(caps.cuf, 28).size() < move.size()) move = with(caps.cuf, 28);
        EXPECT_EQ(got, move + "Z");
    }
}

// Handing the terminal back: its own style and a normal cursor.
TEST(TerminalOutput, ReleaseResetsStyleAndCursor) {
    const TermCaps caps = caps_of("xterm-256color");
    static Cells s;
    menu_screen(s, 0);
    TermShown shown;
    frame_bytes(caps, {}, shown, s, true, true, CursorPlace{0, 0, 0});
    EXPECT_EQ(release_bytes(caps, shown), caps.sgr0 + caps.cnorm);
    EXPECT_FALSE(shown.at_known);
    EXPECT_FALSE(shown.known[0][0]) << "nothing known after the terminal was handed back";
}

// The notice of a terminal too small: centred, bold, the cursor hidden.
TEST(TerminalOutput, NoticeOfATerminalTooSmall) {
    const TermCaps caps = caps_of("xterm-256color");
    ModelTerminal model(caps, 20, 60);
    TermShown shown;
    model.feed(notice_bytes(caps, {20, 60}, shown));
    ASSERT_EQ(model.fault, "");
    std::string row;
    for (int c = 0; c < 60; ++c) row += static_cast<char>(model.cells[8][c].ch);
    EXPECT_EQ(row.find("The terminal is too small: 60x20."), 13u) << row;
    EXPECT_TRUE(model.cells[8][13].style.bold);
    EXPECT_EQ(model.visibility(), 0);
}

// The last screen written into the normal screen on the way out: 25 rows in
// the description's colours, each row's style reset at its end (a scroll
// would fill the new line with it), the cursor moved back.
TEST(TerminalOutput, FinalScreenRowsInColourWithTheCursorPlaced) {
    const TermCaps caps = caps_of("xterm-256color");
    static Cells cells;
    for (auto& row : cells)
        for (auto& c : row) c = Cell{};
    cells[0][0] = Cell{0xC9, 0x1E};
    cells[0][1] = Cell{0xAF, 0x1E};
    cells[24][79] = Cell{'Z', 0x70};
    std::string out = final_screen_bytes(caps, cells, true, 24, 1);

    const std::string row1 = "\r" + caps.sgr0 + with(caps.setaf, 11) + with(caps.setab, 4) + "\xE2\x95\x94\xC2\xBB" +
                             with(caps.setaf, 7) + with(caps.setab, 0) + std::string(78, ' ') + caps.sgr0 + "\r\n";
    ASSERT_EQ(out.substr(0, row1.size()), row1);
    const std::string tail = "Z" + caps.sgr0 + "\r" + with(caps.cuu, 1);
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << "cursor up to row 24, column 1";
    std::size_t crlf = 0;
    for (std::size_t p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n", p + 1)) ++crlf;
    EXPECT_EQ(crlf, 24u) << "25 rows, separated by CR LF";

    ModelTerminal model(caps);
    model.feed(out);
    ASSERT_EQ(model.fault, "");
    EXPECT_EQ(differences(model, cells, true), "");
    EXPECT_EQ(model.y, 23);
    EXPECT_EQ(model.x, 0);

    auto ends = [](const std::string& s, std::size_t n) { return s.substr(s.size() - n); };
    const std::string right = "\r" + with(caps.cuf, 79);
    EXPECT_EQ(ends(final_screen_bytes(caps, cells, true, 25, 81), right.size()), right)
        << "column 81 shows at 80 on the last row";
    EXPECT_EQ(ends(final_screen_bytes(caps, cells, true, 26, 1), 3 + caps.sgr0.size()), "Z" + caps.sgr0 + "\r\n")
        << "below the screen";
    const TermCaps mono = caps_of("vt220");
    std::string plain = final_screen_bytes(mono, cells, true, 1, 1);
    EXPECT_NE(plain.find(mono.rev + "Z"), std::string::npos) << "no colours: reversed";
    EXPECT_EQ(plain.find("\x1b[3"), std::string::npos) << "no colours: none sent";
}

TEST(TerminalOutput, DelaysAreTakenOut) {
    EXPECT_EQ(without_delays("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
    EXPECT_EQ(without_delays("\x1b[%i%p1%d;%p2%dH$<5>"), "\x1b[%i%p1%d;%p2%dH");
    EXPECT_EQ(without_delays("\x1b[m\017$<2/>x"), "\x1b[m\017x");
    EXPECT_EQ(without_delays("a$b"), "a$b");
    EXPECT_EQ(without_delays(nullptr), "");
    EXPECT_EQ(caps_of("vt100").cup.find("$<"), std::string::npos);
}
