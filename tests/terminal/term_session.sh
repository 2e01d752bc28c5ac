#!/usr/bin/env bash
# A session of the probe: standard error held back while the screen is up
# and shown after the end, a child program given the terminal and the
# screen taken back, the display switched off (nothing reaches the
# terminal) and on again, a failed print screen reported after the end.
source "$(dirname "$0")/term_lib.bash"

start_shell 80 25
stty_now "$WORK/stty.before"

start_probe "LPT1='$WORK/no-such-folder/lpt1.txt'"
wait_probe_screen

# Standard error while the screen is up: nothing scribbles over the screen.
n=$(keys_logged)
keys e
wait_for "last key: ch=101 scan=000" 5 || fail "no key e"
wait_logged "$n" "ch=101 scan=000"
pane | grep -q "a message while the screen is up" && fail "standard error reached the screen"

# A failing print screen: the bell, no program key, a report after the end.
# The sentinel key after it is the only key the probe takes.
keys_then_sentinel F12
[ "$TAKEN" = "ch=122 scan=000" ] || fail "F12 reached the program"
wait_for "last key: ch=122 scan=000" 5 || fail "the key after F12 was not shown"

# The display off: the screen is not sent, not even the key line (of d, nor
# of the sentinel key after it).
keys_then_sentinel d
pane | grep -q "last key: ch=122 scan=000" || fail "the screen was sent with the display off"
pane | grep -q "ch=100 scan=000" && fail "the screen was sent with the display off"
pane | grep -q "HIDDEN" && fail "text written with the display off was shown"
# A redraw meanwhile (the window resized) shows what was shown before: the
# resize is taken before the sentinel key sent after it.
T resize-window -t main -x 90 -y 28
keys_then_sentinel
wait_probe_screen
pane | grep -q "HIDDEN" && fail "a redraw with the display off showed the new text"
pane | grep -q "last key: ch=122 scan=000" || fail "a redraw with the display off lost the screen"
T resize-window -t main -x 80 -y 25
keys_then_sentinel
keys D
wait_for "last key: ch=068 scan=000" 5 || fail "the screen did not come back with the display on"
wait_for "HIDDEN WHILE THE DISPLAY IS OFF" 2 || fail "text written with the display off is missing"

# A child program has the terminal, then the parent's screen comes back.
keys c
wait_for "» term_probe child" 10 || fail "the child's screen did not appear"
keys k
wait_for "last key: ch=107 scan=000" 5 || fail "the child reads no keys"
keys q
wait_for "child ended with status 0" 10 || fail "the parent did not take the terminal back"
wait_gone "term_probe child" 2 || fail "the child's screen was not redrawn over"
keys Left
wait_for "last key: ch=000 scan=075" 5 || fail "the parent reads no keys after the child"

keys q
wait_probe_end
[ "$PROBE_RC" = 0 ] || fail "the probe ended with status $PROBE_RC"
expect_prompt
wait_for "^term_probe: a message while the screen is up" 5 || fail "standard error was not shown after the end"
wait_for "^print screen failed: .*no-such-folder/lpt1.txt: No such file" 5 ||
  fail "the failed print screen was not reported after the end"
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
echo "ok"
