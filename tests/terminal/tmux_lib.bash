# Helpers of the terminal tests of handicap and ordform (sourced, not run;
# the tests are called as `bash TEST BUILD_DIR SOURCE_DIR`):
#   source "$(dirname "$0")/tmux_lib.bash" "$@"
# A private tmux server (its own -L socket) with one 80x25 window "main",
# waiting for texts on the screen, numbered captures of the screens kept for
# review under BUILD_DIR/terminal-captures/NAME, and the screen read back
# cell by cell with its colours (cells.py).
#
# Set before sourcing, if wanted: NAME (default: the test's file name).
# A test may define cleanup_more, run at the end before the scratch folder
# WORK is removed.
#
# A test that runs under several terminal types names them on a line of
# its own and loops over TYPES:
#   terminal_types tmux-256color xterm-256color
#   for TYPE in "${TYPES[@]}"; do
# Called with a third argument, one of those types (`bash TEST BUILD_DIR
# SOURCE_DIR TYPE`), it runs under that type only: ctest runs such a test
# once per type, side by side (tests/CMakeLists.txt reads the types from
# that line).
set -u

BUILD=$(cd "${1:?usage: $0 BUILD_DIR SOURCE_DIR [TERMINAL_TYPE]}" && pwd)
SRC=$(cd "${2:?usage: $0 BUILD_DIR SOURCE_DIR [TERMINAL_TYPE]}" && pwd)
ONE_TYPE=${3:-}
NAME=${NAME:-$(basename "$0" .sh)${ONE_TYPE:+.$ONE_TYPE}}
SOCK="$NAME-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/$NAME-XXXXXX")
CAPS="$BUILD/terminal-captures/$NAME"
CELLS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cells.py"
PROMPT='READY$'
STEP=0
LAST=""

T() { tmux -u -L "$SOCK" -f /dev/null "$@"; }

cleanup() {
    local socket
    socket=$(T display-message -p '#{socket_path}' 2>/dev/null)
    T kill-server >/dev/null 2>&1
    [ -n "$socket" ] && rm -f "$socket"
    if declare -F cleanup_more >/dev/null; then cleanup_more; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "---- screen ----"
    T capture-pane -p -t main 2>/dev/null
    echo "----------------"
    exit 1
}

command -v tmux >/dev/null || fail "tmux is not installed"

rm -rf "$CAPS"

# TYPES: the terminal types named, or the one the test was called with
# (which must be one of them).
terminal_types() {
    TYPES=("$@")
    [ -z "$ONE_TYPE" ] && return
    [[ " $* " == *" $ONE_TYPE "* ]] || fail "this test runs under $*, not $ONE_TYPE"
    TYPES=("$ONE_TYPE")
}

# The programs the test needs, built.
need_programs() {
    local p
    for p in "$@"; do [ -x "$BUILD/$p" ] || fail "no $p in $BUILD"; done
}

# The working folder of `make run` (else the data files) copied into a folder.
copy_run_folder() {
    if [ -d "$BUILD/run" ]; then cp -r "$BUILD/run/." "$1/"; else cp -r "$SRC/data/." "$1/"; fi
}

# --- the window ----------------------------------------------------------

# A shell with the prompt READY$ in the folder DIR, in a clean environment.
start_shell() {
    local dir=$1
    T new-session -d -s main -x 80 -y 25 \
        "cd '$dir' && env -i HOME='$WORK' HISTFILE=/dev/null PATH=/usr/local/bin:/usr/bin:/bin TERM=tmux-256color \
         LANG=C.UTF-8 ASAN_OPTIONS='${ASAN_OPTIONS:-detect_leaks=0}' UBSAN_OPTIONS='${UBSAN_OPTIONS:-print_stacktrace=1}' \
         PS1='$PROMPT ' bash --norc --noprofile -i" || fail "cannot start tmux"
    T set-option -t main status off >/dev/null
    wait_for "$PROMPT"
}

# A command run directly in the window, in the folder DIR.
start_program() {
    local dir=$1 command=$2
    T new-session -d -s main -x 80 -y 25 -c "$dir" "$command" || fail "tmux did not start"
    T set-option -t main status off >/dev/null
}

