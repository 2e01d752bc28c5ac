/*
 * Holds the flows' shared state; session_reset leaves the seams as set.
 */
#include "session.h"

#include "days.h"

Session session;
Seams seams;

void session_reset() {
    session = Session{};
    days_reset();
}
