#!/bin/bash
# The order program alone in a terminal: fill in a short order, print it to
# a file through LPT1, exit, and find the terminal restored.
# Arguments: BUILD_DIR SOURCE_DIR
if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 0
fi
source "$(dirname "$0")/tmux_lib.bash" "$@"
need_programs ordform
PROGRAM="$BUILD/ordform"

start_program "$WORK" \
    "env TERM=xterm-256color LPT1='$WORK/sheet.prn' '$PROGRAM'; echo ORDFORM-EXIT=\$?; stty -a > '$WORK/stty.txt' 2>&1; sleep 60"

wait_for "Velmarsh Software Registration Form"
wait_for "Total Registration Fee: \$   0.00"

# Name, street, city, state, postal code; the country stays USA.
keys "JANE DOE" Enter "1 MAIN ST" Enter "SALEM" Enter "OR" Enter "97301" Enter Enter
# No 5.25 inch box, the 3.5 inch box; no check, VISA; leaving Master Card.
keys Enter X Enter X Enter
# The card number and expiry fill their fields; products 1 and 2.
keys "4111111111111111" "1228" X X
wait_for "Card No: 4111-1111-1111-1111"
keys Escape
wait_for "Is This Correct? (Y/N)"
capture | grep -qF "Total Registration Fee: \$  95.00" || fail "the fee of 30 + 65"
keys y
wait_for "Print The Registration Form? (Y/N)"
keys y
wait_for "Strike Any Key to Print."
keys Space
wait_for "Registration Form Printed!"
keys n
wait_for "Exit From Registration Form? (Y/N)"
keys y
wait_for "ORDFORM-EXIT=0"

# The terminal is back: the form is gone and the line discipline restored.
capture | grep -qF "Registration Form" && fail "the form is still on the screen after the end"
for _ in $(seq 50); do [ -s "$WORK/stty.txt" ] && break; sleep 0.1; done
grep -qw -- "icanon" "$WORK/stty.txt" || fail "canonical input not restored: $(cat "$WORK/stty.txt")"
grep -qw -- "echo" "$WORK/stty.txt" || fail "echo not restored: $(cat "$WORK/stty.txt")"

# The sheet: CR LF lines, the order's texts, the form feed at the end, mode 0600.
SHEET="$WORK/sheet.prn"
[ -f "$SHEET" ] || fail "no sheet printed"
[ "$(stat -c %a "$SHEET")" = 600 ] || fail "sheet file mode $(stat -c %a "$SHEET")"
grep -qF "                              Registration Form"$'\r' "$SHEET" || fail "the centred title"
grep -qF "         JANE DOE" "$SHEET" || fail "the name"
grep -qF "         SALEM, OR 97301 USA"$'\r' "$SHEET" || fail "the town line"
grep -qF "         Kestrel Pro           \$  65.00"$'\r' "$SHEET" || fail "the second product"
grep -qF "         TOTAL                 \$  95.00"$'\r' "$SHEET" || fail "the total"
grep -qF "         Card No. 4111-1111-1111-1111 Exp. 12/28"$'\r' "$SHEET" || fail "the card line"
[ "$(tail -c 3 "$SHEET" | od -An -tx1 | tr -d ' \n')" = "0d0a0c" ] || fail "the sheet's end"

# The card number is in no other file.
others=$(grep -rlF "4111" "$WORK" | grep -vxF "$SHEET")
[ -z "$others" ] || fail "card number found in $others"

echo "PASS"
