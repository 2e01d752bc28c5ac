// The terminal backend: ncursesw shows the cell array, the keyboard bytes
// are decoded to BIOS keystrokes, and the terminal is restored on every way
// out (normal end, fatal error, termination signals, crashes).
//
// The screen reaches the terminal only when the program waits for a key and
// only while the display is enabled; ncurses then sends just the cells that
// changed.  Signal handlers only record what happened (and wake the key
// wait through a pipe); the key wait acts on it.  Termination signals that
// arrive while the program is busy, and crash signals, restore the terminal
// from the handler with async-signal-safe calls only.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "../platform/backend.h"
#include "../platform/child.h"
#include "../platform/fatal.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../runtime/cp437.h"
#include "termmap.h"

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
// tputs of <term.h>, whose capability macros and struct term are kept out.
extern "C" int tputs(const char*, int, int (*)(int));

namespace {

struct Terminal {
    bool active = false;  // between terminal_start and terminal_stop
    SCREEN* term_screen = nullptr;
    int colours = 0;          // 0 (none), 8 or 16
    bool alternate = false;   // the terminal description has an alternate screen
    bool fits = true;         // at least 80x25
    bool full_redraw = true;  // repaint every cell at the next presentation
    bool notice_shown = false;
    bool drawn_valid = false;  // drawn holds what the terminal shows
    bool drawn_blink = true;
    Cell drawn[SCREEN_ROWS][SCREEN_COLS];
    int cursor_visibility = -1;
    KeyDecoder decoder;
    std::deque<Key> keys;
    timespec last_byte{};
    BackendOps previous{};
};

Terminal term;

// Shared with the signal handlers.
volatile sig_atomic_t screen_up = 0;    // the screen is ours (started, not handed over, not stopped)
volatile sig_atomic_t suspended = 0;    // handed to a child program
volatile sig_atomic_t in_key_wait = 0;  // blocked waiting for input
volatile sig_atomic_t got_end = 0;      // an ending signal in the key wait or while a child program runs
volatile sig_atomic_t got_tstp = 0;
volatile sig_atomic_t got_cont = 0;
volatile sig_atomic_t got_winch = 0;
int wake_pipe[2] = {-1, -1};
int saved_stderr = -1;  // the real standard error while it is captured
int capture_fd = -1;    // what was written to standard error meanwhile
termios shell_modes;
bool have_shell_modes = false;
char emergency[256];  // terminal reset sequence for the signal handlers
std::size_t emergency_len = 0;

// Every signal whose default action ends the process: those that end it
// without a core dump end the program in order from the key wait, the
// others restore the terminal at once and take their course.
const int end_signals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGUSR1, SIGUSR2, SIGALRM,
                           SIGPIPE, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT};
const int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP};
const int job_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction old_action[NSIG];

// --- async-signal-safe helpers ---------------------------------------------

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void wake() {
    int saved_errno = errno;
    if (wake_pipe[1] >= 0) {
        char c = 0;
        (void)!::write(wake_pipe[1], &c, 1);
    }
    errno = saved_errno;
}

void give_back_stderr() {
    if (saved_stderr >= 0) {
        ::dup2(saved_stderr, 2);
        ::close(saved_stderr);
        saved_stderr = -1;
    }
}

void replay_capture() {
    if (capture_fd < 0) return;
    char buf[1024];
    off_t off = 0;
    ssize_t n;
    while ((n = ::pread(capture_fd, buf, sizeof buf, off)) > 0) {
        write_all(2, buf, static_cast<std::size_t>(n));
        off += n;
    }
    ::close(capture_fd);
    capture_fd = -1;
}

// The terminal back to the shell's modes from a signal handler.
void emergency_restore() {
    if (screen_up) {
        screen_up = 0;
        write_all(1, emergency, emergency_len);
        if (have_shell_modes) ::tcsetattr(0, TCSANOW, &shell_modes);
    }
    give_back_stderr();
    replay_capture();
}

void on_end_signal(int sig) {
    if (suspended && running_child > 0) {
        // A child program has the terminal: it gets the signal, is waited
        // for, and then this program ends (term_resume).
        int saved_errno = errno;
        ::kill(static_cast<pid_t>(running_child), sig);
        got_end = sig;
        errno = saved_errno;
        return;
    }
    if (in_key_wait) {
        got_end = sig;
        wake();
        return;
    }
    emergency_restore();
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered when the handler returns
}

