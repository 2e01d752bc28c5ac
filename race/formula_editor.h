// The formula editor: every member of a formula set on pages of forms.
#pragma once
#include <string>

#include "../model/formula_set.h"

// Edit `set` page by page; ESC asks "Save this formula set? (Y/N)" and, on
// Y, the name to save it under (NAME.DML in the folder, with a new stamp).
// Returns the file name saved, "" when the set was not saved; `set` then
// holds the saved set (its new stamp included) or is left as it was.
std::string EDITFORMULA(FormulaSet& set);
