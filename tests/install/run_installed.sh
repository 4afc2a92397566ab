#!/bin/sh
# run_installed.sh <build folder> <prefix> <bindir> <libdir> <includedir> <datadir>
#
# Installs the build into the prefix (emptied first) and checks the tree: the
# program, the layout library with its links, the public header and the
# program folder. Then starts the installed ov with a private user data
# folder: it must make its user data folder and still run (it is then
# terminated; a loaded machine may take a while to get there), and it must
# have found its program folder in ../share/orvanel: the text of its
# menus then come from the installed language file, so the program records
# none of their texts as missing.
set -u
build=$1 prefix=$2 bindir=$3 libdir=$4 includedir=$5 datadir=$6

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

ov="$prefix/$bindir/ov"
[ -x "$ov" ] || fail "$ov is not installed"
lib="$prefix/$libdir/libovlayout.so.1"
[ -L "$lib" ] && [ -f "$lib" ] || fail "$lib is not a link to the library"
[ -f "$prefix/$libdir/libovlayout.so.1.0.0" ] || fail "libovlayout.so.1.0.0 is not installed"
[ ! -e "$prefix/$libdir/libovlayout.so" ] || fail "libovlayout.so is installed, although only ov loads the library"
[ ! -e "$prefix/$includedir/ovlayout_api.h" ] || fail "ovlayout_api.h is installed, although only ov loads the library"
folder="$prefix/$datadir/orvanel"
for f in config/ovconfig.ini config/ovlang_DE.ini config/ovlang_EN.ini images rooms/defaultroom.xml; do
    [ -e "$folder/$f" ] || fail "$folder/$f is not installed"
done
[ ! -e "$prefix/$bindir/config" ] || fail "the program folder is installed beside ov"
[ -f "$prefix/$datadir/applications/orvanel.desktop" ] || fail "the desktop entry is not installed"
[ -f "$prefix/$datadir/mime/packages/orvanel.xml" ] || fail "the .ove file type is not installed"

home="$prefix/../home"
rm -rf "$home"
mkdir -p "$home"
mkdir -m 700 "$home/run"
XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" HOME="$home" \
    QT_QPA_PLATFORM=offscreen "$ov" >"$home/ov.log" 2>&1 &
pid=$!
userdata="$home/data/Orvanel"
waited=0
until [ -d "$userdata/config" ] || [ $waited -ge 600 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        status=$?
        cat "$home/ov.log" >&2
        fail "ov ended at start-up (exit status $status)"
    fi
    sleep 0.1
    waited=$((waited + 1))
done
# Still running once it has started.
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    cat "$home/ov.log" >&2
    fail "ov ended after its start (exit status $status)"
fi
kill -TERM "$pid"
wait "$pid" 2>/dev/null

[ -d "$userdata/config" ] || fail "ov made no user data folder in $userdata"
if grep -qs 'MENU_FILE\|NEWEVENT' "$userdata"/config/ovlang_*.ini; then
    fail "ov did not find its program folder in $datadir/orvanel (its texts are missing)"
fi
echo "installed tree in $prefix runs"
