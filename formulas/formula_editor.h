// The formula editor: every member of a formula set on pages of forms.
#pragma once
#include <ctime>
#include <string>

#include "../engine/formula.h"
#include "../model/formula_set.h"

// Edit `set` page by page (PgUp/PgDn); ESC asks "Save this formula set?
// (Y/N)" and, on Y, the name to save it under (NAME.DML in the folder,
// 1-8 letters or digits, not SHARWARE), with a new stamp.  Returns the
// file name saved, "" when the set was not saved; `set` then holds the
// saved set (its new stamp included) or is left as it was.
std::string run_formula_editor(FormulaSet& set);

// The save of the editor on its own: the name window ("Name (1-8 letters
// or digits)"), the question before an existing NAME.DML is replaced, the
// set written with a new stamp (a failure shown in its window).  Returns the
// file name saved, "" when none was; `set` then holds the saved set.
std::string save_formula_as(FormulaSet& set);
