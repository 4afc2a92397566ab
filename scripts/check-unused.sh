#!/bin/sh
# Lists the functions of the program and of the layout library that nothing
# calls, and fails on one that scripts/unused-functions.txt does not name.
#
# Every object is compiled with one section per function, so the linker can
# tell which functions the program's main() and the library's exports never
# reach: the script links `ov` and `libovlayout.so.1` once more, into a
# throw-away folder, with --gc-sections --print-gc-sections, and reads the
# functions of our own sources that the linker dropped. Virtual functions
# stay (their vtables reach them); functions that only tests or tools call
# are among the dropped ones, since neither is linked into `ov` or the
# library.
#
# usage: scripts/check-unused.sh [BUILD_DIR] [--update]
#   BUILD_DIR  a configured and built build folder (build/release)
#   --update   rewrites scripts/unused-functions.txt with what is unused now
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=build/release
update=0
for arg in "$@"; do
  case "$arg" in
    --update) update=1 ;;
    *) build=$arg ;;
  esac
done
known="$root/scripts/unused-functions.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# unused TARGET LABEL: the dropped functions of our sources in TARGET's link,
# one "LABEL: name" line each.
unused() {
  # The last command ninja runs for the target with an output file is its
  # link (a library's links to its versioned name may follow it).
  command=$(ninja -C "$build" -t commands "$1" | grep -e ' -o ' | tail -n 1 | sed -e 's/^: && //' -e 's/ && .*//')
  [ -n "$command" ] || { echo "check-unused: no link command for $1 in $build" >&2; exit 1; }
  # The output goes to the throw-away folder; everything else stays.
  command=$(printf '%s\n' "$command" | sed -e "s| -o [^ ]*| -o $work/$2|")
  (cd "$build" && eval "$command -Wl,--gc-sections -Wl,--print-gc-sections") 2>"$work/$2.log" >/dev/null || {
    cat "$work/$2.log" >&2
    echo "check-unused: the link of $1 failed" >&2
    exit 1
  }
  # ld: removing unused section '.text._ZN...' in file 'program/libov_x.a(y.cpp.o)'
  # Functions the compiler cloned (a constant argument folded in, a part
  # split off) count as called when any of their copies is kept.
  nm -C "$work/$2" | sed -n 's/^[0-9a-f]* [tTwW] \(.*\)$/\1/p' | sed 's/ \[clone [^]]*\]//g' | LC_ALL=C sort -u >"$work/$2.kept"
  sed -n "s/.*removing unused section '\.text\.\([^']*\)' in file '\(program\|layout\)\/.*/\1/p" "$work/$2.log" |
    sed -e 's/^\(unlikely\|startup\|hot\|exit\)\.//' -e 's/\[.*\]$//' |
    c++filt |
    sed 's/ \[clone [^]]*\]//g' |
    LC_ALL=C sort -u | LC_ALL=C comm -23 - "$work/$2.kept" |
    # A destructor's base and complete forms share one body: one of them
    # is always left over.
    grep -v -e '::~' |
    # Instances of Qt's and the standard library's templates are theirs.
    grep -v -e '^std::' -e '^[^(]* std::' -e '^__gnu_cxx::' -e '^Q[A-Za-z0-9_]*[:<]' -e '^[^(]* Q[A-Za-z0-9_]*[:<]' \
      -e '^operator' -e '^qt_' |
    sed "s/^/$2: /"
}

{
  unused ov ov
  unused ovlayout ovlayout
} | LC_ALL=C sort -u >"$work/now"

if [ "$update" = 1 ]; then
  # The explanation at the head of the list is kept.
  sed -n '/^#/p' "$known" >"$work/header"
  {
    cat "$work/header"
    cat "$work/now"
  } >"$known"
  echo "check-unused: $(wc -l <"$work/now") functions written to scripts/unused-functions.txt"
  exit 0
fi

grep -v '^#' "$known" | LC_ALL=C sort -u >"$work/known"
new=$(LC_ALL=C comm -23 "$work/now" "$work/known")
gone=$(LC_ALL=C comm -13 "$work/now" "$work/known")
echo "check-unused: $(wc -l <"$work/now") functions that nothing calls"
if [ -n "$gone" ]; then
  echo "check-unused: called now or gone (remove them from scripts/unused-functions.txt):"
  printf '%s\n' "$gone" | sed 's/^/  /'
fi
if [ -n "$new" ]; then
  echo "check-unused: functions that nothing in the program or the library calls:" >&2
  printf '%s\n' "$new" | sed 's/^/  /' >&2
  echo "check-unused: remove them (with their tests), or call them" >&2
  exit 1
fi
