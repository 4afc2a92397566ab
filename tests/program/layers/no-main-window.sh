#!/bin/sh
# The model libraries (platform, foundation, rooms, event) reach the program
# through its state (foundation/programstate.h), never through the main
# window's services (controls/mainform.h).
#
# Text: a use of those services in rooms/ or event/, comments included, or
# an include of their header there, fails.
# Header: the services' header (mainform.h) in a model library's folder
# (platform, foundation, rooms, event, plans) fails: it belongs to the
# windows' layer, where no model library can include it.
# Symbols: with the archives of the model libraries given, a main-window
# symbol (MainForm(), InstallMainForm(), TOVMainForm's members) that any of
# their code refers to without defining it fails, wherever the reference
# hides (a macro, a template, another name for the header).
# Usage: no-main-window.sh PROGRAM_FOLDER [ARCHIVE...]
set -eu
program="$1"
shift
status=0
found=$(grep -rnE '(^|[^A-Za-z0-9_])MainForm\(\)|TOVMainForm|TEventReadScope|mainform\.h' \
    "$program/rooms" "$program/event" || true)
if [ -n "$found" ]; then
    echo "rooms/ and event/ use the main window's services:" >&2
    echo "$found" >&2
    status=1
fi
header=$(cd "$program" && find platform foundation rooms event plans -name mainform.h | sort)
if [ -n "$header" ]; then
    echo "the main window's services sit in a model library:" >&2
    echo "$header" >&2
    status=1
fi
NM=${NM:-nm}
for archive in "$@"; do
    # "archive:member: U symbol", demangled.
    refs=$("$NM" -A -C -u "$archive" | grep -E '(^|[^A-Za-z0-9_])(Install)?MainForm\(|TOVMainForm' || true)
    if [ -n "$refs" ]; then
        echo "$(basename "$archive") refers to the main window's services:" >&2
        echo "$refs" >&2
        status=1
    fi
done
[ $status = 0 ] && echo "the model libraries use no main-window service"
exit $status
