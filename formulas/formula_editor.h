// The formula editor: every member of a formula set on pages of forms.
#pragma once
#include <ctime>
#include <string>

#include "../model/formula_set.h"

// Edit `set` page by page (PgUp/PgDn); ESC asks "Save this formula set?
// (Y/N)" and, on Y, the name to save it under (NAME.DML in the folder,
// 1-8 letters or digits, not SHARWARE), with a new stamp.  Returns the
// file name saved, "" when the set was not saved; `set` then holds the
// saved set (its new stamp included) or is left as it was.
std::string run_formula_editor(FormulaSet& set);

// The stamp of a formula file saved at `when` (local time):
// "MM-DD-YYYYHH:MM:SS".
std::string formula_stamp_text(std::time_t when);
