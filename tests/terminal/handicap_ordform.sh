#!/bin/bash
# handicap in a real terminal (tmux, 80x25) starts the order program: with
# the demonstration race loaded, "Registration Form" hands the terminal to
# ordform; leaving it brings back the main menu, redrawn, with the race
# still in memory.  Then quit; the terminal is as it was.
# Arguments: BUILD_DIR SOURCE_DIR.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
NAME=handicap_ordform
SOCK="$NAME-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/$NAME-XXXXXX")
CAPS="$BUILD/terminal-captures/$NAME"
T=(tmux -L "$SOCK")
STEP=0
LAST=""

cleanup() {
    "${T[@]}" kill-server >/dev/null 2>&1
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
[ -x "$BUILD/ordform" ] || fail "no ordform in $BUILD"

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

# The working folder of `make run`, copied so the test leaves it as it was.
if [ -d "$BUILD/run" ]; then cp -r "$BUILD/run/." "$WORK/"; else cp -r "$SRC/data/." "$WORK/"; fi
rm -f "$WORK/cap.cfg" "$WORK/LPT1.PRN"
rm -rf "$CAPS"
mkdir -p "$CAPS"

"${T[@]}" -f /dev/null new-session -d -s main -x 80 -y 25 \
    "cd '$WORK' && env -u TMUX PS1='READY\$ ' bash --norc --noprofile -i"
"${T[@]}" set-option -t main status off >/dev/null
wait_for 'READY$'
keys "stty -g > stty.before; '$BUILD/handicap'; echo EXIT=\$?; stty -g > stty.after" Enter

wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu "Current Race: None"

keys 1
wait_for "HANDICAPPING MENU"
keys 4
wait_for "Demo Race Loaded. Strike Any Key."
keys Space
wait_for "Number of Dogs: 8"
keys 5
wait_for "THE MAIN HANDICAPPER MENU"
shot main-menu-with-demo "Current Race: Test Race - Your Track 8/23/93 No. 5"

keys 6
wait_for "Velmarsh Software Registration Form"
shot order-form "Name:" "Kestrel 2.0" "Card Parlor" "Total Registration Fee:"
if grep -qF "THE MAIN HANDICAPPER MENU" <<<"$LAST"; then fail "the main menu shows through the order form"; fi

keys Escape
wait_for "Is This Correct? (Y/N)"
shot order-correct
keys n
wait_for "Fix It Now? (Y/N)"
shot order-fix
keys n
wait_for "Exit From Registration Form? (Y/N)"
shot order-exit
keys y

# Back in handicap: the whole main menu drawn again, the race kept.
wait_for "THE MAIN HANDICAPPER MENU"
wait_for "Number of Dogs: 8"
shot main-menu-redrawn " 1  Handicap a Race" " 7  Quit the Program" \
    "Current Race: Test Race - Your Track 8/23/93 No. 5"
for leftover in "Registration Form?" "Velmarsh Software Registration Form" "Card No:"; do
    if grep -qF -- "$leftover" <<<"$LAST"; then fail "order form left on the main menu: \"$leftover\""; fi
done

# The menu still answers keys.
keys 7
wait_for "Do You Want to Quit? (Y/N)"
keys y
wait_for "EXIT=0"
wait_for 'READY$'
LAST=$("${T[@]}" capture-pane -p -S -100 -t main)
shot after-exit
[ "$(grep -v '^$' <<<"$LAST" | tail -1)" = 'READY$' ] || fail "the shell prompt is not back"
[ -f "$WORK/stty.after" ] || fail "no terminal settings after the program"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings changed"
[ "$("${T[@]}" display-message -p -t main '#{cursor_flag}')" = "1" ] || fail "the cursor is hidden after the program"
[ ! -e "$WORK/LPT1.PRN" ] || fail "something was printed"

echo "PASS: $NAME ($STEP screens in $CAPS)"
