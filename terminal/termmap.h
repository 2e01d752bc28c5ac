// The terminal backend's translations, kept apart from the terminal calls so
// that they can be tested headless: DOS text attributes to terminal colours,
// terminal key input to BIOS keystrokes, where the cursor shows, and the
// notice shown while the terminal is too small.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../platform/keyboard.h"
#include "../platform/screen.h"

// --- colours ---------------------------------------------------------------

// The terminal (ANSI) colour number of a DOS text colour 0-15.  DOS orders
// the eight base colours black, blue, green, cyan, red, magenta, brown,
// light grey; ANSI orders them black, red, green, yellow, blue, magenta,
// cyan, white.  The bright half (8-15) keeps its offset of 8.
int ansi_colour(int dos_colour);

// How one attribute byte shows on a terminal.
struct TermStyle {
    int fg = 7;            // terminal colour number
    int bg = 0;            // terminal colour number
    bool bold = false;     // bright foreground on a terminal of 8 colours
    bool blink = false;    // attribute bit 7 while blinking is enabled
    bool reverse = false;  // terminal without colours: a non-black background
    bool operator==(const TermStyle&) const = default;
};

// The style of attribute byte attr on a terminal of `colours` colours (0 for
// none, 8, or 16 and more).  With blink set (the mode register's blink bit)
// bit 7 blinks and there are 8 backgrounds; without it bit 7 brightens the
// background.
TermStyle term_style(uint8_t attr, int colours, bool blink);

// --- cursor ----------------------------------------------------------------

struct CursorPlace {
    int y = 0, x = 0;    // 0-based terminal position
    int visibility = 1;  // 0 hidden, 1 normal, 2 block
};

// Where the console's cursor shows: column 81 (a wrap pending after the last
// column) shows at column 80; start lines 0-1 of a tall shape show as a
// block; a start line with bit 5 set hides the cursor, as on the adapter.
CursorPlace cursor_place(const Console& c);

// --- too small a terminal --------------------------------------------------

bool terminal_fits(int rows, int cols);

// The lines of the notice shown on a terminal of rows x cols that is too
// small, each cut to the width; as many as fit.
std::vector<std::string> small_terminal_notice(int rows, int cols);

// --- keys ------------------------------------------------------------------

// How long a lone ESC waits for the rest of a key sequence before it counts
// as the ESC key.
constexpr int ESC_WAIT_MS = 25;

// BIOS scan code of Alt with a character key (letters in either case,
// digits, - = [ ] ; ' ` \ , . /), 0 when the BIOS has none.
uint8_t alt_scan(uint8_t ch);

// The extended keys a terminal sends as sequences.
enum class TermKey : uint8_t { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 };
// Modifier state of an extended key, as xterm numbers it less one:
// bit 0 Shift, bit 1 Alt, bit 2 Ctrl, bit 3 Meta (taken as Alt).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8;

// The BIOS keystroke of an extended key with modifiers; fkey is 1-12 for
// TermKey::F1 (the function key number), ignored otherwise.
Key bios_ext_key(TermKey key, int fkey, int modifiers);

// The extended keys of the terminal description, by terminfo capability
// name, with their BIOS keystrokes (the backend registers the sequences
// the terminal description gives for them).
struct TerminfoKey {
    const char* capname;
    Key key;
};
extern const TerminfoKey terminfo_keys[];
extern const int terminfo_key_count;

// Turns the bytes the terminal sends into BIOS keystrokes: characters
// (UTF-8, non-ASCII ones as their CP437 code, dropped when CP437 has none),
// control keys (DEL as Backspace 8, CR as Enter 13), ESC sequences of the
// xterm, VT220, rxvt and Linux console families and of the terminal
// description, and ESC followed by a character as Alt with that character.
struct KeyDecoder {
    std::string pending;                                 // the start of a key not yet complete
    std::vector<std::pair<std::string, Key>> sequences;  // from the terminal description
};

// Register a sequence of the terminal description (ignored unless it starts with ESC).
void decoder_add(KeyDecoder& d, std::string_view sequence, Key key);

// Feed input bytes; every complete key is appended to out, the start of an
// incomplete one stays pending.
void decoder_feed(KeyDecoder& d, std::string_view bytes, std::deque<Key>& out);

// Nothing more came within ESC_WAIT_MS: settle what is pending (a lone ESC
// is the ESC key, ESC and one character Alt with it, anything else is dropped).
void decoder_settle(KeyDecoder& d, std::deque<Key>& out);
