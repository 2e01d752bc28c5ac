// The field editor: runs a form with the per-form hooks supplied by the
// program.
#pragma once
#include <cstdint>
#include <string>

struct Editor {
    int16_t loaded_form = 0;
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
    std::string blank_line = std::string(78, ' ');
};

extern Editor editor;

// What one form needs from the program that owns it.
struct FormHooks {
    void (*setup)() = nullptr;  // SETRACEF/SETDOGF/SETORDF with its arguments
    void (*defaults)() = nullptr;
    void (*load)() = nullptr;    // caller's record -> field_value
    void (*extras)() = nullptr;  // drawing after the fields
    void (*store)() = nullptr;   // field_value -> caller's record
};

// What the program supplies to the editor.
struct EditorProgram {
    FormHooks hooks[3];                // by form_no (1, 2)
    void (*background)() = nullptr;    // put up the form background (display is off)
    void (*after_field)() = nullptr;   // after every EDITFLD
    void (*before_check)() = nullptr;  // after row 25 is cleared, before the final check;
                                       // clearing editor.exit_flag goes back to editing
};

extern EditorProgram editor_program;

void editor_reset();  // editor state to its start (tests)

void SHOWFORM();
void EDITFLD();
void SHOWFLD(int16_t k);
void PUTCHAR(char key);
void ADVANCE();
