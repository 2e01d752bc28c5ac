#include "terminal_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include "../runtime/cp437.h"

// The parameter expansion of the terminal library (no terminal needed for it).
extern "C" char* tiparm(const char*, ...);

std::string without_delays(const char* cap) {
    std::string s;
    if (!cap) return s;
    for (const char* p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        s += *p;
    }
    return s;
}

namespace {

const TermStyle PLAIN{-1, -1, false, false, false};

// The bytes under way and the terminal they go to.
struct Out {
    Out(const TermCaps& c, TermSize z, TermShown& s, std::string start = {}) : caps(c), size(z), shown(s), bytes(start) {}
    const TermCaps& caps;
    TermSize size;
    TermShown& shown;
    std::string bytes;
    mutable TermStyle styles[2][256];  // of each attribute met, without and with blink (style_of)
    mutable bool styles_made[2][256] = {};
    int8_t pass[SCREEN_ROWS][SCREEN_COLS] = {};  // of the frame being drawn (plan_passes): -1, 0 or 1
    // The strings of the one-parameter capabilities with n (0 to 79), made
    // as they are first needed in these bytes.
    enum { SETAF, SETAB, HPA, CUF };
    std::map<int, std::string> made;  // by which * SCREEN_COLS + n
    std::string cup_floor;  // the cursor address of the top left corner
};

std::string with(const std::string& cap, int a) {
    return cap.empty() ? std::string() : std::string(tiparm(cap.c_str(), a));
}

std::string with(const std::string& cap, int a, int b) {
    return cap.empty() ? std::string() : std::string(tiparm(cap.c_str(), a, b));
}

// A one-parameter capability with n (0 to 79) as Out made it.
const std::string& made(Out& o, int which, int n) {
    auto [at, first_time] = o.made.try_emplace(which * SCREEN_COLS + n);
    if (first_time) {
        const std::string* cap[] = {&o.caps.setaf, &o.caps.setab, &o.caps.hpa, &o.caps.cuf};
        at->second = with(*cap[which], n);
    }
    return at->second;
}

bool blank(uint8_t ch) {
    return cp437_to_unicode(ch) == U' ';
}

void put_glyph(std::string& out, uint8_t ch) {
    // The UTF-8 bytes of every code page 437 character.
    struct Glyph {
        char bytes[4];
        std::size_t size;
    };
    static const auto glyphs = [] {
        std::array<Glyph, 256> g{};
        for (int c = 0; c < 256; ++c) {
            const std::string u = utf8_encode(cp437_to_unicode(static_cast<uint8_t>(c)));
            g[c].size = std::min<std::size_t>(u.size(), 4);
            std::memcpy(g[c].bytes, u.data(), g[c].size);
        }
        return g;
    }();
    out.append(glyphs[ch].bytes, glyphs[ch].size);
}

const TermStyle& style_of(const Out& o, uint8_t attr, bool blink) {
    if (!o.styles_made[blink][attr]) {
        o.styles[blink][attr] = term_style(attr, o.caps.colours, blink);
        o.styles_made[blink][attr] = true;
    }
    return o.styles[blink][attr];
}

// Whether a cell drawn in style `in` looks as one drawn in `want`.  A blank
// shows its colours (the foreground too: a block cursor on it may take it),
// blink and reversal, but no bold (a bright foreground on a terminal of 8
// colours): it has no strokes to thicken.
bool looks_alike(const TermStyle& in, const TermStyle& want, bool is_blank) {
    if (is_blank) return in.fg == want.fg && in.bg == want.bg && in.blink == want.blink && in.reverse == want.reverse;
    return in == want;
}

bool cells_alike(const Out& o, const Cell& a, const Cell& b, bool blink) {
    if (a == b) return true;
    if (!blank(a.ch) || !blank(b.ch)) return false;
    return looks_alike(style_of(o, a.attr, blink), style_of(o, b.attr, blink), true);
}

// Cursor states: hidden (0), normal (1), very visible (2).  The very
// visible state is entered from the normal one: on some terminals (tmux,
// screen) it only changes the cursor's shape and does not undo a hide; a
// terminal without it shows the normal cursor.
void set_cursor_visibility(Out& o, int v) {
    if (v == o.shown.cursor_visibility) return;
    if (v == 0) {
        o.bytes += o.caps.civis;
    } else {
        if (o.shown.cursor_visibility != 1) o.bytes += o.caps.cnorm;
        if (v == 2) o.bytes += o.caps.cvvis;
    }
    o.shown.cursor_visibility = v;
}

// The style to draw with: attributes that must go off need the reset,
// which also takes the colours back to the terminal's own; then only what
// differs is sent.
void set_style(Out& o, const TermStyle& s) {
    TermStyle& cur = o.shown.style;
    if (o.shown.style_known && s == cur) return;
    if (!o.shown.style_known || (cur.bold && !s.bold) || (cur.blink && !s.blink) || (cur.reverse && !s.reverse) ||
        (s.fg < 0 && cur.fg >= 0) || (s.bg < 0 && cur.bg >= 0)) {
        o.bytes += o.caps.sgr0;
        cur = PLAIN;
        o.shown.style_known = true;
    }
    if (s.bold && !cur.bold) o.bytes += o.caps.bold;
    if (s.blink && !cur.blink) o.bytes += o.caps.blink;
    if (s.reverse && !cur.reverse) o.bytes += o.caps.rev;
    cur.bold = s.bold;
    cur.blink = s.blink;
    cur.reverse = s.reverse;
    if (o.caps.colours) {
        if (s.fg != cur.fg) o.bytes += s.fg < 16 ? made(o, Out::SETAF, s.fg) : with(o.caps.setaf, s.fg);
        if (s.bg != cur.bg) o.bytes += s.bg < 16 ? made(o, Out::SETAB, s.bg) : with(o.caps.setab, s.bg);
        cur.fg = s.fg;
        cur.bg = s.bg;
    }
}

// The style a blank is drawn in: the one wanted, with the bold in use kept
// where no reset is needed anyway (it does not show on a blank).
TermStyle blank_style(const TermShown& shown, const TermStyle& want) {
    TermStyle s = want;
    const bool reset = !shown.style_known || (shown.style.reverse && !want.reverse) ||
                       (shown.style.blink && !want.blink);
    s.bold = !reset && shown.style.bold;
    return s;
}

// The shortest way the terminal knows to the cursor at row y, column x.
std::string move_string(Out& o, int y, int x) {
    const TermShown& s = o.shown;
    const std::string* along = nullptr;  // the shorter way along the row
    if (s.at_known && !s.wrap_pending && s.y == y && x < SCREEN_COLS) {
        const std::string& h = made(o, Out::HPA, x);
        if (!h.empty()) along = &h;
        if (x > s.x) {
            const std::string& r = made(o, Out::CUF, x - s.x);
            if (!r.empty() && (!along || r.size() < along->size())) along = &r;
        }
    }
    // The shortest a cursor address can be is the one to the top left
    // corner, whose numbers have the fewest digits: a way along the row no
    // longer than that needs no address made to compare it with.
    if (along) {
        if (o.cup_floor.empty()) o.cup_floor = with(o.caps.cup, 0, 0);
        if (along->size() <= o.cup_floor.size()) return *along;
    }
    std::string cup = with(o.caps.cup, y, x);
    return along && along->size() < cup.size() ? *along : cup;
}

// The cursor to row y, column x.  A character due at the start of a row
// after the last column was written goes there by the terminal's automatic
// margin.
void move_to(Out& o, int y, int x, bool for_text = true, const std::string* way = nullptr) {
    TermShown& s = o.shown;
    if (s.at_known && s.y == y && s.x == x && (for_text || !s.wrap_pending)) return;
    o.bytes += way ? *way : move_string(o, y, x);
    s.at_known = true;
    s.wrap_pending = false;
    s.y = y;
    s.x = x;
}

// Whether a cell shows as it must already.
bool shows(const Out& o, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], int r, int c, bool blink) {
    return o.shown.known[r][c] && cells_alike(o, cells[r][c], o.shown.cells[r][c], blink);
}

