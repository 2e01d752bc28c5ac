#!/bin/bash
# The market screens of handicap in a real terminal (tmux, 80x25), under
# TERM=tmux-256color and xterm-256color, over a folder of 36 priced races
# with results: the Fair Odds Line on the blend with the board's chance and
# the stakes, the Forecasts and Tricasts screen, the Stake Settings form
# saving stakes.cfg, and the record screen's page against the market.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap

# A results block for the 8 dogs of the demonstration race: dog WINNER (file
# order) first, the others after it in file order; each dog's price from SEED.
results_block() {
    local winner=$1 seed=$2 d place=2 finish
    printf 'RESULT\r\n'
    for d in 1 2 3 4 5 6 7 8; do
        if [ "$d" = "$winner" ]; then finish=1; elif [ "${3:-}" = noresult ]; then finish=0; else finish=$place; place=$((place + 1)); fi
        printf '%s,%s.%s,N\r\n' "$finish" $(((seed * 7 + d * 3) % 9 + 2)) $(((seed + d) % 10))
    done
}

mkdir -p "$WORK/demo"
copy_run_folder "$WORK/demo"
start_shell "$WORK"

for term in tmux-256color xterm-256color; do
    dir="$WORK/$term"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    printf 'C\r\n' >"$dir/cap.cfg"
    rm -f "$dir/stakes.cfg"
    for k in $(seq 1 36); do
        cp "$WORK/demo/Y930823E.RA2" "$dir/P$k.RA2"
        # Winners spread over the field, the top-rated dog (file position 1) most often.
        w=$(((k * 5) % 11 < 5 ? 1 : (k * 3) % 8 + 1))
        results_block $w $k >>"$dir/P$k.RA2"
    done
    # The demonstration race with prices before the race (no finishes).
    results_block 0 3 noresult >>"$dir/Y930823E.RA2"
    run "cd '$dir' && TERM=$term '$BUILD/handicap'; echo EXIT=\$?"
    load_demo_race
    keys 6
    wait_for "RESULTS AND RECORD"
    keys 2
    wait_for "Fair Odds for Sunset Downs"
    shot "$term-fair" "Blend: beta " "Mkt %  Blend  BFair   Price  Edge %   Stake" "Hit Any Key for the Results Menu."
    grep -q "gamma -\?[0-9.]* ± [0-9.]* (36 priced races)" <<<"$LAST" || fail "$term: no gamma ± se on row 2"
    grep -q "Stakes: [0-9]* bets\?, [0-9.]* of a bank of 100.00 (Kelly x 0.25, cap 5%).\|No bet: no dog has value" \
        <<<"$LAST" || fail "$term: no stakes line"
    grep -q -- "-0\.0" <<<"$LAST" && fail "$term: a minus zero on the fair odds screen"
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 4
    wait_for "Forecasts and Tricasts for Sunset Downs 08/23/93 No. 5"
    shot "$term-exotics" "Bx Dog Name         Win% Top2% Top3%" "Fcast     %   Fair Tricast      %   Fair" \
        "Places: l2 " "Hit Any Key for the Results Menu."
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 5
    wait_for "Stake Settings"
    shot "$term-stakes" "Bank (1 to 10000000)" "100.00" "0.250" "0.050" "Hit ESC When Done."
    type_text 300
    keys Enter
    keys Escape
    answer "Save the stake settings to stakes.cfg? (Y/N)" Y
    wait_for "Stake Settings Saved. Hit Any Key."
    keys Space
    wait_for "RESULTS AND RECORD"
    [ "$(cat "$dir/stakes.cfg")" = "$(printf 'bank: 300\nfraction: 0.25\ncap: 0.05')" ] ||
        fail "$term: stakes.cfg holds $(cat "$dir/stakes.cfg")"
    keys 2
    wait_for "Fair Odds for Sunset Downs"
    shot "$term-fair-300" "Hit Any Key for the Results Menu."
    grep -q "of a bank of 300.00\|No bet" <<<"$LAST" || fail "$term: the stakes do not follow the settings"
    keys Space
    wait_for "RESULTS AND RECORD"
    keys 3
    wait_for "THE FORMULA'S RECORD"
    shot "$term-record" "PgDn: the record against the market" "Hit ESC for the Results Menu."
    keys PageDown
    wait_for "THE RECORD AGAINST THE MARKET"
    shot "$term-record-market" "Priced races         36  Unpriced              0" "Blend beta (per rating point)" \
        "Place races          36" "Blend: beta " "PgUp: the record on the rating"
    keys PageUp
    wait_gone "THE RECORD AGAINST THE MARKET" || fail "$term: PgUp left the second page up"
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
