// The ratings window shown over the dog form once a dog is scored, and the
// warning shown when a race was scored with another formula set.
#include "ratewin.h"

#include "../platform/numtext.h"
#include "../windows/window.h"

std::string ratings_text(int16_t rating1, int16_t rating2) {
    // The second rating drops the blank of its sign position but keeps a minus.
    return num_text(rating1) + "-" + ltrim(num_text(rating2));
}

void SHOWRATE(std::string_view ratings_text) {
    OPENWIND(8, "@HANDICAPPER CALUCLATIONS", 8, 12, 52, 10, 112, 122);
    PRINTW(std::string(" The Ratings of This Dog Are ") + std::string(ratings_text), 1, 1);
    PRINTW(" First Rating Includes Sex and Weight Factors.", 2, 1);
    PRINTW(" Second Rating Does Not Include Sex and Weight.", 3, 1);
}

void STAMPWRN() {
    static const char* const lines[] = {
        "This race was not handicapped using the formula",
        "file you most recently loaded. To re-calculate",
        "the scores, bring each dog's handicapping form to",
        "the screen. Make any required entries or changes in the",
        "custom variable fields and hit ESC to determine score.",
        "Hit Any key to continue.",
    };
    OPENWIND(5, "@WARNING!", 8, 10, 60, 10, 112, 122);
    int16_t row = 1;
    for (const char* line : lines) PRINTW(line, row++, 2);
}

void LIBSTAMPWRN() {
    static const char* const lines[] = {
        "This race was not handicapped using the active formula",
        "set. To score every dog again with it, choose",
        "Re-rate This Race on the Formula Sets menu",
        "(Handicapping Menu, Formula Sets), or bring each dog's",
        "form to the screen and hit ESC to determine score.",
        "Hit Any key to continue.",
    };
    OPENWIND(5, "@WARNING!", 8, 10, 60, 10, 112, 122);
    int16_t row = 1;
    for (const char* line : lines) PRINTW(line, row++, 2);
}
