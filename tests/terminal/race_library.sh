#!/usr/bin/env bash
# The race library through the real handicapper in a terminal, under
# TERM=tmux-256color and xterm-256color: a race of two dogs typed, saved,
# its rankings printed to an LPT1 file (the same card racecard prints), the
# program quit and started again, the race loaded (the same rankings); then a
# dog typed, the program ended by SIGHUP, started again: the race is back.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard
HANDICAP=$BUILD/handicap

# One dog typed into a fresh dog form and added; $2 answers "Handicap Another Dog?".
type_dog() {
  wait_new_dog_form
  type_text "$1"
  keys Enter
  type_text "M62305034120"
  type_text "2315YN"
  keys Escape
  answer "Are You Finished Handicapping This Dog? (Y/N)" Y
  answer "Is This Information Correct? (Y/N)" Y
  answer "Add This Dog to the list? (Y/N)" Y
  answer "   Handicap Another Dog? (Y/N)   " "$2"
}

# The handicapper started in DIR under TERM; its process number in $WORK/pid.
start_handicap() {
  local dir=$1 type=$2
  rm -f "$WORK/rc" "$WORK/pid"
  run "cd '$dir' && LPT1='$dir/lpt1.txt' TERM=$type bash -c 'echo \$\$ > \"$WORK/pid\"; exec \"$HANDICAP\"'; echo \$? > '$WORK/rc'"
  # The menu, or a race taken back with its notice over the status lines.
  local i
  for ((i = 0; i < 100; i++)); do
    LAST=$(capture)
    grep -qF -e "THE MAIN HANDICAPPER MENU" -e "Taken Back from a Working File:" <<<"$LAST" && return 0
    sleep 0.1
  done
  fail "the handicapper did not start"
}

quit_handicap() {
  keys 7
  answer "Do You Want to Quit? (Y/N)" Y
  wait_file "$WORK/rc" 10 || fail "the handicapper did not end"
  [ "$(cat "$WORK/rc")" = 0 ] || fail "the handicapper ended with status $(cat "$WORK/rc")"
  expect_prompt
}

