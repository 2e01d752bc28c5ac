// Comparing rectangles of screen cells with small hand-made grids: one UTF-8
// row of characters and one row of attribute letters per screen row, the
// letters explained by a legend.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/fatal.h"
#include "platform/screen.h"
#include "runtime/cp437.h"
#include "test_support.h"
#include "windows/window.h"

using Legend = std::vector<std::pair<char, int>>;

// '¤' in a character row stands for the character 0.
inline std::vector<uint8_t> cp437_row(const std::string& utf8) {
    std::vector<uint8_t> out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t u = utf8_decode(utf8, pos);
        int code = u == U'¤' ? 0 : unicode_to_cp437(u);
        out.push_back(static_cast<uint8_t>(code < 0 ? '?' : code));
    }
    return out;
}

inline char letter_of(int attr, const Legend& legend) {
    for (auto& [k, a] : legend)
        if (a == attr) return k;
    return '?';
}

inline ::testing::AssertionResult cells_match(int row, int col, const std::vector<std::string>& chars,
                                              const std::vector<std::string>& attrs, const Legend& legend) {
    bool ok = chars.size() == attrs.size();
    std::string report;
    for (std::size_t r = 0; r < chars.size(); ++r) {
        std::vector<uint8_t> want = cp437_row(chars[r]);
        const std::string& want_attr = r < attrs.size() ? attrs[r] : std::string();
        std::string got_chars, got_attrs;
        bool row_ok = want.size() == want_attr.size();
        for (std::size_t c = 0; c < want.size(); ++c) {
            const Cell& cell = cell_at(row + static_cast<int>(r), col + static_cast<int>(c));
            got_chars += cell.ch == 0 ? std::string("¤") : cp437_to_utf8(std::string(1, static_cast<char>(cell.ch)));
            got_attrs += letter_of(cell.attr, legend);
            int want_a = -1;
            for (auto& [k, a] : legend)
                if (c < want_attr.size() && k == want_attr[c]) want_a = a;
            if (cell.ch != want[c] || cell.attr != want_a) row_ok = false;
        }
        if (!row_ok) ok = false;
        report += "\n  row " + std::to_string(row + static_cast<int>(r)) + (row_ok ? "   " : " * ") + "want [" +
                  chars[r] + "] [" + want_attr + "]\n" + std::string(row < 10 ? 11 : 12, ' ') + "got  [" + got_chars +
                  "] [" + got_attrs + "]";
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cells differ from column " << col << ":" << report;
}

// A background whose every cell is different from a blank: letters by
// column in light grey on black.
inline void fill_pattern() {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLS; ++c) cell_at(r, c) = Cell{static_cast<uint8_t>('a' + (c - 1) % 26), 7};
}

inline std::vector<Cell> snapshot() {
    return std::vector<Cell>(&screen.cells[0][0], &screen.cells[0][0] + SCREEN_ROWS * SCREEN_COLS);
}

// Runs an action that must end in the window manager's error box: one key
// is queued for the box to wait for.  Returns the fatal message.
inline std::string fatal_of(const std::function<void()>& action) {
    script_type("x");
    return fatal_message(action);
}

// A fresh screen and a window manager set up as the program does on a colour
// monitor.
inline void fresh_windows() {
    use_script_backend();
    windows_reset();
    SETWIND(1, 2, 8, 0, 1);
}
