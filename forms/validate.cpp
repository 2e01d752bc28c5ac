/*
 * Gathers the limits of one form field, passes them to the shared rules, and shows a refusal on
 * row 25 through FLDERROR.
 */
#include "validate.h"

#include <cmath>
#include <cstdio>

#include "../runtime/field_rules.h"
#include "editor.h"
#include "fields.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "runtime/dates.h"
#include "runtime/numtext.h"


FieldRecord form_field(int16_t k) {
    FieldRecord f;
    f.length = form.length[k];
    f.type = form.type_code[k];
    f.picture = form.picture[k];
    f.minimum = form.minimum[k];
    f.maximum = form.maximum[k];
    f.literal_count = form.literal_count[k];
    return f;
}

// `stored` starts as the key itself, so an unconverted key comes back unchanged.
char CHKCHAR(int16_t k, char key) {
    char stored = key;
    const std::string message = key_message(form_field(k), form.field_value[k], editor.cursor_pos, key, stored);
    if (!message.empty()) FLDERROR(message);
    return stored;
}

// A value that passes leaves editor.error_flag untouched, so clear the flag before relying on it.
void VALIDFLD(int16_t k) {
    const std::string message = value_message(form_field(k), form.field_value[k]);
    if (!message.empty()) FLDERROR(message);
}

void FLDERROR(std::string_view text) {
    editor.error_flag = -1;
    editor.message_text = std::string(text);
    tone(500, 1);
    show_cursor(false);
    // Centres the text: 21 characters start at column 30.
    locate(25, cint((81 - static_cast<double>(text.size())) / 2.0));
    set_colour(0, 7);
    print_text(text);
    // Returns the cursor to the field being edited, which need not be field k.
    locate(form.row[editor.cur_field], editor.screen_col);
    show_cursor(true);
    flush_keys();
}