void on_crash_signal(int sig) {
    emergency_restore();
    ::sigaction(sig, &old_action[sig], nullptr);
    ::raise(sig);
}

void on_job_signal(int sig) {
    if (sig == SIGTSTP) {
        if (suspended) {
            // A child program has the terminal: only this process stops.
            ::raise(SIGSTOP);
            return;
        }
        got_tstp = 1;
    } else if (sig == SIGCONT) {
        got_cont = 1;
    } else {
        got_winch = 1;
    }
    wake();
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

void save_signal_actions() {
    for (int s : end_signals) ::sigaction(s, nullptr, &old_action[s]);
    for (int s : crash_signals) ::sigaction(s, nullptr, &old_action[s]);
    for (int s : job_signals) ::sigaction(s, nullptr, &old_action[s]);
}

void install_signal_handlers() {
    for (int s : end_signals)
        if (old_action[s].sa_handler != SIG_IGN) install(s, on_end_signal);  // nohup stays in force
    for (int s : crash_signals) install(s, on_crash_signal);
    for (int s : job_signals) install(s, on_job_signal);
}

void restore_signal_actions() {
    for (int s : end_signals) ::sigaction(s, &old_action[s], nullptr);
    for (int s : crash_signals) ::sigaction(s, &old_action[s], nullptr);
    for (int s : job_signals) ::sigaction(s, &old_action[s], nullptr);
}

// --- drawing -----------------------------------------------------------------
//
// The screen is drawn with the terminal description's own strings (cursor
// address, colours, attributes, cursor states), each change collected in one
// buffer and written with one write() per presentation.  The terminal's
// state is followed here: where its cursor stands, the style it draws with,
// and what every cell shows, so that only what changed is sent, a colour is
// sent only when it differs, and nothing is reset between presentations.

// The terminal description's strings the drawing uses (null when absent).
struct Caps {
    const char* cup = nullptr;
    const char* hpa = nullptr;  // column address
    const char* cuf = nullptr;  // right by n columns
    const char* clear = nullptr;
    const char* sgr0 = nullptr;
    const char* setaf = nullptr;
    const char* setab = nullptr;
    const char* bold = nullptr;
    const char* blink = nullptr;
    const char* rev = nullptr;
    const char* civis = nullptr;
    const char* cnorm = nullptr;
    const char* cvvis = nullptr;
    const char* smam = nullptr;
    const char* rmam = nullptr;
    bool bce = false;   // a clear takes the background colour in use
    bool am = false;    // writing the last column moves to the next row
    bool xenl = false;  // ... only at the next character
};

// What the terminal shows and how it stands.
struct Shown {
    bool style_known = false;
    TermStyle style;  // fg/bg -1: the terminal's own colours
    bool at_known = false;
    bool wrap_pending = false;  // y, x is where the next character goes, the cursor still at the margin
    int y = 0, x = 0;
    bool known[SCREEN_ROWS][SCREEN_COLS] = {};  // the cell shows term.drawn[r][c]
};

Caps caps;
Shown shown;
std::string out_buf;

// The strings of a parameterised capability, made once per terminal: the
// cursor addresses only as lengths (to choose the shortest move), the
// colours, column addresses and moves right in full.  An entry holds for the
// terminal start it was made in; one too long to keep is made each time.
struct MadeString {
    unsigned start = 0;  // 0: never made
    uint8_t size = 0;
    char text[27] = {};
};
struct Made {
    unsigned start = 0;  // counts the terminal starts
    MadeString setaf[16], setab[16], hpa[SCREEN_COLS], cuf[SCREEN_COLS];
    uint8_t cup_size[SCREEN_ROWS][SCREEN_COLS] = {};  // 0: not yet measured
};
Made made;

// The capability with its one parameter n, as a string of at most 26
// characters (nullptr for a longer one).
const MadeString* made_string(MadeString* strings, int n, const char* cap) {
    MadeString& m = strings[n];
    if (m.start != made.start) {
        const char* s = tiparm(cap, n);
        const std::size_t size = std::strlen(s);
        if (size >= sizeof m.text) return nullptr;
        std::memcpy(m.text, s, size + 1);
        m.size = static_cast<uint8_t>(size);
        m.start = made.start;
    }
    return &m;
}

std::size_t cup_size(int y, int x) {
    uint8_t& size = made.cup_size[y][x];
    if (!size) size = static_cast<uint8_t>(std::min<std::size_t>(std::strlen(tiparm(caps.cup, y, x)), 255));
    return size;
}

// The shortest a cursor address can be: the one to the top left corner,
// whose numbers have the fewest digits.  A way no longer than that needs no
// measuring of the address it is compared with.
std::size_t cup_floor() {
    return cup_size(0, 0);
}

// The UTF-8 bytes of every code page 437 character.
struct Glyph {
    char bytes[4];
    uint8_t size;
};
Glyph glyphs[256];  // made at the terminal's start

void make_glyphs() {
    for (int c = 0; c < 256; ++c) {
        std::string u = utf8_encode(cp437_to_unicode(static_cast<uint8_t>(c)));
        glyphs[c].size = static_cast<uint8_t>(std::min<std::size_t>(u.size(), 4));
        std::memcpy(glyphs[c].bytes, u.data(), glyphs[c].size);
    }
}

const Glyph& glyph(uint8_t ch) {
    return glyphs[ch];
}

const char* cap_string(const char* name) {
    char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1) && *s) ? s : nullptr;
}

