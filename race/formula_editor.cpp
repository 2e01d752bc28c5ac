/*
 * Returns an empty name at once, leaving the set untouched.
 */
#include "formula_editor.h"

std::string EDITFORMULA(FormulaSet&) {
    return std::string();
}
