/*
 * Turns a stream of single characters into either plain cells at the cursor or screen-library
 * commands. bios_write_char gathers a possible command in screen_driver.pending; when the closing
 * '/' arrives, run_command either stores a library folder or has show_screen find, load and copy a
 * picture. load_screen_image parses into a separate ScreenImage, so the visible cells change only
 * after the whole file has been accepted. A library command must come before the screens that rely
 * on it; until then the grlib data folder is used.
 */
#include "scrdrv.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <vector>

#include "../platform/dosfile.h"
#include "../platform/safefile.h"
#include "../runtime/cp437.h"
#include "../runtime/excerpt.h"
#include "../runtime/numtext.h"

ScreenDriver screen_driver;

// Also drops a half-received command and the list of reported names, so a failing screen is
// reported anew.
void driver_reset() {
    screen_driver = ScreenDriver{};
}

static char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

static void put_cell(uint8_t ch) {
    cell_at(console.row, console.col) = Cell{ch, 7};
}

// A file that exists but cannot be read counts as absent.
std::string screen_file(const std::string& folder, std::string_view name) {
    std::string p = resolve_in(folder, std::string(name) + ".scr");
    return ::access(p.c_str(), R_OK) == 0 ? p : std::string();
}

static void show_screen(const std::string& name) {
    std::string folder = screen_driver.library.empty() ? data_path("grlib") : screen_driver.library;
    std::string path = screen_file(folder, name);
    ScreenImage img;
    std::string error;
    // A failed load may leave img partly filled; being a local copy, it never reaches the display.
    if (path.empty() || !load_screen_image(path, img, error)) {
        // Names are remembered in upper case, so a failure for menu also silences a later one for
        // MENU, even from another library or for another reason.
        std::string key = upper(name);
        if (screen_driver.unknown.insert(key).second)
            std::fprintf(stderr, "screen driver: screen %s not shown: %s\n", name.c_str(),
                         path.empty() ? ("not in library " + folder).c_str() : error.c_str());
        return;
    }
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) screen.cells[r][c] = img.cells[r][c];
    screen_driver.last_shown = name;
}

static void run_command(char verb, const std::string& arg) {
    if (verb == 'L') {
        std::string lib = arg;
        while (!lib.empty() && lib.back() == '/') lib.pop_back();
        screen_driver.library = data_path(lib);
    } else {
        show_screen(arg);
    }
}

// The command prefix "~X:?=" with ? one of L or S, compared case-insensitively.
static bool prefix_ok(const std::string& p) {
    static const std::string head = "~X:";
    // A partial prefix passes, so ~X stays pending until a later character rules it out. Past
    // index 4 the argument may hold anything.
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = fold(p[i]);
        if (i < 3 && c != head[i]) return false;
        if (i == 3 && c != 'L' && c != 'S') return false;
        if (i == 4 && c != '=') return false;
    }
    return true;
}

void bios_write_char(uint8_t ch) {
    auto& pend = screen_driver.pending;
    if (pend.empty() && ch != '~') {
        put_cell(ch);
        return;
    }
    // Only a '/' after the five prefix characters ends a command. For ~x:s=menu/ the verb is
    // pend[3], folded to S, and the argument is menu.
    if (pend.size() >= 5 && ch == '/') {
        char verb = fold(pend[3]);
        std::string arg = pend.substr(5);
        pend.clear();
        run_command(verb, arg);
        return;
    }
    pend += static_cast<char>(ch);
    // Eighty pending characters are still accepted; the 81st gives up on the command.
    if (!prefix_ok(pend) || pend.size() > 80) {
        // Not a driver command: the characters reach the screen as written.
        std::string text = pend;
        pend.clear();
        // The text goes straight to put_cell, so the second '~' of ~~ is written out and does not
        // start a new command.
        for (char c : text) put_cell(static_cast<uint8_t>(c));
    }
}

void SCRCMD(std::string_view text) {
    for (char c : text) bios_write_char(static_cast<uint8_t>(c));
}

