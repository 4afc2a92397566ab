#!/bin/sh
# Checks of the sources that no compiler makes; CI runs them before it builds.
#
# 1. Every file under /usr/share that the tests, benchmarks or code name
#    belongs to a package of the package list (scripts/install-deps.sh), so
#    a fresh machine has it. A path that no installed package owns fails too:
#    on a fresh machine that is a file the list forgot.
# 2. No index into a conditional array expression, `(c ? a : b)[i]`: GCC 12's
#    bounds check under -fsanitize=undefined misjudges such an index now and
#    then, and the sanitizer run fails at random. Choose the array first, then
#    index it.
set -eu
cd "$(dirname "$0")/.."
status=0
dirs="tests benchmarks program layout"

# Strings that look like such paths but name no file.
not_files="/usr/share/fonts/x.ttf"

packages=" $(./scripts/install-deps.sh --list | tr '\n' ' ') "
paths=$(grep -rhoIE --exclude-dir=corpus '/usr/share/[A-Za-z0-9_.+/-]*[A-Za-z0-9_+-]' $dirs | sort -u)
for path in $paths; do
  case " $not_files " in *" $path "*) continue ;; esac
  owners=$(dpkg-query -S "$path" 2>/dev/null | sed 's/: .*//' | tr -d ',' || true)
  if [ -z "$owners" ]; then
    echo "check-sources: $path is named in the sources but no installed package has it" >&2
    grep -rln "$path" $dirs | sed 's/^/  named in /' >&2
    status=1
    continue
  fi
  found=""
  for owner in $owners; do
    owner=${owner%%:*}
    case "$packages" in *" $owner "*) found=1 ;; esac
  done
  if [ -z "$found" ]; then
    echo "check-sources: $path comes from $owners, which the package list lacks" >&2
    status=1
  fi
done

if grep -rnE --include='*.cpp' --include='*.cc' --include='*.c' --include='*.h' \
     '\([^()"]*\?[^()"]*:[^()"]*\)[[:space:]]*\[' $dirs >&2; then
  echo "check-sources: index into a conditional array expression above; choose the array first" >&2
  status=1
fi

exit $status
