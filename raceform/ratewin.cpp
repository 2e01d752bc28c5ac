// The ratings window shown over the dog form once a dog is scored.
#include "ratewin.h"

#include "../runtime/numtext.h"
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
