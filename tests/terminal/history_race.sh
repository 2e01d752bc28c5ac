#!/usr/bin/env bash
# The run history through the real handicapper in a terminal: Race Library,
# "Import Run History" (the file picked from the folder's *.CSV files, the
# summary with the refused row), then a new race built from the history:
# the race form, the question, the distance and grade, a dog picked from the names that start with
# what is typed, its form filled from its runs (a sprint time under the
# form's least, kept unchanged when asked), a dog with no earlier run, and
# the rankings with the no-form mark; the ranked line is racecard
# --from-history's for the same card.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard
HANDICAP=$BUILD/handicap

DIR="$WORK/race"
mkdir -p "$DIR"
cp -R "$SRC/data/." "$DIR/"
cat >"$DIR/RUNS.CSV" <<'RUNS'
date,track,race,distance,grade,trap,dog,position,time,sectional,bends,comment,sp,weight,sex,trainer
2020-02-01,Romford,1,400,A3,1,Swift Jet,1st,24.10,3.90,1111,Led Rls,7/4F,30.2,d,J Smith
2020-02-01,Romford,1,400,A3,2,Swan Lake,2nd,24.30,4.01,2222,Mid W,3/1,28.4,b,A Jones
2020-02-01,Romford,1,400,A3,3,Red Dawn,3rd,24.40,4.05,3333,Wide,5/1,29.0,b,A Jones
2020-02-08,Romford,2,280,A3,1,Swift Jet,1st,16.20,3.10,1111,Rls,Evs,30.0,d,J Smith
2020-02-08,Romford,2,280,A3,2,Swan Lake,2nd,16.40,3.20,2222,W,2/1,28.5,b,A Jones
2020-02-08,Romford,2,280,A3,3,Bad Row,second,,,,,,,,
RUNS

start_shell "$WORK"
run "cd '$DIR' && '$HANDICAP'; echo \$? > '$WORK/rc'"
wait_for "THE MAIN HANDICAPPER MENU"
keys 1
wait_for "HANDICAPPING MENU"
keys 5
wait_for "RACE LIBRARY"
shot library-menu "6  Import Run History" "7  Handicapping Menu"
keys 6
wait_for "Run Files (*.CSV)"
shot run-files "Import Run History" " RUNS.CSV" "Hit ENTER to Import the Runs. Hit ESC for the Race Library."
keys Enter
wait_for "Added to the Run History"
shot import-summary "5 Runs and 0 Non-Runners Added to the Run History from RUNS.CSV." "0 Runs Already Held." \
  "1 Row Refused:" "RUNS.CSV: line 7: column position: a finishing position is 1 to"
keys Space
wait_for "RACE LIBRARY"
[ -s "$DIR/HISTORY.DB" ] || fail "no HISTORY.DB written"

keys 7
wait_for "HANDICAPPING MENU"
keys 1
wait_for "Race Date:"
type_text "ROMFORD"
keys Enter
type_text "030120"
keys Escape
answer "Is This Information Correct? (Y/N)" Y
answer "Begin Handicapping This Race? (Y/N)" Y
answer "Build This Race from the Run History? (Y/N)" Y
wait_for "Distance in Metres:"
shot distance-grade "Race from History" "Grade:"
type_text "280"
keys Enter
type_text "Q9"
keys Enter
wait_for "The Grade Table (GRADES.CSV) Has No Grade Q9."
keys BSpace BSpace
type_text "a3"
keys Enter
wait_for "Dog 1 from History"
keys Enter
type_text "sw"
wait_for "Swift Jet"
shot name-list "Swan Lake" "Swift Jet"
keys Down Down
wait_for "► Swift Jet"
keys Enter
wait_for "Box No. and Name: 1 Swift Jet"
shot dog-form-filled "1st: 16.20" "Weight: 66" "Last Race: 02/08/20" "Shipper: N" "Top Kennel: Y"
keys Escape
wait_for "Keep It Unchanged? (Y/N)"
shot keep-question "Values Outside the Form's Ranges Came With This Dog. Keep It Unchanged? (Y/N)"
keys y
answer "Are You Finished Handicapping This Dog? (Y/N)" Y
answer "Is This Information Correct? (Y/N)" Y
wait_for "Add This Dog to the list? (Y/N)"
shot ratings "The Ratings of This Dog Are  120-112"
keys Y
answer "Handicap Another Dog? (Y/N)" Y

wait_for "Dog 2 from History"
keys Enter
type_text "Newcomer"
keys Enter
wait_for "Box No. and Name: 2 Newcomer"
keys Escape
# N: the form's own check refuses the time of 0, as for a typed one.
answer "Keep It Unchanged? (Y/N)" n
wait_for "The minimum value allowed in this field is  28"
shot no-form-checked "1st:  0.00"
keys Escape
# A dog with no earlier run has no last race to ask for: the keys typed at
# once after the keep question answer the two questions that follow.
wait_for "Keep It Unchanged? (Y/N)"
keys y Y Y
wait_for "Add This Dog to the list? (Y/N)"
shot ratings-no-form "No Form: No Earlier Run in the Run History."
grep -qF "date of last race" <<<"$LAST" && fail "the dog with no form is asked for its last race"
[ -z "$(row 25 | tr -d ' ')" ] || fail "row 25 is not clear: $(row 25)"
keys Y
answer "Handicap Another Dog? (Y/N)" N
wait_for "Dog Rankings for ROMFORD 03/01/20"
shot rankings "1 Swift Jet" "2 Newcomer"
capture | grep -F "2 Newcomer" | grep -qF "  NF" || fail "the dog with no form is not marked"
capture | grep -F "1 Swift Jet" | grep -qF "NF" && fail "a dog with form is marked"
# Its weight 0 keeps the columns: the class letter under CL, the three
# letters under BF, KN and SH, as on the line of the dog with form (the
# list's lines start a column after the header: the highlight's mark).
python3 - "$LAST" <<'PY' || fail "the columns of the dog with no form are out"
import sys
rows = sys.argv[1].split("\n")
head = next(r for r in rows if " CL " in r and " SH" in r)
for name in ("1 Swift Jet", "2 Newcomer"):
    line = next(r for r in rows if name in r)
    if line[head.index(" CL ") + 2] not in "SDU": sys.exit(1)
    for h in (" BF", " KN", " SH"):
        if line[head.index(h) + 2] not in "YN": sys.exit(1)
PY

# The same race from the shell.
printf 'track,date,race_no,distance,grade,box,dog\nROMFORD,03/01/20,1,280,a3,1,Swift Jet\nROMFORD,03/01/20,1,280,a3,2,Newcomer\n' \
  >"$WORK/card.csv"
(cd "$DIR" && "$BUILD/racecard" --from-history --month-first "$WORK/card.csv") >"$WORK/card.txt" || fail "racecard --from-history failed"
line=$(grep -F "1 Swift Jet" "$WORK/card.txt")
capture | grep -qF -- "${line:0:60}" || fail "the rankings do not show \"$line\""
grep -F "2 Newcomer" "$WORK/card.txt" | grep -qF "no form" || fail "racecard does not mark the dog with no form"
exit 0
