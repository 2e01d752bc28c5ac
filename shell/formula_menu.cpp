#include "formula_menu.h"

Step FORMMENU() {
    return Step::HandicapMenu;
}