// The cells are drawn in two passes: those that need no attribute (bold,
// blink, reverse), and the others.  An attribute goes off only with the
// reset, which takes the colours with it: so the plain cells never wait for
// one (on a terminal of 8 colours, where bright is bold, this spares a
// reset and two colours at every change from bright to plain).  A blank
// needs no bold, and goes with the characters drawn
// next to it: with the next one on its row, else the one before it, where
// its colours are theirs.  -1: the cell shows as it must already.
void plan_passes(Out& o, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], bool blink) {
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const TermStyle st = style_of(o, cells[r][c].attr, blink);
            o.pass[r][c] = shows(o, cells, r, c, blink) ? -1
                           : blank(cells[r][c].ch)     ? (st.blink || st.reverse ? 1 : 0)
                           : st.bold || st.blink || st.reverse ? 1
                                                               : 0;
        }
        // Each run of blanks to draw, with the characters on either side.
        for (int a = 0; a < SCREEN_COLS;) {
            if (o.pass[r][a] < 0 || !blank(cells[r][a].ch)) {
                ++a;
                continue;
            }
            int b = a;
            while (b < SCREEN_COLS && o.pass[r][b] >= 0 && blank(cells[r][b].ch)) ++b;
            for (int c = a; c < b; ++c) {
                if (o.pass[r][c] != 0) continue;
                const TermStyle& want = style_of(o, cells[r][c].attr, blink);
                auto joins = [&](int x) {
                    return x >= 0 && x < SCREEN_COLS && o.pass[r][x] == 1 && !blank(cells[r][x].ch) &&
                           looks_alike(style_of(o, cells[r][x].attr, blink), want, true);
                };
                if (joins(b) || joins(a - 1)) o.pass[r][c] = 1;
            }
            a = b;
        }
    }
}

