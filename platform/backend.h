// The two backends behind the keyboard, speaker and terminal: the terminal
// backend (ncursesw, the default of the programs) and the script backend of
// the tests (keys from a list, nothing drawn).
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyboard.h"

struct BackendOps {
    Key (*read_key)();       // blocking; presents the screen first
    bool (*poll_key)(Key&);  // non-blocking
    void (*bell)();          // attention signal
    void (*suspend)();       // hand the terminal to a child program
    void (*resume)();        // take it back and redraw
    void (*show)();          // present the screen now (long work that waits for no key)
};

extern BackendOps backend;

Key backend_read_key();
bool backend_poll_key(Key& key);
void backend_bell();
void backend_suspend();
void backend_resume();
void backend_show();

// --- script backend -------------------------------------------------------

// Thrown by a blocking key read when the script has run out of keys.
struct ScriptEnd : std::runtime_error {
    ScriptEnd() : std::runtime_error("end of key script") {}
};

struct Script {
    std::deque<Key> keys;
    long reads = 0;                 // blocking reads served
    std::function<void()> on_wait;  // called before each blocking read (tests may inspect the screen)
    // false: the queued keys are typed at a person's pace, each one only
    // when the program waits for it, so non-waiting reads and flushes see
    // no key.  true: every queued key was typed ahead and waits in the
    // keyboard buffer.
    bool typeahead = false;
};

extern Script script;

// Select the script backend and reset the screen, speaker, printer and keys.
void use_script_backend();

// Queue keys: each character of text as one key; extended keys by scan code.
void script_type(const std::string& text);
void script_key(uint8_t ch, uint8_t scan = 0);
void script_ext(uint8_t scan);

// The key codes by name are those of keyboard.h (key::, scan::).
