// Shared set-up of the order program's tests: the program run under the
// script backend, what the screen shows at every key wait, and key
// sequences that walk the order form.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/editor.h"
#include "forms/fields.h"
#include "forms/validate.h"
#include "ordform/maker.h"
#include "ordform/ordform.h"
#include "platform/backend.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "test_support.h"

constexpr uint8_t ENTER = 13, ESC = 27;

// What the program shows while it waits for a key.
struct Wait {
    std::string row22, row23, row25, total;
    int row = 0, col = 0;
    bool cursor_visible = false;
    int16_t field = 0;
};

struct OrderRun {
    std::vector<Wait> waits;
    bool ended = false;  // the program returned (the key script did not run out)
    int status = -1;

    // Index of the first wait whose message rows hold the text, or -1.
    int find(const std::string& text, std::size_t from = 0) const {
        for (std::size_t i = from; i < waits.size(); ++i)
            if (waits[i].row22.find(text) != std::string::npos || waits[i].row23.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    bool shown(const std::string& text) const { return find(text) >= 0; }
};

// A fresh program: script backend, empty order state.
inline void fresh_order_program() {
    use_script_backend();
    ordform_reset();
}

// Run the whole program on the queued keys, recording every wait.
// `also` runs at every wait after it is recorded (to change the world mid-run).
inline OrderRun run_order_program(const std::function<void(const Wait&)>& also = nullptr) {
    OrderRun run;
    script.on_wait = [&run, &also] {
        Wait w;
        w.row22 = text_at(22, 1, 80);
        w.row23 = text_at(23, 1, 80);
        w.row25 = text_at(25, 1, 80);
        w.total = text_at(17, 71, 7);
        w.row = console.row;
        w.col = console.col;
        w.cursor_visible = console.cursor_visible;
        w.field = editor.cur_field;
        run.waits.push_back(w);
        if (also) also(run.waits.back());
    };
    try {
        run.status = ordform_main();
        run.ended = true;
    } catch (const ScriptEnd&) {
    }
    script.on_wait = nullptr;
    return run;
}

// Keys that move from field `from` to field `to` (forward) with Enter.
inline void enter_to(int from, int to) {
    for (int k = from; k < to; ++k) script_key(ENTER);
}

// One order, typed from field 1 to the ESC that ends the form: every text
// field is typed and closed with Enter (a full field moves on by itself),
// a box is typed "X" (which moves on) or passed with Enter.
struct OrderKeys {
    std::string name = "MARGARET HOLLIS", street = "418 WILLOW BEND RD", city = "CEDAR RAPIDS", state = "IA",
                zip = "52401";
    std::string boxes_disk = " X";          // fields 7, 8
    std::string boxes_payment = "  X";      // fields 9, 10, 11
    std::string card = "5105105105105100";  // 16 digits: fills field 12
    std::string expiry = "0728";            // 4 digits: fills field 13
    std::string products = " X X  X";       // fields 14-20
    void queue() const {
        for (const std::string* t : {&name, &street, &city, &state, &zip}) {
            script_type(*t);
            script_key(ENTER);
        }
        script_key(ENTER);  // country stays USA
        for (const std::string* boxes : {&boxes_disk, &boxes_payment}) box_keys(*boxes);
        script_type(card);
        script_type(expiry);
        box_keys(products);
        script_key(ESC);
    }
    static void box_keys(const std::string& boxes) {
        for (char c : boxes) {
            if (c == ' ')
                script_key(ENTER);
            else
                script_key(static_cast<uint8_t>(c));
        }
    }
};

// Answers after the form: correct, print, one key to print, no copy, exit.
inline void queue_print_and_exit() {
    script_type("YY N");
    script_type("Y");
}
