#!/bin/bash
# The Form Model menu in a real terminal (tmux, 80x25), under xterm-256color
# and xterm, on a generated history of 200,000 runs where pace, ability and boxes
# decide (long enough for ESC to land while the fit works):
# Results and Record keeps its seven items and keys and shows Form Model as
# the eighth; the fit shows its progress bar on row 25 and ESC stops it; run
# to the end its report gives the test log-likelihood racecard --model-fit
# gives; the model is saved under the name asked and chosen (model.cfg);
# the feature table shows every feature.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard tools/make_form_history

fit_pid=""
cleanup_more() { [ -n "$fit_pid" ] && kill "$fit_pid" 2>/dev/null; }

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/formula.cfg" "$dir"/*.DML "$dir/model.cfg"
    "$BUILD/tools/make_form_history" 200000 >"$dir/RUNS.CSV" || fail "make_form_history failed"
    (cd "$dir" && "$BUILD/racecard" --history-import RUNS.CSV >/dev/null) || fail "$TYPE: the import failed"
    rm -f "$dir/RUNS.CSV"  # no CSV but the models in the pick list

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 6
    wait_for "RESULTS AND RECORD"
    shot "$TYPE-results-menu" " 6  Record over the History" " 7  Handicapping Menu" " 8  Form Model"
    keys 8
    wait_for "FORM MODEL"
    shot "$TYPE-form-model-menu" " 1  Fit the Model" " 2  The Model's Record" " 3  Feature Table" \
        " 4  Choose a Model" " 5  Clear the Model" " 6  Results Menu"

    # The bar, then ESC: back to the menu, nothing shown.
    keys 1
    wait_for "ESC Stops" 20
    grep -F "ESC Stops" <<<"$(row 25)" | grep -qF "Fitting the Form Model" || fail "$TYPE: row 25: $(row 25)"
    keys Escape
    wait_gone "ESC Stops" 20 || fail "$TYPE: ESC did not stop the fit"
    wait_for " 1  Fit the Model"
    grep -qF "FITTED TO THE RUN HISTORY" <<<"$LAST" && fail "$TYPE: the report came after ESC"

    # To the end, beside racecard's fit of the same history.
    (cd "$dir" && exec "$BUILD/racecard" --model-fit >"$WORK/$TYPE-fit.txt") &
    fit_pid=$!
    keys 1
    wait_for "THE FORM MODEL FITTED TO THE RUN HISTORY" 180
    shot "$TYPE-fit-report" "On the test races" "Form model" "SHARWARE.DML" "Log-likelihood" "Pseudo R2" \
        "Top-pick rate" "Most worth (test log-likelihood lost without it):" "Save this model? (Y/N)"
    wait "$fit_pid" || fail "$TYPE: racecard --model-fit failed"
    fit_pid=""
    test_ll=$(grep -E "^test_log_likelihood: " "$WORK/$TYPE-fit.txt" | sed -E 's/^[^:]*: //')
    grep -qE "Log-likelihood +$test_ll " <<<"$LAST" || fail "$TYPE: the model's test log-likelihood is not $test_ll"
    keys y
    wait_for "SAVE THE FORM MODEL"
    type_text "MINE"
    keys Enter
    answer "Use MINE.CSV as the Form Model? (Y/N)" Y
    # The menu's items show behind the question: wait for the answer to be taken.
    wait_gone "Use MINE.CSV as the Form Model?" 30 || fail "$TYPE: the question stayed"
    wait_for " 3  Feature Table"
    [ "$(tr -d '\r\n' <"$dir/model.cfg")" = "MINE.CSV" ] || fail "$TYPE: model.cfg: $(cat "$dir/model.cfg")"
    head -1 "$dir/MINE.CSV" | grep -q "^feature,mean,sd,coefficient,se" || fail "$TYPE: MINE.CSV is no model file"

    keys 3
    wait_for "MINE.CSV: THE FORM MODEL'S FEATURES"
    shot "$TYPE-feature-table" "Feature" "Coefficient" "market" "speed_mean" "early_sectional" "box" "trainer" \
        "no_form" "Hit Any Key to Go Back."
    keys Space
    wait_for " 4  Choose a Model"
    keys 4
    wait_for "CHOOSE THE FORM MODEL"
    shot "$TYPE-choose-model" "MINE.CSV      (chosen)" "Hit ENTER to Choose a Model."
    keys Escape
    wait_for " 6  Results Menu"
    keys 6
    wait_for "RESULTS AND RECORD"
    keys Escape
    quit_from_handicapping_menu
    T kill-server >/dev/null 2>&1
done
echo "PASS: the form model's screens"
