#!/usr/bin/env bash
# A terminal smaller than 80x25 shows a notice until it is resized; keys
# typed meanwhile are not acted on; resizing (SIGWINCH) redraws the screen.
source "$(dirname "$0")/term_lib.bash"

start_shell 60 20
stty_now "$WORK/stty.before"

start_probe
wait_for "too small: 60x20" 10 || fail "no notice on a 60x20 terminal"
wait_for "needs 80x25" 2 || fail "the notice does not say what is needed"
pane | grep -q "term_probe" && fail "the screen shows through the notice"
keys x
wait_keys_read 5 || fail "the key typed under the notice was not read"

T resize-window -t main -x 80 -y 25
wait_probe_screen
wait_for "last key: none" 5 || fail "a key typed under the notice reached the program"

# Bigger than needed is fine; smaller again brings the notice back.
T resize-window -t main -x 100 -y 30
keys_then_sentinel
wait_for "last key: ch=122 scan=000" 5 || fail "no key read at 100x30"
wait_probe_screen
pane | grep -q "too small" && fail "a terminal bigger than 80x25 shows the notice"
T resize-window -t main -x 79 -y 25
wait_for "too small: 79x25" 5 || fail "no notice at 79 columns"
T resize-window -t main -x 80 -y 24
wait_for "too small: 80x24" 5 || fail "no notice at 24 rows"
T resize-window -t main -x 80 -y 25
wait_probe_screen
keys Up
wait_for "last key: ch=000 scan=072" 5 || fail "keys are not read after the resize"

keys q
wait_probe_end
[ "$PROBE_RC" = 0 ] || fail "the probe ended with status $PROBE_RC"
expect_prompt
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
echo "ok"
