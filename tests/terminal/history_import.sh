#!/bin/bash
# Import Run History in a real terminal (tmux, 80x25), under xterm-256color
# and xterm: a run file of handicap marks, a bad price and a refused box,
# with a cell that holds terminal control bytes.  The summary counts the
# refused rows and dropped values by reason, the control bytes show as
# glyphs and move nothing, the footer says what the key does now, and the
# key goes back to the race library.
# Arguments: BUILD_DIR SOURCE_DIR [TYPE].
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir"/*.CSV.bak
    for f in "$dir"/*.CSV "$dir"/*.csv; do
        case $(basename "$f" | tr a-z A-Z) in GRADES.CSV | COMMENTS.CSV | TRACKS.CSV) ;; *) rm -f "$f" ;; esac
    done
    printf '%s\n' \
        "date,track,race,grade,box,dog,finish,time,sectional,price" \
        "2024-03-01,Romford,1,HP,1,Alpha,1,24.50,R9,2.5" \
        "2024-03-01,Romford,1,HP,2,Bravo,2,24.61,H2,30971.60" \
        "2024-03-01,Romford,1,HP,x,Charlie,3,24.70,Scr,4" \
        "2024-03-01,Romford,1,HP,4,Delta,4,00.00,00.00,$(printf '\033]0;pwned\007')" >"$dir/RUNS.CSV"

    T kill-server >/dev/null 2>&1
    start_program "$dir" "env TERM=$TYPE LANG=C.UTF-8 ASAN_OPTIONS='${ASAN_OPTIONS:-detect_leaks=0}' \
        '$BUILD/handicap'; echo HANDICAP-EXIT=\$?; sleep 60"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 5
    wait_for "RACE LIBRARY"
    keys 6
    wait_for "Run Files (*.CSV)"
    shot "$TYPE-pick-list" "Hit ENTER to Import the Runs. Hit ESC for the Race Library." " RUNS.CSV"
    keys Enter
    wait_for "Hit Any Key for the Race Library."
    shot "$TYPE-summary" "3 Runs and 0 Non-Runners Added to the Run History from RUNS.CSV." \
        "1 Row Refused:" "RUNS.CSV: line 4: column box: a box is 1 to 16: \"x\"" \
        "2 Values Dropped, Their Runs Taken:" \
        "RUNS.CSV: line 3: column price:" "RUNS.CSV: line 5: column price:" "Hit Any Key."
    grep -qF "Hit ENTER to Import the Runs" <<<"$LAST" && fail "$TYPE: the pick list's hint is still shown"
    grep -qF "pwned" <<<"$(T display-message -p -t main '#{pane_title}')" && fail "$TYPE: the cell set the title"
    # The bytes of the cell as glyphs: ESC as ←, BEL as •.
    grep -F "RUNS.CSV: line 5" -A2 <<<"$LAST" | grep -qF "←]0;pwned•" || fail "$TYPE: the cell is not shown as glyphs"
    keys Space
    wait_for "RACE LIBRARY"
    shot "$TYPE-library" "RACE LIBRARY"
    keys Escape
done
echo "history_import: the summary counts by reason, glyphs for control bytes, the footer's key"
