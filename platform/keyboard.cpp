#include "keyboard.h"

#include "backend.h"
#include "printer.h"

Keyboard keyboard;

void WAITKEY() {
    read_key();
}

Key read_key() {
    for (;;) {
        Key k = backend_read_key();
        if (k.ch == 0 && k.scan == scan::F12) {
            print_screen();
            continue;
        }
        return k;
    }
}

bool poll_key(Key& key) {
    for (;;) {
        if (!backend_poll_key(key)) return false;
        if (key.ch == 0 && key.scan == scan::F12) {
            print_screen();
            continue;
        }
        return true;
    }
}

void show_screen() {
    backend_show();
}

// Print-screen requests are not keystrokes: a flush discards the keys
// typed ahead but still prints the screen for an F12 among them.
void flush_keys() {
    Key k;
    while (poll_key(k)) {
    }
}

int16_t GETKEY() {
    Key k = read_key();
    int16_t code;
    if (k.ch == 0)
        code = static_cast<int16_t>(-k.scan);
    else if (k.ch >= 'a' && k.ch <= 'z')
        code = static_cast<int16_t>(k.ch - 32);
    else
        code = k.ch;
    keyboard.last_key = code;
    return code;
}

void CURDRIVE(int16_t& drive) {
    drive = 3;
}