// Moving right along a row over cells that already show what they must:
// they are sent again instead of a move when that is shorter and they look
// the same in the style in use.
bool fill_gap(Out& o, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], int r, int c, bool blink, std::size_t move) {
    TermShown& s = o.shown;
    if (!s.at_known || s.wrap_pending || !s.style_known || s.y != r || s.x >= c) return false;
    std::string text;
    for (int x = s.x; x < c; ++x) {
        const Cell& cell = cells[r][x];
        if (o.pass[r][x] >= 0) return false;  // drawn in the other pass
        if (!looks_alike(s.style, style_of(o, cell.attr, blink), blank(cell.ch))) return false;
        put_glyph(text, cell.ch);
        if (text.size() >= move) return false;
    }
    o.bytes += text;
    s.x = c;
    return true;
}

// The style a blank of the cells to draw is drawn in: that of the next
// character drawn after it on the row when it has the blank's colours (so
// that a change of style comes no later than it must), else the one wanted
// with the bold in use.
TermStyle style_for_blank(const Out& o, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], int r, int c, bool blink,
                          const TermStyle& want) {
    for (int x = c + 1; x < SCREEN_COLS; ++x) {
        const Cell& next = cells[r][x];
        if (o.pass[r][x] != o.pass[r][c]) break;  // not drawn next
        if (blank(next.ch)) continue;
        const TermStyle s = style_of(o, next.attr, blink);
        if (looks_alike(s, want, true)) return s;
        break;
    }
    return blank_style(o.shown, want);
}

