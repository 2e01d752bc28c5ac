#!/bin/bash
# The formula sets in a real terminal (tmux, 80x25), under tmux-256color and
# xterm-256color: a prepared formula file with a custom yes/no variable
# (EARLY SPEED, 7 points for Y, 2 off for N) chosen from the pick list,
# remembered in formula.cfg and active again after a restart; its caption
# on the dog form, and its points in a dog's ratings: the ratings window
# shows what racecard gives for that dog answered Y with the same file.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard

# The default formula file with the first yes/no variable in use, named and
# given points, and a stamp of its own.
prepare_folder() {
    local dir=$1
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/formula.cfg" "$dir/LPT1.PRN"
    LC_ALL=C sed -e '1s/\x81.*\r$/\x8105-16-202409:30:00\r/' -e '2s/.*/ 1 \r/' -e '221s/.*/EARLY SPEED\r/' \
        -e '222s/.*/ 7, 2, 0, 0\r/' "$SRC/tests/engine/fixtures/default.dml" >"$dir/EARLY.DML"
    # A damaged file is listed with its mark.
    printf 'not a formula file\r\n' >"$dir/BROKEN.DML"
    # The demonstration race with dog 1 (Velvet Rocket) answering Y.
    LC_ALL=C sed '29s/^N\r$/Y\r/' "$dir/Y930823E.RA2" >"$dir/ANSWERED.RA2"
    cmp -s "$dir/Y930823E.RA2" "$dir/ANSWERED.RA2" && fail "the custom answer of dog 1 is not on line 29"
    # Two races with a result (the demonstration race's dogs): won by box 8, then by box 1.
    local n b f
    for n in 1 2; do
        cp "$dir/Y930823E.RA2" "$dir/PAST$n.RA2"
        printf 'RESULT\r\n' >>"$dir/PAST$n.RA2"
        for b in 1 2 3 4 5 6 7 8; do
            if { [ $n = 1 ] && [ $b = 8 ]; } || { [ $n = 2 ] && [ $b = 1 ]; }; then f=1; else f=$((b % 7 + 2)); fi
            printf '%d,%d.5,N\r\n' $f $((b + 2)) >>"$dir/PAST$n.RA2"
        done
    done
}

# The value of a line of `racecard --report` ("key: value").
report_value() { grep -E "^$2: " <<<"$1" | sed -E 's/^[^:]*: //'; }

# "NNN-NNN" of a racecard line or of the ratings window, as "N N".
ratings_of() { grep -oE -- '-?[0-9]+- *-?[0-9]+' <<<"$1" | head -1 | sed -E 's/^(-?[0-9]+)- *(-?[0-9]+)$/\1 \2/'; }

# handicap in DIR under TERM=$TYPE, in a fresh tmux server (the last one is
# gone first: a new session on a server still exiting fails).

