/*
 * Passes key, bell, terminal and show calls on through one replaceable table of functions, which
 * starts out on the key script. Script keys are queued at the back and read from the front, by
 * waiting and polling reads alike.
 */
#include "backend.h"

#include "printer.h"
#include "screen.h"
#include "speaker.h"

Script script;

static Key script_read() {
    // The hook runs before the test for an empty queue, so it can still supply the key being
    // waited for.
    if (script.on_wait) script.on_wait();
    if (script.keys.empty()) throw ScriptEnd();
    Key k = script.keys.front();
    script.keys.pop_front();
    ++script.reads;
    return k;
}

static bool script_poll(Key& key) {
    if (!script.typeahead || script.keys.empty()) return false;
    key = script.keys.front();
    script.keys.pop_front();
    return true;
}

static void nothing() {}

BackendOps backend{script_read, script_poll, nothing, nothing, nothing, nothing};

Key backend_read_key() {
    return backend.read_key();
}
bool backend_poll_key(Key& key) {
    return backend.poll_key(key);
}
void backend_bell() {
    backend.bell();
}
void backend_suspend() {
    backend.suspend();
}
void backend_resume() {
    backend.resume();
}
void backend_show() {
    backend.show();
}

void use_script_backend() {
    backend = BackendOps{script_read, script_poll, nothing, nothing, nothing, nothing};
    // Drops queued keys and the on_wait hook, so set both after this call.
    script = Script{};
    screen_reset();
    speaker = Speaker{};
    printer_reset();
}

void script_type(const std::string& text) {
    for (char c : text) script.keys.push_back(Key{static_cast<uint8_t>(c), 0});
}

void script_key(uint8_t ch, uint8_t scan_code) {
    script.keys.push_back(Key{ch, scan_code});
}

void script_ext(uint8_t scan_code) {
    script.keys.push_back(Key{0, scan_code});
}
