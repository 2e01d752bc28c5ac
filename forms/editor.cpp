/*
 * Runs a form on the screen: SHOWFORM prepares it, lets the user edit field after field, checks
 * all the values and hands them to the store hook. EDITFLD reads the keys for one field and sends
 * them either to command_key or through CHKCHAR, PUTCHAR, SHOWFLD and ADVANCE. Control passes
 * between these routines through flags in the shared editor state: leave_flag ends the field,
 * exit_flag the editing loop, and error_flag reports a refusal. start_field must run before a
 * field's keys are handled, because it sets the cursor, the point position and the number-entry
 * modes the other routines rely on.
 */
#include "editor.h"

#include "fields.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "validate.h"

Editor editor;

namespace {

bool numeric(int16_t k) {
    return form.type_code[k] == "N";
}

bool date_field(int16_t k) {
    return form.type_code[k] == "D";
}

// Picture character at a 1-based position; '\0' outside the picture.
char picture_at(int16_t k, int p) {
    const std::string& picture = form.picture[k];
    return p >= 1 && p <= static_cast<int>(picture.size()) ? picture[p - 1] : '\0';
}

bool has_literals(int16_t k) {
    for (int p = 1; p <= form.length[k]; ++p)
        if (!is_placeholder(picture_at(k, p))) return true;
    return false;
}

// The value of field k, always exactly its length.
std::string& value_of(int16_t k) {
    std::string& value = form.field_value[k];
    // Callers index and cut the value by picture position, so a short value is padded here first.
    // The reference points into the form itself, so edits through it need no writing back.
    if (static_cast<int>(value.size()) != form.length[k]) value.resize(form.length[k], ' ');
    return value;
}

// Keeps the position in the field and the screen column in step: in a field at column 20, position
// 3 is column 22. The visible cursor moves only with place_cursor.
void set_cursor_pos(int p) {
    editor.cursor_pos = static_cast<int16_t>(p);
    editor.screen_col = static_cast<int16_t>(form.column[editor.cur_field] + p - 1);
}

void place_cursor() {
    locate(form.row[editor.cur_field], editor.screen_col);
    show_cursor(true);
}

// The message row is cleared at the next key; the cursor goes back to the field.
void clear_message() {
    editor.error_flag = 0;
    set_colour(7, 0);
    show_cursor(false);
    locate(25, 1);
    print_text(std::string(79, ' '));
    place_cursor();
}

// Leaving the field upwards or downwards, only when its value passes; the
// fields wrap round at both ends.
void leave_field(bool up) {
    const int16_t k = editor.cur_field;
    editor.error_flag = 0;
    VALIDFLD(k);
    // A refused value leaves leave_flag clear and error_flag set, which EDITFLD takes as the
    // signal to start the same field again.
    if (editor.error_flag) return;
    editor.leave_flag = -1;
    if (up)
        editor.cur_field = k == 1 ? form.field_count : static_cast<int16_t>(k - 1);
    else
        editor.cur_field = k >= form.field_count ? 1 : static_cast<int16_t>(k + 1);
}

void leave_up() {
    leave_field(true);
}
void leave_down() {
    leave_field(false);
}

void move_left() {
    const int16_t k = editor.cur_field;
    // In a number the cursor does not go left from a blank or a sign, so it cannot wander into the
    // empty space before the digits. At the field's first column this test is skipped, so the
    // field can still be left upwards.
    if (numeric(k) && editor.screen_col != form.column[k]) {
        char under = value_of(k)[editor.cursor_pos - 1];
        if (under == ' ' || under == '+' || under == '-') return;
    }
    // Literals are stepped over: from position 4 of a picture like dd/mm/yy the cursor passes 3
    // and stops at 2. With no position left, the move becomes leaving the field upwards.
    for (;;) {
        if (editor.screen_col == form.column[k]) {
            leave_up();
            return;
        }
        set_cursor_pos(editor.cursor_pos - 1);
        if (is_placeholder(picture_at(k, editor.cursor_pos))) break;
    }
    place_cursor();
}

void cursor_home() {
    const int16_t k = editor.cur_field;
    for (int p = 1; p <= form.length[k]; ++p)
        if (is_placeholder(picture_at(k, p))) {
            set_cursor_pos(p);
            break;
        }
    place_cursor();
}

void cursor_end() {
    const int16_t k = editor.cur_field;
    for (int p = form.length[k]; p >= 1; --p)
        if (is_placeholder(picture_at(k, p))) {
            set_cursor_pos(p);
            break;
        }
    place_cursor();
}

// After Delete and Insert: one position left, redraw, then on to the next
// editable position.
void after_shift() {
    // The step back cancels the step ADVANCE makes, so the cursor normally ends where it was. At
    // position 1 it is briefly 0, which ADVANCE corrects before the cursor is placed.
    set_cursor_pos(editor.cursor_pos - 1);
    SHOWFLD(editor.cur_field);
    ADVANCE();
}

void delete_char() {
    const int16_t k = editor.cur_field;
    std::string& v = value_of(k);
    const int p = editor.cursor_pos;
    // The point must stay in its column, so each side closes up towards it. With the point at 4,
    // deleting position 2 of "123.45" gives " 13.45", and deleting position 5 gives "123.50".
    if (numeric(k)) {
        if (p < editor.point_pos)
            v = " " + v.substr(0, p - 1) + v.substr(p);
        else
            v = v.substr(0, p - 1) + v.substr(p) + "0";
    } else if (!has_literals(k)) {
        v = v.substr(0, p - 1) + v.substr(p) + " ";
    } else {
        // Counts the editable positions after the cursor up to the next literal, so only that part
        // shifts: deleting position 1 of "12/34/56" gives "2 /34/56".
        int n = 0;
        while (p + n + 1 <= form.length[k] && is_placeholder(picture_at(k, p + n + 1))) ++n;
        v = v.substr(0, p - 1) + v.substr(p, n) + " " + v.substr(p + n);
    }
    after_shift();
}

void insert_char() {
    const int16_t k = editor.cur_field;
    std::string& v = value_of(k);
    const int p = editor.cursor_pos;
    const int len = form.length[k];
    // The new digit is a 0, and the digits move away from the point to make room. With the point
    // at 4, inserting at position 3 of " 12.50" gives "120.50"; at position 5 of "123.45" it gives
    // "123.04". The character at the outer end drops out, so the length holds.
    if (numeric(k)) {
        if (p < editor.point_pos)
            v = v.substr(1, p - 1) + "0" + v.substr(p);
        else
            v = v.substr(0, p - 1) + "0" + v.substr(p - 1, len - p);
    } else if (!has_literals(k)) {
        v = v.substr(0, p - 1) + " " + v.substr(p - 1, len - p);
    } else {
        // Only the part up to the next literal shifts and its last character drops out: inserting
        // at position 1 of "12/34/56" gives " 1/34/56".
        int e = p;  // last position of the segment that starts at p
        while (e + 1 <= len && is_placeholder(picture_at(k, e + 1))) ++e;
        v = v.substr(0, p - 1) + " " + v.substr(p - 1, e - p) + v.substr(e);
    }
    after_shift();
}

// Start position of the current field.
void start_field() {
    const int16_t k = editor.cur_field;
    const int len = form.length[k];
    value_of(k);
    int p = 1;
    if (numeric(k)) {
        // A number starts in calculator style: the first character typed replaces the old value,
        // and later ones push the digits left from the units place.
        editor.fresh_entry = -1;
        editor.overwrite_mode = 0;
        auto dot = form.picture[k].find('.');
        // Without a point in the picture, point_pos is one past the end, so the whole field counts
        // as left of the point. A five-character whole number gets 6 and starts at position 5.
        editor.point_pos = static_cast<int16_t>(dot == std::string::npos ? len + 1 : static_cast<int>(dot) + 1);
        p = editor.point_pos > 1 ? editor.point_pos - 1 : 1;
    }
    while (p < len && !is_placeholder(picture_at(k, p))) ++p;
    set_cursor_pos(p);
    place_cursor();
    // Remembers the field last edited, since leave_field and the final check in SHOWFORM both
    // change cur_field.
    editor.prev_field = editor.cur_field;
    editor.leave_flag = 0;
    editor.passed_literal = 0;
}

// One command key: an extended key by its scan code, or Backspace, Enter, ESC.
void command_key(bool extended, uint8_t code) {
    const int16_t k = editor.cur_field;
    const bool num = numeric(k);
    if (!extended) {
        if (code == key::BACKSPACE) {
            if (num) {
                editor.fresh_entry = 0;
                editor.overwrite_mode = -1;
            }
            move_left();
        } else if (code == key::ENTER) {
            leave_down();
        }
        return;  // ESC only ends the form as an exit key
    }
    if (code >= scan::F1 && code <= scan::F10) return;
    if (num && (code == scan::HOME || code == scan::END)) return;
    // These keys mean the present value is to be corrected, so the next character must not wipe
    // it: entry changes to typing over at the cursor.
    if (num && (code == scan::INS || code == scan::LEFT || code == scan::RIGHT)) {
        editor.fresh_entry = 0;
        editor.overwrite_mode = -1;
    }
    switch (code) {
        case scan::RIGHT:
            ADVANCE();
            break;
        case scan::LEFT:
            move_left();
            break;
        case scan::UP:
            leave_up();
            break;
        case scan::DOWN:
            leave_down();
            break;
        case scan::HOME:
            cursor_home();
            break;
        case scan::END:
            cursor_end();
            break;
        case scan::INS:
            insert_char();
            break;
        case scan::DEL:
            delete_char();
            break;
        default:
            break;
    }
}

}  // namespace

