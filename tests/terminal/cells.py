#!/usr/bin/env python3
"""Reads a terminal screen back cell by cell: characters and colours.

The input is what `tmux capture-pane -p -e -N` prints: one line per screen
row, the text in UTF-8 with SGR escape sequences wherever the style changes
(tmux carries the style over from one line to the next).  Each cell becomes
(character, foreground, background, blink) with the colours as the 16 text
colours of the PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
6 brown, 7 light grey, and 8-15 their bright forms.  The terminal numbers
its eight base colours differently (black, red, green, yellow, blue,
magenta, cyan, white), so they are translated.

How the programs' colours reach the terminal:
  - 16 colours: foregrounds 30-37 / 90-97, backgrounds 40-47 / 100-107, or
    38;5;N / 48;5;N with N below 16;
  - 8 colours: a bright foreground is a base colour in bold (1);
  - 5 blinks, 7 reverses (the cell shows its background as foreground and
    the other way round);
  - the terminal's own colours (39, 49, 0 and at the start) count as light
    grey on black, which the programs make them.
A colour this reader cannot name as one of the 16 (38;5;N with N from 16 on,
38;2;R;G;B) comes out as -1 and matches no expected colour.

Use:
  cells.py grid CAPTURE
      prints the screen: per row its text, then its foregrounds and its
      backgrounds as hexadecimal digits, and "*" under blinking cells.
  cells.py check CAPTURE [--ref REFERENCE]
      reads checks from standard input, one per line, as shell words:
          ROW COL TEXT FG BG [blink|steady]
      TEXT is the characters that must stand from ROW, COL (1-based) on;
      "*N" means N cells of any characters, "@N" N cells holding the same
      characters as on the reference screen.  FG and BG are colours 0-15,
      "-" for any colour, "=" for the colour of the same cell on the
      reference screen.  "blink" and "steady" ask for the blink attribute
      to be on or off.  Blank lines and lines starting with "#" are skipped.
      Prints every cell that differs and exits 1 when any does.
  cells.py selftest
      checks the reader itself on made-up captures.
"""

import shlex
import sys
import unicodedata

ROWS, COLS = 25, 80

# The terminal's base colour n is the PC colour ANSI_TO_PC[n] (and back:
# the table is its own inverse).
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]

# Line-drawing characters of the DEC special graphics set (ESC ( 0, or SO
# after tmux marked the cells so).
DEC_GRAPHICS = {
    "j": "┘", "k": "┐", "l": "┌", "m": "└", "n": "┼", "q": "─", "t": "├",
    "u": "┤", "v": "┴", "w": "┬", "x": "│", "a": "▒", "f": "°", "g": "±",
    "~": "·", ",": "←", "+": "→", ".": "↓", "-": "↑", "0": "█", "h": "░",
    "y": "≤", "z": "≥", "{": "π", "|": "≠", "}": "£", "`": "◆",
}


class Cell:
    __slots__ = ("ch", "fg", "bg", "blink", "bold", "reverse")

    def __init__(self, ch=" ", fg=7, bg=0, blink=False, bold=False, reverse=False):
        self.ch, self.fg, self.bg = ch, fg, bg
        self.blink, self.bold, self.reverse = blink, bold, reverse

    def __repr__(self):
        return "%r %s on %s%s" % (self.ch, self.fg, self.bg, " blink" if self.blink else "")


