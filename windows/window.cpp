// The window manager: framed, titled and shadowed windows drawn straight into
// the cell array, each remembering the cells it covered.
#include "window.h"

#include "../platform/fatal.h"
#include "../platform/keyboard.h"
#include "../platform/speaker.h"
#include "../runtime/numtext.h"

// State shared by the window calls. Origin, size and colours of the active window are kept beside
// the table, so PRINTW and LINEW need no window number; open_window and load_active must set them
// together.
WindowManager wm;

namespace {

// Cell of the video memory at a 1-based row and column, laid out row by row
// with the BIOS column count; nullptr outside the 25-row page.
Cell* video_cell(int row, int col) {
    int columns = screen.bios_columns;
    if (row < 1 || col < 1 || col > columns) return nullptr;
    // At 80 columns, row 2, column 1 is index 80. At 40 columns it is index 40, still inside the
    // first stored row of 80 cells.
    long index = static_cast<long>(row - 1) * columns + (col - 1);
    if (index < 0 || index >= SCREEN_ROWS * SCREEN_COLS) return nullptr;
    return &screen.cells[0][0] + index;
}

[[noreturn]] void window_error(int16_t window, int16_t message) {
    // Set before the call because WINDERR reads it for the error line. Code 70 falls to its
    // default case, where message becomes the index into messages.
    wm.err_window = window;
    WINDERR(70, message);
}

// Frame characters per frame style: top-left, top-right, horizontal,
// vertical, bottom-left, bottom-right.
constexpr uint8_t frame_chars[3][6] = {
    {32, 32, 32, 32, 32, 32},
    {218, 191, 196, 179, 192, 217},
    {201, 187, 205, 186, 200, 188},
};

// Separator joins: for frame style f and line style s the triple (left end,
// fill, right end) starts at character f * 9 + s * 3.
constexpr uint8_t join_table[27] = {
    32,  32, 32,  32,  196, 32,  32,  205, 32,   // frame of blanks
    179, 32, 179, 195, 196, 180, 198, 205, 181,  // single frame
    186, 32, 186, 199, 196, 182, 204, 205, 185,  // double frame
};

// The code combines a title bar (100), a shadow position (tens, 0 to 4) and a frame style (units,
// 0 to 2). 142 passes as base 42; 50 is over the limit and 13 fails on its units.
bool valid_style(int16_t code) {
    int base = code >= 100 ? code - 100 : code;
    if (base < 0 || base > 42) return false;
    return base % 10 <= 2;
}

// The window number checks: the manager must be initialised, and the number
// lies in 0..20 when opening, 1..20 otherwise (not tested while a prompt runs).
void check_number(int16_t window, bool opening) {
    if (!wm.initialised) window_error(window, 1);
    // Beyond the table there is no entry at all, prompt or not.
    if (window < 0 || window >= WINDOW_COUNT) window_error(window, 2);
    // While a prompt runs, windows 0 and 21 are accepted as well, which the range below would
    // refuse.
    if (wm.caller_context != 0) return;
    int16_t low = opening ? 0 : 1;
    if (window < low || window > 20) window_error(window, 2);
}

// Save rectangle of a window grown by its shadow.
struct Rect {
    int row, col, width, height;
};

// Positions 1 to 4 put the shadow below right, below left, above left and above right. A 10 by 5
// window at row 5, column 10 with position 3 becomes 12 by 6 at row 4, column 8. load_active
// undoes this arithmetic, so the two must change together.
Rect shadowed(Rect r, int shadow_pos) {
    if (shadow_pos == 0) return r;
    Rect s{r.row, r.col, r.width + 2, r.height + 1};
    if (shadow_pos == 2 || shadow_pos == 3) s.col -= 2;
    if (shadow_pos == 3 || shadow_pos == 4) s.row -= 1;
    return s;
}

void put(int row, int col, uint8_t ch, uint8_t attr) {
    if (Cell* c = video_cell(row, col)) *c = Cell{ch, attr};
}

// Changes the attribute only, so the character under a shadow stays in place.
void shade(int row, int col, uint8_t attr) {
    if (Cell* c = video_cell(row, col)) c->attr = attr;
}

// Draws the frame, cleared interior and shadow of a window, row by row.
void draw_window(Rect w, int frame_style, int shadow_pos, uint8_t attr) {
    const uint8_t* fc = frame_chars[frame_style];
    // The mask clears bit 7, so that bit of shadow_attr never reaches a shaded cell.
    uint8_t sattr = static_cast<uint8_t>(wm.shadow_attr & 127);
    int shadow_dc = (shadow_pos == 1 || shadow_pos == 4) ? 2 : -2;

    // The shadow row above the window.
    if (shadow_pos == 3 || shadow_pos == 4)
        for (int i = 0; i < w.width; ++i) shade(w.row - 1, w.col + shadow_dc + i, sattr);

    for (int r = 0; r < w.height; ++r) {
        int row = w.row + r;
        uint8_t left = fc[3], fill = ' ', right = fc[3];
        if (r == 0) {
            left = fc[0], fill = fc[2], right = fc[1];
        } else if (r == w.height - 1) {
            left = fc[4], fill = fc[2], right = fc[5];
        }
        put(row, w.col, left, attr);
        for (int i = 1; i < w.width - 1; ++i) put(row, w.col + i, fill, attr);
        put(row, w.col + w.width - 1, right, attr);

        // The two shadow cells beside the row.
        bool beside = false;
        // The row farthest from the shadow line gets no side shadow, which makes the shadow look
        // shifted by one row. The corner cells belong to the line above or below the window.
        if (shadow_pos == 1 || shadow_pos == 2) beside = r != 0;
        if (shadow_pos == 3 || shadow_pos == 4) beside = r != w.height - 1;
        if (beside) {
            int c0 = shadow_dc > 0 ? w.col + w.width : w.col - 2;
            shade(row, c0, sattr);
            shade(row, c0 + 1, sattr);
        }
    }

    // The shadow row below the window.
    if (shadow_pos == 1 || shadow_pos == 2)
        for (int i = 0; i < w.width; ++i) shade(w.row + w.height, w.col + shadow_dc + i, sattr);
}

// Rebuilds the window's own position from its saved rectangle by removing the shadow and then the
// two title rows. Style 111 opened at row 5 with height 10 is saved with height 11 and comes back
// with origin row 7 and height 8, the same values open_window sets.
void load_active(int16_t window) {
    const WindowEntry& e = wm.table[window];
    int row = e.save_row, col = e.save_col, width = e.save_width, height = e.save_height;
    if (e.shadow_pos != 0) {
        width -= 2;
        height -= 1;
        if (e.shadow_pos == 2 || e.shadow_pos == 3) col += 2;
        if (e.shadow_pos == 3 || e.shadow_pos == 4) row += 1;
    }
    if (e.style_code >= 100) {
        row += 2;
        height -= 2;
    }
    wm.origin_row = static_cast<int16_t>(row);
    wm.origin_col = static_cast<int16_t>(col);
    wm.frame_width = static_cast<int16_t>(width);
    wm.frame_height = static_cast<int16_t>(height);
    wm.colour = e.colour;
    wm.base_colour = e.base_colour;
    wm.style_code = e.style_code;
    wm.active_window = window;
}

void open_window(int16_t window, std::string_view title, int16_t& row, int16_t& col, int16_t width, int16_t height,
                 int16_t colour, int16_t style_code) {
    // A prompt with style 0 draws no frame, which also frees it from the minimum size of 3 by 3
    // and allows a one-row box.
    bool framed = !(wm.caller_context == 4 && style_code == 0);

    // A title bar takes two rows, so height 5 leaves the three rows that a frame needs.
    if (!valid_style(style_code) || (style_code >= 100 && height < 5)) window_error(window, 3);
    bool title_bar = style_code >= 100;
    int frame_style = style_code % 10;
    int shadow_pos = (style_code % 100) / 10;

    // Must be noted before active_window changes; CLOSWIND returns to it when a prompt window
    // closes.
    wm.prev_window = wm.active_window;
    check_number(window, true);

    int columns = screen.bios_columns;
    if (row < 1 || col < 1) window_error(window, 4);
    if (framed && (width < 3 || height < 3)) window_error(window, 4);
    int top = row, left = col;
    // 100 asks for centring. Height 10 gives row (25 - 10) / 2 + 1 = 8, and width 40 on 80 columns
    // gives column 21.
    if (top == 100) top = height > 23 ? 1 : (25 - height) / 2 + 1;
    if (left == 100) left = width + 1 >= columns ? 1 : (columns - width) / 2 + 1;
    if (top + height - 1 > 25 || left + width - 1 > columns) window_error(window, 4);
    Rect win{top, left, width, height};
    Rect save = shadowed(win, shadow_pos);
    if (save.col < 1 || save.row < 1 || save.row + save.height - 1 > 25 || save.col + save.width - 1 > columns)
        window_error(window, 5);

    if (window == wm.active_window) wm.active_window = -1;

    // The background has to be copied before draw_window overwrites it, row by row in the order
    // CLOSWIND reads it back. Window 0 keeps no background, so closing it restores nothing.
    if (window != 0) {
        std::vector<Cell>& area = wm.save_area[window];
        area.assign(static_cast<size_t>(save.width) * static_cast<size_t>(save.height), Cell{});
        size_t k = 0;
        for (int r = 0; r < save.height; ++r)
            for (int c = 0; c < save.width; ++c, ++k)
                if (Cell* v = video_cell(save.row + r, save.col + c)) area[k] = *v;
    }

    uint8_t attr = static_cast<uint8_t>(colour & 0xFF);
    if (framed) draw_window(win, frame_style, shadow_pos, attr);

    WindowEntry& e = wm.table[window];
    // The checks above ensure a row of at least 1, so a save_row of 0 can mean "not open" in
    // CLOSWIND and USEWIND.
    e.save_row = static_cast<int16_t>(save.row);
    e.save_col = static_cast<int16_t>(save.col);
    e.save_width = static_cast<int16_t>(save.width);
    e.save_height = static_cast<int16_t>(save.height);
    e.colour = e.base_colour = attr;
    e.style_code = style_code;
    e.shadow_pos = static_cast<int16_t>(shadow_pos);

    // With a title bar, row 0 becomes the separator line and the title sits at row -1. For top 5
    // the origin is 7, the separator is on screen row 7 and the title on row 6.
    wm.origin_row = static_cast<int16_t>(title_bar ? top + 2 : top);
    wm.origin_col = static_cast<int16_t>(left);
    wm.frame_width = width;
    wm.frame_height = static_cast<int16_t>(title_bar ? height - 2 : height);
    wm.colour = wm.base_colour = attr;
    wm.style_code = style_code;
    wm.active_window = window;

    // The title.
    std::string_view text = title;
    int16_t tcol = 1;
    // A leading '@' is not printed; it asks PRINTW to centre the title through column 100.
    if (!text.empty() && text.front() == '@') {
        text.remove_prefix(1);
        tcol = 100;
    }
    int16_t trow = 0;
    if (title_bar) {
        // A positive override turns off the bounds checks, which row 0 would fail. It also names
        // the character to highlight, and 81 lies past the end of an 80-character line.
        wm.check_override = 81;
        LINEW(0, static_cast<int16_t>(frame_style));
        trow = -1;
    }
    if (static_cast<int>(text.size()) > width - 2) text = text.substr(0, width > 2 ? width - 2 : 0);
    if (wm.caller_context == 4) {
        // A one-row prompt has no border, so the text is cut again from the full title to use the
        // whole width, starting at column 0.
        if (height == 1) {
            tcol = 0;
            text = title.substr(title.empty() || title.front() != '@' ? 0 : 1);
            if (static_cast<int>(text.size()) > width) text = text.substr(0, width > 0 ? width : 0);
        } else {
            // Bit 7 is dropped only after the frame was drawn with it, so the border keeps it and
            // the text printed from here on does not. base_colour retains the full attribute.
            wm.colour = static_cast<int16_t>(wm.colour & 127);
            e.colour = wm.colour;
            if (height == 3) {
                trow = 1;
                tcol = 2;
            }
        }
        row = static_cast<int16_t>(top);
        col = static_cast<int16_t>(left);
    }
    // LINEW and PRINTW both reset the override, so it has to be set again for the title.
    wm.check_override = 81;
    PRINTW(text, trow, tcol);
}

}  // namespace