void editor_reset() {
    editor = Editor{};
}

void SHOWFLD(int16_t k) {
    show_cursor(false);
    locate(form.row[k], form.column[k]);
    set_colour(form.fore_color[k], form.back_color[k]);
    print_text(form.field_value[k]);
}

void PUTCHAR(char key) {
    const int16_t k = editor.cur_field;
    std::string& v = value_of(k);
    const int p = editor.cursor_pos;
    const int len = form.length[k];
    // Builds the value anew and cuts it to length. With the point at 4, length 6 and the cursor at
    // 3, a 7 gives "  7.00"; in a whole-number field the cut removes the point and zeros.
    if (numeric(k) && editor.fresh_entry) {
        v = std::string(p - 1, ' ') + key + "." + std::string(len, '0');
        v.resize(len);
        editor.fresh_entry = 0;
        return;
    }
    if (numeric(k) && editor.overwrite_mode == 0) {
        // A blank in front leaves room to shift the digits left: 5 typed into "  7.00" gives "
        // 75.00".
        if (v[0] == ' ') {
            v = v.substr(1, p - 1) + key + v.substr(p);
            return;
        }
        editor.overwrite_mode = -1;
    }
    v[p - 1] = key;
}

void ADVANCE() {
    const int16_t k = editor.cur_field;
    const int len = form.length[k];
    // While the first position is blank the cursor waits at the units place for more digits. Once
    // the whole part is full, entry changes to typing over and the cursor moves on, past the point
    // if there is one.
    if (numeric(k) && editor.overwrite_mode == 0) {
        if (value_of(k)[0] != ' ') {
            editor.overwrite_mode = -1;
        } else {
            set_cursor_pos(editor.point_pos - 1);
            place_cursor();
            return;
        }
    }
    do {
        if (editor.cursor_pos < len) {
            set_cursor_pos(editor.cursor_pos + 1);
        } else {
            // Moving on from the last position leaves the field, so a full field passes to the
            // next one without Enter, provided its value is accepted.
            leave_down();
            return;
        }
    } while (!is_placeholder(picture_at(k, editor.cursor_pos)));
    place_cursor();
}

