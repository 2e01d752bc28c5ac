// Taking the terminal and giving it back: curses sets the terminal's modes
// (raw keys, no echo, the alternate screen) and gives the terminal
// description; the screen is drawn with that description's strings by the
// output of terminal_output.cpp, each presentation in one write().  The
// screen reaches the terminal only when the program waits for a key and
// only while the display is enabled.  On the way out the last screen stays
// visible in the normal screen.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../platform/fatal.h"
#include "terminal.h"
#include "terminal_parts.h"

// curses.h comes last and stays in this file: its macros (clear, refresh,
// move, timeout, OK, ERR ...) must reach nothing else.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

TerminalState term;

namespace {

SCREEN* term_screen = nullptr;

const char* cap_of(const char* name) {
    char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1) && *s) ? s : nullptr;
}

bool blink_enabled() {
    return (screen.mode_register & 0x20) != 0;
}

void send(const std::string& bytes) {
    if (bytes.empty()) return;
    std::fflush(stdout);
    term_write_all(1, bytes.data(), bytes.size());
}

// The terminal to its own style and a normal cursor, before it is handed back.
void release_terminal() {
    send(release_bytes(term.caps, term.shown));
}

void update_size() {
    winsize ws{};
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 && (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    term.size = TermSize{LINES, COLS};
    term.fits = terminal_fits(LINES, COLS);
    term.full_redraw = true;
    term.notice_shown = false;
}

// SIGTSTP in the key wait: give the terminal back, stop, and on continuing
// take it again and redraw everything.
void stop_self() {
    release_terminal();
    def_prog_mode();
    endwin();
    term_screen_up = 0;
    term_stop_by_default();
    reset_prog_mode();
    term_screen_up = 1;
    term_got_cont = 0;
    update_size();
}

void term_bell() {
    if (term_screen_up) beep();
}

void term_suspend() {
    if (!term_screen_up) return;
    release_terminal();
    def_prog_mode();
    endwin();
    term_screen_up = 0;
    term_suspended = 1;
}

void term_resume() {
    if (!term.active || !term_suspended) return;
    if (term_got_end) term_end_by_signal(term_got_end);  // passed to the child program, which has ended
    term_suspended = 0;
    reset_prog_mode();
    term_screen_up = 1;
    term.decoder.pending.clear();
    update_size();
    term_present();  // everything again, the terminal was the child's
}

// A program that ends through exit() without returning to run_program
// still leaves a working terminal.
void stop_at_exit() {
    if (!term.active) return;
    terminal_stop(true);
    terminal_replay_stderr();
}

}  // namespace

TermCaps term_caps_load() {
    TermCaps c;
    auto get = [](const char* name) { return without_delays(cap_of(name)); };
    c.cup = get("cup");
    c.hpa = get("hpa");
    c.cuf = get("cuf");
    c.cuu = get("cuu");
    c.cuu1 = get("cuu1");
    c.clear = get("clear");
    c.sgr0 = get("sgr0");
    c.setaf = get("setaf");
    c.setab = get("setab");
    c.bold = get("bold");
    c.blink = get("blink");
    c.rev = get("rev");
    c.civis = get("civis");
    c.cnorm = get("cnorm");
    c.cvvis = get("cvvis");
    c.smam = get("smam");
    c.rmam = get("rmam");
    c.bce = tigetflag("bce") > 0;
    c.am = tigetflag("am") > 0;
    c.xenl = tigetflag("xenl") > 0;
    const int colours = tigetnum("colors");
    if (!c.setaf.empty() && !c.setab.empty()) c.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
    return c;
}

void term_present() {
    if (!term_screen_up) return;
    if (!term.fits) {
        if (!term.notice_shown) send(notice_bytes(term.caps, term.size, term.shown));
        term.notice_shown = true;
        term.full_redraw = true;
        return;
    }
    std::string bytes;
    if (screen.display_enabled) {
        const bool blink = blink_enabled();
        const bool all = term.full_redraw || !term.drawn_valid || blink != term.drawn_blink;
        bytes = frame_bytes(term.caps, term.size, term.shown, screen.cells, blink, all, cursor_place(console));
        std::memcpy(term.drawn, screen.cells, sizeof term.drawn);
        term.drawn_valid = true;
        term.drawn_blink = blink;
    } else if (term.full_redraw) {
        // While the display is off the terminal keeps what it showed,
        // repainted from the copy when it must be redrawn.
        if (term.drawn_valid)
            bytes = frame_bytes(term.caps, term.size, term.shown, term.drawn, term.drawn_blink, true,
                                cursor_place(console));
        else
            bytes = clear_bytes(term.caps, term.size, term.shown, cursor_place(console));
    } else {
        return;
    }
    term.full_redraw = false;
    term.notice_shown = false;
    send(bytes);
}