class Style:
    """The SGR state while reading: colours as the terminal numbers them."""

    def __init__(self):
        self.reset()
        self.graphics = False

    def reset(self):
        self.fg = None  # None: the terminal's own colour; else ("16", n) or ("other", n)
        self.bg = None
        self.bold = self.blink = self.reverse = False

    def apply(self, params):
        # Sub-parameters written with ":" (38:5:12) are read like ";".
        p = [int(x) if x.isdigit() else 0 for x in params.replace(":", ";").split(";")] if params else [0]
        i = 0
        while i < len(p):
            n = p[i]
            if n == 0:
                self.reset()
            elif n == 1:
                self.bold = True
            elif n == 5 or n == 6:
                self.blink = True
            elif n == 7:
                self.reverse = True
            elif n == 22:
                self.bold = False
            elif n == 25:
                self.blink = False
            elif n == 27:
                self.reverse = False
            elif 30 <= n <= 37:
                self.fg = ("16", n - 30)
            elif 90 <= n <= 97:
                self.fg = ("16", n - 90 + 8)
            elif n == 39:
                self.fg = None
            elif 40 <= n <= 47:
                self.bg = ("16", n - 40)
            elif 100 <= n <= 107:
                self.bg = ("16", n - 100 + 8)
            elif n == 49:
                self.bg = None
            elif n in (38, 48):
                colour = None
                if i + 2 < len(p) and p[i + 1] == 5:
                    colour = ("16", p[i + 2]) if p[i + 2] < 16 else ("other", p[i + 2])
                    i += 2
                elif i + 4 < len(p) and p[i + 1] == 2:
                    colour = ("other", tuple(p[i + 2:i + 5]))
                    i += 4
                if n == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1

    def cell(self, ch):
        def pc(colour, default):
            if colour is None:
                return default
            kind, n = colour
            if kind != "16":
                return -1
            return ANSI_TO_PC[n & 7] + (n & 8)

        fg = pc(self.fg, 7)
        bg = pc(self.bg, 0)
        if self.bold and 0 <= fg < 8:
            fg += 8  # an 8-colour terminal shows bright foregrounds in bold
        if self.reverse:
            fg, bg = bg, fg
        return Cell(ch, fg, bg, self.blink, self.bold, self.reverse)


def parse(text):
    """The ROWS x COLS grid of cells of a capture."""
    grid = []
    style = Style()
    lines = text.split("\n")
    for line in lines[:ROWS]:
        row = []
        i, n = 0, len(line)
        while i < n:
            c = line[i]
            if c == "\x1b":
                if i + 1 < n and line[i + 1] == "[":
                    j = i + 2
                    while j < n and not ("\x40" <= line[j] <= "\x7e"):
                        j += 1
                    if j < n and line[j] == "m":
                        style.apply(line[i + 2:j])
                    i = j + 1
                elif i + 1 < n and line[i + 1] == "]":
                    # OSC (a hyperlink or a title): up to BEL or ESC backslash.
                    j = i + 2
                    while j < n and line[j] != "\x07" and not (line[j] == "\x1b" and j + 1 < n and line[j + 1] == "\\"):
                        j += 1
                    i = j + (2 if j < n and line[j] == "\x1b" else 1)
                elif i + 2 < n and line[i + 1] in "()":
                    style.graphics = line[i + 2] == "0"
                    i += 3
                else:
                    i += 2
                continue
            if c == "\x0e":
                style.graphics = True
            elif c == "\x0f":
                style.graphics = False
            elif c == "\r":
                pass
            elif unicodedata.combining(c) and row:
                row[-1].ch += c
            else:
                if style.graphics:
                    c = DEC_GRAPHICS.get(c, c)
                row.append(style.cell(c))
                if unicodedata.east_asian_width(c) in ("W", "F"):
                    row.append(style.cell(""))  # the right half of a wide character
            i += 1
        row = row[:COLS]
        while len(row) < COLS:
            row.append(Cell())
        grid.append(row)
    while len(grid) < ROWS:
        grid.append([Cell() for _ in range(COLS)])
    return grid


def read_grid(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return parse(f.read())


def hexdigit(n):
    return "0123456789abcdef"[n] if 0 <= n < 16 else "?"


def show_grid(grid, out):
    for r, row in enumerate(grid, 1):
        out.write("%2d  %s\n" % (r, "".join(c.ch or " " for c in row)))
        out.write("fg  %s\n" % "".join(hexdigit(c.fg) for c in row))
        out.write("bg  %s\n" % "".join(hexdigit(c.bg) for c in row))
        if any(c.blink for c in row):
            out.write("bl  %s\n" % "".join("*" if c.blink else " " for c in row))


def colour_name(n):
    names = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey", "dark grey",
             "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"]
    return "%d %s" % (n, names[n]) if 0 <= n < 16 else "%d (none of the 16)" % n


