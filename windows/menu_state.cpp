/*
 * The single menu record behind the header's extern, empty at start.
 */
#include "menu_state.h"

MenuState menu;
