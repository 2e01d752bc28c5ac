#!/bin/bash
# The results menu of handicap in a real terminal (tmux, 80x25), read back
# cell by cell, under TERM=tmux-256color and xterm-256color: the result
# form with its fields and the row-25 message of a position given twice,
# the result written into the race file, and the formula's record screen
# with its block-character bars over a folder of race files with results.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap
command -v python3 >/dev/null || fail "python3 is needed to read the cells"

centre() { echo $(((80 - ${#1}) / 2)); }

# A copy of the demonstration race with a results block: the dogs in file
# order (boxes 1-8) finish as given, box 1 priced 3.5.
race_with_result() {
    local file=$1
    shift
    cp "$WORK/demo/Y930823E.RA2" "$file"
    printf 'RESULT\r\n' >>"$file"
    local f first=1
    for f in "$@"; do
        if [ $first = 1 ]; then printf '%s,3.5,N\r\n' "$f" >>"$file"; else printf '%s,0,N\r\n' "$f" >>"$file"; fi
        first=0
    done
}

mkdir -p "$WORK/demo"
copy_run_folder "$WORK/demo"

start_shell "$WORK"

for term in tmux-256color xterm-256color; do
    dir="$WORK/$term"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/LPT1.PRN"
    printf 'C\r\n' >"$dir/cap.cfg"
    # Three races with results: the top-rated dog (box 1) wins two of them.
    race_with_result "$dir/R1.RA2" 1 2 3 4 5 6 7 8
    race_with_result "$dir/R2.RA2" 1 3 2 4 5 6 7 8
    race_with_result "$dir/R3.RA2" 2 1 3 4 5 6 7 8
    run "cd '$dir' && TERM=$term '$BUILD/handicap'; echo EXIT=\$?"
    wait_for "THE MAIN HANDICAPPER MENU"
    wait_for "Number of Dogs: 0"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 4
    wait_for "Demo Race Loaded. Strike Any Key."
    keys Space
    wait_for "Number of Dogs: 8"
    keys 6
    wait_for "RESULTS AND RECORD"
    shot "$term-menu" " 1  Result and Prices" " 2  Fair Odds Line" " 3  Formula's Record" " 4  Forecast/Tricast" \
        " 5  Stake Settings" " 6  Record over the History" " 7  Handicapping Menu"
    keys 1
    wait_for "Result and Prices for Sunset Downs 08/23/93 No. 5"
    title="Result and Prices for Sunset Downs 08/23/93 No. 5"
    shot_cells "$term-form" <<CHECKS
1 $(centre "$title") '$title' 15 1
3 3 'Box  Dog Name' 15 1
5 3 '  1  1 Velvet Rocket' 15 1
5 45 ' 0' 0 7
5 54 '   0.00' 0 7
5 70 'N' 0 7
19 3 '  3  3 Copper Mistral' 15 1
19 45 ' 0' 0 7
23 $(centre "Use ENTER and the Cursor Keys to Move.  Hit ESC When Done.") 'Use ENTER and the Cursor Keys to Move.  Hit ESC When Done.' 15 1
CHECKS
    # Box 1 first, priced 5.36; box 8 also first: refused on row 25.
    type_text 1
    keys Enter
    type_text 5.36 # two decimals fill the field: on to the scratch mark
    keys Enter
    type_text 1
    keys Enter
    wait_for "Position 1 Given Twice: a Dead Heat? (Y/N)"
    type_text N # not a dead heat
    msg=" Finishing position 1 is already given to 1 Velvet Rocket. "
    wait_for "Finishing position 1 is already given"
    shot_cells "$term-twice" <<CHECKS
5 45 ' 1' 0 7
5 54 '   5.36' 0 7
7 45 ' 1' 0 7
25 $(((81 - ${#msg}) / 2)) '$msg' 0 7
CHECKS
    type_text 2
    keys Enter
    wait_gone "Finishing position 1 is already given" || fail "the message stayed"
    keys Escape
    wait_for "RESULTS AND RECORD"
    keys 2
    wait_for "Fair Odds for Sunset Downs"
    shot "$term-fair" "Beta 0.02 per rating point: the default (" "5.36   +15.2%  OVERLAY" \
        "Hit Any Key for the Results Menu."
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 3
    wait_for "THE FORMULA'S RECORD"
    # R1-R3 count; the demonstration race has no result and is skipped.
    shot "$term-record" "Races counted         3  Skipped               1  Top-pick wins         2" \
        "Wins per probability bin: expected on the line against actual" "Hit ESC for the Results Menu."
    grep -q "Beta (per rating point)  [0-9.]* ± [0-9.]*" <<<"$LAST" || fail "$term: no beta ± se on the record screen"
    stamp_title=$(row 1 | sed 's/^ *//;s/ *$//')
    shot_cells "$term-record-cells" <<CHECKS
1 $(centre "$stamp_title") '$stamp_title' 15 1
5 3 'Races counted ' 15 1
24 $(centre "PgDn: the record against the market. Hit ESC for the Results Menu.") 'PgDn: the record against the market. Hit ESC for the Results Menu.' 15 1
CHECKS
    # The bars: light shade for expected wins, full blocks for actual ones,
    # each bin's actual bar as long as its count on the common scale.
    capture >"$CAPS/$term-record.txt"
    python3 - "$CAPS/$term-record.txt" <<'PY' || fail "$term: the record's bars do not match their figures"
import re, sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
expected, actual = [], []
for r in rows:
    m = re.search(r"expected ([\u2592 ]*) +([0-9.]+) ", r)
    if m: expected.append((m.group(1).count("\u2592"), float(m.group(2))))
    m = re.search(r"actual   ([\u2588 ]*) +([0-9]+) ", r)
    if m: actual.append((m.group(1).count("\u2588"), int(m.group(2))))
assert len(expected) == 6 and len(actual) == 6, (expected, actual)
top = max([e for _, e in expected] + [a for _, a in actual])
for cells, value in expected + actual:
    want = round(value / top * 38) if top > 0 else 0
    assert abs(cells - want) <= 1, (cells, value, top)
PY
    keys x
    settle "$dir/LPT1.PRN"
    sed -n 2,3p <<<"$SETTLED" | grep -q "THE FORMULA'S RECORD" || fail "a key other than ESC left"
    row 2 | grep -q "THE FORMULA'S RECORD" || row 3 | grep -q "THE FORMULA'S RECORD" || fail "a key other than ESC left"
    keys Escape
    wait_for "RESULTS AND RECORD"
    keys 7
    wait_for "HANDICAPPING MENU"
    keys 8
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 7
    answer "Do You Want to Quit? (Y/N)" Y
    wait_for "EXIT=0"
    expect_prompt
    clear_shell
done
