/*
 * Logs each sound in call order, then rings the backend's bell.
 */
#include "speaker.h"

#include "backend.h"

Speaker speaker;

void tone(int frequency, int ticks) {
    speaker.log.push_back({frequency, ticks});
    backend_bell();
}

void beep() {
    speaker.log.push_back({0, 0});
    backend_bell();
}
