#!/bin/bash
# The line, the pictures and the commission in a real terminal (tmux,
# 80x25), under xterm-256color and xterm, with a small generated run history
# in the folder and the demonstration race priced: the Fair Odds Line names
# the history as its source, shows each name once without its box, and
# stakes nothing on a line the history has not fitted (the race is older
# than every run), saying why; the record screen's third and fourth pages
# (the calibration in 20 bins, the bank in the replay); the Stake Settings
# form's commission saved to stakes.cfg.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap racecard tools/make_history


# Prices before the race (no finishes) for the 8 dogs of the demonstration race.
prices_block() {
    local d
    printf 'RESULT\r\n'
    for d in 1 2 3 4 5 6 7 8; do printf '0,%s.%s,N\r\n' $(((d * 3) % 9 + 3)) $((d % 10)); done
}

terminal_types tmux-256color xterm-256color xterm
for TYPE in "${TYPES[@]}"; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/formula.cfg" "$dir/stakes.cfg"
    prices_block >>"$dir/Y930823E.RA2"
    "$BUILD/tools/make_history" 6000 2 60 >"$dir/RUNS.CSV" || fail "make_history failed"
    (cd "$dir" && "$BUILD/racecard" --history-import RUNS.CSV >/dev/null) || fail "$TYPE: the import failed"

    start_in "$dir"
    load_demo_race
    keys 6
    wait_for "RESULTS AND RECORD"
    keys 2
    wait_for "Fair Odds for Sunset Downs"
    shot "$TYPE-fair" "Lines not fitted: the run history holds no counted race before 08/23/93." \
        "No bet: the line is not fitted: 0 races, 30 needed." " 1 Velvet Rocket " "Rtg Win %" \
        "Hit Any Key for the Results Menu."
    grep -qF "1 1 Velvet" <<<"$LAST" && fail "$TYPE: the box twice"
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 3
    wait_for "THE FORMULA'S RECORD"
    keys PageDown
    wait_for "THE RECORD AGAINST THE MARKET"
    shot "$TYPE-record-market" "PgDn: the calibration of the line, then the bank in the stakes replay."
    keys PageDown
    wait_for "CALIBRATION: BIN, DOGS, OBSERVED WIN RATE"
    shot "$TYPE-calibration" "0.00-0.05 " "0.50-0.55 " "0.95-1.00 " "PgUp: the market; PgDn: the bank."
    keys PageDown
    wait_for "THE BANK IN THE STAKES REPLAY"
    shot "$TYPE-bank" " the line in force, at the end " " races replayed, " "PgUp: the calibration."
    keys Escape
    wait_for "RESULTS AND RECORD"
    wait_gone "THE BANK IN THE STAKES REPLAY" || fail "$TYPE: ESC left the bank's page up"

    keys 5
    wait_for "Stake Settings"
    shot "$TYPE-stakes" "Commission (share of net winnings)" "0.000" "Hit ESC When Done."
    keys Enter Enter Enter
    type_text "0.05"
    keys Enter
    keys Escape
    answer "Save the stake settings to stakes.cfg? (Y/N)" Y
    wait_for "Stake Settings Saved. Hit Any Key."
    keys Space
    wait_for "RESULTS AND RECORD"
    wait_file "$dir/stakes.cfg"
    grep -qx "commission: 0.05" "$dir/stakes.cfg" || fail "$TYPE: stakes.cfg holds $(cat "$dir/stakes.cfg")"
    keys 7
    quit_from_handicapping_menu
    T kill-server >/dev/null 2>&1
done
echo "PASS: the line, the pictures and the commission"
