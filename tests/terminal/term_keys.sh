#!/usr/bin/env bash
# The terminal backend in an 80x25 tmux window: the test screen's characters
# and colours, every key decoded to its BIOS code, F12 printing the screen to
# LPT1, and the terminal restored with the last screen left visible.
source "$(dirname "$0")/term_lib.bash"

start_shell 80 25
stty_now "$WORK/stty.before"

start_probe "LPT1='$WORK/lpt1.txt'"
wait_probe_screen

# Characters: the frame, the marker, shades and arrows in their Unicode form.
screen_text=$(pane)
for want in "╔══════" "» term_probe" "┌─┬┐ │ └┴┘" \
  "░▒▓█" "↑↓→←" "╚══════"; do
  grep -q -e "$want" <<<"$screen_text" || fail "the screen lacks \"$want\""
done

# Colours: yellow on blue for the frame, the 16 colours in the DOS order,
# a blinking cell.
colours=$(pane_colours)
sed -n 1p <<<"$colours" | grep -q $'\e\\[93m\e\\[44m' || fail "the frame is not bright yellow on blue"
bar=$(sed -n 5p <<<"$colours" | grep -oE $'\e\\[[39][0-7]m(\e\\[4[0-7]m)?█' | cut -c3-4 | tr '\n' ' ')
[ "$bar" = "30 34 32 36 31 35 33 37 90 94 92 96 91 95 93 97 " ] ||
  fail "the 16 colours show as \"$bar\", not in the DOS order"
sed -n 7p <<<"$colours" | grep -q $'\e\\[5m.*BLINK' || fail "attribute bit 7 does not blink"

# Keys: (tmux key name, the code the probe shows).  Neighbours differ so
# that each key changes the "last key" line.
expect_key() {
  local want=$1
  wait_for "last key: $want" 5 || fail "expected \"$want\" after the last key sent"
}
while read -r key want; do
  keys "$key"
  expect_key "$want"
done <<'EOF'
Up      ch=000 scan=072
Down    ch=000 scan=080
Left    ch=000 scan=075
Right   ch=000 scan=077
Home    ch=000 scan=071
End     ch=000 scan=079
PPage   ch=000 scan=073
NPage   ch=000 scan=081
IC      ch=000 scan=082
DC      ch=000 scan=083
F1      ch=000 scan=059
F2      ch=000 scan=060
F10     ch=000 scan=068
F11     ch=000 scan=133
M-x     ch=000 scan=045
M-a     ch=000 scan=030
C-Up    ch=000 scan=141
Enter   ch=013 scan=000
BSpace  ch=008 scan=000
Tab     ch=009 scan=000
BTab    ch=000 scan=015
C-c     ch=003 scan=000
Escape  ch=027 scan=000
a       ch=097 scan=000
A       ch=065 scan=000
EOF

# A typed non-ASCII character arrives as its CP437 code; one CP437 lacks is dropped.
keys -l "ñ"
expect_key "ch=164 scan=000"
keys_then_sentinel -l "€"
[ "$TAKEN" = "ch=122 scan=000" ] || fail "the euro sign was not dropped"
expect_key "ch=122 scan=000"

# F12 prints the 25 rows to LPT1 (80 columns each, CR LF after each) and is
# not passed to the program.
keys F12
wait_size "$WORK/lpt1.txt" 2050 5 || fail "F12 printed no whole screen to LPT1 ($(stat -c %s "$WORK/lpt1.txt" 2>/dev/null) bytes)"
size=$(stat -c %s "$WORK/lpt1.txt")
[ "$size" = 2050 ] || fail "the printed screen has $size bytes, not 25 x 82"
[ "$(tr -cd '\r' <"$WORK/lpt1.txt" | wc -c)" = 25 ] || fail "the printed rows do not end in CR"
[ "$(tr -cd '\n' <"$WORK/lpt1.txt" | wc -c)" = 25 ] || fail "the printed rows do not end in LF"
first=$(head -c 82 "$WORK/lpt1.txt" | od -An -v -tx1 | tr -d ' \n')
want="c9$(printf 'cd%.0s' $(seq 78))bb0d0a"
[ "$first" = "$want" ] || fail "the first printed row is not the frame in CP437: $first"
sed -n 12p "$WORK/lpt1.txt" | grep -q "last key: ch=122 scan=000" || fail "row 12 is not in the printout"
[ "$(stat -c %a "$WORK/lpt1.txt")" = 600 ] || fail "LPT1 file not created with mode 0600"
keys_then_sentinel
[ "$TAKEN" = "ch=122 scan=000" ] || fail "F12 reached the program"

# Quit: the shell comes back below the last screen, which stays visible,
# with the prompt on row 24 where the program left the cursor.
keys q
wait_probe_end
[ "$PROBE_RC" = 0 ] || fail "the probe ended with status $PROBE_RC"
expect_prompt
after=$(pane)
grep -q "» term_probe" <<<"$after" || fail "the last screen did not stay visible"
prompt_row=$(grep -n "^$PROMPT" <<<"$after" | tail -1 | cut -d: -f1)
[ "$prompt_row" = 24 ] || fail "the prompt is on row $prompt_row, not 24"
stty_now "$WORK/stty.after"
expect_same_stty "$WORK/stty.before" "$WORK/stty.after"
echo "ok"
