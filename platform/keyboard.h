// The BIOS keyboard: one keystroke at a time as (character, scan code); an
// extended key has character 0.  Waiting reads refresh the terminal first.
// F12 is the print-screen key: it copies the screen to LPT1 from any key
// wait and is never passed to the program.
#pragma once
#include <cstdint>

struct Key {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool operator==(const Key&) const = default;
};

constexpr uint8_t SCAN_F12 = 0x86;

Key read_key();           // blocking
bool poll_key(Key& key);  // non-blocking; false when no key is waiting
void flush_keys();        // discard every waiting key (an F12 among them still prints)

// The pick list's key read: characters 1-255 with a-z folded to A-Z,
// extended keys as minus the scan code.  Kept in last_key.
extern int16_t last_key;
int16_t GETKEY();

// The current DOS drive: 1 = A:, 3 = C: (always C: here).
void CURDRIVE(int16_t& drive);
