#!/bin/bash
# The racecard command is linked with no window, form or terminal code: no
# global function or variable defined by those libraries is in the program,
# and no curses library is needed.
# usage: links_no_screen_code.sh PROGRAM LIBRARY...
set -u
program=$1
shift
defined() {  # the global symbols an object file or archive defines
    nm --defined-only --format=posix "$@" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ { print $1 }' | sort -u
}
[ -x "$program" ] || { echo "no program $program"; exit 1; }
program_symbols=$(defined "$program")
[ -n "$program_symbols" ] || { echo "nm lists no symbols of $program"; exit 1; }
status=0
for lib in "$@"; do
    [ -f "$lib" ] || { echo "no library $lib"; exit 1; }
    found=$(comm -12 <(echo "$program_symbols") <(defined "$lib"))
    if [ -n "$found" ]; then
        echo "$program holds code of $(basename "$lib"):"
        echo "$found" | head -20 | c++filt | sed 's/^/  /'
        status=1
    fi
done
if nm -u "$program" | grep -Eq ' (initscr|newterm|setupterm|tigetstr|tputs|endwin)(@|$)'; then
    echo "$program calls the terminal library:"
    nm -u "$program" | grep -E ' (initscr|newterm|setupterm|tigetstr|tputs|endwin)(@|$)'
    status=1
fi
exit $status
