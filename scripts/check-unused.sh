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
# A function that is called, but inlined at every call, leaves no call the
# linker sees, and its own copy is dropped too. The debug information tells
# it apart: every inlined call is a DW_TAG_inlined_subroutine whose
# DW_AT_abstract_origin names the function, nested in the function it was
# inlined into. So the check reads the debug information of the throw-away
# link, and a dropped function counts as called when it was inlined into a
# function the link kept (one with an address; the linker sets the address
# of a dropped one to 0). The functions the compiler gives no linkage name
# (static ones and those of anonymous namespaces) are matched by their name
# within their source file. This needs a build whose objects carry debug
# information: the sanitizer build (`asan` preset, -g1, which records
# inlined calls), which scripts/test.sh makes anyway; the check adds two
# links and one read of their debug information to it (the library's half
# takes under 20 seconds). Compiling the objects once more with -fno-inline
# would tell the same, but a second build of the program costs many times
# what CI can spend on the check.
#
# usage: scripts/check-unused.sh [BUILD_DIR] [--update]
#   BUILD_DIR  a configured and built build folder with debug information
#              (build/asan; `ov` and `ovlayout` are all it needs)
#   --update   rewrites scripts/unused-functions.txt with what is unused now
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=build/asan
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

# inlined_into_kept: reads `readelf --debug-dump=info` and prints each
# function inlined into a function with an address, as "L linkage-name"
# (the name itself for one without a linkage name) and "N file name".
inlined_into_kept() {
  awk '
    function finish() {
      if (tag == "DW_TAG_compile_unit") {
        file = name
        sub(/.*\//, "", file)
      } else if (tag == "DW_TAG_subprogram") {
        if (linkage != "") named[offset] = linkage
        else if (name != "") named[offset] = name
        if (name != "") source[offset] = file " " name
        if (kept_depth < 0 && (lowpc != "" && lowpc != "0" || ranges)) kept_depth = depth
      } else if (tag == "DW_TAG_inlined_subroutine" && kept_depth >= 0 && origin != "") {
        inlined[origin] = 1
      }
      tag = ""
    }
    /^ *<[0-9]+><[0-9a-f]+>: Abbrev Number:/ {
      finish()
      split($1, parts, /[<>]/)
      depth = parts[2] + 0
      offset = "0x" parts[4]
      if (kept_depth >= 0 && depth <= kept_depth) kept_depth = -1
      tag = ($5 ~ /^\(DW_TAG_/) ? substr($5, 2, length($5) - 2) : ""
      name = linkage = lowpc = origin = ""
      ranges = 0
      next
    }
    tag == "" { next }
    / DW_AT_name *:/ { name = $0; sub(/^.* DW_AT_name *: (\([^)]*\): )?/, "", name); next }
    / DW_AT_linkage_name *:/ { linkage = $NF; next }
    / DW_AT_low_pc *:/ { lowpc = $NF; next }
    / DW_AT_ranges *:/ { ranges = 1; next }
    / DW_AT_abstract_origin *:/ { origin = $NF; gsub(/[<>]/, "", origin); next }
    BEGIN { kept_depth = -1 }
    END {
      finish()
      for (o in inlined) {
        if (o in named) print "L " named[o]
        if (o in source) print "N " source[o]
      }
    }'
}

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
  readelf --debug-dump=info "$work/$2" 2>/dev/null | inlined_into_kept >"$work/$2.inlined"
  grep -q '^L ' "$work/$2.inlined" || {
    echo "check-unused: $1 in $build records no inlined calls: give a build with debug information (build/asan)" >&2
    exit 1
  }
  # The names that count as called: the kept functions and those inlined
  # into kept ones. Functions the compiler cloned (a constant argument
  # folded in, a part split off) count as called when any of their copies
  # is kept; a constructor or function that has two symbols counts as one.
  {
    nm "$work/$2" | sed -n 's/^[0-9a-f]* [tTwW] //p'
    sed -n 's/^L //p' "$work/$2.inlined"
  } | c++filt | sed 's/ \[clone [^]]*\]//g' >"$work/$2.called"
  sed -n 's/^N //p' "$work/$2.inlined" >>"$work/$2.called"
  # ld: removing unused section '.text._ZN...' in file 'program/libov_x.a(y.cpp.o)'
  # gives "mangled-name file".
  sed -n "s/.*removing unused section '\.text\.\([^']*\)' in file '\(program\|layout\)\/[^']*[/(]\([^/()']*\)\.o)\{0,1\}'.*/\1 \3/p" "$work/$2.log" |
    sed -e 's/^\(unlikely\|startup\|hot\|exit\)\.//' -e 's/^\([^ .[]*\)[^ ]* /\1 /' | LC_ALL=C sort -u >"$work/$2.dropped"
  cut -d ' ' -f 1 "$work/$2.dropped" | c++filt | sed 's/ \[clone [^]]*\]//g' >"$work/$2.demangled"
  paste -d ' ' "$work/$2.dropped" "$work/$2.demangled" |
    awk -v called="$work/$2.called" '
      BEGIN { while ((getline line < called) > 0) seen[line] = 1 }
      {
        mangled = $1
        file = $2
        demangled = $0
        sub(/^[^ ]* [^ ]* /, "", demangled)
        if (demangled in seen) next
        # Without a linkage name: the name without scope and parameters,
        # within its file.
        if (mangled ~ /^_ZL|_GLOBAL__N_/) {
          short = demangled
          gsub(/\(anonymous namespace\)::/, "", short)
          sub(/\(.*/, "", short)
          sub(/.*::/, "", short)
          if ((file " " short) in seen) next
        }
        print demangled
      }' |
    LC_ALL=C sort -u |
    # A destructor's base and complete forms share one body: one of them
    # is always left over.
    grep -v -e '::~' |
    # Instances of Qt's and the standard library's templates are theirs.
    grep -v -e '^std::' -e '^[^(]* std::' -e '^__gnu_cxx::' -e '^Q[A-Za-z0-9_]*[:<]' -e '^[^(]* Q[A-Za-z0-9_]*[:<]' \
      -e '^operator' -e '^qt_' -e '^[^(]* q[A-Z][A-Za-z0-9_]*<' |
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