# A fresh server with handicap started in folder DIR under terminal type
# $TYPE; the pane keeps "HANDICAP-EXIT=STATUS" when the program ends.
start_in() {
    local dir=$1 i
    T kill-server >/dev/null 2>&1
    for ((i = 0; i < 50; i++)); do
        T list-sessions >/dev/null 2>&1 || break
        sleep 0.1
    done
    for ((i = 0; i < 5; i++)); do
        T new-session -d -s main -x 80 -y 25 -c "$dir" "env TERM=$TYPE LANG=C.UTF-8 \
            ASAN_OPTIONS='${ASAN_OPTIONS:-detect_leaks=0}' '$BUILD/handicap'; echo HANDICAP-EXIT=\$?; sleep 60" \
            2>/dev/null && break
        sleep 0.2
    done
    T set-option -t main status off >/dev/null || fail "tmux did not start"
}

# From the main menu (on its way to the screen): Handicap a Race, Load Demo
# Race, the notice answered; back on the handicapping menu with its 8 dogs.
load_demo_race() {
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 1
    wait_for "HANDICAPPING MENU"
    keys 4
    wait_for "Demo Race Loaded. Strike Any Key."
    keys Space
    wait_for "Number of Dogs: 8"
}

# From the handicapping menu (on its way to the screen) to the end of
# handicap: Main Menu, Quit the Program, Y; the pane then shows
# "HANDICAP-EXIT=0" (start_in).
quit_from_handicapping_menu() {
    wait_for "HANDICAPPING MENU"
    keys 8
    wait_for "THE MAIN HANDICAPPER MENU"
    keys 7
    answer "Do You Want to Quit? (Y/N)" Y
    wait_for "HANDICAP-EXIT=0"
}

keys() { T send-keys -t main "$@"; }

# Type a text literally.
type_text() { T send-keys -t main -l "$1"; }

# Type a command line into the shell.
run() {
    type_text "$1"
    keys Enter
}

# --- reading the screen ----------------------------------------------------

capture() { T capture-pane -p -t main; }

# The screen and the 100 lines above it.
capture_history() { T capture-pane -p -S -100 -t main; }

# Row N (1-25) of the screen.
row() { capture | sed -n "${1}p"; }

# Wait until the screen shows text (fixed string), at most $2 seconds (10).
wait_for() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 10; i++)); do
        LAST=$(capture)
        if grep -qF -- "$text" <<<"$LAST"; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for \"$text\""
}

# Wait until the screen no longer shows text (LAST: that screen); status 1
# after $2 seconds.
wait_gone() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 10; i++)); do
        LAST=$(capture)
        grep -qF -- "$text" <<<"$LAST" || return 0
        sleep 0.1
    done
    return 1
}

# Wait until a file exists and is not empty; status 1 after $2 seconds.
wait_file() {
    local file=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 10; i++)); do
        [ -s "$file" ] && return 0
        sleep 0.1
    done
    return 1
}

# Wait until a file holds at least BYTES bytes (a print written whole);
# status 1 after $3 seconds (10).
wait_size() {
    local file=$1 bytes=$2 limit=${3:-10} i
    for ((i = 0; i < limit * 10; i++)); do
        [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge "$bytes" ] && return 0
        sleep 0.1
    done
    return 1
}

# Nothing on the screen tells that a key had no effect, so an absence is
# checked only once the program has taken every key sent before: F12, the
# print-screen key, which every key wait takes and no flow sees, is sent as
# a sentinel, and once the printer file FILE (where the program's LPT1 goes)
# has grown by one whole screen (25 rows of 80 columns and CR LF), the
# program has acted on the keys before it and is waiting for the next.
# SETTLED holds the screen it printed, 25 rows in UTF-8, and the window's
# terminal has passed on everything the program wrote before.
settle() {
    local file=$1 before
    before=$(stat -c %s "$file" 2>/dev/null || echo 0)
    keys F12
    wait_size "$file" $((before + 2050)) "${2:-10}" ||
        fail "F12 printed no whole screen to $file ($(stat -c %s "$file" 2>/dev/null || echo 0) bytes)"
    SETTLED=$(tail -c 2050 "$file" | iconv -f CP437 -t UTF-8 | tr -d '\r')
    wait_output_read
}

# Wait until the window's terminal has passed on every byte written to it
# (its output queue is empty): tmux has read and drawn them, so a capture
# now shows all of it.
wait_output_read() {
    python3 - "$(T display-message -p -t main '#{pane_tty}')" <<'PY' || fail "the terminal's output was not read"
import fcntl, os, struct, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
end = time.monotonic() + 10
while struct.unpack("i", fcntl.ioctl(fd, termios.TIOCOUTQ, b"\0" * 4))[0]:
    if time.monotonic() > end:
        sys.exit(1)
    time.sleep(0.02)
PY
}

