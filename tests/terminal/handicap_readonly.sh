#!/bin/bash
# handicap started in a folder it may not write into: the start-up cannot
# create its formula file, so the program ends at once with a one-line
# message naming the file and the folder, exit status 1, and the terminal
# as it was.  As root the program runs under an ordinary user id, for whom
# the folder's permissions bind.
# Arguments: BUILD_DIR SOURCE_DIR.
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs handicap
# The folder is made read-only below: writable again for the removal.
cleanup_more() { chmod -R u+w "$WORK" 2>/dev/null; }

AS=()
if [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "SKIP: $NAME needs setpriv to run as an ordinary user"
        exit 0
    fi
    AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The folder: the data files and cap.cfg, then made read-only.
DIR="$WORK/readonly"
mkdir -p "$DIR"
copy_run_folder "$DIR"
rm -f "$DIR/SHARWARE.DML"
printf 'M\r\n' >"$DIR/cap.cfg"
chmod 755 "$WORK"
chmod -R a+rX "$DIR"
chmod 555 "$DIR"

start_shell "$DIR"
run "clear; stty -g > '$WORK/stty.before'; ${AS[*]} '$BUILD/handicap'; echo EXIT=\$?; stty -g > '$WORK/stty.after'"

wait_for "EXIT=1" 10
expect_prompt
shot after-exit "EXIT=1"
# The message, one line on standard error (the terminal wraps it at 80 columns).
message="handicap: SHARWARE.DML: cannot create in folder $DIR: Permission denied"
grep -qF -- "$message" <<<"$(tr -d '\n' <<<"$LAST")" || fail "no message \"$message\""
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings changed"
[ "$(T display-message -p -t main '#{cursor_flag}')" = "1" ] || fail "the cursor is hidden after the program"
[ ! -e "$DIR/SHARWARE.DML" ] || fail "a formula file was left behind"

echo "PASS: $NAME"