void windows_reset() {
    wm = WindowManager{};
}

void SETWIND(int16_t direct_write, int16_t sound_mode, int16_t shadow_attr, int16_t mono_flag, int16_t decimal_flag) {
    wm.direct_write = direct_write;
    wm.sound_mode = sound_mode;
    wm.shadow_attr = shadow_attr;
    wm.mono_flag = mono_flag;
    wm.decimal_flag = decimal_flag;
    // Later calls change the settings only; open windows and their saved backgrounds survive.
    if (wm.initialised) return;
    for (int w = 1; w < WINDOW_COUNT; ++w) wm.save_area[w].assign(1, Cell{});
    wm.initialised = true;
    wm.active_window = -1;
}

void OPENWIND(int16_t window, std::string_view title, int16_t& row, int16_t& col, int16_t width, int16_t height,
              int16_t colour, int16_t style_code) {
    open_window(window, title, row, col, width, height, colour, style_code);
}

// Lets callers pass literal positions; the corner written back during a prompt is then discarded.
void OPENWIND(int16_t window, std::string_view title, int16_t&& row, int16_t&& col, int16_t width, int16_t height,
              int16_t colour, int16_t style_code) {
    open_window(window, title, row, col, width, height, colour, style_code);
}

void PRINTW(std::string_view text, int16_t row, int16_t col) {
    if (wm.active_window < 0) WINDERR(0);
    int16_t k = wm.check_override;
    // Cleared before the empty-text return, so the override lasts for one call and cannot leak
    // into the next.
    wm.check_override = 0;
    if (text.empty()) return;
    int len = static_cast<int>(text.size());
    if (k <= 0 && (row < 1 || row > wm.frame_height - 1)) WINDERR(10);
    // Width 40 and 10 characters give 1 + (38 - 10) / 2 = 15, leaving 14 blank columns on each
    // side inside the border. Text too long to centre starts at column 1.
    if (col == 100) col = static_cast<int16_t>(len < wm.frame_width - 3 ? 1 + (wm.frame_width - 2 - len) / 2 : 1);
    if (k <= 0 && (col < 1 || col + len - 1 > wm.frame_width - 2)) WINDERR(10);

    uint8_t attr = static_cast<uint8_t>(wm.colour & 0xFF);
    uint8_t high = static_cast<uint8_t>(wm.highlight_attr & 0xFF);
    int srow = wm.origin_row + row;
    int scol = wm.origin_col + col;
    for (int i = 0; i < len; ++i) {
        int pos = i + 1;
        uint8_t ch = static_cast<uint8_t>(text[i]);
        if (k >= 1 && pos == k) {
            put(srow, scol++, ch, high);
            // An '@' right after the highlighted character is a marker and takes no screen column:
            // Q@uit with k = 1 shows Quit. As the last character of the text it is printed.
            if (pos + 2 <= len && text[i + 1] == '@') ++i;
            continue;
        }
        put(srow, scol++, ch, attr);
    }
}

