#!/bin/bash
# The cursor in a real terminal (tmux, 80x25) under four terminal types:
# hidden in the menus, shown where typing goes in the race header form, in
# the dog form (also while a field's message is up and after it) and in the
# order form.  tmux reports whether its cursor shows and where it stands
# (0-based column and row).
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap ordform

# The cursor as tmux shows it: FLAG X Y ("0 - -" for hidden, where it
# stands does not matter then).  The terminal may still be receiving the
# screen: look again a while.
expect_cursor() {
    local label=$1 flag=$2 x=${3:--} y=${4:--} now i
    for ((i = 0; i < 50; i++)); do
        now=$(T display-message -p -t main '#{cursor_flag} #{cursor_x} #{cursor_y}')
        if [ "$flag" = 0 ]; then
            [ "${now%% *}" = 0 ] && return 0
        elif [ "$now" = "$flag $x $y" ]; then
            return 0
        fi
        sleep 0.1
    done
    fail "$TYPE: $label: cursor (shown x y) is \"$now\", not \"$flag $x $y\""
}

# The program in a fresh copy of the working folder, under TERM=$TYPE.
start_under() {
    local program=$1 dir="$WORK/$TYPE-$1"
    T kill-server >/dev/null 2>&1
    mkdir -p "$dir"
    copy_run_folder "$dir"
    start_program "$dir" "env TERM=$TYPE LANG=C.UTF-8 LPT1='$dir/lpt1.txt' \
        ASAN_OPTIONS='${ASAN_OPTIONS:-detect_leaks=0}' '$BUILD/$program'; sleep 60"
}

for TYPE in tmux-256color screen-256color xterm-256color xterm; do
    start_under handicap
    wait_for "THE MAIN HANDICAPPER MENU"
    wait_for "Number of Dogs: 0"
    expect_cursor "main menu" 0
    keys 1
    wait_for "HANDICAPPING MENU"
    expect_cursor "handicapping menu" 0

    # The race header form: the track name field on row 9 from column 21.
    keys 1
    wait_for "10/31/93"
    expect_cursor "race form" 1 20 8
    type_text "AB"
    expect_cursor "race form, two letters typed" 1 22 8
    keys Escape
    answer "Is This Information Correct? (Y/N)" Y
    answer "Begin Handicapping This Race? (Y/N)" Y

    # The dog form: the name on row 2 from column 50, then the sex on row 4.
    wait_for "DOG DATA"
    wait_for "10/01/93"
    expect_cursor "dog form" 1 49 1
    type_text "1 ALPHA"
    keys Enter
    expect_cursor "dog form, sex field" 1 6 3
    keys X
    wait_for "Only 'M' or 'F' can be entered here."
    expect_cursor "dog form, message up" 1 6 3
    keys M
    wait_gone "Only 'M' or 'F' can be entered here." || fail "$TYPE: the message stays"
    expect_cursor "dog form, after the message" 1 19 3
    keys Escape
    wait_for "Are You Finished Handicapping This Dog? (Y/N)"
    keys N
    wait_gone "Are You Finished Handicapping This Dog? (Y/N)" || fail "$TYPE: the question stays"
    expect_cursor "dog form, back from the question at the first field" 1 49 1

    # The order form: the name on row 7 from column 9.
    start_under ordform
    wait_for "Velmarsh Software Registration Form"
    wait_for "Total Registration Fee:"
    expect_cursor "order form" 1 8 6
    type_text "JANE"
    expect_cursor "order form, name typed" 1 12 6
    keys Enter
    expect_cursor "order form, next field" 1 8 7
done
echo "ok"
