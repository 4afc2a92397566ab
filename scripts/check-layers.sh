#!/bin/sh
# Checks that a tree of folders stays layered: a folder may include the
# headers of its own layer and of the layers below it, never of one above.
#
# The layout library (the default):
#
#   core < fonts < drivers < svg < formatting < api
#
# core holds the containers, strings and XML parser; drivers the output
# drivers with the drawing values they take (paths, gradients, drawing
# state); svg the SVG pictures drawn onto a driver; the public
# header (include/) and the shared library's own source belong to api.
#
# The program (--program): its folders in the order of the
# ov_program_library lines of program/CMakeLists.txt, lowest first; main.cpp
# sits above them all, and headers named without a folder (the layout
# library's public header, the generated version header) below them all.
#
# Usage: check-layers.sh [--program] <folder> [<archive of each layer, in order>...]
#
# With the static libraries of the layers given (lowest first), it also
# checks that no layer's code refers to a symbol that only a layer above it
# defines, so the libraries link in one direction without repeating any.
# Prints each offence and exits with 1; exits with 0 when there is none.
set -eu

program=0
if [ "${1:-}" = "--program" ]; then
  program=1
  shift
fi
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 [--program] <folder> [<archive of the lowest layer> ... <archive of the highest>]" >&2
  exit 2
fi
root=$1
shift
status=0

if [ $program = 1 ]; then
  LAYERS=$(sed -n 's/^ov_program_library(\([a-z0-9_]*\).*/\1/p' "$root/CMakeLists.txt" | tr '\n' ' ')
  if [ -z "$LAYERS" ]; then
    echo "$0: no ov_program_library lines in $root/CMakeLists.txt" >&2
    exit 2
  fi
  PREFIX=program
else
  LAYERS="core fonts drivers svg formatting api"
  PREFIX=layout
fi

# --- Includes ---
# Every '#include "..."' line of every source and header under the folder,
# as: file, line, included name.
includes=$(cd "$root" && find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort |
  xargs grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true)

printf '%s\n' "$includes" | awk -v layers="$LAYERS" -v program=$program -v prefix=$PREFIX '
  BEGIN {
    n = split(layers, order, " ")
    for (i = 1; i <= n; i++) rank[order[i]] = i
    if (program) {
      rank["(top)"] = n + 1      # main.cpp
      rank["(bottom)"] = 0       # ovlayout_api.h, ovversion_data.h
    } else {
      rank["include"] = rank["api"]    # the public header
      rank["(top)"] = rank["api"]      # ovlayout_so.c
      rank["(bottom)"] = rank["api"]   # ovlayout_api.h
    }
    bad = 0
  }
  NF == 0 { next }
  {
    # ./fonts/basefont.cpp:5:#include "drivers/pdf/pdfobjects.h"
    line = $0
    file = substr(line, 3)
    sub(/:.*/, "", file)
    number = line
    sub(/^[^:]*:/, "", number)
    sub(/:.*/, "", number)
    name = line
    sub(/^[^"]*"/, "", name)
    sub(/".*/, "", name)

    from = file
    if (index(from, "/") == 0) from = "(top)"
    else sub(/\/.*/, "", from)
    to = name
    if (index(to, "/") == 0) to = "(bottom)"
    else sub(/\/.*/, "", to)

    if (!(from in rank)) {
      printf "%s/%s: the folder %s is in no layer\n", prefix, file, from
      bad = 1
      next
    }
    if (!(to in rank)) {
      printf "%s/%s:%s: includes \"%s\", which is in no layer\n", prefix, file, number, name
      bad = 1
      next
    }
    if (rank[to] > rank[from]) {
      above = to
      if (to == "include" || to == "(bottom)") above = "the public header"
      printf "%s/%s:%s: includes \"%s\": %s may not include %s, a layer above it\n", prefix, file, number, name, from, above
      bad = 1
    }
  }
  END { exit bad }
' || status=1

# --- Symbols ---
if [ $# -gt 0 ]; then
  count=0
  for layer in $LAYERS; do count=$((count + 1)); done
  if [ $# -ne "$count" ]; then
    echo "$0: give one archive per layer ($LAYERS)" >&2
    exit 2
  fi
  NM=${NM:-nm}
  listing=$(mktemp)
  offences=$(mktemp)
  trap 'rm -f "$listing" "$offences"' EXIT
  rank=0
  for archive in "$@"; do
    rank=$((rank + 1))
    # Defined symbols as "D rank symbol", undefined ones as "U rank symbol".
    # Defined symbols (with an address) as "D rank symbol", undefined ones
    # as "U rank symbol"; weak references that may stay unresolved are left out.
    "$NM" -g "$archive" | awk -v rank="$rank" '
      NF == 3 { print "D", rank, $3 }
      NF == 2 && $1 == "U" { print "U", rank, $2 }
    ' >>"$listing"
  done
  awk -v layers="$LAYERS" '
    BEGIN { split(layers, name, " ") }
    $1 == "D" {
      if (!($3 in lowest) || $2 < lowest[$3]) lowest[$3] = $2
      next
    }
    !($3 in user) || $2 < user[$3] { user[$3] = $2 }
    END {
      bad = 0
      for (s in user)
        if ((s in lowest) && lowest[s] > user[s]) {
          printf "%s uses %s, which only %s defines\n", name[user[s]], s, name[lowest[s]]
          bad = 1
        }
      exit bad
    }
  ' "$listing" >"$offences" || status=1
  # The names readable where the demangler is at hand.
  c++filt <"$offences" 2>/dev/null || cat "$offences"
fi

exit $status