void LINEW(int16_t row, int16_t line_style) {
    if (wm.active_window < 0) WINDERR(0);
    bool checked = wm.check_override <= 0;
    wm.check_override = 0;
    if (checked && (row < 1 || row > wm.frame_height - 2)) WINDERR(10);
    if (line_style < 0 || line_style > 2) WINDERR(10);
    int frame_style = wm.style_code % 10;
    // A double line (2) in a single frame (1) starts at 9 + 6 = 15, the triple 198, 205, 181.
    const uint8_t* t = join_table + frame_style * 9 + line_style * 3;
    std::string line;
    line += static_cast<char>(t[0]);
    if (wm.frame_width > 2) line.append(static_cast<size_t>(wm.frame_width - 2), static_cast<char>(t[1]));
    line += static_cast<char>(t[2]);
    // The line covers both borders, starting at column 0, which PRINTW would otherwise reject.
    wm.check_override = 81;
    PRINTW(line, row, 0);
}

void CLOSWIND(int16_t window, int16_t discard) {
    check_number(window, false);
    WindowEntry& e = wm.table[window];
    if (e.save_row == 0) return;
    if (window != 0) {
        const std::vector<Cell>& area = wm.save_area[window];
        size_t k = 0;
        // Puts back the cells as they were at opening, so anything drawn over this area since
        // then, including later windows, is overwritten.
        for (int r = 0; r < e.save_height; ++r)
            for (int c = 0; c < e.save_width; ++c, ++k)
                if (Cell* v = video_cell(e.save_row + r, e.save_col + c); v && k < area.size()) *v = area[k];
    }
    // With discard 0 the background reappears but the entry and its saved cells remain, so the
    // window still counts as open and USEWIND accepts it.
    if (discard == 0) return;
    wm.save_area[window].clear();
    e = WindowEntry{};
    // After a prompt, the window that was active before it is selected again. caller_context is
    // cleared only afterwards, because USEWIND would refuse window 0 once it is zero.
    if (wm.caller_context > 0) {
        wm.active_window = wm.prev_window;
        if (wm.prev_window != -1) USEWIND(wm.prev_window);
    }
    wm.caller_context = 0;
    // Outside a prompt no earlier window takes over; the caller must choose one with USEWIND
    // before printing again.
    if (wm.active_window == window) wm.active_window = -1;
}

