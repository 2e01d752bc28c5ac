#!/bin/bash
# Typing and naming in the real handicapper (tmux, 80x25), under
# xterm-256color and xterm: a race date typed with its slashes at once, a
# dog's time typed with its point after a full integer part (29.5 stays
# 29.50), the Kelly fraction typed as 0.25, the built-in set named
# "(built-in)" on the Formula Sets menu, and the forecasts of a race of
# ten dogs (boxes 1 and 2 twice) naming each runner once.
# Arguments: BUILD_DIR SOURCE_DIR [TERMINAL_TYPE].
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap
command -v python3 >/dev/null || fail "python3 is needed to write the race of ten dogs"

terminal_types tmux-256color xterm-256color xterm

# The demonstration race with a copy of dog 1 ("Velvet Lady") and of dog 2
# ("Dixie Lad") after its eight: 29 lines a dog, the count on line 5.
ten_dogs() {
    python3 - "$1/Y930823E.RA2" "$1/TENDOGS.RA2" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
head, dogs, rest = lines[:5], lines[5:5 + 8 * 29], lines[5 + 8 * 29:]
extra = []
for dog, name in ((0, b'"Velvet Lady"'), (1, b'"Dixie Lad"')):
    block = dogs[dog * 29:(dog + 1) * 29]
    extra += [name] + block[1:]
head[4] = b" 10 "
open(sys.argv[2], "wb").write(b"\r\n".join(head + dogs + extra + rest))
PY
}


for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/formula.cfg" "$dir/LPT1.PRN" "$dir/stakes.cfg"
    ten_dogs "$dir"

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 7
    wait_for "FORMULA SETS"
    shot "$TYPE-formula-menu" "Active Set: (built-in)"
    grep -qF "SHARWARE" <<<"$LAST" && fail "$TYPE: the built-in set is named by its file"
    keys 6
    wait_for "HANDICAPPING MENU"

    # The race date typed at once with its slashes: every key is taken.
    keys 1
    wait_for "START A NEW RACE"
    type_text "SUNSET"
    keys Enter
    type_text "12/24/24"
    keys Escape
    wait_for "Is This Information Correct? (Y/N)"
    shot "$TYPE-race-date" "Race Date: 12/24/24"
    keys Y
    answer "Begin Handicapping This Race? (Y/N)" Y

    # The time typed with its point after the integer part filled.
    wait_for "Box No. and Name:"
    type_text "1 FAST ONE"
    keys Enter Enter
    type_text "6529.5"
    keys Enter
    wait_for "1st: 29.50"
    shot "$TYPE-time" "Weight: 65" "1st: 29.50" "Highest Class This Dog Has Raced: 1"
    keys Escape
    answer "Are You Finished Handicapping This Dog? (Y/N)" Y
    answer "Is This Information Correct? (Y/N)" Y
    answer "Add This Dog to the list? (Y/N)" Y
    answer "Handicap Another Dog? (Y/N)" N
    wait_for "Dog Rankings for SUNSET 12/24/24"
    keys Escape
    wait_for "HANDICAPPING MENU"

    # The Kelly fraction typed as 0.5 (the default is 0.250).
    keys 6
    wait_for "RESULTS AND RECORD"
    keys 5
    wait_for "Stake Settings"
    keys Enter
    type_text "0.5"
    wait_for "Kelly fraction (above 0, at most 1)       0.500"
    shot "$TYPE-kelly" "Cap of each stake (share of the bank)     0.050"
    keys Escape
    answer "Save the stake settings to stakes.cfg? (Y/N)" N
    wait_for "RESULTS AND RECORD"
    keys 7
    wait_for "HANDICAPPING MENU"

    # The forecasts of ten dogs: the two of box 1 by their initials.
    keys 5
    wait_for "RACE LIBRARY"
    keys 2
    wait_for "TENDOGS.RA2"
    keys Enter
    answer "Do you want to load the Saved Race Now? (Y/N)" Y
    wait_for "Race Loaded. Strike Any Key."
    keys Space
    wait_for "Dog Rankings for Sunset Downs"
    keys Escape
    wait_for "HANDICAPPING MENU"
    keys 6
    wait_for "RESULTS AND RECORD"
    keys 4
    wait_for "Forecasts and Tricasts for Sunset Downs 08/23/93 No. 5"
    shot "$TYPE-forecasts" "Bx Dog Name      Win% Top2% Top3%" "Fcast       %   Fair Tricast       %   Fair" \
        "1VR-1VL   2.9  34.02 1VR-1VL-8   0.5 192.18" "8-1VR     2.5  40.79 1VR-1VL-5   0.5 202.44"
    # Each bet names its runners once: no label of a lone box 1 or 2, no runner twice.
    python3 - "$LAST" <<'PY' || fail "$TYPE: a forecast or tricast names a runner ambiguously"
import re, sys
bets = [b for r in sys.argv[1].split("\n")[5:15] for b in re.findall(r"[0-9][A-Z0-9-]*-[0-9A-Z-]+", r.split("\u2502\u2502")[-1])]
if len(bets) != 20 or len(set(bets)) != 20: sys.exit(1)
for b in bets:
    runners = b.split("-")
    if len(set(runners)) != len(runners) or "1" in runners or "2" in runners: sys.exit(1)
PY
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 7
    quit_from_handicapping_menu
done
exit 0
