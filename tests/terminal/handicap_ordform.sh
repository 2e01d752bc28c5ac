#!/bin/bash
# handicap in a real terminal (tmux, 80x25) starts the order program: with
# the demonstration race loaded, "Registration Form" hands the terminal to
# ordform; one order is printed through LPT1 to a file; leaving the order
# program brings back the main menu, redrawn, with the race still in
# memory.  Then quit; the terminal is as it was.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap ordform

# The working folder of `make run`, copied so the test leaves it as it was.
copy_run_folder "$WORK"
rm -f "$WORK/cap.cfg" "$WORK/LPT1.PRN"

start_shell "$WORK"
run "stty -g > stty.before; LPT1='$WORK/sheet.prn' '$BUILD/handicap'; echo EXIT=\$?; stty -g > stty.after"

wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu "Current Race: None"

keys 1
wait_for "HANDICAPPING MENU"
keys 4
wait_for "Demo Race Loaded. Strike Any Key."
keys Space
wait_for "Number of Dogs: 8"
keys 8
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
keys y
# Back on the form: a name, and the last product box (Up from the first field).
wait_gone "Fix It Now? (Y/N)"
type_text "JANE DOE"
keys Up
type_text "x"
keys Escape
wait_for "Is This Correct? (Y/N)"
shot order-filled "JANE DOE" "30.00"
keys y
wait_for "Print The Registration Form? (Y/N)"
keys y
wait_for "Be Sure Printer Is On Line."
keys Space
wait_for "Registration Form Printed!"
shot order-printed "Print Another Copy? (Y/N)"
keys n
wait_for "Exit From Registration Form? (Y/N)"
shot order-exit
keys y

# Back in handicap: the whole main menu drawn again, the race kept.
wait_for "THE MAIN HANDICAPPER MENU"
wait_for "Number of Dogs: 8"
[ "$(T display-message -p -t main '#{alternate_on}')" = 1 ] || fail "back from ordform, handicap draws outside the alternate screen"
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
[ ! -e "$WORK/LPT1.PRN" ] || fail "printed to LPT1.PRN instead of the LPT1 setting"
# The one order sheet, in the file the LPT1 setting names, readable by its owner only.
wait_file "$WORK/sheet.prn"
[ "$(stat -c %a "$WORK/sheet.prn")" = 600 ] || fail "the printed sheet is not mode 0600"
grep -qaF "JANE DOE" "$WORK/sheet.prn" || fail "the sheet lacks the name"
grep -qaE 'Card Parlor +\$  30\.00' "$WORK/sheet.prn" || fail "the sheet lacks the product line"
[ "$(grep -caF "Registration Form" "$WORK/sheet.prn")" = 1 ] || fail "not exactly one sheet printed"
[ "$(tail -c 1 "$WORK/sheet.prn" | od -An -tu1 | tr -d ' ')" = 12 ] || fail "the sheet does not end in a form feed"

echo "PASS: $NAME ($STEP screens in $CAPS)"
