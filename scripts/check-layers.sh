#!/bin/sh
# Checks that the layout library's folders stay layered: a folder may include
# the headers of its own layer and of the layers below it, never of one above.
#
#   core < fonts < drivers < svg < formatting < api
#
# core holds the containers, strings and XML parser; drivers the output
# drivers with the drawing values they take (paths, gradients, drawing
# state); svg the SVG pictures drawn onto a driver; the public
# header (include/) and the shared library's own source belong to api.
#
# Usage: check-layers.sh <layout folder> [<archive of each layer, in order>...]
#
# With the static libraries of the six layers given (core first), it also
# checks that no layer's code refers to a symbol that only a layer above it
# defines, so the libraries link in one direction without repeating any.
# Prints each offence and exits with 1; exits with 0 when there is none.
set -eu

LAYERS="core fonts drivers svg formatting api"

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <layout folder> [<libovl_core.a> ... <libovl_api.a>]" >&2
  exit 2
fi
root=$1
shift
status=0

# --- Includes ---
# Every '#include "..."' line of every source and header under the folder,
# as: file, line, included name.
includes=$(cd "$root" && find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort |
  xargs grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true)

printf '%s\n' "$includes" | awk -v layers="$LAYERS" '
  BEGIN {
    n = split(layers, order, " ")
    for (i = 1; i <= n; i++) rank[order[i]] = i
    rank["include"] = rank["api"]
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
    if (index(from, "/") == 0) from = "api"   # ovlayout_so.c
    else sub(/\/.*/, "", from)
    to = name
    if (index(to, "/") == 0) to = "include"   # ovlayout_api.h
    else sub(/\/.*/, "", to)

    if (!(from in rank)) {
      printf "layout/%s: the folder %s is in no layer (add it to scripts/check-layers.sh)\n", file, from
      bad = 1
      next
    }
    if (!(to in rank)) {
      printf "layout/%s:%s: includes \"%s\", which is in no layer\n", file, number, name
      bad = 1
      next
    }
    if (rank[to] > rank[from]) {
      above = to == "include" ? "the public header" : to
      printf "layout/%s:%s: includes \"%s\": %s may not include %s, a layer above it\n", file, number, name, from, above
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
