// The field editor: runs a form with the per-form hooks supplied by the
// program.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/keyboard.h"

struct FormDescription;

struct Editor {
    const FormDescription* loaded_form = nullptr;  // the form set up on the screen, none at first
    int16_t form_reset = 0;
    int16_t cur_field = 0;
    int16_t prev_field = 0;
    int16_t exit_flag = 0;
    int16_t leave_flag = 0;
    int16_t cursor_pos = 0;
    int16_t screen_col = 0;
    int16_t point_pos = 0;
    int16_t fresh_entry = 0;
    int16_t overwrite_mode = 0;
    // The last key was a typed character whose advance carried the cursor
    // over a literal of the picture (a number's point, a date's '/'): that
    // literal typed next is taken as the one passed and leaves the cursor.
    int16_t passed_literal = 0;
    Key exit_key{};               // the key that ended the form (an exit key or an exit scan)
    int16_t error_flag = 0;       // a key or a value was refused: its message is on row 25
    std::string message_text;     // the last refusal's message
    int16_t leave_unchecked = 0;  // set by before_check: the form ends without the final check and the store
    std::string blank_line = std::string(78, ' ');
};

extern Editor editor;

// One form as its program hands it to the editor: the program's own number
// for it, and the hooks that tie the form to the program's record and screen.
// Every hook may be left out.  A form of the original program is a constant
// of its own, shown with SHOWFORM(description); a screen that edits a value
// of its own makes its description where it runs, the hooks holding that
// value, and forgets the loaded form before and after (forget_loaded_form).
struct FormDescription {
    using Hook = std::function<void()>;
    int16_t form_no = 0;          // the program's number of the form (form.form_no while shown)
    Hook setup = nullptr;         // the field table and screen name into the descriptor (use_field_table)
    Hook defaults = nullptr;      // the program's record to its defaults (when form_reset is set)
    Hook load = nullptr;          // the program's record -> field_value
    Hook extras = nullptr;        // drawing after the fields
    Hook store = nullptr;         // field_value -> the program's record
    Hook background = nullptr;    // put up the form background (the display is off)
    Hook after_field = nullptr;   // after every EDITFLD
    Hook before_check = nullptr;  // after row 25 is cleared, before the final check;
                                  // clearing editor.exit_flag goes back to editing,
                                  // setting editor.leave_unchecked ends the form unchecked
};

void editor_reset();  // editor state to its start (tests)

// Run a form: set up and put up its background unless it is the form
// already loaded, the defaults when form_reset is set, the values, then the
// fields edited until an exit key and a final check that passes.
void SHOWFORM(const FormDescription& description);

// The screen was drawn over: the next SHOWFORM sets its form up afresh.
void forget_loaded_form();
void EDITFLD();
void SHOWFLD(int16_t k);
void PUTCHAR(char key);
void ADVANCE();
