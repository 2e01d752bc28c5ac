#!/usr/bin/env python3
"""Builds the screen library data/grlib/*.scr: every full-screen image of the
handicapper, monochrome and colour, drawn here so the files can be made again
with one command:

    tools/make-screens.py            # writes data/grlib/ of this checkout
    tools/make-screens.py OUT_DIR    # writes somewhere else

The file format is described in data/grlib/README.md.  Each screen is drawn
once with role letters ('b' body, 'f' frame, 'c' caption ...) and written
once per palette; a palette maps each role letter to an attribute byte, so
the monochrome and colour variants of a screen share their text exactly.

What the program writes over an image decides what an image must leave
plain: the menu texts and status lines of the menu screens, the hint row of
the catalog background, the field cells, help area, custom captions and
message row of the forms.  The script checks those rules before writing.
"""

import os
import sys

ROWS, COLS = 25, 80

# Code page 437 below 0x20 and at 0x7F: the glyphs the display shows there.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437_code(ch):
    """The CP437 code of a character, or None."""
    if ch in LOW_GLYPHS[1:]:
        return LOW_GLYPHS.index(ch)
    if ch == "⌂":
        return 0x7F
    try:
        b = ch.encode("cp437")
    except UnicodeEncodeError:
        return None
    return b[0] if 0x20 <= b[0] != 0x7F else None


# --- palettes --------------------------------------------------------------
# Monochrome: light grey, bright white and reverse video only, so the images
# read the same on a monochrome adapter.  Colour: the body is bright white on
# blue, the colours the program writes its menus, status lines, help texts
# and messages in.

MONO = {
    "b": 0x0F,  # body: the colours the program writes over the image
    "f": 0x07,  # frames
    "c": 0x07,  # captions
    "d": 0x07,  # quiet text: hints, legends
    "t": 0x70,  # title bar
    "T": 0x70,  # title bar, strong text
    "h": 0x0F,  # headings
    "F": 0x70,  # field cells (the program draws the fields 0 on 7)
    "x": 0x0F,  # art
    "p": 0x07,  # panel ground
    "g": 0x07,  # panel frame
    "1": 0x70, "2": 0x0F, "3": 0x70, "4": 0x0F,   # racing blankets
    "5": 0x70, "6": 0x0F, "7": 0x70, "8": 0x0F,
    "o": 0x0F,  # odds board figures
    "k": 0x0F,  # key hint
    "s": 0x07,  # shaded ground
    "w": 0x07,  # running text
    "e": 0x0F,  # emphasis
    "m": 0x07,  # the forms' message row, as the field editor clears it
}

COLOUR = {
    "b": 0x1F,
    "f": 0x1B,  # light cyan on blue
    "c": 0x1E,  # yellow on blue
    "d": 0x17,  # light grey on blue
    "t": 0x4F,  # bright white on red
    "T": 0x4E,  # yellow on red
    "h": 0x1F,
    "F": 0x70,
    "x": 0x1F,
    "p": 0x30,  # panels: black on cyan
    "g": 0x30,
    "1": 0x4F,  # trap 1 red
    "2": 0x1F,  # trap 2 blue
    "3": 0x70,  # trap 3 white
    "4": 0x2F,  # trap 4 green
    "5": 0x0F,  # trap 5 black
    "6": 0x60,  # trap 6 yellow
    "7": 0x2F,  # trap 7 green and white stripes
    "8": 0x60,  # trap 8 yellow and black stripes
    "o": 0x3F,  # bright white on cyan
    "k": 0x1E,
    "s": 0x17,
    "w": 0x1F,
    "e": 0x1E,
    "m": 0x07,
}

# The single-variant screens are shown whatever the monitor type; they are
# drawn in the monochrome palette so they read right on both.
SHARED = MONO


# --- the canvas ------------------------------------------------------------