int out_char(int c) {
    out_buf += static_cast<char>(c);
    return c;
}

void put_cap(const char* s) {
    if (!s) return;
    // Only a delay ("$<...>") needs tputs; everything else goes as it is.
    if (std::strstr(s, "$<"))
        tputs(s, 1, out_char);
    else
        out_buf += s;
}

// What was collected, to the terminal in one write.
void flush_output() {
    if (out_buf.empty()) return;
    std::fflush(stdout);
    write_all(1, out_buf.data(), out_buf.size());
    out_buf.clear();
}

bool blink_enabled() {
    return (screen.mode_register & 0x20) != 0;
}

// Cursor states: hidden (0), normal (1), very visible (2).  The very
// visible state is entered from the normal one: on some terminals (tmux,
// screen) it only changes the cursor's shape and does not undo a hide; a
// terminal without it shows the normal cursor.
void set_cursor_visibility(int v) {
    if (v == term.cursor_visibility) return;
    if (v == 0) {
        put_cap(caps.civis);
    } else {
        if (term.cursor_visibility != 1) put_cap(caps.cnorm);
        if (v == 2) put_cap(caps.cvvis);
    }
    term.cursor_visibility = v;
}

void put_colour(MadeString* strings, int colour, const char* cap) {
    const MadeString* m = colour >= 0 && colour < 16 ? made_string(strings, colour, cap) : nullptr;
    put_cap(m ? m->text : tiparm(cap, colour));
}

// The style to draw with: attributes that must go off need the reset,
// which also takes the colours back to the terminal's own; then only what
// differs is sent.
void set_style(const TermStyle& s) {
    TermStyle& cur = shown.style;
    if (shown.style_known && s == cur) return;  // most cells: the style in use
    if (!shown.style_known || (cur.bold && !s.bold) || (cur.blink && !s.blink) || (cur.reverse && !s.reverse)) {
        put_cap(caps.sgr0);
        cur = TermStyle{-1, -1, false, false, false};
        shown.style_known = true;
    }
    if (s.bold && !cur.bold) put_cap(caps.bold);
    if (s.blink && !cur.blink) put_cap(caps.blink);
    if (s.reverse && !cur.reverse) put_cap(caps.rev);
    cur.bold = s.bold;
    cur.blink = s.blink;
    cur.reverse = s.reverse;
    if (term.colours) {
        if (s.fg != cur.fg) put_colour(made.setaf, s.fg, caps.setaf);
        if (s.bg != cur.bg) put_colour(made.setab, s.bg, caps.setab);
        cur.fg = s.fg;
        cur.bg = s.bg;
    }
}

// The cursor to row y, column x by the shortest of the terminal's ways.
// A character due at the start of a row after the last column was written
// goes there by the terminal's automatic margin.
void move_to(int y, int x, bool for_text = true) {
    if (shown.at_known && shown.y == y && shown.x == x && (for_text || !shown.wrap_pending)) return;
    const char* best = nullptr;
    if (shown.at_known && !shown.wrap_pending && shown.y == y) {
        std::size_t best_size = SIZE_MAX;
        const MadeString* m;
        if (caps.hpa && (m = made_string(made.hpa, x, caps.hpa))) best = m->text, best_size = m->size;
        if (caps.cuf && x > shown.x && (m = made_string(made.cuf, x - shown.x, caps.cuf)) && m->size < best_size)
            best = m->text, best_size = m->size;
        if (best && best_size >= cup_floor() && best_size >= cup_size(y, x)) best = nullptr;
    }
    put_cap(best ? best : tiparm(caps.cup, y, x));
    shown.at_known = true;
    shown.wrap_pending = false;
    shown.y = y;
    shown.x = x;
}

