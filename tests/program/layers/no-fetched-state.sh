#!/bin/sh
# The windows are handed the program's state (or the event they show) when
# they are made, as room windows are handed their room; they never fetch the
# installed one. Helpers in their folders take the state as a parameter.
#
# Text: ProgramState() anywhere in the given folders or files, comments
# included, fails and is named by file and line. A path that does not exist
# fails too, so that a renamed folder is not passed over. Allowed is only the
# main window's check, as it goes, that the installed state is still its own.
# Usage: no-fetched-state.sh PROGRAM_FOLDER PATH...
set -eu
program="$1"
shift
if [ $# -eq 0 ]; then
    echo "usage: no-fetched-state.sh PROGRAM_FOLDER PATH..." >&2
    exit 2
fi
for path in "$@"; do
    if [ ! -e "$program/$path" ]; then
        echo "no such folder or file: $program/$path" >&2
        exit 1
    fi
done
found=$(cd "$program" && grep -rnE '(^|[^A-Za-z0-9_])ProgramState\(\)' "$@" |
    grep -vE '^shell/mainwindow\.cpp:[0-9]+: *if \(ProgramState\(\) == state_\.get\(\)\)$' || true)
if [ -n "$found" ]; then
    echo "windows fetch the program's state instead of being handed it:" >&2
    echo "$found" >&2
    exit 1
fi
echo "the windows of $* are handed the program's state"