void EDITFLD() {
    for (;;) {
        start_field();
        bool restart = false;
        while (!editor.leave_flag) {
            Key key = read_key();
            if (editor.error_flag) clear_message();
            const int16_t k = editor.cur_field;
            // Exit keys are tested before everything else, so they take precedence over editing
            // keys. The field is left unchecked here; SHOWFORM checks all fields afterwards. An
            // extended key has ch 0 and is known by its scan code.
            if ((key.ch != 0 && form.exit_keys.find(static_cast<char>(key.ch)) != std::string::npos) ||
                (key.ch == 0 && form.exit_scans.find(static_cast<char>(key.scan)) != std::string::npos)) {
                editor.leave_flag = -1;
                editor.exit_flag = -1;
                editor.exit_key = key;
                return;
            }
            const bool passed = editor.passed_literal != 0;
            // The mark lasts for one key, so a second point or '/' is handled in the ordinary way.
            editor.passed_literal = 0;
            if (key.ch == 0 || key.ch == key::BACKSPACE || key.ch == key::ENTER || key.ch == key::ESC) {
                command_key(key.ch == 0, key.ch == 0 ? key.scan : key.ch);
            } else if (passed && ((numeric(k) && key.ch == '.') || (date_field(k) && key.ch == '/')) &&
                       key.ch == static_cast<uint8_t>(picture_at(k, editor.cursor_pos - 1))) {
                continue;  // the point or the '/' the cursor has just passed
            } else if (date_field(k) && key.ch == '/' && picture_at(k, editor.cursor_pos + 1) == '/') {
                ADVANCE();  // at a part's end: on to the next part
            } else if (numeric(k) && key.ch == '.') {
                // The whole part already there is kept, and from the units place the cursor goes
                // over the point to the first decimal.
                editor.fresh_entry = 0;
                editor.overwrite_mode = -1;
                ADVANCE();
            } else if (key.ch < 32 || key.ch > 126) {
                continue;
            } else {
                char c = CHKCHAR(k, static_cast<char>(key.ch));
                // Going straight to the next key skips the error test below, so a refused
                // character does not restart the field.
                if (editor.error_flag) continue;  // rejected: nothing changes
                PUTCHAR(c);
                SHOWFLD(k);
                const int from = editor.cursor_pos;
                ADVANCE();
                // More than one position gained means a literal was crossed, as from 2 to 4 in a
                // date. Having left the field does not count.
                editor.passed_literal = editor.cur_field == k && !editor.leave_flag &&
                                        editor.cursor_pos > from + 1;
            }
            if (editor.error_flag) {  // a field check failed on the way out
                restart = true;
                break;
            }
        }
        if (!restart) return;
    }
}

