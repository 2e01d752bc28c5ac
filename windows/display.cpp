/*
 * Holds the shared display settings and replaces all six fields together.
 */
#include "display.h"

Display display;

void set_display(bool colour) {
    if (colour)
        display = Display{15, 1, 1, 3, 15, 1};
    else
        display = Display{15, 0, 0, 0, 15, 0};
}
