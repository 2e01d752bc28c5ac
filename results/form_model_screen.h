// The form model's screens under Results and Record, "Form Model": the
// model fitted to the run history (HISTORY.DB of this folder) with a
// progress bar on row 25 (ESC stops it), its record over the history, the
// feature table of the chosen model, a model file chosen from the folder's
// or the choice cleared.  The choice is the folder's model.cfg.
#pragma once

void fit_form_model_screen();
void form_model_record_screen();
void form_model_table_screen();
void choose_form_model_screen();
void clear_form_model_screen();
