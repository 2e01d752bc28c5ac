#!/usr/bin/env bash
# Importing a race card through the real handicapper in a terminal, under
# TERM=tmux-256color and xterm-256color: Race Library, "Import a Race Card",
# the card picked from the list of the folder's cards, the notice (races and
# dogs imported, the first refused row with its line, column and the form's
# message), then the rankings of the imported race; the race files written
# are those racecard --import writes.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard
HANDICAP=$BUILD/handicap

write_card() {
  cat >"$1" <<'CARD'
track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,turn1,turn2,turn3,turn4,beaten_fav,top_kennel,last_raced,shipper
Wembley,1993-10-01,1,ECHO,F,55,29.95,3,3,4,2,2,2,2,2,2,N,N,09/28/93,N
Wembley,1993-10-01,1,FOXTROT,M,66,30.10,3,3,5,1,2,1,2,1,2,Y,N,09/20/93,N
Sunset,08/23/93,6,CHARLIE,M,64,30.70,A,A,1,0,3,1,1,1,1,N,Y,08/22/93,Y
Sunset,08/23/93,6,DELTA,M,64,30.70,A,A,9,0,3,1,1,1,1,N,Y,08/22/93,Y
Sunset,08/23/93,5,ALPHA,M,62,30.50,B,C,1,2,0,2,3,1,5,Y,N,08/20/93,N
CARD
}

start_shell "$WORK"
for TYPE in tmux-256color xterm-256color; do
  DIR="$WORK/$TYPE"
  mkdir -p "$DIR" "$WORK/$TYPE-cli"
  cp -R "$SRC/data/." "$DIR/"
  write_card "$DIR/CARD.CSV"
  rm -f "$WORK/rc"
  run "cd '$DIR' && TERM=$TYPE '$HANDICAP'; echo \$? > '$WORK/rc'"
  wait_for "THE MAIN HANDICAPPER MENU"
  keys 1
  wait_for "HANDICAPPING MENU"
  keys 5
  wait_for "RACE LIBRARY"
  keys 5
  wait_for "Race Cards (*.CSV)"
  shot "$TYPE-card-list" "Import a Race Card" " CARD.CSV" "Hit ENTER to Import the Card. Hit ESC for the Race Library."
  keys Enter
  wait_for "Imported from CARD.CSV."
  shot "$TYPE-notice" "2 Races and 3 Dogs Imported from CARD.CSV." "1 Race Refused. The First:" \
    "CARD.CSV, Line 5, Column box:" "The maximum value allowed in this field is  8" \
    "Race W931001A.RA2 Is Now the Current Race." "Hit Any Key."
  keys Space
  wait_for "Dog Rankings for WEMBLEY 10/01/93 No. 1"
  shot "$TYPE-rankings" "FOXTROT" "ECHO"
  # The rankings are racecard's card of the file written.
  (cd "$DIR" && "$BUILD/racecard" --stored W931001A.RA2) >"$WORK/card.txt" || fail "racecard failed"
  for n in 3 4; do
    line=$(sed -n "${n}p" "$WORK/card.txt")
    capture | grep -qF -- "${line:0:60}" || fail "the rankings do not show \"$line\""
  done
  [ -s "$DIR/S930823E.RA2" ] || fail "no S930823E.RA2 written"
  [ -e "$DIR/S930823F.RA2" ] && fail "the refused race was written"
  # The shell command writes the same files.
  (cd "$WORK/$TYPE-cli" && "$BUILD/racecard" --import "$DIR/CARD.CSV" >/dev/null 2>&1)
  for f in W931001A.RA2 S930823E.RA2; do
    cmp -s "$DIR/$f" "$WORK/$TYPE-cli/$f" || fail "$f differs from racecard --import's"
  done

  # Imported again: each existing file is asked for with the race it holds,
  # the questions and notices one window at a time; O keeps the rest.
  keys Escape
  wait_for "HANDICAPPING MENU"
  keys 5
  wait_for "RACE LIBRARY"
  keys 5
  wait_for "Race Cards (*.CSV)"
  keys Enter
  wait_for "(Y/N/A/O)"
  shot "$TYPE-replace" "Replace W931001A.RA2, WEMBLEY 10/01/93 No. 1? (Y/N/A/O)" \
    "Y Replace It.  N Keep It.  A Replace All the Rest.  O or ESC Keep All the Rest."
  capture | grep -qF "Will Overwrite" && fail "a warning is drawn under the question"
  keys o
  wait_for "Race Files Kept."
  shot "$TYPE-kept" "0 Races and 0 Dogs Imported from CARD.CSV." "2 Race Files Kept."
  capture | grep -qF "(Y/N/A/O)" && fail "the question is drawn under the notice"
  keys Space
  wait_for "RACE LIBRARY"
  # A long card shows its progress on row 25; ESC there stops the import
  # and no race file of it is written.
  python3 - "$DIR/LONG.CSV" <<'PY'
import sys
rows = ["track,date,race_no,name,sex,weight,time1,high_class,race_class,box,inside,outside,"
        "turn1,turn2,turn3,turn4,beaten_fav,top_kennel,last_raced,shipper"]
for race in range(20000):
    night = race // 15
    date = f"{1 + night // 28 % 12:02d}/{1 + night % 28:02d}/{(95 + night // 336) % 100:02d}"
    for dog in range(1, 9):
        rows.append(f"Long Track,{date},{race % 15 + 1},DOG {dog},M,60,30.10,3,3,{dog},1,1,1,1,1,1,N,N,01/01/95,N")
open(sys.argv[1], "w").write("\n".join(rows) + "\n")
PY
  keys 5
  wait_for "Race Cards (*.CSV)"
  keys End Up Enter  # LONG.CSV, the last card of the list (TRACKS.CSV, a table, comes after it)
  wait_for "ESC Stops" 20
  shot "$TYPE-progress" "Importing LONG.CSV" "%  ESC Stops"
  keys Escape
  wait_for "Was Stopped" 30
  shot "$TYPE-stopped" "The Import of LONG.CSV Was Stopped. No Race File Was Written."
  ls "$DIR" | grep -q '^L9' && fail "a race file of the stopped card was written"
  ls -a "$DIR" "$DIR/.handicap" 2>/dev/null | grep -q '\.tmp$' && fail "a temporary file was left behind"
  keys Space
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
done
echo "PASS"
