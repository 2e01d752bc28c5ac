// The scrolling pick list and the one-key prompt, both on top of the window
// manager.
#include "picklist.h"

#include <cmath>

#include "../platform/keyboard.h"
#include "../runtime/numtext.h"
#include "window.h"

namespace {

constexpr uint8_t MARKER = 175;

// What the list knows of an item: its text, its hot-key letter, where that
// letter sits in the display line, and whether an "@" follows it.
struct Hot {
    std::string text;
    uint8_t letter = 0;
    int16_t pos = 2;
    bool at = false;
};

Hot hot_of(std::string item) {
    Hot h;
    size_t at = item.size() > 2 ? item.find('@', 2) : std::string::npos;
    if (at == std::string::npos) {
        h.letter = item.empty() ? 0 : static_cast<uint8_t>(upper(item.substr(0, 1))[0]);
    } else {
        h.letter = static_cast<uint8_t>(upper(item.substr(at - 1, 1))[0]);
        h.pos = static_cast<int16_t>(at + 1);
        h.at = true;
    }
    h.text = std::move(item);
    return h;
}

// Items are made when they are drawn or searched, so that a list of any
// length costs only the rows it shows.
struct PickList {
    const PickItem* item = nullptr;
    int count = 0;
    int vis = 0;
    int cur = 1;
    int row = 1;
    bool marker_mode = false;
    int16_t normal_attr = 0;
    int16_t bar_attr = 0;
    std::vector<uint8_t> marker;  // [1..count]
    int indicator_row = 1;
    int found = 0;
};

// The display line of an item: the marker, the item text and blanks, one
// cell for every interior column, the last one always blank.  An "@" right
// after the hot-key letter is skipped by the text core, so the line then
// gets one more blank to fill the row.
std::string display_line(const PickList& p, int i, const Hot& hot) {
    int cells = wm.frame_width - 2;
    const std::string& item = hot.text;
    int k = hot.pos;
    bool at_shown = hot.at && k <= cells - 1;
    std::string line(1, static_cast<char>(p.marker[i]));
    line += item.substr(0, static_cast<size_t>(at_shown ? cells - 1 : cells - 2));
    if (static_cast<int>(line.size()) < cells) line.append(static_cast<size_t>(cells) - line.size(), ' ');
    if (k < static_cast<int>(line.size()) && line[static_cast<size_t>(k)] == '@') line += ' ';
    return line;
}

void write_line(const PickList& p, int i, int row, int16_t attr) {
    const Hot hot = hot_of((*p.item)(i));
    COLRWIND(attr);
    wm.check_override = hot.pos;
    wm.highlight_attr = attr;
    PRINTW(display_line(p, i, hot), static_cast<int16_t>(row), 1);
}

// Items first..last on consecutive rows from the top, in normal colours.
void draw_page(const PickList& p, int first, int last) {
    for (int i = first; i <= last; ++i) write_line(p, i, i - first + 1, p.normal_attr);
}

void settle(PickList& p) {
    if (p.count > 1) {
        if (p.marker_mode) p.marker[p.cur] = MARKER;
        double exact = static_cast<double>(p.cur - 1) * (p.vis - 1) / (p.count - 1);
        int t = 1 + static_cast<int>(std::floor(exact + 0.5));
        int frame_style = wm.style_code % 10;
        uint8_t vertical = frame_style == 1 ? 179 : frame_style == 2 ? 186 : 0;
        int16_t right = static_cast<int16_t>(wm.frame_width - 1);
        COLRWIND(wm.base_colour);
        wm.check_override = 81;
        PRINTW(std::string(1, static_cast<char>(vertical)), static_cast<int16_t>(p.indicator_row), right);
        if (frame_style == 1 || frame_style == 2) {
            uint8_t ind = p.cur == 1 ? 25 : p.cur == p.count ? 24 : 18;
            wm.check_override = 81;
            PRINTW(std::string(1, static_cast<char>(ind)), static_cast<int16_t>(t), right);
        }
        p.indicator_row = t;
    }
    write_line(p, p.cur, p.row, p.bar_attr);
}

void move_by(PickList& p, int step) {
    if (p.marker_mode) p.marker[p.cur] = ' ';
    write_line(p, p.cur, p.row, p.normal_attr);
    p.cur += step;
    if (p.cur < 1) p.cur = 1;
    if (p.cur > p.count) p.cur = p.count;
    int r = p.row + step;
    if (r >= 1 && r <= p.vis) {
        p.row = r;
    } else if (r < 1) {
        int last = p.cur + p.vis - 1;
        draw_page(p, p.cur, last > p.count ? p.count : last);
        p.row = 1;
    } else {
        int first = p.cur - p.vis + 1;
        draw_page(p, first < 1 ? 1 : first, p.cur);
        p.row = p.cur < p.vis ? p.cur : p.vis;
    }
    settle(p);
}

}  // namespace

