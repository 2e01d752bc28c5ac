#!/bin/bash
# handicap started in a folder it may not write into: the start-up cannot
# create its formula file, so the program ends at once with a one-line
# message naming the file and the folder, exit status 1, and the terminal
# as it was.  As root the program runs under an ordinary user id, for whom
# the folder's permissions bind.
# Arguments: BUILD_DIR SOURCE_DIR.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
NAME=handicap_readonly
SOCK="$NAME-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/$NAME-XXXXXX")
CAPS="$BUILD/terminal-captures/$NAME"
T=(tmux -L "$SOCK")
STEP=0
LAST=""

cleanup() {
    "${T[@]}" kill-server >/dev/null 2>&1
    chmod -R u+w "$WORK" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "---- screen ----"
    "${T[@]}" capture-pane -p -t main 2>/dev/null
    echo "----------------"
    exit 1
}

command -v tmux >/dev/null || fail "tmux is not installed"
[ -x "$BUILD/handicap" ] || fail "no handicap in $BUILD"

capture() { "${T[@]}" capture-pane -p -t main; }

# Wait until the screen shows text (fixed string), at most $2 seconds.
wait_for() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 10; i++)); do
        LAST=$(capture)
        if grep -qF -- "$text" <<<"$LAST"; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for \"$text\""
}

# Keep the screen of this step for review and check more texts on it.
shot() {
    local label=$1
    shift
    STEP=$((STEP + 1))
    printf '%s\n' "$LAST" >"$CAPS/$(printf %02d "$STEP")-$label.txt"
    local text i
    for text in "$@"; do
        # The terminal may still be receiving the screen: look again a while.
        for ((i = 0; i < 50; i++)); do
            grep -qF -- "$text" <<<"$LAST" && break
            sleep 0.1
            LAST=$(capture)
        done
        grep -qF -- "$text" <<<"$LAST" || fail "$label: \"$text\" not on the screen"
    done
}

keys() { "${T[@]}" send-keys -t main "$@"; }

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
if [ -d "$BUILD/run" ]; then cp -r "$BUILD/run/." "$DIR/"; else cp -r "$SRC/data/." "$DIR/"; fi
rm -f "$DIR/SHARWARE.DML"
printf 'M\r\n' >"$DIR/cap.cfg"
chmod 755 "$WORK"
chmod -R a+rX "$DIR"
chmod 555 "$DIR"
rm -rf "$CAPS"
mkdir -p "$CAPS"

"${T[@]}" -f /dev/null new-session -d -s main -x 80 -y 25 \
    "cd '$DIR' && env -u TMUX PS1='READY\$ ' bash --norc --noprofile -i"
"${T[@]}" set-option -t main status off >/dev/null
wait_for 'READY$'
keys "clear; stty -g > '$WORK/stty.before'; ${AS[*]} '$BUILD/handicap'; echo EXIT=\$?; stty -g > '$WORK/stty.after'" Enter

wait_for "EXIT=1" 10
LAST=$("${T[@]}" capture-pane -p -S -100 -t main)
shot after-exit "EXIT=1"
# The message, one line on standard error (the terminal wraps it at 80 columns).
message="handicap: SHARWARE.DML: cannot create in folder $DIR: Permission denied"
grep -qF -- "$message" <<<"$(tr -d '\n' <<<"$LAST")" || fail "no message \"$message\""
[ "$(grep -v '^$' <<<"$LAST" | tail -1)" = 'READY$' ] || fail "the shell prompt is not back"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings changed"
[ "$("${T[@]}" display-message -p -t main '#{cursor_flag}')" = "1" ] || fail "the cursor is hidden after the program"
[ ! -e "$DIR/SHARWARE.DML" ] || fail "a formula file was left behind"

echo "PASS: $NAME"