// Selects the target for later output without redrawing anything; a window hidden by another stays
// hidden.
void USEWIND(int16_t window) {
    check_number(window, false);
    if (wm.table[window].save_row == 0) window_error(window, 6);
    load_active(window);
}

void COLRWIND(int16_t attribute) {
    if (wm.active_window < 0) WINDERR(0);
    wm.colour = static_cast<int16_t>(attribute & 0xFF);
    // Stored in the table too, so the colour returns when USEWIND selects this window again. Cells
    // already printed keep theirs.
    wm.table[wm.active_window].colour = wm.colour;
}

void WINDBEEP() {
    beep();
}

namespace {

// Indexed by the error number: 1 to 6 come from window_error, and 21 to 24 from code 20 plus a sub
// of 1 to 4.
const char* const messages[25] = {
    "",
    "WINDOW MEMORY NOT SET",
    "OUT OF RANGE",
    "BAD BORDER DESIGNATION",
    "WINDOW WON'T FIT",
    "SHADOW WON'T FIT",
    "NON-EXISTENT OR SAVED VIA SAVEWIND",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "ARRAY DIM. ERROR",
    "ENTRIES LESS THAN 1",
    "MIN. WIDTH = 5",
    "STRING WON'T FIT",
};

}  // namespace

void WINDERR(int16_t code, int16_t sub) {
    beep();
    // Back to 80-column text with the video signal on, so the box is seen.
    screen.bios_columns = 80;
    if (!screen.display_enabled) display_on();

    std::string prefix;
    int n = 0;
    // n is both the number shown and the index of the message. Code 20 with sub 3 gives 23, and
    // code 70 with sub 4 gives 4, WINDOW WON'T FIT.
    switch (code) {
        case 0:
            prefix = "NO ACTIVE WINDOW";
            break;
        case 10:
            prefix = "PRINTW OR LINEW: BAD STRING LENGTH OR LOCATION";
            n = 11;
            break;
        case 20:
            prefix = "SCRLWIND:";
            n = 20 + sub;
            break;
        default:
            prefix = wm.caller_context == 4 ? std::string("GETANS:") : "WINDOW #" + num_text(wm.err_window) + ":";
            n = sub;
            break;
    }
    // A number outside the table, or one with a blank entry such as 11, leaves only the prefix as
    // explanation.
    std::string message = n >= 0 && n < 25 ? messages[n] : "";
    std::string line = "ERROR" + num_text(n) + " - " + prefix;

    int len = static_cast<int>(line.size() + message.size());
    // The box is len + 5 wide: two border characters and three spaces around the texts. For len 45
    // it starts at column 15 and spans 50 columns.
    int left = cint((75 - len) / 2.0);
    set_colour(16, 7);
    std::string rule(static_cast<size_t>(len + 5), static_cast<char>(196));
    locate(12, left);
    print_text(rule);
    locate(13, left);
    print_text(std::string(1, static_cast<char>(179)) + " " + line + " " + message + " " +
               std::string(1, static_cast<char>(179)));
    locate(14, left);
    print_text(rule);

    read_key();
    fatal(message.empty() ? line : line + " " + message);
}
