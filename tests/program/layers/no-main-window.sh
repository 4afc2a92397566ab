#!/bin/sh
# The room and event models reach the program through its state
# (foundation/programstate.h), never through the main window's services: a
# use of them in those folders, comments included, fails.
# Usage: no-main-window.sh PROGRAM_FOLDER
program="$1"
found=$(grep -rnE '(^|[^A-Za-z0-9_])MainForm\(\)|TOVMainForm|TEventReadScope' "$program/rooms" "$program/event")
if [ -n "$found" ]; then
    echo "rooms/ and event/ use the main window's services:" >&2
    echo "$found" >&2
    exit 1
fi
echo "rooms/ and event/ use no main-window service"
