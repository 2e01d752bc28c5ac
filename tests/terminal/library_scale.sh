#!/usr/bin/env bash
# The race library over a folder of many race files and long names, through
# the real handicapper in a terminal, under TERM=tmux-256color and
# xterm-256color: a load list of 40,000 files (more than a 16-bit count)
# scrolled to its end and a race loaded from there (the load ends on its
# rankings); a race file whose name has 200 characters, damaged, shown in a
# notice that fits the screen, then deleted after a question that fits too.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap
HANDICAP=$BUILD/handicap

start_shell "$WORK"
terminal_types tmux-256color xterm-256color
for TYPE in "${TYPES[@]}"; do
  DIR="$WORK/$TYPE"
  mkdir -p "$DIR"
  cp -R "$SRC/data/." "$DIR/"
  # 40,000 copies of the demonstration race, dated 1993 (the newest, listed
  # first, is the demonstration race itself: 08/23/93 race 5); the last in
  # the list are the files whose header cannot be read.
  python3 - "$DIR" <<'PY'
import sys
folder = sys.argv[1]
race = open(folder + "/Y930823E.RA2", "rb").read()
for n in range(40000):
    body = race.replace(b"08/23/93", b"01/02/93", 1) if n else race
    open(f"{folder}/R{n:07d}.RA2", "wb").write(body)
open(folder + "/ZZ" + "L" * 194 + ".RA2", "wb").write(b"SUNSET\r\n")
PY
  rm -f "$WORK/rc"
  run "cd '$DIR' && TERM=$TYPE '$HANDICAP'; echo \$? > '$WORK/rc'"
  wait_for "THE MAIN HANDICAPPER MENU"
  keys 1
  wait_for "HANDICAPPING MENU"
  keys 5
  wait_for "RACE LIBRARY"
  keys 2
  wait_for "Load a Saved Race"
  shot "$TYPE-long-list" "Y930823E.RA2" "R0000001.RA2"
  capture | grep -qF "ERROR" && fail "the list of 40,001 files fails: $(capture | grep ERROR)"
  # The end of the list: the damaged file with the long name, then ENTER.
  keys End
  wait_for "-- cannot be read --"
  shot "$TYPE-list-end" "-- cannot be read --" "ZZLLLLLLLLLL"
  keys Enter
  wait_for "Hit Any Key."
  shot "$TYPE-damaged-long-name" "ZZLLL" "LLL.RA2: line 2:" "the file ends early"
  keys Space
  wait_for "Load a Saved Race"
  # One up from the end, a copy of the race: loaded, then its rankings.
  keys Up Enter
  wait_for "Race Loaded. Strike Any Key."
  keys Space
  wait_for "Dog Rankings for"
  shot "$TYPE-rankings" "Velvet Rocket"
  keys Escape
  wait_for "HANDICAPPING MENU"
  # Deleted: the question cut to the screen.
  keys 5
  wait_for "RACE LIBRARY"
  keys 4
  wait_for "Delete a Saved Race"
  keys End Enter
  wait_for "(Y/N)"
  shot "$TYPE-delete-long-name" "Delete ZZLLL" "LLL.RA2? (Y/N)"
  keys y
  wait_for "Delete a Saved Race"
  ls "$DIR" | grep -q '^ZZ' && fail "the file with the long name was not deleted"
  keys Escape
  wait_for "RACE LIBRARY"
  keys 7
  wait_for "HANDICAPPING MENU"
  keys 8
  wait_for "THE MAIN HANDICAPPER MENU"
  keys 7
  answer "Do You Want to Quit? (Y/N)" Y
  wait_file "$WORK/rc" 10 || fail "the handicapper did not end"
  [ "$(cat "$WORK/rc")" = 0 ] || fail "the handicapper ended with status $(cat "$WORK/rc")"
  expect_prompt
  rm -rf "$DIR"
done
echo "PASS"