class Screen:
    def __init__(self, role="b"):
        self.ch = [[" "] * COLS for _ in range(ROWS)]
        self.role = [[role] * COLS for _ in range(ROWS)]

    def put(self, row, col, text, role=None):
        """Writes text from (row, col), 1-based; role None keeps the roles."""
        for i, c in enumerate(text):
            cc = col + i
            if not (1 <= row <= ROWS and 1 <= cc <= COLS):
                raise ValueError(f"text {text!r} leaves the screen at {row},{cc}")
            self.ch[row - 1][cc - 1] = c
            if role is not None:
                self.role[row - 1][cc - 1] = role

    def fill(self, r1, c1, r2, c2, ch=" ", role="b"):
        for r in range(r1, r2 + 1):
            self.put(r, c1, ch * (c2 - c1 + 1), role)

    def center(self, row, text, role=None, c1=1, c2=COLS):
        col = c1 + (c2 - c1 + 1 - len(text)) // 2
        self.put(row, col, text, role)

    def right(self, row, end_col, text, role=None):
        self.put(row, end_col - len(text) + 1, text, role)

    def box(self, r1, c1, r2, c2, style="single", role="f"):
        h, v, tl, tr, bl, br = {
            "single": "─│┌┐└┘",
            "double": "═║╔╗╚╝",
        }[style]
        self.put(r1, c1, tl + h * (c2 - c1 - 1) + tr, role)
        self.put(r2, c1, bl + h * (c2 - c1 - 1) + br, role)
        for r in range(r1 + 1, r2):
            self.put(r, c1, v, role)
            self.put(r, c2, v, role)

    def divider(self, row, c1, c2, left="╟", right="╢", h="─", role="f"):
        self.put(row, c1, left + h * (c2 - c1 - 1) + right, role)

    def pixels(self, row, col, art, role="x"):
        """Draws pixel art, two pixel rows per text row, with half blocks.
        '#' is a set pixel; anything else is clear (and leaves the cell)."""
        if len(art) % 2:
            art = art + [""]
        width = max(len(line) for line in art)
        art = [line.ljust(width) for line in art]
        for i in range(0, len(art), 2):
            top, bot = art[i], art[i + 1]
            for j in range(width):
                t, b = top[j] == "#", bot[j] == "#"
                if t or b:
                    glyph = "█" if t and b else ("▀" if t else "▄")
                    self.put(row + i // 2, col + j, glyph, role)


# --- rules of what an image leaves to the program ---------------------------

def require_plain(scr, name, r1, c1, r2, c2, role, why):
    for r in range(r1, r2 + 1):
        for c in range(c1, c2 + 1):
            if scr.ch[r - 1][c - 1] != " " or scr.role[r - 1][c - 1] != role:
                raise SystemExit(f"{name}: cell {r},{c} must be plain ({why})")


def require_fields_clear(scr, name, fields):
    """Field cells are blank field-coloured cells, with a blank on each side:
    the program draws the value there and a caption must not run into it."""
    for (row, col, length) in fields:
        for c in range(col, col + length):
            if scr.ch[row - 1][c - 1] != " " or scr.role[row - 1][c - 1] != "F":
                raise SystemExit(f"{name}: field cell {row},{c} is covered")
        for c in (col - 1, col + length):
            if 1 <= c <= COLS and scr.ch[row - 1][c - 1] != " ":
                raise SystemExit(f"{name}: caption touches the field at {row},{col}")


# --- the screens -----------------------------------------------------------

def spans(rows, width):
    """Pixel rows given as runs (first, last) of set pixels, 0-based."""
    art = []
    for runs in rows:
        line = [" "] * width
        for a, b in runs:
            for c in range(a, b + 1):
                line[c] = "#"
        art.append("".join(line))
    return art


# A greyhound in full flight, facing right: tail, arched back, deep chest,
# long head, the hind legs thrown back and the forelegs reaching forward.
GREYHOUND = spans([
    [(41, 42)],
    [(18, 25), (40, 43)],
    [(13, 29), (38, 45)],
    [(1, 1), (10, 32), (36, 47)],
    [(2, 3), (9, 43)],
    [(4, 6), (8, 36)],
    [(6, 17), (24, 35)],
    [(7, 13), (26, 35)],
    [(5, 7), (10, 12), (30, 33), (35, 37)],
    [(3, 5), (8, 10), (33, 35), (38, 40)],
    [(1, 3), (6, 8), (36, 38), (41, 43)],
    [(0, 1), (3, 6), (39, 42), (44, 47)],
], 48)

# The hare it chases.
HARE = spans([
    [(6, 6), (8, 8)],
    [(6, 8)],
    [(1, 4), (6, 9)],
    [(0, 8)],
    [(1, 2), (6, 7)],
    [(0, 0), (8, 9)],
], 10)



def menu_screen(items=7):
    s = Screen("b")
    s.box(1, 1, 25, 80, "double")
    s.put(1, 31, "╡ Velmarsh Software ╞", "f")
    s.fill(2, 2, 3, 79, " ", "t")
    s.center(2, "G R E Y H O U N D     H A N D I C A P P E R", "T", 2, 79)
    s.center(3, "Rates every dog in the race on one formula set", "t", 2, 79)
    s.divider(4, 1, 80)
    # rows 5 and 6: the menu title and hint; rows 8 on: the items, one a row
    s.box(7, 18, 8 + items, 62, "single")
    # left panel: the racing blankets of the eight boxes
    s.fill(7, 4, 16, 15, " ", "p")
    s.box(7, 4, 16, 15, "single", "g")
    s.put(7, 7, " BOX ", "g")
    for n in range(1, 9):
        blanket = f"▐▐{n}▐▐▐" if n >= 7 else f"  {n}   "   # 7 and 8 are striped
        s.put(7 + n, 7, blanket, str(n))
    # right panel: the odds the rankings give by place
    s.fill(7, 66, 16, 77, " ", "p")
    s.box(7, 66, 16, 77, "single", "g")
    s.put(7, 68, " ODDS ", "g")
    odds = [" 7-5", " 9-5", " 2-1", " 5-2", " 3-1", " 4-1", " 5-1", " 8-1"]
    places = ["1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"]
    for i, (p, o) in enumerate(zip(places, odds)):
        s.put(8 + i, 68, p, "p")
        s.put(8 + i, 72, o, "o")
    # rows 17 and 18: the status lines
    s.pixels(19, 4, GREYHOUND, "x")
    s.pixels(20, 55, HARE, "c")
    s.put(20, 67, "Velmarsh", "c")
    s.put(21, 67, "Software", "c")
    s.put(23, 67, "Shareware", "d")
    s.put(24, 67, "Edition", "d")
    return s


def check_menu(s, name, items=7):
    require_plain(s, name, 5, 2, 6, 79, "b", "menu title and hint")
    require_plain(s, name, 8, 19, 7 + items, 61, "b", "menu items")
    require_plain(s, name, 17, 2, 18, 79, "b", "status lines")


# The handicapping menu's eight items: the box one row deeper, its bottom
# on the row of the BOX and ODDS boxes' bottoms.
def eight_item_menu_screen():
    return menu_screen(8)


def check_eight_item_menu(s, name):
    check_menu(s, name, 8)


def whyreg_screen():
    s = Screen("w")
    s.box(1, 1, 23, 80, "double")
    s.fill(2, 2, 3, 79, " ", "t")
    s.center(2, "THANK YOU FOR TRYING THE GREYHOUND HANDICAPPER", "T", 2, 79)
    s.center(3, "Shareware Edition  ·  Velmarsh Software", "t", 2, 79)
    s.divider(4, 1, 80)
    lines = [
        ("e", "Why register?"),
        ("w", ""),
        ("w", "This copy is shareware: you may try it, copy it and pass it on to"),
        ("w", "friends. If it earns its keep at the track, please register it."),
        ("w", "Registered users receive:"),
        ("w", ""),
        ("e", "  ■ the full edition on disk, without this reminder at the end"),
        ("e", "  ■ a printed manual with worked examples of rating a race"),
        ("e", "  ■ help by mail or telephone when a rating puzzles you"),
        ("e", "  ■ notice of new editions and of formula sets for other tracks"),
        ("e", "  ■ the right to trade up to the enhanced or the custom edition"),
        ("w", ""),
        ("w", "To register, start the Handicapper, choose \"Registration Form\" on"),
        ("w", "the main menu and print the order form. Mail it with your payment"),
        ("w", "and your copy is on its way."),
        ("w", ""),
        ("d", "Every registration keeps programs like this one coming. Good luck!"),
    ]
    for i, (role, text) in enumerate(lines):
        s.put(5 + i, 7, text, role)
    return s


def check_whyreg(s, name):
    require_plain(s, name, 24, 1, 25, 80, "w", "the cursor is left on row 24")


def backgrd_screen():
    s = Screen("s")
    s.fill(1, 1, 25, 80, "░", "s")
    s.fill(1, 1, 1, 80, " ", "t")
    s.put(1, 3, "Velmarsh Software", "T")
    s.right(1, 78, "Greyhound Handicapper  ·  Product Catalog", "t")
    s.fill(24, 1, 24, 80, " ", "w")   # the hint line, written in 7 on 0
    s.fill(25, 1, 25, 80, " ", "t")
    s.center(25, "Velmarsh Software  ·  programs for the racing fan", "t")
    return s


def check_backgrd(s, name):
    require_plain(s, name, 24, 1, 24, 80, "w", "hint line")


def about_screen(edition, subtitle, body):
    s = Screen("b")
    s.box(1, 1, 25, 80, "double")
    s.fill(2, 2, 4, 79, " ", "t")
    s.center(2, edition, "T", 2, 79)
    s.center(3, subtitle, "t", 2, 79)
    s.center(4, "from Velmarsh Software", "t", 2, 79)
    s.divider(5, 1, 80)
    for i, (role, text) in enumerate(body):
        s.put(7 + i, 6, text, role)
    s.divider(22, 1, 80)
    s.center(23, "Order it with the Registration Form on the main menu", "d", 2, 79)
    s.center(24, "Hit any key", "k", 2, 79)
    return s


def about_enhanced():
    return about_screen(
        "Zuz Adazuduz Ovizururezi",
        "The Enhanced Edition of the Greyhound Handicapper",
        [
            ("w", "Everything the shareware edition does, and three things it cannot:"),
            ("w", ""),
            ("e", "■ A formula editor"),
            ("w", "    Change any points, multipliers, baselines and thresholds of the"),
            ("w", "    formula set, try them on past races and keep the sets that win."),
            ("w", ""),
            ("e", "■ Saving and loading races"),
            ("w", "    Keep every race you handicap on disk and bring it back later to"),
            ("w", "    check the result, change a dog or rate it with another set."),
            ("w", ""),
            ("e", "■ Printing the rankings"),
            ("w", "    Print the ranked list with both ratings, odds, layoff warnings"),
            ("w", "    and class moves, ready to take to the track."),
        ],
    )


def about_custom():
    return about_screen(
        "Dav Azudar Erederizodi",
        "The Custom Edition of the Greyhound Handicapper",
        [
            ("w", "No two tracks run alike. The distance to the first turn, the boxes"),
            ("w", "that win, how the classes carry and how much a layoff costs all"),
            ("w", "change from one oval to the next."),
            ("w", ""),
            ("e", "■ A formula set made for your own track"),
            ("w", "    Send us the programs and result charts of recent meetings at"),
            ("w", "    the track you play. We study them race by race and tune the"),
            ("w", "    points, multipliers, baselines and thresholds to that track."),
            ("w", ""),
            ("e", "■ Ready to use"),
            ("w", "    Your formula set arrives with the handicapper on disk and is"),
            ("w", "    used for every dog you rate, with no setting up on your part."),
        ],
    )


def check_about(s, name):
    last = max(r for r in range(1, ROWS + 1) if any(ch.isalpha() for ch in s.ch[r - 1]))
    if "Hit any key" not in "".join(s.ch[last - 1]):
        raise SystemExit(f"{name}: the last words on the screen must be \"Hit any key\"")


# The race header form: (row, column, length) of each field, in field order.
RACE_FIELDS = [(9, 21, 34), (11, 21, 8), (11, 41, 2), (13, 16, 56)]

# The dog form: fields 1-26 in field order.
DOG_FIELDS = [
    (2, 50, 29), (4, 7, 1), (4, 19, 2), (4, 38, 5), (4, 49, 5), (4, 60, 5), (4, 71, 5),
    (6, 52, 1), (8, 23, 1), (8, 65, 1), (10, 69, 1), (12, 69, 1),
    (14, 31, 1), (14, 45, 1), (14, 59, 1), (14, 73, 1),
    (16, 18, 1), (16, 39, 1), (16, 52, 8), (16, 77, 1),
    (19, 25, 1), (20, 25, 1), (21, 25, 1), (19, 47, 3), (20, 47, 3), (21, 47, 3),
]


def draw_fields(s, fields):
    for (row, col, length) in fields:
        s.put(row, col, " " * length, "F")


def caption(s, field, text, role="c"):
    """A caption ending one blank before the field's first cell."""
    row, col, _ = field
    s.right(row, col - 2, text, role)


def race_form():
    s = Screen("b")
    s.fill(25, 1, 25, 80, " ", "m")
    s.box(1, 1, 24, 80, "double")
    s.fill(2, 2, 3, 79, " ", "t")
    s.center(2, "START A NEW RACE", "T", 2, 79)
    s.center(3, "Greyhound Handicapper  ·  the facts of the race", "t", 2, 79)
    s.divider(4, 1, 80)
    s.box(7, 4, 15, 77, "single")
    s.put(7, 6, " Race ", "h")
    draw_fields(s, RACE_FIELDS)
    f = RACE_FIELDS
    caption(s, f[0], "Track:")
    caption(s, f[1], "Race Date:")
    s.put(10, 21, "MM/DD/YY", "d")
    caption(s, f[2], "Race No.:")
    s.put(10, 40, "0-99", "d")
    caption(s, f[3], "Comments:")
    # rows 16-21 are where the program asks its questions
    s.divider(21, 1, 80)
    s.center(22, "Type the track, the date and number of the race, and any note to keep.", "d", 2, 79)
    s.center(23, "ENTER or ↓ next field    ↑ previous field    ESC finished", "d", 2, 79)
    return s


def check_race_form(s, name):
    require_fields_clear(s, name, RACE_FIELDS)
    require_plain(s, name, 25, 1, 25, 80, "m", "message row")


def dog_form():
    s = Screen("b")
    s.fill(25, 1, 25, 80, " ", "m")
    s.box(1, 1, 24, 80, "double")
    s.put(1, 4, "╡ DOG DATA ╞", "f")
    s.put(1, 16, " Greyhound Handicapper ", "h")
    draw_fields(s, DOG_FIELDS)
    f = DOG_FIELDS
    s.put(2, 3, "One dog of the race", "d")
    caption(s, f[0], "Box No. and Name:")
    caption(s, f[1], "Sex:")
    caption(s, f[2], "Weight:")
    s.put(3, 26, "Times at this distance, most recent race first:", "d")
    caption(s, f[3], "Times  1st:")
    caption(s, f[4], "2nd:")
    caption(s, f[5], "3rd:")
    caption(s, f[6], "4th:")
    caption(s, f[7], "Highest Class This Dog Has Raced:")
    s.center(7, "Classes:  1 AA   2 A   3 B   4 C   5 D   6 E   7 Maiden", "d", 2, 79)
    caption(s, f[8], "Class of This Race:")
    caption(s, f[9], "Starting Box:")
    caption(s, f[10], "Times INSIDE or RAIL in program comments, last 6 races:")
    caption(s, f[11], "Times OUTSIDE or WIDE in program comments, last 6 races:")
    caption(s, f[12], "Turn Positions  Last:")
    caption(s, f[13], "2nd:")
    caption(s, f[14], "3rd:")
    caption(s, f[15], "4th:")
    caption(s, f[16], "Beaten Fav.:")
    caption(s, f[17], "Top Kennel:")
    caption(s, f[18], "Last Race:")
    caption(s, f[19], "Shipper:")
    # the custom variables: the program prints their names on rows 19-21
    s.put(17, 1, "╟" + "─" * 50 + "┬" + "─" * 27 + "╢", "f")
    s.put(17, 4, " Custom Factors ", "h")
    s.right(18, 25, "Yes/No", "d")
    s.right(18, 49, "Number", "d")
    # the field help: rows 18-21, columns 53-79
    s.put(17, 60, " Field Help ", "h")
    for r in range(18, 22):
        s.put(r, 52, "│", "f")
    s.put(22, 52, "└" + "─" * 27 + "╢", "f")
    s.put(23, 3, "ENTER or ↓ next field   ↑ previous field   ESC finished with this dog", "d")
    return s


def check_dog_form(s, name):
    require_fields_clear(s, name, DOG_FIELDS)
    require_plain(s, name, 18, 53, 21, 79, "b", "field help")
    for r in (19, 20, 21):
        require_plain(s, name, r, 3, r, 23, "b", "custom yes/no names")
        require_plain(s, name, r, 28, r, 45, "b", "custom number names")
    require_plain(s, name, 25, 1, 25, 80, "m", "message row")


# name, what it is, drawing, check, palette
SCREENS = [
    ("grlibmm", "menu background, monochrome", menu_screen, check_menu, MONO),
    ("grlibmc", "menu background, colour", menu_screen, check_menu, COLOUR),
    ("grlibhm", "eight-item menu background, monochrome", eight_item_menu_screen, check_eight_item_menu, MONO),
    ("grlibhc", "eight-item menu background, colour", eight_item_menu_screen, check_eight_item_menu, COLOUR),
    ("whyreg", "closing screen", whyreg_screen, check_whyreg, SHARED),
    ("BACKGRD", "catalog viewer background", backgrd_screen, check_backgrd, SHARED),
    ("ABOUTEM", "enhanced edition, monochrome", about_enhanced, check_about, MONO),
    ("ABOUTEC", "enhanced edition, colour", about_enhanced, check_about, COLOUR),
    ("ABOUTCM", "custom edition, monochrome", about_custom, check_about, MONO),
    ("ABOUTCC", "custom edition, colour", about_custom, check_about, COLOUR),
    ("RCDATEM", "race header form, monochrome", race_form, check_race_form, MONO),
    ("RCDATEC", "race header form, colour", race_form, check_race_form, COLOUR),
    ("DGDATAM3", "dog form, monochrome", dog_form, check_dog_form, MONO),
    ("DGDATAC3", "dog form, colour", dog_form, check_dog_form, COLOUR),
]


def render(name, what, scr, palette):
    lines = [
        f"# {name}: {what}.",
        "# Made by tools/make-screens.py; change the script and run it again.",
        "TEXT",
    ]
    for r in range(ROWS):
        row = "".join(scr.ch[r])
        for c, ch in enumerate(row):
            if cp437_code(ch) is None:
                raise SystemExit(f"{name}: {r + 1},{c + 1}: {ch!r} is not in code page 437")
        lines.append(row)
    lines.append("ATTR")
    used = []
    for r in range(ROWS):
        for letter in scr.role[r]:
            if letter not in palette:
                raise SystemExit(f"{name}: role {letter!r} has no colour")
            if letter not in used:
                used.append(letter)
        lines.append("".join(scr.role[r]))
    lines.append("LEGEND")
    for letter in palette:
        if letter in used:
            lines.append(f"{letter}={palette[letter]:02X}")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "grlib")
    os.makedirs(out, exist_ok=True)
    for name, what, draw, check, palette in SCREENS:
        scr = draw()
        check(scr, name)
        with open(os.path.join(out, name + ".scr"), "w", encoding="utf-8", newline="\n") as f:
            f.write(render(name, what, scr, palette))
    print(f"{len(SCREENS)} screens written to {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