void put_cell(Out& o, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], int r, int c, bool blink) {
    const TermCaps& caps = o.caps;
    TermShown& s = o.shown;
    const Cell& cell = cells[r][c];
    const bool last_cell = r == o.size.lines - 1 && c == o.size.cols - 1;
    const bool scrolls = last_cell && caps.am && !caps.xenl;
    if (scrolls && (caps.rmam.empty() || caps.smam.empty())) return;  // it would scroll the screen
    if (!(s.at_known && s.y == r && s.x == c)) {
        const std::string way = move_string(o, r, c);
        if (!fill_gap(o, cells, r, c, blink, way.size())) move_to(o, r, c, true, &way);
    }
    const TermStyle want = style_of(o, cell.attr, blink);
    if (!blank(cell.ch))
        set_style(o, want);
    else if (!(o.shown.style_known && looks_alike(o.shown.style, want, true)))
        set_style(o, style_for_blank(o, cells, r, c, blink, want));
    if (scrolls) o.bytes += caps.rmam;
    put_glyph(o.bytes, cell.ch);
    if (scrolls) o.bytes += caps.smam;
    s.wrap_pending = false;
    if (c + 1 < o.size.cols) {
        s.x = c + 1;
    } else if (caps.am && r + 1 < o.size.lines && !scrolls) {
        s.y = r + 1;
        s.x = 0;
        s.wrap_pending = caps.xenl;
    } else {
        s.at_known = false;
    }
}

// The terminal cleared.  Where the clear takes the background colour in
// use, it is done in the colours of most blanks of the coming screen, and
// those blanks need not be sent; on a terminal without colours the clear
// leaves the blanks that are not reversed.
void clear_terminal(Out& o, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], bool blink) {
    const TermCaps& caps = o.caps;
    TermShown& s = o.shown;
    // The blanks by their colours (terminal colours -1 to 15).
    int count[17][17] = {};
    for (auto& row : cells)
        for (auto& c : row) {
            const TermStyle st = style_of(o, c.attr, blink);
            if (blank(c.ch) && !st.reverse) ++count[st.fg + 1][st.bg + 1];
        }
    int fg = 0, bg = 0;
    for (int f = 0; f < 17; ++f)
        for (int b = 0; b < 17; ++b)
            if (count[f][b] > count[fg][bg]) fg = f, bg = b;
    const bool usable = count[fg][bg] > 0 && (caps.colours == 0 || caps.bce);
    const TermStyle clear_style = usable ? TermStyle{fg - 1, bg - 1, false, false, false} : PLAIN;
    set_style(o, blank_style(s, clear_style));
    o.bytes += caps.clear;  // the cursor home
    s.at_known = true;
    s.wrap_pending = false;
    s.y = s.x = 0;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell& cell = cells[r][c];
            s.known[r][c] = usable && blank(cell.ch) &&
                            looks_alike(clear_style, style_of(o, cell.attr, blink), true);
            if (s.known[r][c]) s.cells[r][c] = cell;
        }
}

}  // namespace

namespace {

void place_cursor(Out& o, const CursorPlace& cursor) {
    if (cursor.visibility == 0) {
        set_cursor_visibility(o, 0);  // a hidden cursor stays where it is
    } else {
        move_to(o, cursor.y, cursor.x, false);
        set_cursor_visibility(o, cursor.visibility);
    }
}

}  // namespace