for TYPE in tmux-256color xterm-256color; do
    dir="$WORK/$TYPE"
    prepare_folder "$dir"

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 7
    wait_for "FORMULA SETS"
    shot "$TYPE-formula-menu" " 1  Edit Active Set" " 2  Choose Active Set" " 3  Re-rate This Race" \
        " 4  Compare Two Sets" " 5  Fit a Set to History" " 6  Handicapping Menu" "Active Set: (built-in)"

    keys 2
    wait_for "Choose the Active Formula Set"
    shot "$TYPE-pick-list" "Name          Stamp               Custom Variables in Use" \
        "(built-in)    10-05-199323:36:48  the program's own set" \
        "BROKEN.DML    * DAMAGED: line 2: the file ends early" "EARLY.DML     05-16-202409:30:00  EARLY SPEED" \
        "Hit ENTER to Choose a Set. Hit ESC for the Formula Sets Menu."
    keys Down Enter
    wait_for "DAMAGED FORMULA FILE"
    shot "$TYPE-damaged" "BROKEN.DML cannot be used:"
    keys Space
    wait_gone "DAMAGED FORMULA FILE" || fail "$TYPE: the damaged notice stays"
    keys Down Enter
    wait_for "EARLY.DML is the Active Formula Set. Hit Any Key."
    keys Space
    wait_for "Active Set: EARLY.DML"
    [ "$(tr -d '\r' <"$dir/formula.cfg")" = "EARLY.DML" ] || fail "$TYPE: formula.cfg does not hold EARLY.DML"

    # Compare: the active set against itself is refused.
    keys 4
    wait_for "Compare a Set with the Active Set"
    keys Down Down Enter
    wait_for "SAME SET"
    shot "$TYPE-same-set" "EARLY.DML is the active set."
    keys Space
    wait_for "Active Set: EARLY.DML"

    # Compare: the active set against the built-in set, each side as racecard --report gives it.
    keys 4
    wait_for "Compare a Set with the Active Set"
    keys Enter
    wait_for "Compare Two Sets"
    report=$(cd "$dir" && "$BUILD/racecard" --report --formula EARLY.DML .)
    races=$(report_value "$report" races)
    rate=$(report_value "$report" top_pick_win_rate)
    pr2=$(report_value "$report" pseudo_r2)
    [ "$races" = 2 ] || fail "$TYPE: racecard --report counts $races races, not 2"
    shot "$TYPE-compare" "EARLY.DML         (built-in)" "Race files: 4   damaged (not read): 0"
    grep -qE "Races with a result +$races +$races " <<<"$LAST" || fail "$TYPE: compare: races row"
    grep -qE "Top-pick win rate +$rate " <<<"$LAST" || fail "$TYPE: compare: win rate row ($rate)"
    grep -qE "Pseudo-R2 +$pr2 " <<<"$LAST" || fail "$TYPE: compare: pseudo-R2 row ($pr2)"
    keys Space
    wait_for "Active Set: EARLY.DML"

    # Back to the main menu and out; then a new start in the same folder.
    keys 6
    quit_from_handicapping_menu

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 7
    wait_for "Active Set: EARLY.DML"
    shot "$TYPE-after-restart"
    # The demonstration race was scored with the default set: the warning,
    # then the set re-rates it.
    keys 6
    wait_for "Load Demo Race"
    keys 4
    wait_for "This race was not handicapped using the formula"
    keys Space
    wait_for "Demo Race Loaded. Strike Any Key."
    keys Space
    wait_for "Number of Dogs: 8"
    keys 7
    wait_for "Active Set: EARLY.DML"
    keys 3
    wait_for "All 8 Dogs Scored Again with EARLY.DML. Hit Any Key."
    keys Space
    wait_gone "All 8 Dogs" || fail "$TYPE: the re-rate notice stays"
    keys 6
    wait_for "Load Demo Race"
    keys 3
    wait_for "Dog Rankings for "
    line=$(grep -F "Velvet Rocket" <<<"$LAST")
    want=$(ratings_of "$("$BUILD/racecard" --formula "$dir/EARLY.DML" "$dir/Y930823E.RA2" | grep -F "Velvet Rocket")")
    [ "$(ratings_of "$line")" = "$want" ] || fail "$TYPE: rankings show \"$line\", racecard gives $want"
    grep -qE "[0-9]x [MF] " <<<"$LAST" && fail "$TYPE: a dog is still marked after re-rating"

    # Velvet Rocket's form: the caption, the field help, then Y for EARLY SPEED.
    row_no=$(grep -nF "Velvet Rocket" <<<"$LAST" | cut -d: -f1)
    for ((i = 6; i < row_no; i++)); do keys Down; done
    keys Enter
    wait_for "View/Update Entry"
    keys Enter
    wait_for "DOG DATA"
    wait_for "Velvet Rocket"
    expect_row 19 "           EARLY SPEED N  NOT USED             0"
    keys Up Up Up Up Up Up
    wait_for "This is a Custom Yes/No"
    shot "$TYPE-dog-form-custom" "EARLY SPEED N" "Variable. Type 'Y' or 'N'"
    keys Y Escape
    answer "Are You Finished Handicapping This Dog? (Y/N)" Y
    answer "Is This Information Correct? (Y/N)" Y
    wait_for "The Ratings of This Dog Are"
    shot "$TYPE-ratings"
    got=$(ratings_of "$(grep -F "The Ratings of This Dog Are" <<<"$LAST") ")
    want=$(ratings_of "$("$BUILD/racecard" --formula "$dir/EARLY.DML" "$dir/ANSWERED.RA2" | grep -F "Velvet Rocket")")
    plain=$(ratings_of "$("$BUILD/racecard" --formula "$SRC/tests/engine/fixtures/default.dml" "$dir/ANSWERED.RA2" | grep -F "Velvet Rocket")")
    [ "$got" = "$want" ] || fail "$TYPE: the ratings window shows $got, racecard with EARLY.DML gives $want"
    [ "$got" != "$plain" ] || fail "$TYPE: the ratings $got are those of the default set"
    keys Space
    wait_for "Dog Rankings for "
    T kill-server >/dev/null 2>&1
done
echo "PASS: formula sets"