// The terminal style of each attribute, for the colours and blink mode in use.
struct Styles {
    int colours = -1;
    bool blink = false;
    TermStyle of[256];
};
Styles styles;

const TermStyle& style_of(uint8_t attr, bool blink) {
    if (styles.colours != term.colours || styles.blink != blink) {
        for (int a = 0; a < 256; ++a) {
            TermStyle s = term_style(static_cast<uint8_t>(a), term.colours, blink);
            if (!term.colours) s.fg = s.bg = -1;
            styles.of[a] = s;
        }
        styles.colours = term.colours;
        styles.blink = blink;
    }
    return styles.of[attr];
}

void put_glyph(std::string& out, uint8_t ch) {
    const Glyph& g = glyph(ch);
    out.append(g.bytes, g.size);
}

void put_cell(int r, int c, const Cell& cell, bool blink) {
    bool last_cell = r == LINES - 1 && c == COLS - 1;
    if (last_cell && caps.am && !caps.xenl && !(caps.rmam && caps.smam)) return;  // it would scroll the screen
    move_to(r, c);
    set_style(style_of(cell.attr, blink));
    if (last_cell && caps.am && !caps.xenl) put_cap(caps.rmam);
    put_glyph(out_buf, cell.ch);
    if (last_cell && caps.am && !caps.xenl) put_cap(caps.smam);
    shown.wrap_pending = false;
    if (c + 1 < COLS) {
        shown.x = c + 1;
    } else if (caps.am && r + 1 < LINES) {
        shown.y = r + 1;
        shown.x = 0;
        shown.wrap_pending = caps.xenl;
    } else {
        shown.at_known = false;
    }
}

// The terminal cleared.  Where the clear takes the background colour in
// use, it is done in the style of most blank cells of the coming screen,
// and those cells need not be sent.
void clear_terminal(const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], bool blink) {
    int count[256] = {};
    for (auto& row : cells)
        for (auto& c : row)
            if (c.ch == ' ') ++count[c.attr];
    int blank = static_cast<int>(std::max_element(count, count + 256) - count);
    const TermStyle s = style_of(static_cast<uint8_t>(blank), blink);
    bool plain = !s.bold && !s.blink && !s.reverse;
    bool usable = plain && count[blank] > 0 && (term.colours == 0 || caps.bce);
    if (usable)
        set_style(s);
    else {
        shown.style_known = false;
        set_style(TermStyle{-1, -1, false, false, false});
    }
    put_cap(caps.clear);  // the cursor home
    shown.at_known = true;
    shown.wrap_pending = false;
    shown.y = shown.x = 0;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            shown.known[r][c] = usable && cells[r][c].ch == ' ' && cells[r][c].attr == blank;
            if (shown.known[r][c]) term.drawn[r][c] = cells[r][c];
        }
}

// The terminal to its own style and a normal cursor, before it is handed
// back.
void release_terminal() {
    if (!shown.style_known || !(shown.style == TermStyle{-1, -1, false, false, false})) {
        shown.style_known = false;
        set_style(TermStyle{-1, -1, false, false, false});
    }
    set_cursor_visibility(1);
    flush_output();
    shown = Shown{};
    term.cursor_visibility = -1;
}

void show_notice() {
    if (term.notice_shown) return;
    shown.style_known = false;
    set_style(TermStyle{-1, -1, false, false, false});
    put_cap(caps.clear);
    shown.at_known = false;
    auto notice = small_terminal_notice(LINES, COLS);
    int top = (LINES - static_cast<int>(notice.size())) / 2;
    if (top < 0) top = 0;
    for (std::size_t i = 0; i < notice.size(); ++i) {
        int x = (COLS - static_cast<int>(notice[i].size())) / 2;
        move_to(top + static_cast<int>(i), x < 0 ? 0 : x);
        set_style(TermStyle{-1, -1, true, false, false});
        out_buf += notice[i];
        shown.at_known = false;
    }
    set_style(TermStyle{-1, -1, false, false, false});
    set_cursor_visibility(0);
    flush_output();
    term.notice_shown = true;
    term.full_redraw = true;
}

