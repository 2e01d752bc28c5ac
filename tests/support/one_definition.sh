#!/bin/bash
# No two libraries of the tree define a global function or variable of the
# same name: linked together (as the test programs link them all), one would
# silently stand in for the other.
# usage: one_definition.sh LIBRARY...
set -u
found=$(mktemp)
for lib in "$@"; do
    [ -f "$lib" ] || { echo "no library $lib"; exit 1; }
    nm --defined-only --format=posix "$lib" 2>/dev/null |
        awk -v lib="$(basename "$lib")" '$2 ~ /^[TDBR]$/ { print $1, lib }' | sort -u
done | awk '{ n[$1]++; libs[$1] = libs[$1] " " $2 } END { for (s in n) if (n[s] > 1) print s ":" libs[s] }' > "$found"
status=0
if [ -s "$found" ]; then
    echo "defined in more than one library:"
    c++filt < "$found" | sed 's/^/  /'
    status=1
fi
rm -f "$found"
exit $status