bool term_act_on_signals() {
    bool again = false;
    if (term_got_end) term_end_by_signal(term_got_end);
    if (term_got_tstp) {
        term_got_tstp = 0;
        stop_self();
        again = true;
    }
    if (term_got_cont) {
        term_got_cont = 0;
        // Stopped by a signal that cannot be caught: the modes may have
        // been changed meanwhile.
        reset_prog_mode();
        term.shown.cursor_visibility = -1;
        update_size();
        again = true;
    }
    if (term_got_winch) {
        term_got_winch = 0;
        update_size();
        again = true;
    }
    return again;
}

void terminal_start() {
    if (term.active) return;
    if (!::isatty(0) || !::isatty(1)) fatal("standard input and output must be a terminal");
    const char* type = std::getenv("TERM");
    if (!type || !*type) fatal("the terminal type is not known: TERM is not set");
    // The cells go out as UTF-8 from the program's own table and keys are
    // decoded here, so no locale is loaded: curses draws nothing itself.
    term_keep_shell_modes();
    term_save_signal_actions();  // before curses installs handlers of its own

    SCREEN* s = newterm(nullptr, stdout, stdin);
    if (!s) fatal(std::string("the terminal type \"") + type + "\" is not known");
    set_term(s);
    // Every screen is drawn by placing the cursor: a terminal that cannot
    // (dumb, hard-copy) would show a scrambled screen still waiting for keys.
    if (!cap_of("cup")) {
        endwin();
        delscreen(s);
        fatal(std::string("the terminal type \"") + type + "\" cannot place the cursor");
    }
    term = TerminalState{};
    term_screen = s;
    raw();  // Ctrl-C, Ctrl-Z, Ctrl-S are ordinary keys
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // key sequences are decoded here
    meta(stdscr, TRUE);
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    term.caps = term_caps_load();
    term.alternate = cap_of("smcup") != nullptr;
    std::string reset = term.caps.sgr0 + term.caps.cnorm + without_delays(cap_of("rmcup")) + "\r\n";
    term_set_emergency_reset(reset);

    for (int i = 0; i < terminfo_key_count; ++i)
        if (const char* seq = cap_of(terminfo_keys[i].capname)) decoder_add(term.decoder, seq, terminfo_keys[i].key);

    if (::pipe2(term_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) term_wake_pipe[0] = term_wake_pipe[1] = -1;
    term_capture_stderr();

    term_got_end = 0;
    term_got_tstp = 0;
    term_got_cont = 0;
    term_got_winch = 0;
    term_suspended = 0;
    term.active = true;
    term_screen_up = 1;
    term_install_signal_handlers();
    update_size();

    term.previous = backend;
    backend = BackendOps{term_read_key, term_poll_key, term_bell, term_suspend, term_resume, term_present};
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(stop_at_exit) == 0;
}

void terminal_stop(bool cursor_below) {
    if (!term.active) return;
    const bool was_up = term_screen_up;
    // Messages held back are shown below the last screen, not over it.
    if (term_stderr_held()) cursor_below = true;
    if (was_up && screen.display_enabled && term.fits) {
        if (term.alternate) {
            // What the terminal would show next: it is written below.
            std::memcpy(term.drawn, screen.cells, sizeof term.drawn);
            term.drawn_blink = blink_enabled();
            term.drawn_valid = true;
        } else {
            term_present();
        }
    }
    if (was_up) release_terminal();
    term_screen_up = 0;
    term_restore_signal_actions();
    if (!term_suspended) endwin();
    std::fflush(stdout);
    if (was_up && term.fits && term.drawn_valid) {
        std::string out;
        if (term.alternate) {
            // The alternate screen is gone with the last screen on it: the
            // 25 rows stay visible in the normal screen, the cursor where the
            // program left it.
            out = final_screen_bytes(term.caps, term.drawn, term.drawn_blink,
                                     cursor_below ? SCREEN_ROWS + 1 : console.row, console.col);
        } else if (cursor_below) {
            out = cursor_bytes(term.caps, SCREEN_ROWS - 1, 0, true);
        } else {
            CursorPlace p = cursor_place(console);
            out = cursor_bytes(term.caps, p.y, p.x);
        }
        term_write_all(1, out.data(), out.size());
    }
    delscreen(term_screen);
    term_screen = nullptr;
    term_give_back_stderr();
    for (int& fd : term_wake_pipe)
        if (fd >= 0) ::close(fd), fd = -1;
    backend = term.previous;
    term.active = false;
    term_suspended = 0;
}

void terminal_replay_stderr() {
    if (term.active) return;
    term_replay_capture();
}
