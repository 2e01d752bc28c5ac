#include "session.h"

Session session;
Seams seams;

void session_reset() {
    session = Session{};
}
