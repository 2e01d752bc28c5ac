# Helpers of the terminal tests (sourced; called as `bash TEST BUILD_DIR SOURCE_DIR`):
# a private tmux server, a plain shell in a window of a given size, polling
# for what the pane shows, and checks that the terminal is as it was.
set -u

BUILD=${1:?usage: $0 BUILD_DIR SOURCE_DIR}
SRC=${2:?usage: $0 BUILD_DIR SOURCE_DIR}
PROBE=$BUILD/tests/term_probe
WORK=$(mktemp -d "${TMPDIR:-/tmp}/term-test-XXXXXX")
SOCK="term-$$-$(basename "$0" .sh)"
PROMPT='PROMPT>'

if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is needed for the terminal tests (apt-get install tmux)" >&2
  exit 1
fi
[ -x "$PROBE" ] || { echo "FAIL: $PROBE is not built" >&2; exit 1; }

T() { tmux -u -L "$SOCK" -f /dev/null "$@"; }

cleanup() {
  T kill-server >/dev/null 2>&1
  rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK"; }
}
trap cleanup EXIT

pane() { T capture-pane -p -t main 2>/dev/null; }
pane_colours() { T capture-pane -p -e -t main 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- the pane:" >&2
  pane >&2
  echo "---" >&2
  exit 1
}

# Start a shell with a known prompt in a detached window of COLS x ROWS.
start_shell() {
  local cols=$1 rows=$2
  T new-session -d -s main -x "$cols" -y "$rows" \
    "env -i HOME='$WORK' HISTFILE=/dev/null PATH=/usr/local/bin:/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 \
     ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 PS1='$PROMPT ' \
     bash --norc --noprofile -i" || fail "cannot start tmux"
  T set-option -t main status off >/dev/null
  T set-option -g remain-on-exit off >/dev/null
  wait_for "$PROMPT" 10 || fail "no shell prompt"
}

# Wait until the pane shows text matching the grep pattern (default 10 s).
wait_for() {
  local pattern=$1 timeout=${2:-10}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -le $end ]; do
    pane | grep -q -e "$pattern" && return 0
    sleep 0.05
  done
  return 1
}

# Wait until the pane no longer shows the pattern.
wait_gone() {
  local pattern=$1 timeout=${2:-10}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -le $end ]; do
    pane | grep -q -e "$pattern" || return 0
    sleep 0.05
  done
  return 1
}

# Wait until a file exists and is not empty.
wait_file() {
  local file=$1 timeout=${2:-10}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -le $end ]; do
    [ -s "$file" ] && return 0
    sleep 0.05
  done
  return 1
}

# Wait until the program in the window has read every key sent so far: the
# input queue of the window's terminal is empty (status 1 after $1 seconds,
# default 10).  For a program that reads its keys in raw mode, as the probe
# does: in line mode the queue counts whole lines only.
wait_keys_read() {
  python3 - "$(T display-message -p -t main '#{pane_tty}')" "${1:-10}" <<'PY'
import fcntl, os, struct, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
end = time.monotonic() + float(sys.argv[2])
while struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]:
    if time.monotonic() > end:
        sys.exit(1)
    time.sleep(0.02)
PY
}

# Wait until the window's terminal has passed on every byte the program in it
# wrote (its output queue is empty): tmux has then read and drawn them, so a
# screen captured next shows all of it (status 1 after $1 seconds, 10).
wait_output_read() {
  python3 - "$(T display-message -p -t main '#{pane_tty}')" "${1:-10}" <<'PY'
import fcntl, os, struct, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
end = time.monotonic() + float(sys.argv[2])
while struct.unpack("i", fcntl.ioctl(fd, termios.TIOCOUTQ, b"\0" * 4))[0]:
    if time.monotonic() > end:
        sys.exit(1)
    time.sleep(0.02)
PY
}

# Wait until FILE holds at least BYTES bytes (a print written whole); status
# 1 after $3 seconds (10).
wait_size() {
  local file=$1 bytes=$2 end=$((SECONDS + ${3:-10}))
  while [ $SECONDS -le $end ]; do
    [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge "$bytes" ] && return 0
    sleep 0.05
  done
  return 1
}

# The probe's key log (PROBE_KEY_LOG): each key it has acted on, once its
# screen was sent, one line "ch=NNN scan=NNN" each.
KEY_LOG=$WORK/keys.log
keys_logged() { if [ -f "$KEY_LOG" ]; then wc -l <"$KEY_LOG"; else echo 0; fi; }

# Wait until the probe has logged more than N keys, the last one LINE; what
# it logged after the first N is then in TAKEN, and the terminal has passed
# on every byte the probe wrote before.
wait_logged() {
  local n=$1 line=$2 end=$((SECONDS + 10))
  while [ $SECONDS -le $end ]; do
    if [ "$(keys_logged)" -gt "$n" ] && [ "$(tail -n 1 "$KEY_LOG")" = "$line" ]; then
      TAKEN=$(tail -n +$((n + 1)) "$KEY_LOG")
      wait_output_read || fail "the terminal did not pass on the probe's output"
      return 0
    fi
    sleep 0.05
  done
  fail "the probe did not take the key $line (its log: $(tr '\n' ' ' <"$KEY_LOG" 2>/dev/null))"
}

# An absence is checked only once the program has acted on what was sent:
# send the keys given (none: only the sentinel), then the sentinel key z, and
# wait until the probe has logged z.  Every key before it has then been acted
# on and its screen drawn; TAKEN holds the keys logged since, z last (F12,
# which the program never sees, leaves no line).
keys_then_sentinel() {
  local before
  before=$(keys_logged)
  [ $# -gt 0 ] && keys "$@"
  keys z
  wait_logged "$before" "ch=122 scan=000"
}

# Type a command line into the shell.
run() {
  T send-keys -t main -l "$1"
  T send-keys -t main Enter
}

keys() { T send-keys -t main "$@"; }

# The shell's terminal settings (the window size left out).
stty_now() {
  local out=$1
  rm -f "$out" "$out.done"
  run "stty -a > '$out'; echo > '$out.done'"
  wait_file "$out.done" 10 || fail "stty did not run"
  sed -e 's/rows [0-9]*; columns [0-9]*;//' -i "$out"
}

# Start the probe in the shell; its exit status lands in $WORK/rc.
# Extra words go in front of the command (settings such as LPT1=...).
start_probe() {
  rm -f "$WORK/rc" "$WORK/pid"
  run "$* PROBE_PID_FILE='$WORK/pid' PROBE_KEY_LOG='$KEY_LOG' '$PROBE'; echo \$? > '$WORK/rc'"
  wait_file "$WORK/pid" 10 || fail "the probe did not start"
  PROBE_PID=$(cat "$WORK/pid")
}

wait_probe_screen() {
  wait_for "» term_probe" "${1:-10}" || fail "the probe's screen did not appear"
}

# Wait for the probe to end; its exit status in PROBE_RC.
wait_probe_end() {
  wait_file "$WORK/rc" "${1:-10}" || fail "the probe did not end"
  PROBE_RC=$(cat "$WORK/rc")
}

# The shell prompt is back on the last line the shell wrote.
expect_prompt() {
  wait_for "^$PROMPT" 10 || fail "the shell prompt did not come back"
}

expect_same_stty() {
  local before=$1 after=$2
  diff "$before" "$after" >/dev/null || {
    diff "$before" "$after" >&2
    fail "the terminal settings changed"
  }
}
