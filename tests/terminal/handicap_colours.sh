#!/bin/bash
# The colours of handicap in a real terminal (tmux, 80x25), read back cell
# by cell: the main menu with its highlight, the Y/N prompt window with its
# frame and shadow, the race header form with its fields and a field
# message on row 25, a notice, and the rankings list with its highlight bar.
# Three runs: a colour monitor (cap.cfg C), a monochrome one (M), and the
# colour monitor on a terminal of 8 colours, where bright foregrounds are
# bold.  Colours are the PC's 16 text colours; the attribute's background
# has 8 colours because blinking is on (bit 7 blinks).
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap
command -v python3 >/dev/null || fail "python3 is needed to read the cells"

# The reader itself first: the terminal's colour numbers, bold, reverse, blink.
python3 "$CELLS" selftest || fail "cells.py does not read colours right"

# Column where a centred text starts.
centre() { echo $(((80 - ${#1}) / 2)); }

# Start handicap in a fresh copy of the working folder with the given
# cap.cfg line; extra words go before the command (TERM=...).
start_handicap() {
    local mode=$1
    shift
    local dir="$WORK/$mode-$STEP"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/LPT1.PRN"
    printf '%s\r\n' "$mode" >"$dir/cap.cfg"
    run "cd '$dir' && $* '$BUILD/handicap'; echo EXIT=\$?"
    wait_for "THE MAIN HANDICAPPER MENU"
    wait_for "Number of Dogs: 0"
}

quit_handicap() {
    keys 7
    answer "Do You Want to Quit? (Y/N)" Y
    wait_for "EXIT=0"
    expect_prompt
}

TITLE="THE MAIN HANDICAPPER MENU"
HINT="Use ARROWS to Select. Hit ENTER to Choose"
ITEMS=("Handicap a Race" "Set Monitor Type" "KVT Catalog" "Zuz Adazuduz Ovizururezi" "Dav Azudar Erederizodi"
    "Registration Form" "Quit the Program")

# The main menu's lines; item $1 highlighted.  Items are 29 columns wide
# from column 24 (the longest item has 24 characters).
menu_checks() {
    local chosen=$1 i line
    echo "5 $(centre "$TITLE") '$TITLE' $FG $BG"
    echo "6 $(centre "$HINT") '$HINT' $FG $BG"
    for i in 1 2 3 4 5 6 7; do
        line=$(printf '%2d  %-25s' "$i" "${ITEMS[i - 1]}")
        if [ "$i" = "$chosen" ]; then
            echo "$((7 + i)) 24 '$line' $HI_FG $HI_BG steady"
        else
            echo "$((7 + i)) 24 '$line' $FG $BG steady"
        fi
    done
    echo "17 31 'Current Race: None' $FG $BG"
    echo "18 31 'Number of Dogs: 0' $FG $BG"
}

# The main menu, the highlight moved, the Quit prompt over it and the menu
# back after N.  The prompt asked on row 10 is 30 columns wide from column
# 27: the frame blinks (the prompt colour has bit 7 set), the text does not;
# its shadow keeps the characters under it.
menu_and_prompt() {
    local label=$1 first second
    shot_cells "$label-main-menu" < <(menu_checks 1)
    first=$SHOT
    FIRST_MENU=$SHOT
    keys Down
    shot_cells "$label-main-menu-down" < <(menu_checks 2)
    second=$SHOT

    keys 7
    wait_for "Do You Want to Quit? (Y/N)"
    shot_cells "$label-quit-prompt" --ref "$second" <<EOF
10 27 '┌────────────────────────────┐' $PR_FG $PR_BG blink
11 27 '│ ' $PR_FG $PR_BG blink
11 29 'Do You Want to Quit? (Y/N)' $PR_FG $PR_BG steady
11 55 ' │' $PR_FG $PR_BG blink
12 27 '└────────────────────────────┘' $PR_FG $PR_BG blink
# the shadow: two columns on the right below the top row, the row below
11 57 @2 $SH_BLANK_FG $SH_BG steady
12 57 @2 $SH_BLANK_FG $SH_BG steady
13 29 @30 $SH_FG $SH_BG steady
# and nothing beyond it
10 57 @2 = =
13 27 @2 = =
11 59 @1 = =
14 29 @30 = =
9 27 @32 = =
EOF
    keys n
    wait_for "$TITLE"
    shot_cells "$label-prompt-gone" --ref "$first" <<EOF
$(menu_checks 1)
10 1 @80 = =
11 1 @80 = =
12 1 @80 = =
13 1 @80 = =
EOF
}

# The demonstration race loaded and its rankings: a window of 8 dogs from
# row 3 (title bar on row 4, separator on row 5, dogs on rows 6-13) over a
# screen cleared in prompt_bg on prompt_fg; the bar is the reverse of the
# list colour across the interior, the scroll indicator in the frame.
rankings() {
    local label=$1 notice="Demo Race Loaded. Strike Any Key." line
    local HINT1="Use Cursor, PgUP, PgDn, Home and End to Move Highlight."
    local HINT2="Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 4
    wait_for "$notice"
    # The notice: black on light grey, a frame of blanks, the text centred.
    shot_cells "$label-demo-notice" <<EOF
12 20 *37 0 7 steady
13 20 '  $notice  ' 0 7 steady
14 20 *37 0 7 steady
EOF
    keys Space
    wait_for "Number of Dogs: 8"
    keys 3
    wait_for "Dog Rankings for "
    line=$(printf '│%-78s│' "   DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH")
    shot_cells "$label-rankings" <<EOF
1 1 *80 $SC_FG $SC_BG
2 1 *80 $SC_FG $SC_BG
3 1 '┌$(printf '─%.0s' {1..78})┐' $LI_FG $LI_BG steady
4 1 '$line' $LI_FG $LI_BG steady
5 1 '├$(printf '─%.0s' {1..78})┤' $LI_FG $LI_BG steady
6 1 '│' $LI_FG $LI_BG
6 2 '»' $BAR_FG $BAR_BG steady
6 3 *77 $BAR_FG $BAR_BG steady
6 80 '↓' $LI_FG $LI_BG
$(for r in 7 8 9 10 11 12 13; do echo "$r 1 '│ ' $LI_FG $LI_BG steady"; echo "$r 3 *77 $LI_FG $LI_BG steady"; echo "$r 80 '│' $LI_FG $LI_BG"; done)
14 1 '└$(printf '─%.0s' {1..78})┘' $LI_FG $LI_BG steady
$(for r in 15 16 17 18 19 20 21 22 25; do echo "$r 1 *80 $SC_FG $SC_BG"; done)
23 1 *80 $SC_FG $SC_BG
23 $(centre "$HINT1") '$HINT1' $SC_FG $SC_BG
24 1 *80 $SC_FG $SC_BG
24 $(centre "$HINT2") '$HINT2' $SC_FG $SC_BG
EOF
    keys Down
    shot_cells "$label-rankings-down" <<EOF
6 1 '│ ' $LI_FG $LI_BG steady
6 3 *77 $LI_FG $LI_BG steady
6 80 '│' $LI_FG $LI_BG
7 2 '»' $BAR_FG $BAR_BG steady
7 3 *77 $BAR_FG $BAR_BG steady
7 80 '↕' $LI_FG $LI_BG
8 2 ' ' $LI_FG $LI_BG
EOF
    keys Escape
    wait_for "HANDICAPPING MENU"
    keys 8
    wait_for "$TITLE"
}

# The race header form: the four fields in black on light grey, row 25
# cleared in light grey on black; a bad month leaves its message there in
# black on light grey; the empty track's message is bright white on black.
race_form() {
    local label=$1 month="Invalid MONTH in date entered. Please re-enter."
    local track="You Must Enter a Track Name. Strike Any Key to Continue."
    local correct="Is This Information Correct? (Y/N)"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 1
    wait_for "10/31/93"
    shot_cells "$label-race-form" <<EOF
9 21 '$(printf '%34s' '')' 0 7 steady
11 21 '10/31/93' 0 7 steady
11 41 ' 1' 0 7 steady
13 16 '$(printf '%56s' '')' 0 7 steady
25 1 *78 7 0
EOF
    keys Enter
    type_text "130193"
    wait_for "$month"
    shot_cells "$label-bad-month" <<EOF
11 21 '13/01/93' 0 7 steady
25 1 '$(printf '%16s' '')' 7 0
25 17 '$month' 0 7 steady
25 64 '$(printf '%15s' '')' 7 0
EOF
    # The next key clears row 25; the date typed again is good.
    type_text "103193"
    wait_gone "$month" || fail "the month message stayed"
    shot_cells "$label-date-fixed" <<EOF
11 21 '10/31/93' 0 7 steady
25 1 '$(printf '%79s' '')' 7 0
EOF
    keys Escape
    wait_for "$track"
    shot_cells "$label-no-track" <<EOF
25 1 *78 $FG 0
25 $(centre "$track") '$track' $FG 0 steady
EOF
    keys Space
    wait_gone "$track" || fail "the track message stayed"
    type_text "TRACK ONE"
    keys Escape
    wait_for "$correct"
    shot_cells "$label-race-correct" <<EOF
9 21 '$(printf '%-34s' 'TRACK ONE')' 0 7 steady
15 23 '┌$(printf '─%.0s' {1..36})┐' $PR_FG $PR_BG blink
16 25 '$correct' $PR_FG $PR_BG steady
17 23 '└$(printf '─%.0s' {1..36})┘' $PR_FG $PR_BG blink
16 61 *2 $SH_FG $SH_BG
17 61 *2 $SH_FG $SH_BG
18 25 *38 $SH_FG $SH_BG
25 1 *78 $FG 0
EOF
    keys Y
    answer "Begin Handicapping This Race? (Y/N)" N
    wait_for "HANDICAPPING MENU"
    keys 8
    wait_for "$TITLE"
}

start_shell "$WORK"

# A colour monitor: white on blue, prompts blue on light grey, a dark grey
# shadow, the list bright white on blue with a blue on light grey bar.
FG=15 BG=1 HI_FG=1 HI_BG=7 PR_FG=1 PR_BG=7 SH_FG=8 SH_BG=0 SH_BLANK_FG=8
SC_FG=15 SC_BG=1 LI_FG=15 LI_BG=1 BAR_FG=1 BAR_BG=7
start_handicap C
menu_and_prompt colour
race_form colour
rankings colour
quit_handicap

# A monochrome monitor: white on black, prompts black on light grey, a
# light grey shadow, the list bright white on black with a black on light
# grey bar.
FG=15 BG=0 HI_FG=0 HI_BG=7 PR_FG=0 PR_BG=7 SH_FG=7 SH_BG=0 SH_BLANK_FG=7
SC_FG=15 SC_BG=0 LI_FG=15 LI_BG=0 BAR_FG=0 BAR_BG=7
start_handicap M
menu_and_prompt mono
rankings mono
quit_handicap

# A colour monitor on a terminal of 8 colours: the same colours, the
# bright ones in bold.
FG=15 BG=1 HI_FG=1 HI_BG=7 PR_FG=1 PR_BG=7 SH_FG=8 SH_BG=0
# The shadow's right columns are blanks: bold (the brightness of their dark
# grey) has nothing to show on them, so only their background counts.
SH_BLANK_FG=-
start_handicap C TERM=screen
menu_and_prompt eight
# The terminal really had 8 colours: bold, and no colour numbers of the bright half.
grep -qF $'\e[1m' "$FIRST_MENU" || fail "no bold on the terminal of 8 colours"
if grep -qE $'\e\\[(9[0-7]|10[0-7]|[34]8;5;)' "$FIRST_MENU"; then fail "bright colour numbers on a terminal of 8 colours"; fi
quit_handicap

echo "PASS: $NAME ($STEP screens in $CAPS)"