void forget_loaded_form() {
    editor.loaded_form = nullptr;
}

void SHOWFORM(const FormDescription& hooks) {
    form.form_no = hooks.form_no;
    // The form is recognised by the address of its description, so a new description at a reused
    // address would pass for the loaded one unless forget_loaded_form came between.
    if (editor.loaded_form != &hooks) {
        if (hooks.setup) hooks.setup();
        READFLDS();
        display_off();
        if (hooks.background) hooks.background();
    }
    // Defaults come before load, which then copies the fresh record into the fields. form_reset is
    // not cleared here.
    if (editor.form_reset && hooks.defaults) hooks.defaults();
    if (hooks.load) hooks.load();
    display_on();
    FMTFLDS();
    if (hooks.extras) hooks.extras();
    display_on();
    editor.cur_field = 1;
    editor.loaded_form = &hooks;
    set_colour(7, 0);
    locate(25, 1);
    print_text(editor.blank_line);
    // A form without fields is only displayed: it waits for no key and stores nothing.
    if (form.field_count == 0) return;
    cursor_shape(0, 13);
    editor.exit_flag = 0;
    editor.leave_unchecked = 0;
    for (;;) {
        while (editor.exit_flag == 0) {
            EDITFLD();
            // Runs after an exit key too, and before exit_flag is tested again, so the hook can
            // still change whether editing goes on.
            if (hooks.after_field) hooks.after_field();
        }
        set_colour(7, 0);
        locate(25, 1);
        print_text(editor.blank_line);
        if (hooks.before_check) hooks.before_check();
        if (editor.leave_unchecked) {  // the hook abandons the form: nothing checked, nothing stored
            editor.cur_field = editor.prev_field;
            return;
        }
        if (editor.exit_flag == 0) continue;  // the hook sent the person back to a field
        bool passed = true;
        // Every field is checked again because an exit key skips the check on leaving. cur_field
        // follows the loop, so after a refusal editing resumes at the first field that failed.
        for (int16_t k = 1; k <= form.field_count; ++k) {
            editor.cur_field = k;
            editor.error_flag = 0;
            VALIDFLD(k);
            if (editor.error_flag) {
                editor.exit_flag = 0;
                passed = false;
                break;
            }
        }
        if (passed) break;
    }
    // The check loop left cur_field at the last field; it is put back to the one last edited
    // before store runs.
    editor.cur_field = editor.prev_field;
    if (hooks.store) hooks.store();
}
