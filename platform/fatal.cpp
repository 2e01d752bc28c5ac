/*
 * Errors leave as a C++ exception, so a caller can catch them.
 */
#include "fatal.h"

void fatal(const std::string& message) {
    throw FatalError(message);
}