std::string frame_bytes(const TermCaps& caps, TermSize size, TermShown& shown,
                        const Cell (&wanted)[SCREEN_ROWS][SCREEN_COLS], bool blink, bool clear_first,
                        const CursorPlace& cursor) {
    Out o(caps, size, shown);
    if (clear_first) clear_terminal(o, wanted, blink);
    plan_passes(o, wanted, blink);
    // The cells of the attributes in use first, so that there is one reset
    // at most; but with the cursor shown, those of the cell under it last:
    // what is typed there next comes in its style.
    const TermStyle& in_use = shown.style;
    int first = shown.style_known && (in_use.bold || in_use.blink || in_use.reverse) ? 1 : 0;
    if (cursor.visibility != 0) {
        const Cell& at = wanted[std::clamp(cursor.y, 0, SCREEN_ROWS - 1)][std::clamp(cursor.x, 0, SCREEN_COLS - 1)];
        const TermStyle st = style_of(o, at.attr, blink);
        first = (blank(at.ch) ? st.blink || st.reverse : st.bold || st.blink || st.reverse) ? 0 : 1;
    }
    for (int pass : {first, 1 - first})
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) {
                if (o.pass[r][c] != pass) continue;
                put_cell(o, wanted, r, c, blink);
                shown.cells[r][c] = wanted[r][c];
                shown.known[r][c] = true;
                o.pass[r][c] = -1;
            }
    place_cursor(o, cursor);
    return std::move(o.bytes);
}

std::string clear_bytes(const TermCaps& caps, TermSize size, TermShown& shown, const CursorPlace& cursor) {
    Out o(caps, size, shown);
    set_style(o, PLAIN);
    o.bytes += caps.clear;
    std::memset(shown.known, 0, sizeof shown.known);
    shown.at_known = true;
    shown.wrap_pending = false;
    shown.y = shown.x = 0;
    place_cursor(o, cursor);
    return std::move(o.bytes);
}

std::string notice_bytes(const TermCaps& caps, TermSize size, TermShown& shown) {
    Out o(caps, size, shown);
    set_style(o, PLAIN);
    o.bytes += caps.clear;
    std::memset(shown.known, 0, sizeof shown.known);
    shown.at_known = false;
    auto notice = small_terminal_notice(size.lines, size.cols);
    const int top = std::max(0, (size.lines - static_cast<int>(notice.size())) / 2);
    for (std::size_t i = 0; i < notice.size(); ++i) {
        const int x = std::max(0, (size.cols - static_cast<int>(notice[i].size())) / 2);
        move_to(o, top + static_cast<int>(i), x);
        set_style(o, TermStyle{-1, -1, true, false, false});
        o.bytes += notice[i];
        shown.at_known = false;
    }
    set_style(o, PLAIN);
    set_cursor_visibility(o, 0);
    return std::move(o.bytes);
}

std::string release_bytes(const TermCaps& caps, TermShown& shown) {
    Out o(caps, TermSize{}, shown);
    if (!shown.style_known || !(shown.style == PLAIN)) {
        shown.style_known = false;
        set_style(o, PLAIN);
    }
    set_cursor_visibility(o, 1);
    shown = TermShown{};
    return std::move(o.bytes);
}

std::string final_screen_bytes(const TermCaps& caps, const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], bool blink, int row,
                               int col) {
    TermShown shown;
    Out o(caps, TermSize{}, shown, "\r");
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell& cell = cells[r][c];
            const TermStyle want = style_of(o, cell.attr, blink);
            set_style(o, blank(cell.ch) ? blank_style(shown, want) : want);
            put_glyph(o.bytes, cell.ch);
        }
        o.bytes += caps.sgr0;
        shown.style = PLAIN;
        shown.style_known = true;
        if (r < SCREEN_ROWS - 1) o.bytes += "\r\n";
    }
    if (row > SCREEN_ROWS) return o.bytes + "\r\n";
    row = std::max(row, 1);
    col = std::clamp(col, 1, SCREEN_COLS);
    o.bytes += "\r";
    if (const int up = SCREEN_ROWS - row; up > 0) {
        std::string by_n = with(caps.cuu, up);
        if (by_n.empty())
            for (int i = 0; i < up; ++i) by_n += caps.cuu1;
        o.bytes += by_n;
    }
    if (col > 1) o.bytes += with(caps.cuf, col - 1);
    return std::move(o.bytes);
}

std::string cursor_bytes(const TermCaps& caps, int y, int x, bool next_line) {
    std::string s = with(caps.cup, y, x);
    if (next_line) s += "\r\n";
    return s;
}
