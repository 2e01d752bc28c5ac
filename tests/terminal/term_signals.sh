#!/usr/bin/env bash
# Every way out restores the terminal: a fatal error (one line on standard
# error, status 1), SIGTERM and SIGHUP (the program ends), crash signals
# (the terminal restored, then the signal takes its course), and every other
# signal whose default action ends a process, the real-time ones
# (SIGRTMIN..SIGRTMAX) among them; SIGTSTP gives
# the terminal back to the shell and the program redraws when continued.
source "$(dirname "$0")/term_lib.bash"

start_shell 80 25
stty_now "$WORK/stty.before"

# --- the fatal-error path ----------------------------------------------------
rm -f "$WORK/err"
start_probe
wait_probe_screen
keys f
wait_probe_end
[ "$PROBE_RC" = 1 ] || fail "a fatal error ended with status $PROBE_RC, not 1"
expect_prompt
wait_for "^term_probe: PROBE-MISSING.TXT: cannot open for reading: No such file or dir" 5 ||
  fail "no one-line message naming the file after the fatal error"
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"

# The same with standard error to a file: exactly that one line.
rm -f "$WORK/rc" "$WORK/pid"
run "PROBE_PID_FILE='$WORK/pid' '$PROBE' 2>'$WORK/err'; echo \$? > '$WORK/rc'"
wait_file "$WORK/pid" 10 || fail "the probe did not start"
wait_probe_screen
keys f
wait_probe_end
[ "$PROBE_RC" = 1 ] || fail "a fatal error ended with status $PROBE_RC, not 1"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "standard error holds more than one line: $(cat "$WORK/err")"
grep -q "^term_probe: PROBE-MISSING.TXT: cannot open" "$WORK/err" || fail "unexpected message: $(cat "$WORK/err")"

# --- exit() from inside the program -------------------------------------------
run clear
start_probe
wait_probe_screen
keys x
wait_probe_end
[ "$PROBE_RC" = 4 ] || fail "exit(4) ended with status $PROBE_RC"
expect_prompt
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"

# --- termination signals -----------------------------------------------------
for sig in TERM HUP USR1 USR2 ALRM PIPE VTALRM PROF PWR IO STKFLT; do
  run clear
  start_probe
  wait_probe_screen
  kill -s "$sig" "$PROBE_PID"
  wait_probe_end
  want=$((128 + $(kill -l "$sig")))
  [ "$PROBE_RC" = "$want" ] || fail "SIG$sig: status $PROBE_RC, not $want"
  expect_prompt
  pane | grep -q "keys: q quit" || fail "SIG$sig: the last screen did not stay visible"
  stty_now "$WORK/stty.after"
  expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
done

# --- real-time signals: the first, one between, the last ----------------------
for num in 34 50 64; do
  run clear
  start_probe
  wait_probe_screen
  kill -"$num" "$PROBE_PID"
  wait_probe_end
  [ "$PROBE_RC" = $((128 + num)) ] || fail "signal $num: status $PROBE_RC, not $((128 + num))"
  expect_prompt
  pane | grep -q "keys: q quit" || fail "signal $num: the last screen did not stay visible"
  stty_now "$WORK/stty.after"
  expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
done

# --- crash signals -----------------------------------------------------------
for sig in SEGV ABRT XCPU XFSZ SYS TRAP; do
  run clear
  start_probe
  wait_probe_screen
  kill -s "$sig" "$PROBE_PID"
  wait_probe_end
  [ "$PROBE_RC" != 0 ] || fail "SIG$sig: the probe ended with status 0"
  expect_prompt
  stty_now "$WORK/stty.after"
  expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
done

# --- job control: stopped, the shell has its terminal back; continued, the
# screen is redrawn -------------------------------------------------------------
run clear
start_probe
wait_probe_screen
keys Up
wait_for "last key: ch=000 scan=072" 5 || fail "no key before the stop"
kill -s TSTP "$PROBE_PID"
wait_for "Stopped" 5 || fail "SIGTSTP did not stop the probe"
expect_prompt
[ "$(T display-message -p -t main '#{alternate_on}')" = 0 ] || fail "stopped, the alternate screen is left on"
stty_now "$WORK/stty.stopped"
expect_same_stty "$WORK/stty.before" "$WORK/stty.stopped"
# The stopped job's command list has gone on (with status 148); the status
# of the continued probe comes from fg.
wait_file "$WORK/rc" 5 || fail "the shell did not go on after the stop"
rm -f "$WORK/rc"
run "fg; echo \$? > '$WORK/rc'"
wait_probe_screen
wait_for "last key: ch=000 scan=072" 5 || fail "the screen was not redrawn after fg"
[ "$(T display-message -p -t main '#{alternate_on}')" = 1 ] || fail "after fg the probe draws outside the alternate screen"
keys Down
wait_for "last key: ch=000 scan=080" 5 || fail "no keys after fg"
keys q
wait_probe_end
[ "$PROBE_RC" = 0 ] || fail "the probe ended with status $PROBE_RC after fg"
expect_prompt
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
echo "ok"