def check(grid, lines, ref=None):
    """Every difference between the grid and the checks, as report lines."""
    problems = []
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        try:
            words = shlex.split(line)
            row, col, text, fg, bg = int(words[0]), int(words[1]), words[2], words[3], words[4]
            flags = words[5:]
        except (ValueError, IndexError):
            problems.append("check %d is not ROW COL TEXT FG BG [blink|steady]: %s" % (number, line))
            continue
        if text[:1] in "*@" and text[1:].isdigit():
            length, chars = int(text[1:]), text[0]
        else:
            length, chars = len(text), None
        if (chars == "@" or "=" in (fg, bg)) and ref is None:
            problems.append("check %d needs a reference screen: %s" % (number, line))
            continue
        if not (1 <= row <= ROWS and 1 <= col and col + length - 1 <= COLS):
            problems.append("check %d leaves the screen: %s" % (number, line))
            continue
        bad = []
        for k in range(length):
            c = grid[row - 1][col - 1 + k]
            o = ref[row - 1][col - 1 + k] if ref else None
            want_ch = text[k] if chars is None else (o.ch if chars == "@" else None)
            want_fg = None if fg == "-" else (o.fg if fg == "=" else int(fg))
            want_bg = None if bg == "-" else (o.bg if bg == "=" else int(bg))
            want_blink = True if "blink" in flags else False if "steady" in flags else None
            if fg == "=" and bg == "=" and "blink" not in flags and "steady" not in flags:
                want_blink = o.blink
            wrong = []
            if want_ch is not None and c.ch != want_ch:
                wrong.append("character %r, not %r" % (c.ch, want_ch))
            if want_fg is not None and c.fg != want_fg:
                wrong.append("foreground %s, not %s" % (colour_name(c.fg), colour_name(want_fg)))
            if want_bg is not None and c.bg != want_bg:
                wrong.append("background %s, not %s" % (colour_name(c.bg), colour_name(want_bg)))
            if want_blink is not None and c.blink != want_blink:
                wrong.append("blinking" if c.blink else "not blinking")
            if wrong:
                bad.append("  row %d column %d: %s" % (row, col + k, "; ".join(wrong)))
        if bad:
            problems.append("check %d (%s):" % (number, line.strip()))
            problems.extend(bad[:8])
            if len(bad) > 8:
                problems.append("  ... and %d more cells" % (len(bad) - 8))
            seen = grid[row - 1][col - 1:col - 1 + length]
            problems.append("  seen: %r" % "".join(c.ch for c in seen))
            problems.append("  fg:    %s" % "".join(hexdigit(c.fg) for c in seen))
            problems.append("  bg:    %s" % "".join(hexdigit(c.bg) for c in seen))
    return problems


