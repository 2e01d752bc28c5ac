// What the pieces of the terminal backend share: the state of the terminal
// between its start and stop, the flags the signal handlers set, and the
// calls one piece makes into another.  Only the terminal_*.cpp files
// include this.
//   terminal_signals.cpp  signal handlers, restoring from them, standard error held back
//   terminal_setup.cpp    taking the terminal and giving it back, presenting the screen
//   terminal_keys.cpp     the key wait
//   terminal_output.cpp   the bytes of a screen (no terminal calls)
#pragma once
#include <signal.h>
#include <time.h>

#include <deque>
#include <string>

#include "../platform/backend.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "terminal_output.h"
#include "termmap.h"

struct TerminalState {
    bool active = false;      // between terminal_start and terminal_stop
    bool alternate = false;   // the terminal description has an alternate screen
    bool fits = true;         // at least 80x25
    bool size_known = false;  // size read once (from the terminal or its description)
    bool full_redraw = true;  // repaint every cell at the next presentation
    bool notice_shown = false;
    bool drawn_valid = false;  // drawn holds what the terminal shows
    bool drawn_blink = true;
    Cell drawn[SCREEN_ROWS][SCREEN_COLS];
    TermCaps caps;
    TermSize size;
    TermShown shown;  // what the terminal shows, cell by cell
    KeyDecoder decoder;
    std::deque<Key> keys;
    timespec last_byte{};
    BackendOps previous{};
};

extern TerminalState term;

// Set by the signal handlers.
extern volatile sig_atomic_t term_screen_up;    // the screen is ours (started, not handed over, not stopped)
extern volatile sig_atomic_t term_suspended;    // handed to a child program
extern volatile sig_atomic_t term_in_key_wait;  // blocked waiting for input
extern volatile sig_atomic_t term_got_end;      // an ending signal in the key wait or while a child program runs
extern volatile sig_atomic_t term_got_tstp;
extern volatile sig_atomic_t term_got_cont;
extern volatile sig_atomic_t term_got_winch;
extern int term_wake_pipe[2];  // a handler's byte wakes the key wait

// --- terminal_signals.cpp ----------------------------------------------------

// write() until all is written or the terminal fails (async-signal-safe).
void term_write_all(int fd, const char* p, std::size_t n);

// What a signal handler writes to restore the terminal, made at the start.
void term_set_emergency_reset(const std::string& bytes);
// The shell's terminal modes, restored by a signal handler.
void term_keep_shell_modes();
// ... and set again when the terminal is given back.
void term_restore_shell_modes();

void term_save_signal_actions();
void term_install_signal_handlers();
void term_restore_signal_actions();
// SIGTSTP by its default action (this process stops) and back to the handler.
void term_stop_by_default();

// Standard error to a hidden file while the screen is up; the real one back;
// what was held, written to it.
void term_capture_stderr();
void term_give_back_stderr();
bool term_stderr_held();
void term_replay_capture();

// The program ends by the signal, the terminal restored first.
[[noreturn]] void term_end_by_signal(int sig);

// --- terminal_keys.cpp -------------------------------------------------------

Key term_read_key();           // presents the screen first
bool term_poll_key(Key& key);  // non-blocking

// --- terminal_setup.cpp ------------------------------------------------------

// The cell array to the terminal (when the screen is ours).
void term_present();
// Acts on what the signal handlers recorded; true when the screen must be
// presented again.
bool term_act_on_signals();
