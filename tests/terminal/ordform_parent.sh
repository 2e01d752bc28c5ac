#!/bin/bash
# The order program ends with handicap: handicap killed with SIGKILL while
# ordform has the terminal, ordform goes too (it does not stay behind,
# reparented, reading the shell's next line), and the shell gets back a
# terminal in the state it had. Under tmux-256color and xterm-256color.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap ordform

for TYPE in tmux-256color xterm-256color; do
    dir="$WORK/$TYPE"
    mkdir -p "$dir"
    copy_run_folder "$dir"
    rm -f "$dir/cap.cfg"
    T kill-server >/dev/null 2>&1
    for ((i = 0; i < 50; i++)); do
        T list-sessions >/dev/null 2>&1 || break
        sleep 0.1
    done
    start_shell "$dir"
    run "stty -g > stty.before; TERM=$TYPE '$BUILD/handicap'; echo \$? > exit.code; stty -g > stty.after"
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 6
    wait_for "Velmarsh Software Registration Form"
    shot "$TYPE-order-form" "Name:"

    shell_pid=$(T display-message -p -t main '#{pane_pid}')
    handicap_pid=$(pgrep -P "$shell_pid" | head -1)
    [ -n "$handicap_pid" ] || fail "$TYPE: no handicap under the shell"
    ordform_pid=$(pgrep -P "$handicap_pid" | head -1)
    [ -n "$ordform_pid" ] || fail "$TYPE: no ordform under handicap"
    [ "$(cat /proc/$ordform_pid/comm)" = ordform ] || fail "$TYPE: the child of handicap is $(cat /proc/$ordform_pid/comm)"

    kill -KILL "$handicap_pid"
    for ((i = 0; i < 50; i++)); do
        kill -0 "$ordform_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$ordform_pid" 2>/dev/null && { kill -KILL "$ordform_pid"; fail "$TYPE: ordform still runs after handicap was killed"; }
    wait_file "$dir/stty.after" || fail "$TYPE: the shell did not go on after handicap"
    [ "$(cat "$dir/exit.code")" = 137 ] || fail "$TYPE: handicap ended with $(cat "$dir/exit.code"), not 137"
    cmp -s "$dir/stty.before" "$dir/stty.after" || fail "$TYPE: terminal settings changed"
    # The shell reads its own lines again.
    run "echo STILL-\$((40 + 2))"
    wait_for "STILL-42"
    [ "$(T display-message -p -t main '#{alternate_on}')" = 0 ] || fail "$TYPE: the alternate screen is left on"
    shot "$TYPE-after"
done
echo "PASS: $NAME ($STEP screens in $CAPS)"
