#!/bin/bash
# The database is history/'s inside: of the folders' libraries only history's
# calls SQLite (an undefined sqlite3_ symbol in any other is a call that went
# around history/), and history's does.  The includes are checked when the
# build is configured (CMakeLists.txt); this catches a call made without the
# header, through a declaration of its own.
# usage: sqlite_in_history.sh HISTORY_LIBRARY OTHER_LIBRARY...
set -u
calls() {  # the SQLite functions an archive or object calls
    nm -u --format=posix "$1" 2>/dev/null | awk '{ print $1 }' | grep -E '^sqlite3_' | sort -u
}
history=$1
shift
[ -f "$history" ] || { echo "no library $history"; exit 1; }
[ -n "$(calls "$history")" ] || { echo "$(basename "$history") calls no SQLite: is the check looking at the right library?"; exit 1; }
status=0
for lib in "$@"; do
    [ -f "$lib" ] || { echo "no library $lib"; exit 1; }
    found=$(calls "$lib")
    if [ -n "$found" ]; then
        echo "$(basename "$lib") calls SQLite, which only history/ may do:"
        echo "$found" | head -10 | sed 's/^/  /'
        status=1
    fi
done
exit $status