// Moving right along a row over cells that already show what they must:
// sent again instead of a cursor address when that is shorter and their
// style is the one in use.
void fill_gap(const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], int r, int c, bool blink) {
    if (!shown.at_known || !shown.style_known || shown.y != r || shown.x >= c) return;
    const int from = shown.x;
    std::size_t size = 0;
    for (int x = from; x < c; ++x) {
        if (!(style_of(cells[r][x].attr, blink) == shown.style)) return;
        size += glyph(cells[r][x].ch).size;
        if (size > 255) return;
    }
    if (size > cup_floor() && size > cup_size(r, c)) return;
    for (int x = from; x < c; ++x) put_glyph(out_buf, cells[r][x].ch);
    shown.x = c;
    shown.wrap_pending = false;
}

// The cells that differ from what the terminal shows; all of them after a
// clear (all set).
void draw_cells(const Cell (&cells)[SCREEN_ROWS][SCREEN_COLS], bool blink, bool all) {
    if (all) clear_terminal(cells, blink);
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell& cell = cells[r][c];
            if (shown.known[r][c] && cell == term.drawn[r][c]) continue;
            fill_gap(cells, r, c, blink);
            put_cell(r, c, cell, blink);
            term.drawn[r][c] = cell;
            shown.known[r][c] = true;
        }
}

// The cell array to the terminal; while the display is off the terminal
// keeps what it showed (repainted from the copy when it must be redrawn).
void present() {
    if (!screen_up) return;
    if (!term.fits) {
        show_notice();
        return;
    }
    if (screen.display_enabled) {
        bool blink = blink_enabled();
        bool all = term.full_redraw || !term.drawn_valid || blink != term.drawn_blink;
        draw_cells(screen.cells, blink, all);
        term.drawn_valid = true;
        term.drawn_blink = blink;
    } else if (term.full_redraw) {
        if (term.drawn_valid) {
            static Cell copy[SCREEN_ROWS][SCREEN_COLS];
            std::memcpy(copy, term.drawn, sizeof copy);
            draw_cells(copy, term.drawn_blink, true);
        } else {
            Cell blank[SCREEN_ROWS][SCREEN_COLS];
            clear_terminal(blank, true);
        }
    } else {
        return;
    }
    term.full_redraw = false;
    term.notice_shown = false;
    CursorPlace p = cursor_place(console);
    if (p.visibility == 0) {
        set_cursor_visibility(0);  // a hidden cursor stays where it is
    } else {
        move_to(p.y, p.x, false);
        set_cursor_visibility(p.visibility);
    }
    flush_output();
}

void update_size() {
    winsize ws{};
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 && (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    term.fits = terminal_fits(LINES, COLS);
    term.full_redraw = true;
    term.notice_shown = false;
}

// --- acting on signals -----------------------------------------------------

// SIGTSTP in the key wait: give the terminal back, stop, and on continuing
// take it again and redraw everything.
void stop_self() {
    release_terminal();
    def_prog_mode();
    endwin();
    screen_up = 0;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, nullptr);
    ::raise(SIGTSTP);
    // continued
    install(SIGTSTP, on_job_signal);
    reset_prog_mode();
    screen_up = 1;
    got_cont = 0;
    term.cursor_visibility = -1;
    update_size();
}

[[noreturn]] void end_by_signal(int sig) {
    terminal_stop(true);
    terminal_replay_stderr();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    ::_exit(128 + sig);
}

// True when the screen must be presented again.
bool act_on_signals() {
    bool again = false;
    if (got_end) end_by_signal(got_end);
    if (got_tstp) {
        got_tstp = 0;
        stop_self();
        again = true;
    }
    if (got_cont) {
        got_cont = 0;
        // Stopped by a signal that cannot be caught: the modes may have
        // been changed meanwhile.
        reset_prog_mode();
        term.cursor_visibility = -1;
        update_size();
        again = true;
    }
    if (got_winch) {
        got_winch = 0;
        update_size();
        again = true;
    }
    return again;
}

// --- keys ------------------------------------------------------------------

