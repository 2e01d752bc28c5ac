// The whole handicapper under the script backend: keys handed over one at
// a time when the program waits for them, checks run at chosen waits.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "forms/editor.h"
#include "forms/fields.h"
#include "model/records.h"
#include "platform/backend.h"
#include "platform/child.h"
#include "platform/dosfile.h"
#include "platform/fatal.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "raceform/rankings.h"
#include "shell/startup.h"
#include "shell/handicap.h"
#include "test_support.h"
#include "windows/display.h"
#include "windows/menu_state.h"
#include "windows/prompts.h"
#include "windows/scrdrv.h"
#include "windows/window.h"

// What the user does, in order: keys, and checks of the screen made when
// the program next waits for a key.
struct Feed {
    struct Item {
        Key key;
        std::function<void()> check;
        bool pass = false;  // a wait served by keys already queued
    };
    std::deque<Item> items;

    Feed& type(const std::string& text) {
        for (char c : text) items.push_back({Key{static_cast<uint8_t>(c), 0}, nullptr});
        return *this;
    }
    Feed& key(uint8_t ch) {
        items.push_back({Key{ch, 0}, nullptr});
        return *this;
    }
    Feed& ext(uint8_t scan_code) {
        items.push_back({Key{0, scan_code}, nullptr});
        return *this;
    }
    Feed& check(std::function<void()> f) {
        items.push_back({Key{}, std::move(f)});
        return *this;
    }
    Feed& pass() {
        items.push_back({Key{}, nullptr, true});
        return *this;
    }

    // Called before each blocking read: the checks due now, then one key.
    void on_wait() {
        while (!items.empty() && items.front().check) {
            auto f = std::move(items.front().check);
            items.pop_front();
            f();
        }
        if (items.empty()) return;
        if (!items.front().pass) script.keys.push_back(items.front().key);
        items.pop_front();
    }
};

constexpr uint8_t ESC = 27, ENTER = 13;

inline void reset_program_state() {
    use_script_backend();
    program_reset();
}

struct ShellTest : ::testing::Test {
    ScratchFolder folder;
    Feed feed;
    std::vector<std::string> child_starts;
    ChildResult child_result{true, 0, ""};

    void SetUp() override {
        seams = Seams{};
        reset_program_state();
        data_folders = {source_data_folder()};
        child_runner = [this](const std::string& path, const std::vector<std::string>&) {
            child_starts.push_back(path);
            return child_result;
        };
        script.on_wait = [this] { feed.on_wait(); };
    }

    void TearDown() override {
        seams = Seams{};
        script.on_wait = nullptr;
        child_runner = spawn_and_wait;
        data_folders.clear();
    }

    // Runs the program with the feed; true when it ended through "Quit the
    // Program", false when the keys ran out first.
    bool run() {
        try {
            return handicap_main() == 0;
        } catch (const ScriptEnd&) {
            return false;
        }
    }

    // Runs the program again from a fresh start in the same folder.
    bool rerun() {
        reset_program_state();
        script.on_wait = [this] { feed.on_wait(); };
        return run();
    }
};

// The menu item shown highlighted (0 when none): items at rows 8.., column col.
inline int highlighted_item(int count, int col) {
    int hi = make_attr(display.screen_bg, display.screen_fg);
    int found = 0;
    for (int i = 1; i <= count; ++i)
        if (attr_at(7 + i, col) == hi && attr_at(7 + i, col + 4) == hi) found = found ? -1 : i;
    return found;
}

// The first row showing text, 0 when none does.
inline int row_with(const std::string& text) {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        if (row_text(r).find(text) != std::string::npos) return r;
    return 0;
}

inline bool on_screen(const std::string& text) {
    return row_with(text) != 0;
}

// Text centred the way the prompt helpers centre it.
inline int centre_col(const std::string& text) {
    return (80 - static_cast<int>(text.size())) / 2;
}

inline bool main_menu_up() {
    return text_at(5, 27, 25) == "THE MAIN HANDICAPPER MENU" && text_at(8, 24, 19) == " 1  Handicap a Race" &&
           row_text(11).find("(Y/N)") == std::string::npos;
}

inline bool handicap_menu_up() {
    return text_at(5, 31, 17) == "HANDICAPPING MENU" && text_at(8, 26, 20) == " 1  Start a New Race" &&
           row_text(11).find("(Y/N)") == std::string::npos;
}
