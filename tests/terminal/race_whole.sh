#!/usr/bin/env bash
# A whole race typed through the real handicapper in a terminal: a new race,
# three dogs, the rankings, one dog changed and one deleted, the rankings
# printed with the print-screen key (F12) to LPT1, and the program quit.
# Every screen on the way is captured (kept under BUILD_DIR/terminal-
# captures/race_whole for review) and checked; the terminal must be as it was.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap
HANDICAP=$BUILD/handicap
mkdir -p "$WORK/run"
cp -R "$SRC/data/." "$WORK/run/"
LPT=$WORK/lpt1.txt

start_shell "$WORK"
stty_now "$WORK/stty.before"

run "cd '$WORK/run' && LPT1='$LPT' '$HANDICAP'; echo \$? > '$WORK/rc'"
wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu
keys 1
wait_for "HANDICAPPING MENU"
shot handicapping-menu

# The race header: no race in memory, so no warning comes first.
keys 1
wait_for "10/31/93"
shot race-form
expect_row 11 "10/31/93"
type_text "TRACK ONE"
keys Enter Enter
type_text "5"
keys Escape
wait_for "Is This Information Correct? (Y/N)"
shot race-correct
expect_row 16 "Is This Information Correct? (Y/N)"
expect_row 9 "TRACK ONE"
keys Y
answer "Begin Handicapping This Race? (Y/N)" Y

# Dog 1: the worked dog of the rating, 124-116.
wait_new_dog_form
shot dog-form-new
expect_row 4 "30.00"
expect_row 16 "10/01/93"
expect_row 19 "NOT USED"
type_text "1 ALPHA"
keys Enter
type_text "M62305034120"
type_text "2315YN"
wait_for "Enter the date of the dog's"
shot dog-form-alpha
expect_row 2 "1 ALPHA"
expect_row 4 "30.50"
keys Escape
answer "Are You Finished Handicapping This Dog? (Y/N)" Y
answer "Is This Information Correct? (Y/N)" Y
wait_for "Add This Dog to the list? (Y/N)"
shot ratings-alpha
expect_row 9 "HANDICAPPER CALUCLATIONS"
expect_row 11 "The Ratings of This Dog Are  124-116"
expect_row 12 "First Rating Includes Sex and Weight Factors."
expect_row 13 "Second Rating Does Not Include Sex and Weight."
expect_row 15 "Add This Dog to the list? (Y/N)"
keys Y
answer "   Handicap Another Dog? (Y/N)   " Y

# Dog 2: the defaults under a name.
wait_new_dog_form
row 2 | grep -q "ALPHA" && fail "the new dog's form kept the previous dog"
type_text "2 BRAVO"
keys Escape
answer "Are You Finished Handicapping This Dog? (Y/N)" Y
answer "Is This Information Correct? (Y/N)" Y
wait_for "The Ratings of This Dog Are  86-84"
shot ratings-bravo
keys Y
answer "   Handicap Another Dog? (Y/N)   " Y

# Dog 3: a bitch of 58 pounds.
wait_new_dog_form
type_text "3 CHARLIE"
keys Enter
type_text "F58"
keys Escape
answer "Are You Finished Handicapping This Dog? (Y/N)" Y
answer "Is This Information Correct? (Y/N)" Y
wait_for "The Ratings of This Dog Are  84-84"
keys Y
answer "   Handicap Another Dog? (Y/N)   " N

# The rankings.
wait_for "Dog Rankings for TRACK ONE 10/31/93 No. 5"
shot rankings
expect_row 4 "DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH"
expect_row 6 " 1 1 ALPHA                       124-116  M 62   D    30*   7-5  Y  N  N"
expect_row 7 " 1 2 BRAVO                        86- 84  M  0   S    30*   5-2  N  N  N"
expect_row 8 " 1 3 CHARLIE                      84- 84  F 58   S    30*   3-1  N  N  N"
expect_row 23 "Use Cursor, PgUP, PgDn, Home and End to Move Highlight."
expect_row 24 "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."

# Change BRAVO: 70 pounds now.
keys Down Enter
wait_for "View/Update Entry"
shot dog-menu-bravo
expect_row 9 "2 BRAVO"
expect_row 12 "Delete Entry"
expect_row 13 "Return to Menu"
keys Enter
wait_for "2 BRAVO"
wait_gone "Dog Rankings for" 10 || fail "the dog form did not replace the rankings"
shot dog-form-bravo
keys Enter Enter
type_text "70"
keys Escape
answer "Are You Finished Handicapping This Dog? (Y/N)" Y
answer "Is This Information Correct? (Y/N)" Y
wait_for "Hit Any Key to Continue"
shot ratings-bravo-changed
expect_row 11 "The Ratings of This Dog Are  92-84"
keys k
wait_for "92- 84  M 70"
shot rankings-changed
expect_row 6 "1 ALPHA"
expect_row 7 " 1 2 BRAVO                        92- 84  M 70   S    30*   5-2  N  N  N"
expect_row 8 "3 CHARLIE"

# Delete CHARLIE.
keys Down Enter
wait_for "View/Update Entry"
expect_row 9 "3 CHARLIE"
keys D
wait_for "Delete 3 CHARLIE (Y/N)"
shot delete-charlie
expect_row 19 "Delete 3 CHARLIE (Y/N)"
keys Y
wait_gone "CHARLIE" 10 || fail "CHARLIE is still listed"
shot rankings-two
expect_row 6 "1 ALPHA"
expect_row 7 "2 BRAVO"
row 8 | grep -qF "└" || fail "the list window does not end after two dogs"

# Print the screen to LPT1.
keys F12
wait_size "$LPT" 2050 10 || fail "F12 printed no whole screen to $LPT"
[ "$(wc -l < "$LPT")" -eq 25 ] || fail "the printed screen has $(wc -l < "$LPT") lines, not 25"
[ "$(head -c 82 "$LPT" | tail -c 2 | od -An -c | tr -d ' ')" = '\r\n' ] || fail "printed rows are not 80 columns with CR LF"
grep -aqF "Dog Rankings for TRACK ONE 10/31/93 No. 5" "$LPT" || fail "the printout lacks the title"
grep -aqF " 1 1 ALPHA                       124-116  M 62   D    30*   7-5  Y  N  N" "$LPT" ||
  fail "the printout lacks ALPHA's line"
grep -aqF " 1 2 BRAVO                        92- 84  M 70   S    30*   5-2  N  N  N" "$LPT" ||
  fail "the printout lacks BRAVO's line"
grep -aqF "CHARLIE" "$LPT" && fail "the printout still shows CHARLIE"
expect_row 6 "1 ALPHA"   # F12 reached no flow: the list is still up

# Back to the menus and quit.
keys Escape
wait_for "HANDICAPPING MENU"
wait_for "Current Race: 10/31/93 5 TRACK ONE"
wait_for "Number of Dogs: 2"
shot handicapping-menu-after
keys 8
wait_for "THE MAIN HANDICAPPER MENU"
keys 7
answer "Do You Want to Quit? (Y/N)" Y
wait_file "$WORK/rc" 10 || fail "the handicapper did not end"
[ "$(cat "$WORK/rc")" = 0 ] || fail "the handicapper ended with status $(cat "$WORK/rc")"
expect_prompt
shot after-quit
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
echo "ok"
