/*
 * Does no work itself and passes straight to the race library step.
 */
#include "card_import.h"

Step IMPORTCARD() {
    return Step::RaceLibrary;
}
