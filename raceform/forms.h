// The handicapper's two forms: the race header form and the dog form, their
// set-up and their descriptions for the editor (their field numbers and
// tables are in model/form_tables.h).
#pragma once
#include <cstdint>

#include "../forms/editor.h"
#include "../model/form_tables.h"

// Set-up of the race header form and the dog form in the form descriptor:
// the field table and the screen image chosen by the colour mode (0 monochrome).
void SETRACEF(int16_t color_mode);
void SETDOGF(int16_t color_mode);

// The two forms as the editor runs them (SHOWFORM(race_form)).
extern const FormDescription race_form;
extern const FormDescription dog_form;
