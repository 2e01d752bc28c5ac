#include "library_menu.h"

Step LIBMENU() {
    return Step::HandicapMenu;
}
