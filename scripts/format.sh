#!/bin/sh
# Formats the C and C++ sources in place as .clang-format says
# (clang-format 14). Review the difference before committing.
set -eu
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
./scripts/format-files.sh | xargs -r "$CLANG_FORMAT" -i --style=file
