#!/bin/bash
# Learning from the run history in a real terminal (tmux, 80x25), under
# tmux-256color and xterm-256color, on a generated history of 200,000 runs:
# Fit a Set to History shows its progress bar on row 25 and ESC stops it;
# run to the end it shows the two sets side by side, saves the fitted set
# under the name asked as the editor asks it, and makes it active; Record
# over the History shows the figures racecard --history-report gives for
# that set.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard tools/make_history

report_pid=""
cleanup_more() { [ -n "$report_pid" ] && kill "$report_pid" 2>/dev/null; }

report_value() { grep -E "^$2: " <<<"$1" | sed -E 's/^[^:]*: //'; }


terminal_types tmux-256color xterm-256color
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/formula.cfg" "$dir"/*.DML
    "$BUILD/tools/make_history" 200000 20 150 >"$dir/RUNS.CSV" || fail "make_history failed"
    (cd "$dir" && "$BUILD/racecard" --history-import RUNS.CSV >/dev/null) || fail "$TYPE: the import failed"

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 7
    wait_for "FORMULA SETS"
    shot "$TYPE-formula-menu" " 5  Fit a Set to History" " 6  Handicapping Menu"

    # The bar, then ESC: back to the menu, nothing shown.
    keys 5
    wait_for "ESC Stops" 20
    grep -F "ESC Stops" <<<"$(row 25)" | grep -qF "Fitting a Set" || fail "$TYPE: row 25: $(row 25)"
    keys Escape
    wait_gone "ESC Stops" 20 || fail "$TYPE: ESC did not stop the fit"
    wait_for "FORMULA SETS"
    grep -qF "FITTED TO THE RUN HISTORY" <<<"$LAST" && fail "$TYPE: the report came after ESC"

    # To the end: the report side by side, Y, the name, made active.
    keys 5
    wait_for "(built-in) FITTED TO THE RUN HISTORY" 180
    shot "$TYPE-fit-report" "Active set         Fitted set" "Training    Test   Training    Test" "Log-likelihood" \
        "Pseudo R2" "Top-pick rate" "Top-pick ROI" "Beta s.e." "Ridge weight" "the turns' own weight" \
        "Save this formula set? (Y/N)"
    keys y
    wait_for "SAVE THE FORMULA SET"
    type_text "LEARNT"
    keys Enter
    answer "Make LEARNT.DML the Active Formula Set? (Y/N)" Y
    wait_for "LEARNT.DML is the Active Formula Set. Hit Any Key."
    keys Space
    wait_for "Active Set: LEARNT.DML"
    [ "$(wc -l <"$dir/LEARNT.DML")" -eq 257 ] || fail "$TYPE: LEARNT.DML is not a formula file"

    # Record over the History with the fitted set, as racecard gives it.
    keys 6
    wait_for "HANDICAPPING MENU"
    keys 6
    wait_for "RESULTS AND RECORD"
    shot "$TYPE-results-menu" " 6  Record over the History" " 7  Handicapping Menu"
    # racecard works out its report while handicap works out the screen.
    (cd "$dir" && exec "$BUILD/racecard" --history-report --formula LEARNT.DML >"$WORK/$TYPE-report.txt") &
    report_pid=$!
    keys 6
    wait_for "over the Run History" 180
    wait "$report_pid" || fail "$TYPE: racecard --history-report failed"
    report=$(cat "$WORK/$TYPE-report.txt")
    races=$(report_value "$report" races)
    rate=$(report_value "$report" top_pick_win_rate)
    shot "$TYPE-history-record" "LEARNT.DML of " "THE FORMULA'S RECORD" "runners had no earlier run." \
        "Hit ESC for the Results Menu."
    grep -qE "Races counted +$races( |$)" <<<"$LAST" || fail "$TYPE: races counted is not $races"
    grep -qE "Top-pick rate +$rate( |$)" <<<"$LAST" || fail "$TYPE: top-pick rate is not $rate"
    keys Escape
    wait_for "RESULTS AND RECORD"
    keys 7
    quit_from_handicapping_menu
    T kill-server >/dev/null 2>&1
done
echo "PASS: learning from the run history"
