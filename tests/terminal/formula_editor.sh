#!/bin/bash
# The formula editor in a real terminal (tmux, 80x25) under two terminal
# types: handicapping menu 7, "Edit Active Set", page 1 with its colours, a custom yes/no
# variable's caption and points edited on page 8, a value refused with the
# forms' message, PgUp/PgDn, SHARWARE refused, then saved as TERMSET.DML:
# 257 lines with a new stamp, read by `racecard --formula`.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard

start_under() {
    local dir="$WORK/$TYPE"
    T kill-server >/dev/null 2>&1
    mkdir -p "$dir"
    copy_run_folder "$dir"
    echo C >"$dir/cap.cfg"
    start_program "$dir" "env TERM=$TYPE LANG=C.UTF-8 LPT1='$dir/lpt1.txt' \
        ASAN_OPTIONS='${ASAN_OPTIONS:-detect_leaks=0}' '$BUILD/handicap'; echo EXIT=\$?; sleep 60"
}

for TYPE in tmux-256color xterm-256color; do
    start_under
    dir="$WORK/$TYPE"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 7
    wait_for "FORMULA SETS"
    keys 1
    wait_for "Page 1 of 9"
    shot "$TYPE-page-1" "FORMULA SET" "GENERAL POINTS" "Base points, every dog starts with:  50" \
        "PgDn next page    PgUp previous page    ESC finished with the formula set" \
        "ENTER or ↓ next field    ↑ previous field" "The points every dog starts with," "Range: 0 to 999."
    # The frame in light cyan on blue, captions yellow, the base points field black on white.
    shot_cells "$TYPE-page-1-cells" <<'CHECKS' || fail "$TYPE: page 1 colours"
1 1 ╔ 11 1
4 4 Base 14 1
4 40 " 50" 0 7
18 4 The 15 1
CHECKS

    # Base points 60; a kennel multiplier of 0 is refused with the message
    # on row 25 and the field kept; 1 is taken.
    keys 6 0 Enter Enter 0 Enter
    wait_for "The minimum value allowed in this field is  .01"
    shot "$TYPE-refused" "Page 1 of 9" "Base points, every dog starts with:  60"
    shot_cells "$TYPE-refused-cells" <<'CHECKS' || fail "$TYPE: message colours"
25 16 " The minimum value allowed in this field is  .01" 0 7
CHECKS
    keys 1 Enter
    wait_gone "The minimum value allowed" || fail "$TYPE: the message stays"

    # PgDn to page 8, PgUp and PgDn again.
    for i in 1 2 3 4 5 6 7; do keys PageDown; done
    wait_for "Page 8 of 9"
    keys PageUp
    wait_for "Page 7 of 9"
    keys PageDown
    wait_for "Page 8 of 9"
    shot "$TYPE-page-8" "CUSTOM VARIABLES" "Yes/No 1   N   NOT USED"

    # Yes/no variable 1: in use, its caption and its points.
    keys Y
    type_text "Early Pace"
    keys Enter
    type_text "9"
    keys Enter
    wait_for "Points subtracted when the dog's answer to custom"
    keys Escape
    answer "Save this formula set? (Y/N)" Y
    wait_for "SAVE THE FORMULA SET"
    type_text "sharware"
    keys Enter
    wait_for "SHARWARE.DML is the start-up's own file."
    shot "$TYPE-sharware"
    type_text "TERMSET "
    keys Enter
    answer "Make TERMSET.DML the Active Formula Set? (Y/N)" N
    wait_for "FORMULA SETS"

    [ -f "$dir/TERMSET.DML" ] || fail "$TYPE: TERMSET.DML not saved"
    [ ! -e "$dir/SHARWARE.DML" ] || fail "$TYPE: SHARWARE.DML left behind"
    lines=$(wc -l <"$dir/TERMSET.DML")
    [ "$lines" -eq 257 ] || fail "$TYPE: TERMSET.DML has $lines lines"
    head -1 "$dir/TERMSET.DML" | LC_ALL=C grep -qE $'^TERMSET.DML {16}\x81[0-9]{2}-[0-9]{2}-[0-9]{4}[0-9]{2}:[0-9]{2}:[0-9]{2}\r$' ||
        fail "$TYPE: line 1 is not the name and a stamp: $(head -1 "$dir/TERMSET.DML" | od -c | head -3)"
    [ "$(sed -n 14p "$dir/TERMSET.DML" | tr -d '\r')" = " 60 " ] || fail "$TYPE: base points not 60"
    [ "$(sed -n 2p "$dir/TERMSET.DML" | tr -d '\r')" = " 1 " ] || fail "$TYPE: yes/no 1 not in use"
    [ "$(sed -n 221p "$dir/TERMSET.DML" | tr -d '\r')" = "Early Pace           " ] || fail "$TYPE: caption"
    [ "$(sed -n 222p "$dir/TERMSET.DML" | tr -d '\r')" = " 9, 0, 0, 0" ] || fail "$TYPE: points"

    # racecard reads the file: the demo race scored with it, 10 points more each.
    (cd "$dir" && "$BUILD/racecard" Y930823E.RA2 >card.default && "$BUILD/racecard" --formula TERMSET.DML Y930823E.RA2 >card.termset) ||
        fail "$TYPE: racecard failed"
    cmp -s "$dir/card.default" "$dir/card.termset" && fail "$TYPE: the formula file changed no rating"
done
exit 0