def selftest():
    failures = []

    def expect(name, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (name, got, want))

    def cells(text, row=0, count=8):
        return [(c.ch, c.fg, c.bg, c.blink) for c in parse(text)[row][:count]]

    # The base colours in the terminal's order come out in the PC's order.
    line = "".join("\x1b[%dm%d" % (30 + n, n) for n in range(8))
    expect("base foregrounds", [c[1] for c in cells(line)], [0, 4, 2, 6, 1, 5, 3, 7])
    line = "".join("\x1b[%dm%d" % (40 + n, n) for n in range(8))
    expect("base backgrounds", [c[2] for c in cells(line)], [0, 4, 2, 6, 1, 5, 3, 7])
    # Bright colours, in all three forms.
    expect("90-97", [c[1] for c in cells("\x1b[97mA\x1b[94mB\x1b[93mC\x1b[90mD")], [15, 9, 14, 8, 7, 7, 7, 7])
    expect("100-107", [c[2] for c in cells("\x1b[107mA\x1b[104mB")][:2], [15, 9])
    expect("38;5", [c[1:3] for c in cells("\x1b[38;5;15;48;5;1mA\x1b[38:5:4mB")][:2], [(15, 4), (1, 4)])
    expect("bold", [c[1] for c in cells("\x1b[1;37mA\x1b[22mB\x1b[1;34mC")][:3], [15, 7, 9])
    expect("bold bright", cells("\x1b[1m\x1b[97mA")[0][1], 15)
    # Reverse, blink and the resets.
    expect("reverse", cells("\x1b[34;47;7mA\x1b[27mB")[:2], [("A", 7, 1, False), ("B", 1, 7, False)])
    expect("blink", [c[3] for c in cells("\x1b[5mA\x1b[25mB\x1b[5mC\x1b[0mD")][:4], [True, False, True, False])
    expect("defaults", cells("\x1b[97;44mA\x1b[39mB\x1b[49mC\x1b[0;31mD")[:4],
           [("A", 15, 1, False), ("B", 7, 1, False), ("C", 7, 0, False), ("D", 4, 0, False)])
    expect("256 colours", cells("\x1b[38;5;200mA\x1b[38;2;1;2;3mB")[0][1:3], (-1, 0))
    # The style carries over to the next line; short lines are blank.
    grid = parse("\x1b[96;44mAB\nCD")
    expect("next line", (grid[1][0].ch, grid[1][0].fg, grid[1][0].bg), ("C", 11, 1))
    expect("padding", (grid[1][5].ch, grid[1][5].fg, grid[1][5].bg, len(grid), len(grid[24])), (" ", 7, 0, 25, 80))
    # Line drawing through the DEC set, UTF-8 characters one cell each.
    expect("graphics", "".join(c[0] for c in cells("\x0elqk\x0fA\x1b(0x\x1b(Bx")[:6]), "┌─┐A│x")
    expect("utf-8", "".join(c[0] for c in cells("╔═»░↕")[:5]), "╔═»░↕")
    # Escape sequences that are not colours are skipped.
    expect("other escapes", "".join(c[0] for c in cells("\x1b]8;;x\x1b\\A\x1b[2KB\x1b]0;t\x07C")[:3]), "ABC")
    # The checks.
    grid = parse("\x1b[97;44m TITLE \x1b[34;47mBAR\x1b[5m##")
    ref = parse("\x1b[31;42m TITLE XYZ##")
    expect("check passes", check(grid, ["1 1 ' TITLE ' 15 1 steady", "1 8 BAR 1 7", "1 11 *2 1 7 blink",
                                        "1 1 @7 - -"], ref), [])
    expect("check fails", len(check(grid, ["1 1 ' TITLE ' 15 0", "1 8 BAZ 1 7", "1 11 ## 1 7 steady",
                                           "1 8 @3 = ="], ref)) > 0, True)
    bad = check(grid, ["1 2 TITLE 14 1"])
    expect("check names the cell", any("row 1 column 2: foreground 15 white, not 14 yellow" in p for p in bad), True)
    expect("check counts", len([p for p in check(grid, ["1 8 @3 = ="], ref) if p.startswith("  row")]), 3)

    for f in failures:
        print("selftest: " + f)
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "selftest":
        return selftest()
    if len(argv) == 3 and argv[1] == "grid":
        show_grid(read_grid(argv[2]), sys.stdout)
        return 0
    if len(argv) in (3, 5) and argv[1] == "check" and (len(argv) == 3 or argv[3] == "--ref"):
        grid = read_grid(argv[2])
        ref = read_grid(argv[4]) if len(argv) == 5 else None
        problems = check(grid, sys.stdin.read().split("\n"), ref)
        for p in problems:
            print(p)
        return 1 if problems else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