long ms_since(const timespec& t) {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - t.tv_sec) * 1000L + (now.tv_nsec - t.tv_nsec) / 1000000L;
}

// Read what the terminal sent; false when the terminal is gone.
bool read_input() {
    char buf[512];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n > 0) {
        decoder_feed(term.decoder, std::string_view(buf, static_cast<std::size_t>(n)), term.keys);
        ::clock_gettime(CLOCK_MONOTONIC, &term.last_byte);
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void drain_wake_pipe() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

Key term_read_key() {
    present();
    for (;;) {
        if (act_on_signals()) present();
        if (!term.fits)
            term.keys.clear();  // nothing can be seen to act on while the notice shows
        else if (!term.keys.empty()) {
            Key k = term.keys.front();
            term.keys.pop_front();
            return k;
        }
        int timeout = -1;
        if (!term.decoder.pending.empty()) {
            long left = ESC_WAIT_MS - ms_since(term.last_byte);
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        in_key_wait = 1;
        int rc = ::poll(fds, 2, timeout);
        in_key_wait = 0;
        if (rc < 0) {
            if (errno == EINTR) continue;
            fatal(std::string("keyboard: ") + std::strerror(errno));
        }
        if (rc == 0) {
            decoder_settle(term.decoder, term.keys);
            continue;
        }
        if (fds[1].revents) drain_wake_pipe();
        if (fds[0].revents && !read_input()) fatal("keyboard: the terminal has gone");
    }
}

bool term_poll_key(Key& key) {
    if (!screen_up) return false;
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) read_input();
    if (!term.decoder.pending.empty() && ms_since(term.last_byte) >= ESC_WAIT_MS)
        decoder_settle(term.decoder, term.keys);
    if (!term.fits) term.keys.clear();
    if (term.keys.empty()) return false;
    key = term.keys.front();
    term.keys.pop_front();
    return true;
}

void term_bell() {
    if (screen_up) beep();
}

void term_suspend() {
    if (!screen_up) return;
    release_terminal();
    def_prog_mode();
    endwin();
    screen_up = 0;
    suspended = 1;
}

void term_resume() {
    if (!term.active || !suspended) return;
    if (got_end) end_by_signal(got_end);  // passed to the child program, which has ended
    suspended = 0;
    reset_prog_mode();
    screen_up = 1;
    term.decoder.pending.clear();
    term.cursor_visibility = -1;
    update_size();
    present();  // everything again, the terminal was the child's
}

// --- setting up ----------------------------------------------------------------

void append_cap(std::string& out, const char* name) {
    char* s = tigetstr(name);
    if (s && s != reinterpret_cast<char*>(-1)) out += s;
}

void capture_stderr() {
    int fd = static_cast<int>(::memfd_create("captured-stderr", MFD_CLOEXEC));
    if (fd < 0) {
        char name[] = "/tmp/captured-stderr-XXXXXX";
        fd = ::mkostemp(name, O_CLOEXEC);
        if (fd >= 0) ::unlink(name);
    }
    if (fd < 0) return;  // messages then reach the terminal directly
    saved_stderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_stderr < 0) {
        ::close(fd);
        return;
    }
    std::fflush(stderr);
    ::dup2(fd, 2);
    capture_fd = fd;
}

// A program that ends through exit() without returning to run_program
// still leaves a working terminal.
void stop_at_exit() {
    if (!term.active) return;
    terminal_stop(true);
    terminal_replay_stderr();
}

}  // namespace

