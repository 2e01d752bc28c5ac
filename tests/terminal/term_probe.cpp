// term_probe: a small program of the terminal backend for the terminal
// tests.  It shows a test screen (double frame, the marker AFh, the 16
// colours, a blinking cell) and, for every key it reads, a line
// "ch=NNN scan=NNN".  Keys with a meaning of their own:
//   q  quit (cursor left on row 24, as the programs' closing screen does)
//   f  a file error: the fatal-error path
//   x  exit() straight from the program, past run_program
//   e  a line to standard error while the screen is up
//   c  run term_probe as a child program ("child" mode) and take the terminal back
//   d  display off, then text written on row 22 (not shown); D display on
// Run as "term_probe measure" the keys are not shown; r changes row 18, a
// changes every row, q quits (for measuring what is sent to the terminal).
// With PROBE_PID_FILE set, the process id is written to that file.  With
// PROBE_KEY_LOG set, each key taken is appended to that file as its line
// "ch=NNN scan=NNN" once its screen has been sent: a test that sees a key
// there knows every key before it has been acted on (F12, which the program
// never sees, is never logged).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/child.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "terminal/program.h"

static std::string mode;
static int log_row = 13;

static void put(int row, int col, const std::string& text, int fg, int bg) {
    set_colour(fg, bg);
    locate(row, col);
    print_text(text);
}

static void draw_test_screen() {
    set_colour(7, 0);
    cls();
    std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
    std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
    put(1, 1, top, 14, 1);
    for (int r = 2; r <= 9; ++r) {
        put(r, 1, "\xBA", 14, 1);
        put(r, 2, std::string(78, ' '), 15, 1);
        put(r, 80, "\xBA", 14, 1);
    }
    put(10, 1, bottom, 14, 1);
    std::string title = mode == "child" ? " \xAF term_probe child" : " \xAF term_probe";
    put(2, 3, title, 15, 1);
    put(3, 3, "Box \xDA\xC4\xC2\xBF \xB3 \xC0\xC1\xD9  shades \xB0\xB1\xB2\xDB  arrows \x18\x19\x1A\x1B", 15, 1);
    // The 16 foreground colours on black, then the 8 backgrounds.
    for (int c = 0; c < 16; ++c) {
        set_colour(c, 0);
        locate(5, 3 + c * 2);
        print_text("\xDB\xDB");
    }
    for (int b = 0; b < 8; ++b) {
        set_colour(15, b);
        locate(6, 3 + b * 4);
        print_text(" " + std::to_string(b) + "  ");
    }
    put(7, 3, "blink:", 15, 1);
    set_colour(16 + 14, 4);  // blinking yellow on red
    locate(7, 10);
    print_text("BLINK");
    put(8, 3, "keys: q quit  f file error  e stderr  c child  d/D display off/on", 15, 1);
    put(12, 1, "last key: none", 7, 0);
    log_row = 13;
    locate(12, 16);
}

static void log_key(Key k) {
    const char* log = std::getenv("PROBE_KEY_LOG");
    if (!log) return;
    show_screen();
    if (std::FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "ch=%03d scan=%03d\n", k.ch, k.scan);
        std::fclose(f);
    }
}

static void show_key(Key k) {
    char line[40];
    std::snprintf(line, sizeof line, "ch=%03d scan=%03d", k.ch, k.scan);
    put(12, 1, std::string("last key: ") + line + "   ", 7, 0);
    if (log_row > 23) {
        for (int r = 13; r <= 23; ++r) put(r, 1, std::string(40, ' '), 7, 0);
        log_row = 13;
    }
    put(log_row++, 1, line, 10, 0);
    locate(12, 32);
}

// Row rewritten with 80 new characters (no two neighbours alike) in the
// colour of the round, so that no row repeats a row shown before.
static void change_row(int row, int round) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>('A' + (c + row + round) % 26);
    put(row, 1, text, 1 + round % 15, round % 2);
}

static int measure_loop() {
    int round = 0;
    for (;;) {
        Key k = read_key();
        if (k.ch == 'q') break;
        ++round;
        if (k.ch == 'r') change_row(18, round);
        if (k.ch == 'a')
            for (int r = 1; r <= 25; ++r) change_row(r, round);
        locate(24, 1);
    }
    return 0;
}

static int probe() {
    if (const char* f = std::getenv("PROBE_PID_FILE")) {
        std::ofstream out(f);
        out << ::getpid() << "\n";
    }
    draw_test_screen();
    if (mode == "measure") return measure_loop();
    for (;;) {
        Key k = read_key();
        if (k.ch == 'q' && k.scan == 0) break;
        show_key(k);
        if (k.scan != 0) {
            log_key(k);
            continue;
        }
        switch (k.ch) {
            case 'f':
                read_text_lines("PROBE-MISSING.TXT");
                break;
            case 'x':
                std::exit(4);
            case 'e':
                std::fprintf(stderr, "term_probe: a message while the screen is up\n");
                break;
            case 'c': {
                ChildResult r = run_child("term_probe", {"child"});
                draw_test_screen();
                put(11, 1, r.started ? "child ended with status " + std::to_string(r.status) : "child: " + r.error, 7,
                    0);
                locate(12, 16);
                break;
            }
            case 'd':
                display_off();
                put(22, 1, "HIDDEN WHILE THE DISPLAY IS OFF", 12, 0);
                break;
            case 'D':
                display_on();
                break;
        }
        log_key(k);
    }
    // Like the closing screen: the cursor on row 24 for the shell's prompt.
    locate(24, 1);
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1) mode = argv[1];
    return run_program("term_probe", probe);
}
