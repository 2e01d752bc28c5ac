// The warning shown when a race was scored with another formula set.
#include "stamp_warning.h"

#include <cstdint>

#include "../windows/window.h"

namespace {

// The WARNING! window with its lines, the last one the key hint.
void warning_window(const char* const (&lines)[6]) {
    OPENWIND(5, "@WARNING!", 8, 10, 60, 10, 112, 122);
    int16_t row = 1;
    for (const char* line : lines) PRINTW(line, row++, 2);
}

}  // namespace

void STAMPWRN() {
    static const char* const lines[] = {
        "This race was not handicapped using the formula",
        "file you most recently loaded. To re-calculate",
        "the scores, bring each dog's handicapping form to",
        "the screen. Make any required entries or changes in the",
        "custom variable fields and hit ESC to determine score.",
        "Hit Any key to continue.",
    };
    warning_window(lines);
}

void library_stamp_warning() {
    static const char* const lines[] = {
        "This race was not handicapped using the active formula",
        "set. To score every dog again with it, choose",
        "Re-rate This Race on the Formula Sets menu",
        "(Handicapping Menu, Formula Sets), or bring each dog's",
        "form to the screen and hit ESC to determine score.",
        "Hit Any key to continue.",
    };
    warning_window(lines);
}
