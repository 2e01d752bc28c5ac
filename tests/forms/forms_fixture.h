// Shared set-up of the forms tests: the real field tables, a record the
// form hooks copy to and from, keys typed one at a time while the editor
// waits, and snapshots of what the editor and the screen show at each wait.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "forms/editor.h"
#include "forms/fields.h"
#include "forms/validate.h"
#include "ordform/ordform.h"
#include "platform/backend.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "raceform/forms.h"
#include "runtime/numtext.h"
#include "test_support.h"

constexpr uint8_t ENTER = 13, ESC = 27, BACKSPACE = 8;

// A key sequence: characters, plain key codes and extended keys.
struct Keys {
    std::vector<Key> list;
    Keys& type(const std::string& text) {
        for (char c : text) list.push_back(Key{static_cast<uint8_t>(c), 0});
        return *this;
    }
    Keys& key(uint8_t ch) {
        list.push_back(Key{ch, 0});
        return *this;
    }
    Keys& ext(uint8_t scan_code) {
        list.push_back(Key{0, scan_code});
        return *this;
    }
};

// The editor and the screen while the editor waits for a key.
struct Snap {
    int16_t field = 0, cursor_pos = 0, screen_col = 0, error = 0;
    int row = 0, col = 0;
    bool visible = false;
    std::vector<std::string> values;
    std::string row25;
    const std::string& value(int k) const { return values.at(k); }
};

// The record behind the form under test, by field number.
inline std::string test_record[MAX_FORM_FIELDS + 1];

inline void load_test_record() {
    for (int k = 1; k <= form.field_count; ++k) form.field_value[k] = test_record[k];
}
inline void store_test_record() {
    for (int k = 1; k <= form.field_count; ++k) test_record[k] = form.field_value[k];
}

// A valid dog: every field passes its check.
inline const char* const valid_dog[27] = {"",      "3 FAST FLYER",
                                          "M",     "65",
                                          "30.50", "30.60",
                                          "30.70", "30.80",
                                          "3",     "3",
                                          "2",     "1",
                                          "0",     "2",
                                          "3",     "4",
                                          "5",     "N",
                                          "N",     "08/15/93",
                                          "N",     "N",
                                          "N",     "N",
                                          "0",     "0",
                                          "0"};

inline const char* const valid_race[5] = {"", "SARASOTA", "08/23/93", "5", "EVENING CARD"};

inline const std::string NUMERIC_MESSAGE = " Only numeric values can be entered here. Please re-enter. ";
inline const std::string NUMERIC_OR_BLANK_MESSAGE =
    " Only numeric values or blanks can be entered here. Please re-enter. ";
inline const std::string SEX_MESSAGE = " Only 'M' or 'F' can be entered here. Please re-enter. ";
inline const std::string YES_NO_MESSAGE = " Only 'Y' or 'N' can be entered here. Please re-enter. ";
inline const std::string MONTH_MESSAGE = "Invalid MONTH in date entered. Please re-enter.";
inline const std::string DAY_MESSAGE = "Invalid DAY in date entered.  Please re-enter.";

// Row 25 as a message of the given text leaves it: centred, the rest blank.
inline std::string message_row(const std::string& text) {
    int col = cint((81 - static_cast<double>(text.size())) / 2.0);
    std::string row = std::string(col - 1, ' ') + text;
    row.resize(80, ' ');
    return row;
}

struct FormsTest : ::testing::Test {
    FormDescription desc;  // the form SHOWFORM runs
    std::deque<Key> pending;
    std::vector<Snap> snaps;

    void SetUp() override {
        use_script_backend();
        editor_reset();
        form_reset_all();
        desc = FormDescription{};
        for (auto& v : test_record) v.clear();
    }

    void TearDown() override { script.on_wait = nullptr; }

    static Snap snap_now() {
        Snap s;
        s.field = editor.cur_field;
        s.cursor_pos = editor.cursor_pos;
        s.screen_col = editor.screen_col;
        s.error = editor.error_flag;
        s.row = console.row;
        s.col = console.col;
        s.visible = console.cursor_visible;
        for (int k = 0; k <= MAX_FORM_FIELDS; ++k) s.values.push_back(form.field_value[k]);
        s.row25 = row_text(25);
        return s;
    }

    // Keys are handed over one at a time, each when the editor waits for
    // it, as a user types them.
    void feed(const Keys& keys) {
        pending.assign(keys.list.begin(), keys.list.end());
        snaps.clear();
        script.on_wait = [this] {
            snaps.push_back(snap_now());
            if (script.keys.empty() && !pending.empty()) {
                script.keys.push_back(pending.front());
                pending.pop_front();
            }
        };
    }

    // State after n keys (0: before the first).
    const Snap& after(std::size_t n) const { return snaps.at(n); }
    const Snap& last() const { return snaps.back(); }

    // A form's table loaded with the record, as SHOWFORM does before editing.
    void open_form(int16_t form_no, void (*setup)(), const char* const* values) {
        form.form_no = form_no;
        setup();
        READFLDS();
        for (int k = 1; k <= form.field_count; ++k) test_record[k] = values ? values[k] : "";
        load_test_record();
        FMTFLDS();
    }
    void open_dog(const char* const* values = valid_dog) {
        open_form(
            2, [] { SETDOGF(1); }, values);
    }
    void open_race(const char* const* values = valid_race) {
        open_form(
            1, [] { SETRACEF(1); }, values);
    }
    void open_order() { open_form(1, SETORDF, nullptr); }

    // The edit loop from field k until the keys run out.
    void edit_from(int16_t k, const Keys& keys) {
        feed(keys);
        editor.cur_field = k;
        try {
            for (;;) EDITFLD();
        } catch (ScriptEnd&) {
        }
    }

    // SHOWFORM with the test record behind the hooks; true when the form
    // ended, false when the keys ran out first.
    bool run_form(const Keys& keys) {
        feed(keys);
        try {
            SHOWFORM(desc);
            return true;
        } catch (ScriptEnd&) {
            return false;
        }
    }

    void install_hooks(int16_t form_no, void (*setup)()) {
        desc.form_no = form_no;
        desc.setup = setup;
        desc.load = load_test_record;
        desc.store = store_test_record;
    }
};
