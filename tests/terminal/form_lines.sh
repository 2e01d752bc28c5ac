#!/usr/bin/env bash
# A dog's form lines in a real terminal (tmux, 80x25), under xterm-256color
# and xterm: F2 on the rankings of the demonstration race with no run
# history in the folder says so; with one, the highlighted dog's runs, newest
# first, the speed figure against the ten races before the run's day, the
# window scrolled by End and Home; ESC leaves the rankings cell for cell as
# they were.  The same from the dog form of View/Update Entry.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/HISTORY.DB"

    start_in "$dir"
    load_demo_race
    keys 3
    wait_for "Dog Rankings for "
    wait_for "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."
    mkdir -p "$CAPS"; ranked="$CAPS/$TYPE-ranked.ansi"
    stable_cells "$ranked"
    line=$(row 6)
    dog=$(LC_ALL=C.UTF-8 bash -c 'l=$1; n=${l:5:29}; echo "${n%"${n##*[! ]}"}"' _ "$line")
    [ -n "$dog" ] || fail "$TYPE: no dog on the first row"
    name=${dog#* }  # the box number before the name left out

    # No history in the folder.
    keys F2
    wait_for "Form Lines of $dog"
    shot "$TYPE-no-history" "No Run History (HISTORY.DB) in This Folder." "Hit ESC to Close."
    keys Escape
    wait_gone "Form Lines of" || fail "$TYPE: ESC did not close the window"
    shot_cells "$TYPE-rankings-back" --ref "$ranked" <<<"$(same_screen)"

    # A history: ten races at Hove over 500 m, then the dog's own runs.
    {
        echo "date,track,race,distance,grade,box,dog,finish,time,sectional,price,comment,trainer"
        for d in 01 02 03 04 05 06 07 08 09 10; do
            echo "2020-01-$d,Hove,1,500,A5,1,Winner $d,1,29.${d#0}0,5.00,3.00,Led,A Trainer"
        done
        echo "2020-01-05,Hove,1,500,A5,3,$name,2,29.80,5.20,4.50,Crd1,J Smith"
        echo "2020-01-11,Hove,1,500,A4,1,$name,1,29.30,5.10,2.50,Led,J Smith"
        for d in $(seq 13 31); do
            echo "2020-01-$d,Sheffield,2,480,A3,$((d % 6 + 1)),$name,$((d % 6 + 1)),28.$d,,6.00,,J Smith"
        done
        echo "2020-02-01,Sheffield,2,480,A3,6,$name,4,28.50,,,Newest,J Smith"
    } >"$WORK/$TYPE-runs.csv"
    (cd "$dir" && "$BUILD/racecard" --history-import "$WORK/$TYPE-runs.csv" >/dev/null) ||
        fail "$TYPE: the import failed"

    keys F2
    wait_for "Runs 1-17 of 22."
    shot "$TYPE-form-lines" "Form Lines of $dog" \
        "Date     Track     Dist Grade Bx Fn  Time  Sect  Fig. Price Comment   Trainer" \
        "02/01/20 Sheffield  480 A3     6  4 28.50                   Newest    J Smith" \
        "Cursor, PgUp, PgDn, Home and End Scroll.  ESC Closes."
    expect_row 5 "02/01/20 Sheffield"
    keys End
    wait_for "Runs 6-22 of 22."
    shot "$TYPE-form-lines-end" \
        "01/11/20 Hove       500 A4     1  1 29.30  5.10  0.51  2.50 Led       J Smith" \
        "01/05/20 Hove       500 A5     3  2 29.80  5.20        4.50 Crd1      J Smith"
    expect_row 20 "01/11/20 Hove"
    expect_row 21 "01/05/20 Hove"
    keys Home
    wait_for "Runs 1-17 of 22."
    keys Escape
    wait_gone "Form Lines of" || fail "$TYPE: ESC did not close the window"
    shot_cells "$TYPE-rankings-after" --ref "$ranked" <<<"$(same_screen)"

    # The dog form of View/Update Entry.
    keys Enter
    wait_for "View/Update Entry"
    keys Enter
    wait_for "Box No. and Name:"
    form="$CAPS/$TYPE-form.ansi"
    stable_cells "$form"
    keys F2
    wait_for "Runs 1-17 of 22."
    shot "$TYPE-form-lines-from-form" "Form Lines of $dog" "01/31/20 Sheffield"
    keys Escape
    wait_gone "Form Lines of" || fail "$TYPE: ESC did not close the window over the form"
    shot_cells "$TYPE-dog-form-after" --ref "$form" <<<"$(same_screen)"
    T kill-server >/dev/null 2>&1
done
echo "PASS: a dog's form lines"
