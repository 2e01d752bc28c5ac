#!/bin/bash
# handicap in a real terminal (tmux, 80x25): main menu -> handicapping menu ->
# Load Demo Race -> View/Update Entries -> ESC -> Main Menu -> Quit -> Y.
# Every screen on the way is captured and checked; afterwards the shell
# prompt is back, the terminal settings are as before, the cursor shows and
# the closing image is still on the screen.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap

# The working folder of `make run`, copied so the test leaves it as it was.
copy_run_folder "$WORK"
rm -f "$WORK/cap.cfg" "$WORK/LPT1.PRN"

start_shell "$WORK"
run "stty -g > stty.before; '$BUILD/handicap'; echo EXIT=\$?; stty -g > stty.after"

wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu "Use ARROWS to Select. Hit ENTER to Choose" " 1  Handicap a Race" " 2  Set Monitor Type" \
    " 3  KVT Catalog" " 4  Zuz Adazuduz Ovizururezi" " 5  Dav Azudar Erederizodi" " 6  Registration Form" \
    " 7  Quit the Program" "Current Race: None" "Number of Dogs: 0"
[ "$(tr -d '\r' <"$WORK/cap.cfg")" = "M" ] || fail "cap.cfg does not hold M"

keys 1
wait_for "HANDICAPPING MENU"
shot handicapping-menu " 1  Start a New Race" " 2  Add A Dog" " 3  View/Update Entries" " 4  Load Demo Race" \
    " 5  Race Library" " 6  Results and Record" " 7  Formula Sets" " 8  Main Menu" "Current Race: None"

keys 4
wait_for "Demo Race Loaded. Strike Any Key."
shot demo-loaded

keys Space
wait_for "Current Race: Test Race - Your Track 8/23/93 No. 5"
shot demo-in-menu "HANDICAPPING MENU" "Number of Dogs: 8"

keys 3
wait_for "Dog Rankings for "
shot rankings "DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH" \
    "Use Cursor, PgUP, PgDn, Home and End to Move Highlight." \
    "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."
dogs=$(grep -cE '[0-9]+-[ 0-9]+[0-9] *[x ] [MF] ' <<<"$LAST")
[ "$dogs" -eq 8 ] || fail "rankings: $dogs dog lines, not 8"

keys Escape
wait_for "HANDICAPPING MENU" 5
shot back-to-handicapping "Number of Dogs: 8"

keys 8
wait_for "THE MAIN HANDICAPPER MENU"
shot back-to-main "Current Race: Test Race - Your Track 8/23/93 No. 5"

keys 7
wait_for "Do You Want to Quit? (Y/N)"
shot quit-question

keys Y
wait_for "EXIT=0"
expect_prompt
shot after-exit

# The terminal is as it was: same settings, cursor shown.
[ -f "$WORK/stty.after" ] || fail "no terminal settings after the program"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
[ "$(T display-message -p -t main '#{cursor_flag}')" = "1" ] || fail "the cursor is hidden after the program"

# The closing image is still there: every row of it above row 24 (where the
# cursor was left) is on the screen.
image=$(find "$WORK/grlib" -maxdepth 1 -iname 'whyreg.scr' | head -1)
[ -n "$image" ] || fail "no closing image whyreg in the screen library"
rows=$(awk 'started == 0 && $0 == "TEXT" { started = 1; next } started == 1 { print; if (++n == 23) exit }' "$image" |
    sed 's/[[:space:]]*$//')
shown=0
while IFS= read -r row; do
    [ -z "$row" ] && continue
    grep -qxF -- "$row" <<<"$LAST" || fail "closing image row not on the screen: \"$row\""
    shown=$((shown + 1))
done <<<"$rows"
[ "$shown" -gt 0 ] || fail "the closing image has no text rows to compare"
# The cursor was left on row 24: the shell's next output follows row 23.
row23=$(sed -n 23p <<<"$rows")
if [ -n "$row23" ]; then
    before_exit=$(grep -B1 -xF "EXIT=0" <<<"$LAST" | head -1)
    [ "$before_exit" = "$row23" ] || fail "the program did not end on row 24: \"$before_exit\" precedes EXIT=0"
fi

echo "PASS: $NAME ($STEP screens in $CAPS)"
