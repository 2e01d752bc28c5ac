#include "results_menu.h"

Step RESULTMENU() {
    return Step::HandicapMenu;
}