void terminal_start() {
    if (term.active) return;
    if (!::isatty(0) || !::isatty(1)) fatal("standard input and output must be a terminal");
    const char* type = std::getenv("TERM");
    if (!type || !*type) fatal("the terminal type is not known: TERM is not set");
    // The cells go out as UTF-8 from this file's own table and keys are
    // decoded here, so no locale is loaded: curses draws nothing itself.
    have_shell_modes = ::tcgetattr(0, &shell_modes) == 0;
    save_signal_actions();  // before ncurses installs handlers of its own

    SCREEN* s = newterm(nullptr, stdout, stdin);
    if (!s) fatal(std::string("the terminal type \"") + type + "\" is not known");
    set_term(s);
    // Every screen is drawn by placing the cursor: a terminal that cannot
    // (dumb, hard-copy) would show a scrambled screen still waiting for keys.
    char* cup = tigetstr("cup");
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(s);
        fatal(std::string("the terminal type \"") + type + "\" cannot place the cursor");
    }
    term = Terminal{};
    term.term_screen = s;
    raw();  // Ctrl-C, Ctrl-Z, Ctrl-S are ordinary keys
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // key sequences are decoded here
    meta(stdscr, TRUE);
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    caps.cup = cap_string("cup");
    caps.hpa = cap_string("hpa");
    caps.cuf = cap_string("cuf");
    caps.clear = cap_string("clear");
    caps.sgr0 = cap_string("sgr0");
    caps.setaf = cap_string("setaf");
    caps.setab = cap_string("setab");
    caps.bold = cap_string("bold");
    caps.blink = cap_string("blink");
    caps.rev = cap_string("rev");
    caps.civis = cap_string("civis");
    caps.cnorm = cap_string("cnorm");
    caps.cvvis = cap_string("cvvis");
    caps.smam = cap_string("smam");
    caps.rmam = cap_string("rmam");
    caps.bce = tigetflag("bce") > 0;
    caps.am = tigetflag("am") > 0;
    caps.xenl = tigetflag("xenl") > 0;
    shown = Shown{};
    ++made.start;
    make_glyphs();
    std::memset(made.cup_size, 0, sizeof made.cup_size);
    styles = Styles{};
    out_buf.clear();
    int colours = tigetnum("colors");
    if (caps.setaf && caps.setab) term.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;

    std::string smcup;
    append_cap(smcup, "smcup");
    term.alternate = !smcup.empty();
    std::string reset;
    append_cap(reset, "sgr0");
    append_cap(reset, "cnorm");
    append_cap(reset, "rmcup");
    reset += "\r\n";
    emergency_len = std::min(reset.size(), sizeof emergency);
    std::memcpy(emergency, reset.data(), emergency_len);

    for (int i = 0; i < terminfo_key_count; ++i) {
        char* seq = tigetstr(terminfo_keys[i].capname);
        if (seq && seq != reinterpret_cast<char*>(-1)) decoder_add(term.decoder, seq, terminfo_keys[i].key);
    }

    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    capture_stderr();

    got_end = 0;
    got_tstp = 0;
    got_cont = 0;
    got_winch = 0;
    suspended = 0;
    term.active = true;
    screen_up = 1;
    install_signal_handlers();
    update_size();

    term.previous = backend;
    backend = BackendOps{term_read_key, term_poll_key, term_bell, term_suspend, term_resume, present};
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(stop_at_exit) == 0;
}

void terminal_stop(bool cursor_below) {
    if (!term.active) return;
    bool was_up = screen_up;
    // Messages held back are shown below the last screen, not over it.
    if (capture_fd >= 0 && ::lseek(capture_fd, 0, SEEK_END) > 0) cursor_below = true;
    if (was_up && screen.display_enabled && term.fits) {
        if (term.alternate) {
            // What the terminal would show next: it is written below.
            std::memcpy(term.drawn, screen.cells, sizeof term.drawn);
            term.drawn_blink = blink_enabled();
            term.drawn_valid = true;
        } else {
            present();
        }
    }
    if (was_up) release_terminal();
    screen_up = 0;
    restore_signal_actions();
    if (!suspended) endwin();
    std::fflush(stdout);
    if (was_up && term.fits && term.drawn_valid) {
        std::string out;
        if (term.alternate) {
            // The alternate screen is gone with the last screen on it: the
            // 25 rows stay visible in the normal screen, the cursor where the
            // program left it.
            out = ansi_screen(term.drawn, term.colours, term.drawn_blink, cursor_below ? SCREEN_ROWS + 1 : console.row,
                              console.col);
        } else if (cursor_below) {
            out = "\x1b[" + std::to_string(SCREEN_ROWS) + ";1H\r\n";
        } else {
            CursorPlace p = cursor_place(console);
            out = "\x1b[" + std::to_string(p.y + 1) + ";" + std::to_string(p.x + 1) + "H";
        }
        write_all(1, out.data(), out.size());
    }
    delscreen(term.term_screen);
    term.term_screen = nullptr;
    give_back_stderr();
    for (int& fd : wake_pipe)
        if (fd >= 0) ::close(fd), fd = -1;
    backend = term.previous;
    term.active = false;
    suspended = 0;
}

void terminal_replay_stderr() {
    if (term.active) return;
    replay_capture();
}