bool load_screen_image(const std::string& path, ScreenImage& image, std::string& error) {
    const Result<std::string> read = read_file_bounded(path, FILE_READ_LIMIT);
    if (!read) {
        error = read.error;
        return false;
    }
    const std::string& bytes = *read;
    std::vector<std::string> lines;
    // A last line without a newline is kept, while a trailing newline adds no empty line.
    for (std::size_t from = 0; from < bytes.size();) {
        std::size_t nl = bytes.find('\n', from);
        std::size_t to = nl == std::string::npos ? bytes.size() : nl;
        std::string line = bytes.substr(from, to - from);
        // A leftover carriage return would break the exact match of section names and the length
        // test on attribute rows.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    std::size_t i = 0;
    // Called between sections only: within TEXT and ATTR, a row starting with '#' is data.
    auto skip_comments = [&] {
        while (i < lines.size() && (lines[i].empty() || lines[i][0] == '#')) ++i;
    };
    skip_comments();
    if (i >= lines.size() || lines[i] != "TEXT") {
        error = path + ": missing TEXT section";
        return false;
    }
    ++i;
    for (int r = 0; r < SCREEN_ROWS; ++r, ++i) {
        if (i >= lines.size()) {
            error = path + ": fewer than 25 text rows";
            return false;
        }
        std::size_t pos = 0;
        int c = 0;
        const std::string& l = lines[i];
        // Columns are counted in decoded characters, not bytes, so a valid row may take more than
        // 80 bytes.
        while (pos < l.size()) {
            char32_t u = utf8_decode(l, pos);
            int code = unicode_to_cp437(u);
            if (code < 0) {
                error = path + ": row " + std::to_string(r + 1) + ": character outside code page 437";
                return false;
            }
            if (c >= SCREEN_COLS) {
                error = path + ": row " + std::to_string(r + 1) + ": longer than 80 columns";
                return false;
            }
            image.cells[r][c++].ch = static_cast<uint8_t>(code);
        }
        if (c != SCREEN_COLS) {
            error = path + ": row " + std::to_string(r + 1) + ": " + std::to_string(c) + " columns, not 80";
            return false;
        }
    }
    skip_comments();
    if (i >= lines.size() || lines[i] != "ATTR") {
        error = path + ": missing ATTR section";
        return false;
    }
    ++i;
    std::vector<std::string> attr_rows;
    for (int r = 0; r < SCREEN_ROWS; ++r, ++i) {
        if (i >= lines.size() || lines[i].size() != SCREEN_COLS) {
            error = path + ": attribute row " + std::to_string(r + 1) + " is not 80 letters";
            return false;
        }
        attr_rows.push_back(lines[i]);
    }
    skip_comments();
    if (i >= lines.size() || lines[i] != "LEGEND") {
        error = path + ": missing LEGEND section";
        return false;
    }
    ++i;
    int legend[256];  // -1: the letter is not in the legend
    std::fill(std::begin(legend), std::end(legend), -1);
    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty() || l[0] == '#') continue;
        // "x=1F": letter, '=', attribute byte in hex
        char* end = nullptr;
        // Base 16 turns x=1F into 31. In x=1G the parse stops at G, so *end is not zero and the
        // line is refused.
        long value = l.size() >= 3 ? std::strtol(l.c_str() + 2, &end, 16) : -1;
        if (l.size() < 3 || l[1] != '=' || !end || *end != '\0' || value < 0 || value > 0xFF) {
            error = path + ": bad legend line " + quoted_utf8_excerpt(l);
            return false;
        }
        // The unsigned index keeps bytes above 127 inside the table. A repeated letter takes its
        // last value.
        legend[static_cast<unsigned char>(l[0])] = static_cast<int>(value);
    }
    // Attributes are resolved last because the legend follows the rows that use it.
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const int attr = legend[static_cast<unsigned char>(attr_rows[r][c])];
            if (attr < 0) {
                error = path + ": attribute letter '" + std::string(1, attr_rows[r][c]) + "' not in the legend";
                return false;
            }
            image.cells[r][c].attr = static_cast<uint8_t>(attr);
        }
    return true;
}
