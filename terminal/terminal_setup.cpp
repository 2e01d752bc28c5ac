// Taking the terminal and giving it back: the terminal description comes
// from terminfo, the modes (raw keys, no echo) are set with termios here, and
// the strings that take the terminal (the alternate screen, the scrolling
// region, the modes of writing) and give it back are written from the
// description; the screen is drawn with that description's strings by the
// output of terminal_output.cpp, each presentation in one write().  The
// screen reaches the terminal only when the program waits for a key and
// only while the display is enabled.  On the way out the last screen stays
// visible in the normal screen.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../platform/fatal.h"
#include "terminal.h"
#include "terminal_parts.h"

TerminalState term;

namespace {

// The terminfo calls, at the end of the file (term.h names every
// capability as a macro).
bool load_description();
const char* cap_of(const char* name);
int number_of(const char* name);
bool flag_of(const char* name);
std::string cap_at(const char* name, int a, int b);  // without its delays, like every string

void send(const std::string& bytes);

termios prog_modes;  // the modes the program runs in
bool have_prog_modes = false;
// The strings the set-up writes itself wait here for its next flush: the
// normal keypad string, a bell, the terminal given back.  So they reach the
// terminal where they always have, before or after the first screen.
std::string held;

void flush_held() {
    send(held);
    held.clear();
}

// The terminal taken: the alternate character set enabled, the alternate
// screen, the scrolling region the whole screen, normal writing with the
// margins as described, the normal keypad (key sequences are decoded here),
// meta keys.
void take(int lines) {
    held += without_delays(cap_of("enacs"));
    held += without_delays(cap_of("smcup"));
    held += cap_at("csr", 0, lines - 1);
    held += without_delays(cap_of("sgr0"));
    held += without_delays(cap_of("rmir"));
    if (cap_of("smam") && cap_of("rmam")) held += without_delays(cap_of(flag_of("am") ? "smam" : "rmam"));
    if (const char* rmkx = cap_of("rmkx")) {
        held += without_delays(rmkx);
        flush_held();
    }
    held += without_delays(cap_of("smm"));
}

// Given back: the cursor to the bottom line, the normal screen, the cursor
// to the first column, the normal keypad.
void give_back_strings(int lines) {
    held += cap_at("cup", lines - 1, 0);
    held += without_delays(cap_of("rmcup"));
    held += '\r';
    held += without_delays(cap_of("rmkx"));
    flush_held();
}

void set_modes(const termios& modes) {
    ::tcsetattr(1, TCSADRAIN, &modes);
}

// Raw keys (Ctrl-C, Ctrl-Z, Ctrl-S are ordinary keys), no echo, no
// translation of CR and NL either way, no flushing on an interrupt.
termios program_modes(termios m) {
    m.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    m.c_lflag |= NOFLSH;
    m.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK);
    m.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    m.c_cc[VMIN] = 1;
    m.c_cc[VTIME] = 0;
    return m;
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

// The terminal to the shell's modes and its normal screen; the program's
// modes kept for taking it again.
void give_back() {
    give_back_strings(term.size.lines);
    if (::tcgetattr(1, &prog_modes) == 0) have_prog_modes = true;
    term_restore_shell_modes();
}

void update_size();

// The terminal taken again after a stop or a child program: the program's
// modes, its size as it is now, and the alternate screen with the rest of
// what the start took, so the screen is drawn where it was and the shell's
// screen is left as the shell had it.
void take_again() {
    if (have_prog_modes) set_modes(prog_modes);
    update_size();
    take(term.size.lines);
    flush_held();
}

void update_size() {
    winsize ws{};
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        term.size = TermSize{ws.ws_row, ws.ws_col};
    } else if (!term.size_known) {
        // No size from the terminal: the description's, else 24x80.
        const int lines = number_of("lines"), cols = number_of("cols");
        term.size = TermSize{lines > 0 ? lines : 24, cols > 0 ? cols : 80};
    }
    term.size_known = true;
    term.fits = terminal_fits(term.size.lines, term.size.cols);
    term.full_redraw = true;
    term.notice_shown = false;
}

// SIGTSTP in the key wait: give the terminal back, stop, and on continuing
// take it again and redraw everything.
void stop_self() {
    release_terminal();
    give_back();
    term_screen_up = 0;
    term_stop_by_default();
    take_again();
    term_screen_up = 1;
    term_got_cont = 0;
}

void term_bell() {
    if (!term_screen_up) return;
    const char* bel = cap_of("bel");
    held += without_delays(bel ? bel : cap_of("flash"));
    flush_held();
}

void term_suspend() {
    if (!term_screen_up) return;
    release_terminal();
    give_back();
    term_screen_up = 0;
    term_suspended = 1;
}

void term_resume() {
    if (!term.active || !term_suspended) return;
    if (term_got_end) term_end_by_signal(term_got_end);  // passed to the child program, which has ended
    term_suspended = 0;
    take_again();
    term_screen_up = 1;
    term.decoder.pending.clear();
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
    c.bce = flag_of("bce");
    c.am = flag_of("am");
    c.xenl = flag_of("xenl");
    const int colours = number_of("colors");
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
        take_again();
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
    // decoded here, so no locale is loaded.
    term_save_signal_actions();

    if (!load_description()) fatal(std::string("the terminal type \"") + type + "\" is not known");
    // Every screen is drawn by placing the cursor: a terminal that cannot
    // (dumb, hard-copy) would show a scrambled screen still waiting for keys.
    if (!cap_of("cup")) fatal(std::string("the terminal type \"") + type + "\" cannot place the cursor");
    term = TerminalState{};
    term_keep_shell_modes();
    termios modes;
    have_prog_modes = ::tcgetattr(1, &modes) == 0;
    if (have_prog_modes) {
        prog_modes = program_modes(modes);
        set_modes(prog_modes);
    }
    update_size();
    take(term.size.lines);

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
    if (!term_suspended) give_back();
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

// --- terminfo ----------------------------------------------------------------

#include <term.h>

namespace {

bool load_description() {
    int error = 0;
    return setupterm(nullptr, 1, &error) == 0;
}

const char* cap_of(const char* name) {
    char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1) && *s) ? s : nullptr;
}

int number_of(const char* name) {
    return tigetnum(name);
}

bool flag_of(const char* name) {
    return tigetflag(name) > 0;
}

std::string cap_at(const char* name, int a, int b) {
    const char* cap = cap_of(name);
    return cap ? without_delays(tiparm(cap, a, b)) : std::string();
}

}  // namespace
