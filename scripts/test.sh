#!/bin/sh
# Installs what Orvanel needs, builds everything and runs every test: the
# release build with all tests, then the sanitizer build with the tests that
# need no widgets. Run as root on Debian 12.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/fetch-test-data.sh || echo "warning: optional test data could not be fetched; those tests are skipped"

# Widgets tests (and their discovery) run on the offscreen platform.
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
status=0

# The sources' format (.clang-format; scripts/format.sh applies it).
# OV_CHECK_FORMAT=0 skips the check.
if [ "${OV_CHECK_FORMAT:-1}" = 1 ]; then
  ./scripts/check-format.sh || status=1
fi

# Files the tests name come from the package list; no source pattern the
# sanitizer misjudges.
./scripts/check-sources.sh || status=1

# A CUPS scheduler with a PDF queue for the printing test (no systemd needed).
cups_env=$(./scripts/start-cups.sh) || { echo "warning: CUPS could not be started; the printing test fails"; cups_env=""; }
for kv in $cups_env; do export "$kv"; done
# As root the printing test must find the queue; elsewhere it may skip.
[ "$(id -u)" = 0 ] && export OV_REQUIRE_CUPS=1

# A throw-away PostgreSQL cluster for the data source tests (OV_PG_*).
pg_env=$(./scripts/start-postgres.sh build/postgres) || { echo "warning: PostgreSQL could not be started"; pg_env=""; }
for kv in $pg_env; do export "$kv"; done
[ "$(id -u)" = 0 ] && export OV_REQUIRE_PG=1

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs" || status=1

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" || status=1

exit $status
