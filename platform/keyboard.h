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

// The key codes, by name: the characters of the command keys, and the scan
// codes of the extended keys (character 0).
namespace key {
constexpr uint8_t BACKSPACE = 8, TAB = 9, ENTER = 13, ESC = 27;
}
namespace scan {
constexpr uint8_t F1 = 59, F10 = 68, HOME = 71, UP = 72, PGUP = 73, LEFT = 75, RIGHT = 77, END = 79, DOWN = 80,
                  PGDN = 81, INS = 82, DEL = 83, F12 = 0x86;
}

Key read_key();           // blocking
bool poll_key(Key& key);  // non-blocking; false when no key is waiting
void show_screen();       // the screen to the terminal now, for long work that reads no key
void flush_keys();        // discard every waiting key (an F12 among them still prints)
void WAITKEY();           // wait for any key, both programs' prompts

// What the keyboard keeps between reads: the pick list's last key code.
struct Keyboard {
    int16_t last_key = 0;
};
extern Keyboard keyboard;

// The pick list's key read: characters 1-255 with a-z folded to A-Z,
// extended keys as minus the scan code.  Kept in keyboard.last_key.
int16_t GETKEY();

// The current DOS drive: 1 = A:, 3 = C: (always C: here).
void CURDRIVE(int16_t& drive);
