#!/bin/bash
# The Fair Odds Line on the form model's line in a real terminal (tmux,
# 80x25), under tmux-256color, xterm-256color and xterm, on a generated
# history where pace, ability and boxes decide (12,000 runs): a model fitted and chosen
# (model.cfg), a race of eight of the history's dogs built from it and
# priced, loaded from the library.  Row 2 names the model and the races of
# its line; read back cell by cell, each dog's Mdl % and Fair are the
# model's chance and fair price as racecard's card gives them, the header
# names the model's column, row 21 the blend racecard --model-report fits
# on the races before the day.  The model cleared, the screen is the
# formula's line of the history again.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard tools/make_form_history

# Prices before the race (no finishes) for its 8 dogs.
prices_block() {
    local p
    printf 'RESULT\r\n'
    for p in 3.5 4 6 9 12 15 21 30; do printf '0,%s,N\r\n' "$p"; done
}

# A figure to 3 significant digits, as the screens print a coefficient.
sig3() { python3 -c "import sys; print('%.3g' % float(sys.argv[1]))" "$1"; }

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir"/*.RA2 "$dir/model.cfg" "$dir/stakes.cfg"
    "$BUILD/tools/make_form_history" 12000 >"$dir/RUNS.CSV" || fail "make_form_history failed"
    (
        cd "$dir" || exit 1
        "$BUILD/racecard" --history-import RUNS.CSV >/dev/null &&
            "$BUILD/racecard" --model-fit --to FORM.CSV >/dev/null &&
            printf 'track,date,race_no,distance,grade,box,dog\n' >card.csv &&
            for b in 1 2 3 4 5 6 7 8; do echo "Aston,2021-03-01,1,450,A4,$b,Form Dog $((b * 11 - 8))" >>card.csv; done &&
            "$BUILD/racecard" --from-history --to . card.csv >/dev/null
    ) || fail "$TYPE: the history, the model or the race could not be made"
    # The last day of the history before the race's.
    last=$(cut -d, -f1 "$dir/RUNS.CSV" | awk '$1 < "2021-03-01"' | sort | tail -1)
    last="${last:5:2}/${last:8:2}/${last:2:2}"
    rm -f "$dir/RUNS.CSV"
    race="$dir/A210301A.RA2"
    [ -f "$race" ] || fail "$TYPE: no race file: $(ls "$dir")"
    prices_block >>"$race"
    printf 'FORM.CSV\r\n' >"$dir/model.cfg"
    # What the screen must show: each dog's chance and fair price on
    # racecard's card, the blend fitted on the races before the day.
    (cd "$dir" && "$BUILD/racecard" A210301A.RA2 --db HISTORY.DB) >"$WORK/$TYPE-card.txt" ||
        fail "$TYPE: racecard's card failed"
    (cd "$dir" && "$BUILD/racecard" --model-report --model FORM.CSV --split 2021-03-01) >"$WORK/$TYPE-report.txt" ||
        fail "$TYPE: racecard --model-report failed"
    key() { grep -E "^$1: " "$WORK/$TYPE-report.txt" | sed -E 's/^[^:]*: //'; }
    blend="Blend: beta $(sig3 "$(key blend_beta)") "

    start_in "$dir"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 5
    wait_for "RACE LIBRARY"
    keys 2
    wait_for "Load a Saved Race"
    keys Enter
    wait_for "Race Loaded. Strike Any Key."
    keys Space
    wait_for "Dog Rankings for Aston 03/01/21 No. 1"
    keys Escape
    wait_for "HANDICAPPING MENU"
    keys 6
    wait_for "RESULTS AND RECORD"
    keys 2
    wait_for "Fair Odds for Aston 03/01/21 No. 1" 60
    shot "$TYPE-fair-model" "Lines of the form model FORM.CSV, fitted on " " history races to $last." \
        "Rtg Mdl %   Fair Mkt %" "$blend" "Hit Any Key for the Results Menu."
    # Cell by cell: each dog's row (found by its name) against the card.
    cat >"$WORK/rows.py" <<'PY'
import sys
card = {}
for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if " Form Dog " not in line:
        continue
    name = "Form Dog " + line.split(" Form Dog ")[1].split()[0]
    chance, price = line.split()[-2:]
    card[name] = (float(chance), price)
screen = sys.stdin.read().split("\n")
rows = 0
for r, text in enumerate(screen[:25], start=1):
    for name, (chance, price) in card.items():
        if text[4:18].rstrip() == name:
            rows += 1
            print(f"# {name}")
            print(f"{r} 24 '{100 * chance:5.1f}' 15 0")
            print(f"{r} 30 '{price:>6}' 15 0")
if rows != 8:
    sys.exit(f"{rows} of the 8 dogs found on the screen")
PY
    checks=$(python3 "$WORK/rows.py" "$WORK/$TYPE-card.txt" <<<"$LAST") || fail "$TYPE: $checks"
    shot_cells "$TYPE-fair-model-cells" <<<"$checks
2 2 'Lines of the form model FORM.CSV, fitted on ' - -
4 2 'Bx Dog Name       Rtg Mdl %   Fair Mkt %  Blend  BFair   Price  Edge %   Stake' - -"
    keys Space
    wait_for "RESULTS AND RECORD"
    wait_gone "Fair Odds for Aston" || fail "$TYPE: the screen stayed"

    # The model cleared: the formula's line of the history again.
    rm -f "$dir/model.cfg"
    keys 2
    wait_for "Fair Odds for Aston 03/01/21 No. 1" 60
    shot "$TYPE-fair-formula" "Lines fitted on " "Rtg Win %   Fair Mkt %"
    grep -qF "form model" <<<"$LAST" && fail "$TYPE: the model named without one chosen"
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 7
    quit_from_handicapping_menu
    T kill-server >/dev/null 2>&1
done
echo "PASS: the Fair Odds Line on the form model's line"
