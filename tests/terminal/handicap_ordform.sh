#!/bin/bash
# handicap in a real terminal (tmux, 80x25) starts the order program: with
# the demonstration race loaded, "Registration Form" hands the terminal to
# ordform; leaving it brings back the main menu, redrawn, with the race
# still in memory.  Then quit; the terminal is as it was.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap ordform

# The working folder of `make run`, copied so the test leaves it as it was.
copy_run_folder "$WORK"
rm -f "$WORK/cap.cfg" "$WORK/LPT1.PRN"

start_shell "$WORK"
run "stty -g > stty.before; '$BUILD/handicap'; echo EXIT=\$?; stty -g > stty.after"

wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu "Current Race: None"

keys 1
wait_for "HANDICAPPING MENU"
keys 4
wait_for "Demo Race Loaded. Strike Any Key."
keys Space
wait_for "Number of Dogs: 8"
keys 5
wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu-with-demo "Current Race: Test Race - Your Track 8/23/93 No. 5"

keys 6
wait_for "Velmarsh Software Registration Form"
shot order-form "Name:" "Kestrel 2.0" "Card Parlor" "Total Registration Fee:"
if grep -qF "THE MAIN HANDICAPPER MENU" <<<"$LAST"; then fail "the main menu shows through the order form"; fi

keys Escape
wait_for "Is This Correct? (Y/N)"
shot order-correct
keys n
wait_for "Fix It Now? (Y/N)"
shot order-fix
keys n
wait_for "Exit From Registration Form? (Y/N)"
shot order-exit
keys y

# Back in handicap: the whole main menu drawn again, the race kept.
wait_for "THE MAIN HANDICAPPER MENU"
wait_for "Number of Dogs: 8"
shot main-menu-redrawn " 1  Handicap a Race" " 7  Quit the Program" \
    "Current Race: Test Race - Your Track 8/23/93 No. 5"
for leftover in "Registration Form?" "Velmarsh Software Registration Form" "Card No:"; do
    if grep -qF -- "$leftover" <<<"$LAST"; then fail "order form left on the main menu: \"$leftover\""; fi
done

# The menu still answers keys.
keys 7
wait_for "Do You Want to Quit? (Y/N)"
keys y
wait_for "EXIT=0"
expect_prompt
shot after-exit
[ -f "$WORK/stty.after" ] || fail "no terminal settings after the program"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings changed"
[ "$(T display-message -p -t main '#{cursor_flag}')" = "1" ] || fail "the cursor is hidden after the program"
[ ! -e "$WORK/LPT1.PRN" ] || fail "something was printed"

echo "PASS: $NAME ($STEP screens in $CAPS)"
