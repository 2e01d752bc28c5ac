#!/bin/bash
# handicap in a real terminal (tmux, 80x25) against hostile surroundings:
# signals that end it (the terminal restored, a running order program passed
# the signal and waited for), a file size limit while printing, data files
# linked to /dev/zero, and a printer destination that is a named pipe nobody
# reads.  Each time the terminal is as it was and the failure is told.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap ordform racecard

fresh_folder() {
    rm -rf "$WORK/run"
    mkdir -p "$WORK/run"
    copy_run_folder "$WORK/run"
    rm -f "$WORK/run/cap.cfg" "$WORK/run/LPT1.PRN" "$WORK/run/pid"
}

# Start handicap in the shell of the pane; its process id in run/pid.
start_handicap() {
    local settings=${1:-}
    run "clear; cd '$WORK/run'; stty -a | sed -e 's/rows [0-9]*; columns [0-9]*;//' > stty.before; \
$settings sh -c 'echo \$\$ > pid; exec \"\$0\"' '$BUILD/handicap'; echo EXIT=\$?; \
stty -a | sed -e 's/rows [0-9]*; columns [0-9]*;//' > stty.after"
    wait_for "THE MAIN HANDICAPPER MENU"
    wait_file "$WORK/run/pid" || fail "no process id"
    PID=$(cat "$WORK/run/pid")
}

# The program has ended with the status, the terminal as it was.
expect_end() {
    local status=$1 what=$2
    wait_for "EXIT=$status" 10
    expect_prompt
    wait_file "$WORK/run/stty.after" || fail "$what: no terminal settings after the program"
    cmp -s "$WORK/run/stty.before" "$WORK/run/stty.after" || fail "$what: terminal settings changed"
    [ "$(T display-message -p -t main '#{alternate_on}')" = 0 ] || fail "$what: still in the alternate screen"
    [ "$(T display-message -p -t main '#{cursor_flag}')" = 1 ] || fail "$what: the cursor is hidden"
}

# The shell reads the next line typed.
expect_shell_answers() {
    local what=$1
    run "echo NEXT-LINE-\$((6 * 7))"
    wait_for "NEXT-LINE-42" 5 || fail "$what: the shell did not get the next line"
}

quit_handicap() {
    keys 7
    wait_for "Do You Want to Quit? (Y/N)"
    keys y
}

start_shell "$WORK"

# --- 1. signals whose default action ends the program ----------------------------
for sig in USR1 USR2 ALRM PIPE VTALRM PROF RTMIN RTMAX-14 RTMAX; do
    fresh_folder
    start_handicap
    kill -s "$sig" "$PID"
    expect_end $((128 + $(kill -l "$sig"))) "SIG$sig"
    expect_shell_answers "SIG$sig"
done
shot after-sigusr-family

# ulimit -f 3 (3 KiB), no LPT1: the first screen print fits, the second
# does not: reported when the program ends, LPT1.PRN keeps the first.
fresh_folder
start_handicap "ulimit -f 3;"
keys F12
wait_size "$WORK/run/LPT1.PRN" 2050 || fail "the first screen print did not reach LPT1.PRN whole"
keys F12
keys 1
wait_for "HANDICAPPING MENU"
keys 8
wait_for "THE MAIN HANDICAPPER MENU"
quit_handicap
expect_end 0 "ulimit -f"
wait_for "print screen failed: LPT1.PRN: File too large"
shot file-size-limit "print screen failed: LPT1.PRN: File too large"
[ "$(stat -c %s "$WORK/run/LPT1.PRN")" = 2050 ] || fail "LPT1.PRN holds $(stat -c %s "$WORK/run/LPT1.PRN") bytes, not one screen"

# --- 2. data files that are links to /dev/zero -----------------------------------
fresh_folder
rm -f "$WORK/run/Y930823E.RA2"
ln -s /dev/zero "$WORK/run/Y930823E.RA2"
start_handicap
keys 1
wait_for "HANDICAPPING MENU"
keys 4
wait_for "not a regular file" 3
shot demo-race-dev-zero "Y930823E.RA2"
keys Space
wait_for "HANDICAPPING MENU"
keys 8
wait_for "THE MAIN HANDICAPPER MENU"
quit_handicap
expect_end 0 "demo race linked to /dev/zero"

fresh_folder
rm -f "$WORK/run/kvtcat.txt"
ln -s /dev/zero "$WORK/run/kvtcat.txt"
run "clear; cd '$WORK/run'; '$BUILD/handicap'; echo EXIT=\$?"
wait_for "EXIT=1" 5
shot catalog-dev-zero "handicap: kvtcat.txt: not a regular file (a character device)"
expect_prompt

run "clear; '$BUILD/racecard' /dev/zero; echo EXIT=\$?"
wait_for "EXIT=1" 5
shot racecard-dev-zero "not a regular file (a character device)"

# --- 5. a signal while the order program runs -------------------------------------
fresh_folder
start_handicap
keys 6
wait_for "Velmarsh Software Registration Form"
CHILD=$(pgrep -P "$PID")
[ -n "$CHILD" ] || fail "no order program under handicap"
kill -TERM "$PID"
expect_end 143 "SIGTERM during the order form"
kill -0 "$CHILD" 2>/dev/null && fail "the order program is still running"
expect_shell_answers "SIGTERM during the order form"
shot order-program-ended

# --- 6. a printer destination that blocks ----------------------------------------------
fresh_folder
mkfifo "$WORK/run/printer.fifo"
start_handicap "LPT1='$WORK/run/printer.fifo'"
keys F12
start=$(date +%s%N)
keys 1
wait_for "HANDICAPPING MENU" 3
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 1500 ] || fail "the menu answered $elapsed ms after F12 to a FIFO"
keys 8
wait_for "THE MAIN HANDICAPPER MENU"
quit_handicap
expect_end 0 "printer FIFO"
shot printer-fifo "print screen failed: $WORK/run/printer.fifo"
tr -d '\n' <<<"$LAST" | grep -qF "printer.fifo: a named pipe with no reader" || fail "the reason is not told"

echo "PASS: $NAME ($STEP screens in $CAPS)"