void SCRLWIND(const std::vector<std::string>& items, int16_t count, std::string& options, int16_t& selection,
              int16_t hot_colour, const PickKey& other_key) {
    if (wm.active_window < 0) WINDERR(0);
    if (count >= 1 && items.size() < static_cast<size_t>(count) + 1) WINDERR(20, 1);
    if (count >= 1 && (selection < 1 || selection > count)) selection = 1;  // seen so while the list waits
    int chosen = selection;
    scroll_list(count, [&items](int i) { return items[static_cast<size_t>(i)]; }, options, chosen, hot_colour, other_key);
    selection = static_cast<int16_t>(chosen);
}

void scroll_list(int count, const PickItem& item, std::string& options, int& selection, int16_t hot_colour,
                 const PickKey& other_key) {
    // Hot-key letters are always drawn in their line's own attribute; the
    // program never asks for a colour of their own.
    (void)hot_colour;
    if (wm.active_window < 0) WINDERR(0);
    if (count < 1) WINDERR(20, 2);
    if (wm.frame_width < 5) WINDERR(20, 3);

    PickList p;
    p.item = &item;
    p.count = count;
    int16_t w = wm.colour;
    p.normal_attr = static_cast<int16_t>(w & 127);
    p.bar_attr = static_cast<int16_t>((w & 7) * 16 + (w & 127) / 16);
    p.vis = wm.frame_height - 2;
    if (p.vis < 1) p.vis = 1;
    options = upper(options);
    p.marker_mode = options == "S";
    bool select_at_once = options == "A";

    p.marker.assign(static_cast<size_t>(count) + 1, ' ');
    p.indicator_row = 1;
    if (selection < 1 || selection > count) selection = 1;
    if (p.marker_mode && count > 1) p.marker[selection] = MARKER;

    if (count <= p.vis) {
        draw_page(p, 1, count);
        p.cur = p.row = selection;
    } else {
        if (selection <= p.vis)
            draw_page(p, 1, p.vis);
        else
            draw_page(p, selection - p.vis + 1, selection);
        p.cur = selection;
        p.row = selection <= p.vis ? selection : p.vis;
    }
    settle(p);

    for (;;) {
        if (select_at_once && p.found > 0) {
            selection = p.cur;
            return;
        }
        int16_t key = GETKEY();
        if (other_key && key < 0 && other_key(key, p.cur)) continue;
        int step = 0;
        bool search_hit = false;
        switch (key) {
            case -scan::DOWN:
                if (p.cur < p.count)
                    step = 1;
                else if (p.count <= p.vis)
                    step = 1 - p.cur;
                break;
            case -scan::UP:
                if (p.cur > 1)
                    step = -1;
                else if (p.count <= p.vis)
                    step = p.count - p.cur;
                break;
            case -scan::PGDN:  // to the bottom row of the next page
                if (p.cur < p.count) step = 2 * p.vis - p.row;
                break;
            case -scan::PGUP:  // to the top row of the previous page
                if (p.cur > 1) step = -(p.vis + p.row - 1);
                break;
            case -scan::END:
                step = p.count - p.cur;
                break;
            case -scan::HOME:
                step = 1 - p.cur;
                break;
            case key::ESC:
                selection = 0;
                return;
            case key::ENTER:
                selection = p.cur;
                if (p.marker_mode) write_line(p, p.cur, p.row, p.normal_attr);
                return;
            case key::TAB:
                if (p.marker_mode) {
                    selection = p.count == 1 ? -1 : p.cur;
                    write_line(p, p.cur, p.row, p.normal_attr);
                    return;
                }
                break;
            default:
                if (key > 0) {
                    int from = select_at_once ? p.cur : p.cur + 1;
                    p.found = 0;
                    for (int i = from; i <= p.count; ++i)
                        if (hot_of((*p.item)(i)).letter == static_cast<uint8_t>(key)) {
                            p.found = i;
                            break;
                        }
                    if (p.found > 0) {
                        step = p.found - p.cur;
                        search_hit = true;
                    }
                }
                break;
        }
        if (step != 0)
            move_by(p, step);
        else if (!search_hit)
            WINDBEEP();
    }
}

void GETANS(std::string_view prompt, std::string_view allowed, std::string& answer, int16_t& row, int16_t& col,
            int16_t colour, int16_t style_code) {
    wm.caller_context = 4;
    int16_t len = static_cast<int16_t>(prompt.size());
    int16_t width = style_code == 0 ? len : static_cast<int16_t>(len + 4);
    int16_t height = style_code == 0 ? 1 : 3;
    OPENWIND(21, prompt, row, col, width, height, static_cast<int16_t>(colour % 255), style_code);
    WINDBEEP();

    std::string accepted = upper(allowed);
    for (;;) {
        Key k = read_key();
        if (k.ch == 0) {
            // An extended key is no character: it ends only a prompt that
            // takes any key.
            if (allowed.empty()) {
                answer.clear();
                break;
            }
            continue;
        }
        answer = upper(std::string(1, static_cast<char>(k.ch)));
        if (k.ch == key::ESC) break;
        if (allowed.empty()) {
            answer.clear();
            break;
        }
        if (accepted.find(answer[0]) != std::string::npos) break;
    }
    CLOSWIND(21, 1);
}