start_shell "$WORK"
for TYPE in tmux-256color xterm-256color; do
  DIR="$WORK/$TYPE"
  mkdir -p "$DIR"
  cp -R "$SRC/data/." "$DIR/"

  # A race of two dogs.
  start_handicap "$DIR" "$TYPE"
  keys 1
  wait_for "HANDICAPPING MENU"
  keys 1
  wait_for "10/31/93"
  type_text "TRACK ONE"
  keys Enter Enter
  type_text "5"
  keys Escape
  answer "Is This Information Correct? (Y/N)" Y
  answer "Begin Handicapping This Race? (Y/N)" Y
  type_dog "1 ALPHA" Y
  type_dog "2 BRAVO" N
  wait_for "Dog Rankings for TRACK ONE 10/31/93 No. 5"
  shot "$TYPE-rankings"
  RANKS=$(capture | sed -n '6,7p')
  grep -qF "1 ALPHA" <<<"$RANKS" || fail "no ALPHA in the rankings"

  # Save it under the proposed name, then print the rankings.
  keys Escape
  wait_for "HANDICAPPING MENU"
  keys 5
  wait_for "RACE LIBRARY"
  shot "$TYPE-library-menu" " 1  Save This Race" " 5  Import a Race Card" " 6  Import Run History" " 7  Handicapping Menu"
  keys 1
  wait_for "SAVE THIS RACE"
  shot "$TYPE-save-name" "T931031E.RA2"
  keys Enter
  wait_for "Race Saved as T931031E.RA2. Strike Any Key."
  keys Space
  wait_for "Current Race: 10/31/93 5 TRACK ONE"
  [ -s "$DIR/T931031E.RA2" ] || fail "no T931031E.RA2 written"
  keys 3
  wait_for "Rankings Printed. Strike Any Key."
  shot "$TYPE-printed"
  keys Space
  wait_for "RACE LIBRARY"
  # The printed card begins with racecard's output (with the fair columns) for the saved file.
  (cd "$DIR" && "$BUILD/racecard" --fair --stored T931031E.RA2) >"$WORK/card.txt" || fail "racecard failed"
  tr -d '\r\f' <"$DIR/lpt1.txt" >"$WORK/printed.txt"
  head -n "$(wc -l <"$WORK/card.txt")" "$WORK/printed.txt" | cmp -s - "$WORK/card.txt" ||
    fail "the printed rankings are not racecard's card: $(diff "$WORK/card.txt" "$WORK/printed.txt")"
  grep -qF "Formula Set: " "$WORK/printed.txt" || fail "the printout has no formula stamp"
  grep -qF "Printed: " "$WORK/printed.txt" || fail "the printout has no time"
  [ "$(tail -c 1 "$DIR/lpt1.txt" | od -An -tx1 | tr -d ' ')" = 0c ] || fail "the job does not end with a form feed"

  # Quit with the race saved: no working file is left.
  keys 7
  wait_for "HANDICAPPING MENU"
  keys 8
  wait_for "THE MAIN HANDICAPPER MENU"
  quit_handicap
  ls "$DIR" "$DIR/.handicap" 2>/dev/null | grep -q '^WORK.*\.WRK$' && fail "a clean quit left a working file"

  # Start again and load the race: the same rankings.
  start_handicap "$DIR" "$TYPE"
  keys 1
  wait_for "HANDICAPPING MENU"
  keys 5
  wait_for "RACE LIBRARY"
  keys 2
  wait_for "Load a Saved Race"
  shot "$TYPE-load-list" "T931031E.RA2" "TRACK ONE" "Y930823E.RA2"
  expect_row 6 "10/31/93    5  TRACK ONE"
  keys Enter
  wait_for "Race Loaded. Strike Any Key."
  keys Space
  # The load ends on the race's rankings.
  wait_for "Dog Rankings for TRACK ONE 10/31/93 No. 5"
  [ "$(capture | sed -n '6,7p')" = "$RANKS" ] || fail "the loaded race ranks otherwise: $(capture | sed -n '6,7p')"
  shot "$TYPE-rankings-loaded"

  # A third dog typed, then the terminal's hangup: the race is back at the next start.
  keys Escape
  wait_for "HANDICAPPING MENU"
  keys 2
  type_dog "3 CHARLIE" N
  wait_for "3 CHARLIE"
  kill -HUP "$(cat "$WORK/pid")"
  wait_file "$WORK/rc" 10 || fail "SIGHUP did not end the handicapper"
  expect_prompt
  ls "$DIR/.handicap" | grep -q '^WORK.*\.WRK$' || fail "no working file after SIGHUP"
  start_handicap "$DIR" "$TYPE"
  wait_for "Taken Back from a Working File:"
  # Loaded from T931031E.RA2, then changed: it comes back under its file's name.
  shot "$TYPE-restored-notice" "10/31/93 5 TRACK ONE, T931031E.RA2." "Hit Any Key."
  keys Space
  wait_gone "Taken Back from a Working File:" || fail "$TYPE: the notice of the race taken back stays"
  wait_for "Number of Dogs: 3"
  shot "$TYPE-restored" "Current Race: 10/31/93 5 TRACK ONE"
  keys 1
  wait_for "HANDICAPPING MENU"
  keys 3
  wait_for "3 CHARLIE"
  shot "$TYPE-rankings-restored" "1 ALPHA" "2 BRAVO"
  keys Escape
  wait_for "HANDICAPPING MENU"
  keys 8
  wait_for "THE MAIN HANDICAPPER MENU"
  quit_handicap
  # The race taken back is in no file as it is: quitting keeps it for the next start.
  ls "$DIR/.handicap" | grep -q '^WORK.*\.WRK$' || fail "quitting with an unsaved race dropped its working file"
  start_handicap "$DIR" "$TYPE"
  wait_for "Taken Back from a Working File:"
  keys Space
  wait_gone "Taken Back from a Working File:" || fail "$TYPE: the notice of the race taken back stays"
  wait_for "Number of Dogs: 3"
  quit_handicap
done
echo "ok"
