#!/bin/sh
# Checks that the C and C++ sources are formatted as .clang-format says
# (clang-format 14): names each file that is not, with the first places,
# and exits with 1. scripts/format.sh formats them.
set -eu
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "check-format: $CLANG_FORMAT is not installed" >&2
  exit 1
fi
list=$(mktemp)
trap 'rm -f "$list"' EXIT
./scripts/format-files.sh >"$list"
if xargs -r "$CLANG_FORMAT" --dry-run --Werror --ferror-limit=3 --style=file <"$list"; then
  echo "check-format: $(wc -l <"$list") files formatted as .clang-format says"
  exit 0
fi
echo "check-format: files above differ from .clang-format; scripts/format.sh formats them" >&2
exit 1