# Clear the shell's window and wait until it shows the prompt alone.
clear_shell() {
    T send-keys -t main clear Enter
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(capture | grep -c .)" = 1 ] && capture | head -1 | grep -qF "READY" && return 0
        sleep 0.1
    done
    fail "the window was not cleared"
}

# Answer a Y/N question once it is on the screen.
answer() {
    wait_for "$1"
    keys "$2"
}

# Keep the screen of this step (the one wait_for last saw) for review and
# check more texts on it.
shot() {
    local label=$1
    shift
    STEP=$((STEP + 1))
    mkdir -p "$CAPS"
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

# Row N shows the fixed text.
expect_row() {
    local n=$1 text=$2 i
    # The terminal may still be receiving the screen: look again a while.
    for ((i = 0; i < 50; i++)); do
        row "$n" | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "row $n does not show \"$text\""
}

# The shell prompt is back as the last line written; LAST holds the screen
# with the lines above it.
expect_prompt() {
    local i
    for ((i = 0; i < 100; i++)); do
        LAST=$(capture_history)
        [ "$(grep -v '^$' <<<"$LAST" | tail -1)" = "$PROMPT" ] && return 0
        sleep 0.1
    done
    fail "the shell prompt is not back"
}

# --- cells: characters and colours ------------------------------------------

# The screen with its colours into a file (trailing blanks kept).
capture_cells() { T capture-pane -p -e -N -t main >"$1"; }

# The screen with its colours into FILE once two captures in a row agree.
stable_cells() {
    local file=$1 i
    wait_output_read
    capture_cells "$file"
    for ((i = 0; i < 50; i++)); do
        sleep 0.1
        capture_cells "$file.again"
        cmp -s "$file" "$file.again" && return 0
        mv "$file.again" "$file"
    done
    fail "the screen did not settle"
}

# The checks of every row of the screen as in the reference capture: its
# characters and backgrounds (a blank's foreground, which nothing shows, is
# left to the terminal: the same screen redrawn may erase with another).
same_screen() {
    local r
    for r in $(seq 1 25); do echo "$r 1 @80 - ="; done
}

# Keep the screen of this step with its colours (NN-LABEL.ansi, shown by
# `cat` in a terminal, or by `cells.py grid`) and check its cells: the
# checks come on standard input in the form cells.py check reads.  With
# --ref FILE, "@N" and "=" in the checks refer to the cells of FILE.  The
# file kept is the last one looked at; its name is in SHOT afterwards.
shot_cells() {
    local label=$1 ref=() checks report i
    shift
    [ $# -ge 2 ] && [ "$1" = --ref ] && ref=(--ref "$2")
    checks=$(cat)
    STEP=$((STEP + 1))
    mkdir -p "$CAPS"
    SHOT="$CAPS/$(printf %02d "$STEP")-$label.ansi"
    # The terminal may still be receiving the screen: look again a while.
    for ((i = 0; i < 50; i++)); do
        capture_cells "$SHOT"
        report=$(python3 "$CELLS" check "$SHOT" "${ref[@]}" <<<"$checks") && return 0
        sleep 0.1
    done
    echo "$label: the cells differ:"
    echo "$report"
    fail "$label: cells not as expected (screen kept in $SHOT)"
}

# --- terminal settings -----------------------------------------------------

# The shell's terminal settings into a file (the window size left out).
stty_now() {
    local out=$1
    rm -f "$out" "$out.done"
    run "stty -a > '$out'; echo > '$out.done'"
    wait_file "$out.done" 10 || fail "stty did not run"
    sed -e 's/rows [0-9]*; columns [0-9]*;//' -i "$out"
}

expect_same_stty() {
    local before=$1 after=$2
    diff "$before" "$after" >/dev/null || {
        diff "$before" "$after"
        fail "the terminal settings changed"
    }
}

# --- the handicapper's forms -----------------------------------------------

# The dog form is up and ready for a new dog (its default last-race date
# shown, no ratings window and no "Handicap Another Dog" question over it).
wait_new_dog_form() {
    local end=$((SECONDS + 10))
    while [ $SECONDS -le $end ]; do
        LAST=$(capture)
        if grep -qF "10/01/93" <<<"$LAST" && ! grep -qF "HANDICAPPER CALUCLATIONS" <<<"$LAST" &&
            ! grep -qF "Handicap Another Dog" <<<"$LAST"; then
            return 0
        fi
        sleep 0.05
    done
    fail "the form of a new dog did not come up"
}
