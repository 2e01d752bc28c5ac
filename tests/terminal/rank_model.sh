#!/usr/bin/env bash
# The rankings view with a form model chosen, in a real terminal (tmux,
# 80x25), under tmux-256color, xterm-256color and xterm: the demonstration
# race's rankings without a model, then with a run history of its track
# (box 1 won both races, box 2 neither) and a model of the box alone chosen:
# the header with MODEL and PRICE, each dog's line the card's line of
# racecard (the same race file, the same folder) with the name narrowed to
# 15 columns and the model's chance and price after SH, read back cell by
# cell with the colours of the list without a model; shown again, the same
# cells (the chances kept); the choice cleared, the list as it was.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard

# The checks of the model's layout: rows 1-3 and 14-25 as without a model,
# the header and each dog's row as the card gives them (from CARD, racecard's
# output), every cell in the background of the same cell without a model
# (REF) and the characters of a row in the foreground its name has there (a
# blank's foreground, which nothing shows, is left to the terminal).
model_checks() {
    python3 - "$1" "$2" "$CELLS" <<'PY'
import os, shlex, sys
sys.path.insert(0, os.path.dirname(sys.argv[3]))
import cells
ref = cells.read_grid(sys.argv[2])
lines = open(sys.argv[1], encoding="cp437").read().split("\n")
header, dogs = lines[1], [l for l in lines[2:] if l.strip()]
rank_header = "   DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH"
assert header.startswith(rank_header + "  MODEL   PRICE"), header
for r in list(range(1, 4)) + list(range(6 + len(dogs), 26)):
    print(r, 1, "@80", "-", "=")
# The header one column left of the lines, as ever.
model_header = rank_header[:20] + rank_header[34:] + "  MODEL   PRICE"
print(4, 2, shlex.quote(model_header.ljust(78)), "-", "=")
print(4, 5, "DOG", ref[3][4].fg, "=")
for i, card in enumerate(dogs):
    name = card[3:32].rstrip()
    box = card[:2].strip()
    if name.startswith(box + " "):
        name = name[len(box) + 1:]
    row = card[:3] + name[:15].ljust(15) + card[32:72] + card[73:88]
    assert len(row) == 73, repr(row)
    r = 6 + i
    print(r, 3, shlex.quote(row.ljust(76)), "-", "=")
    fg = ref[r - 1][5].fg  # the name's first letter
    for col, text in enumerate(row.ljust(76), start=3):
        if text != " ":
            print(r, col, shlex.quote(text), fg, "=")
PY
}

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/HISTORY.DB" "$dir/model.cfg"

    start_in "$dir"
    load_demo_race
    keys 3
    wait_for "Dog Rankings for "
    wait_for "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."
    mkdir -p "$CAPS"; plain="$CAPS/$TYPE-plain.ansi"
    stable_cells "$plain"
    keys Escape
    wait_for "HANDICAPPING MENU"

    # The track's history and the model of the box alone, chosen.
    {
        echo "date,track,race,distance,grade,box,dog,finish"
        for d in 1993-08-01 1993-08-02; do
            echo "$d,Sunset Downs,1,400,A3,1,Old One,1"
            echo "$d,Sunset Downs,1,400,A3,2,Old Two,2"
        done
    } >"$WORK/$TYPE-runs.csv"
    (cd "$dir" && "$BUILD/racecard" --history-import "$WORK/$TYPE-runs.csv" >/dev/null) ||
        fail "$TYPE: the import failed"
    printf 'feature,mean,sd,coefficient,se\nbox,0,1,2,0.1\n' >"$dir/FORM.CSV"
    printf 'FORM.CSV\r\n' >"$dir/model.cfg"
    (cd "$dir" && "$BUILD/racecard" --stored Y930823E.RA2 >"$WORK/$TYPE-card.txt") || fail "$TYPE: racecard failed"
    grep -qF "  MODEL   PRICE" "$WORK/$TYPE-card.txt" || fail "$TYPE: no model columns on the card"
    model_checks "$WORK/$TYPE-card.txt" "$plain" >"$WORK/$TYPE-checks" || fail "$TYPE: the card is not as expected"

    keys 3
    wait_for "MODEL   PRICE"
    wait_for "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."
    shot_cells "$TYPE-model-layout" --ref "$plain" <"$WORK/$TYPE-checks"
    expect_row 6 " 1 Velvet Rocket   126-118  M 68   D     7    2-1  N  Y  N  0.265    3.78"
    shown="$SHOT"

    # Shown again: the same cells (the chances kept).
    keys Escape
    wait_for "HANDICAPPING MENU"
    keys 3
    wait_for "MODEL   PRICE"
    shot_cells "$TYPE-model-again" --ref "$shown" <<<"$(same_screen)"

    # The choice cleared: the list as it was without a model.
    keys Escape
    wait_for "HANDICAPPING MENU"
    rm -f "$dir/model.cfg"
    keys 3
    wait_for "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu."
    shot_cells "$TYPE-no-model-again" --ref "$plain" <<<"$(same_screen)"
    keys Escape
    quit_from_handicapping_menu
    T kill-server >/dev/null 2>&1
done
echo "PASS: the rankings with the form model"
