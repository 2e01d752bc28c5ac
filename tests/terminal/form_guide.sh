#!/bin/bash
# A form guide through the real handicapper in a terminal (tmux, 80x25),
# under xterm-256color and xterm: Race Library, Import Run History, the
# guide picked from the folder's *.CSV files (TRACKS.CSV not among them),
# its runs imported, its race built: the distance and grade typed (a
# distance out of range refused in the window), the track, date and number
# from the file name, the reserves named, the rankings as racecard
# --from-guide prints them.  Then a guide whose name gives no race: the
# track typed misspelt is named with the history's nearest and a Y/N, N
# goes back to it, and the guide's code for it is taken.
# Arguments: BUILD_DIR SOURCE_DIR [TYPE].
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard


GUIDE='Dog Name,Sex,PLC,BOX,WGT,DIST,DATE,TRACK,G,TIME,WIN,BON,1 SEC,2 SEC,3 SEC,MGN,W/2G,PIR,SP,TRAINER
1. ALPHA BOLT,D,1,4,32.1,515,2026-12-20,SAN,Grade 5,29.80,29.80,29.55,5.41,,,3.5,B,11,3.20,J Doe
,D,3,2,32.0,515,2026-12-13,SAN,Grade 5,30.10,29.90,29.60,5.50,,,2.0,C,33,4.50,J Doe
2. BETA STAR,B,2,1,27.5,515,2026-12-20,SAN,Grade 5,30.04,29.80,29.55,5.30,,,3.5,A,22,1.50,
4. NEW PUP,D,,,,,,,,,,,,,,,,,,
9. RESERVE ONE,B,5,8,26.0,515,2026-12-19,SAN,Grade 6,30.50,29.90,29.70,,,,6.0,Z,6,11.00,'

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/LPT1.PRN"
    printf '%s\n' "$GUIDE" >"$dir/Race 3 - SAN - 5 January 2027.csv"

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 5
    wait_for "RACE LIBRARY"
    keys 6
    wait_for "Run Files (*.CSV)"
    shot "$TYPE-guide-file" " Race 3 - SAN - 5 January 20"
    settle "$dir/LPT1.PRN"
    grep -qF "Race 3 - SAN" <<<"$SETTLED" || fail "$TYPE: the printed screen is not the pick list"
    grep -qF "TRACKS.CSV" <<<"$SETTLED" && fail "$TYPE: TRACKS.CSV is offered as runs"
    keys Enter
    wait_for "Added to the Run History"
    shot "$TYPE-guide-imported" "4 Runs and 0 Non-Runners Added to the Run History"
    keys Space
    answer "This File Is a Form Guide. Build Its Race Now? (Y/N)" Y
    wait_for "Race from a Form Guide"
    shot "$TYPE-guide-form" "Import a Form Guide" "Distance in Metres:" "Track:" "Sandown Park" "2027-01-05" \
        "Type the Race's Distance and Grade (and What the File Name Does Not Give)." \
        "ENTER Go On. ESC Back (at the Distance: the Race Library)."
    shot_cells "$TYPE-guide-form-cells"
    type_text "5150"
    keys Enter
    wait_for "A Distance Is 100 to 2000 Metres."
    keys BSpace
    keys Enter
    type_text "Grade 5"
    keys Enter
    wait_for "Reserves, Left Out of the Race: 9 RESERVE ONE. Hit Any Key."
    keys Space
    wait_for "Dog Rankings for Sandown Park 01/05/27 No. 3"
    shot "$TYPE-guide-rankings" "1 ALPHA BOLT" "2 BETA STAR" "4 NEW PUP"
    settle "$dir/LPT1.PRN"
    grep -qF "ALPHA BOLT" <<<"$SETTLED" || fail "$TYPE: the printed screen is not the rankings"
    grep -qF "RESERVE ONE" <<<"$SETTLED" && fail "$TYPE: a reserve is in the race"
    # The same race from the shell (its runs are held now).
    card=$(cd "$dir" && "$BUILD/racecard" --from-guide "Race 3 - SAN - 5 January 2027.csv" --distance 515 \
        --grade "Grade 5" 2>/dev/null) || fail "$TYPE: racecard --from-guide failed"
    line=$(grep -F "1 ALPHA BOLT" <<<"$card")
    capture | grep -qF -- "${line:0:60}" || fail "$TYPE: the rankings do not show \"$line\""
    grep -qF "reserves: 9 RESERVE ONE" <<<"$card" || fail "$TYPE: racecard names no reserve"

    # A guide whose name gives no race: the track, date and number typed.
    keys Escape
    wait_for "HANDICAPPING MENU"
    printf '%s\n' "$GUIDE" | sed 's/ALPHA BOLT/GAMMA RAY/' >"$dir/TODAY.CSV"
    keys 5
    wait_for "RACE LIBRARY"
    keys 6
    wait_for "Run Files (*.CSV)"
    keys End Enter
    wait_for "Added to the Run History"
    keys Space
    answer "This File Is a Form Guide. Build Its Race Now? (Y/N)" Y
    wait_for "WARNING!"
    keys y
    wait_for "Race from a Form Guide"
    type_text "515"
    keys Enter
    type_text "5"
    keys Enter
    type_text "Sandwn Park"
    keys Enter
    type_text "2027-01-06"
    keys Enter
    type_text "4"
    keys Enter
    wait_for "Build the Race at This Track All the Same? (Y/N)"
    shot "$TYPE-unknown-track" "Sandwn Park: No Run of the History at This Track;" "Nearest: Sandown Park."
    # N: back to the track, typed again as TRACKS.CSV spells it.
    keys n
    wait_gone "Build the Race at This Track All the Same? (Y/N)" || fail "$TYPE: the question stays"
    for ((k = 0; k < 11; k++)); do keys BSpace; done
    type_text "san"
    keys Enter Enter Enter
    wait_for "Reserves, Left Out of the Race: 9 RESERVE ONE. Hit Any Key."
    keys Space
    wait_for "Dog Rankings for Sandown Park 01/06/27 No. 4"
    shot "$TYPE-typed-rankings" "1 GAMMA RAY"
    keys Escape
    wait_for "HANDICAPPING MENU"
done
exit 0
