#!/bin/sh
# Installs what Orvanel needs, builds everything and runs every test: the
# release build with all tests, then the same tests once more in random order
# with twice the jobs (tests that share a folder or file race there), then the
# sanitizer build with all tests, the windows' included, then the fuzz targets
# built with clang-14, each seed run once. Run as root on Debian 12; prints
# how long each step took.
#
# --quick is a contributor's run: no packages installed, no test data
# fetched, the `dev` preset (no benchmarks) built and its tests run once;
# tests whose service could not be started skip.
set -eu
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = "--quick" ] && quick=1
if [ "$quick" = 0 ]; then
  ./scripts/install-deps.sh
  ./scripts/fetch-test-data.sh || echo "warning: optional test data could not be fetched; those tests are skipped"
fi

# Widgets tests (and their discovery) run on the offscreen platform.
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
status=0
# What failed is named again at the very end, where a log's tail shows it:
# each step that failed, the tests that failed in it and how they fared
# when run once more on their own.
report="$PWD/build/failures.txt"
mkdir -p build
: >"$report"
failed() { # failed WHAT
  status=1
  echo "$1" >>"$report"
}
check() { # check WHAT COMMAND...: a check whose last words are kept when it fails
  what=$1
  shift
  passed=1
  "$@" >build/check.log 2>&1 || passed=0
  cat build/check.log
  if [ "$passed" = 0 ]; then
    failed "$what"
    tail -n 30 build/check.log | sed 's/^/    /' >>"$report"
  fi
}
tests_failed() { # tests_failed STEP PRESET [ENV...]: after a ctest run that failed
  step_name=$1
  preset=$2
  shift 2
  list="build/$preset/Testing/Temporary/LastTestsFailed.log"
  failed "$step_name: $(sed 's/^[0-9]*://' "$list" 2>/dev/null | tr '\n' ' ')"
  env "$@" ctest --preset "$preset" --rerun-failed --output-on-failure 2>&1 | tail -n 30 | sed 's/^/    /' >>"$report"
}
started=$(date +%s)
step_started=$started
step() { # step NAME: how long the step before took
  now=$(date +%s)
  echo "time: $1 $((now - step_started)) s"
  step_started=$now
}

# The sources' format (.clang-format; scripts/format.sh applies it).
# OV_CHECK_FORMAT=0 skips the check.
if [ "${OV_CHECK_FORMAT:-1}" = 1 ]; then
  check "the sources' format" ./scripts/check-format.sh
fi

# Files the tests name come from the package list; no source pattern the
# sanitizer misjudges.
check "the check of sources" ./scripts/check-sources.sh

# The services the tests need, each one the test run's own, never the
# machine's. A start script gets a folder below build/services, starts its
# service there, prints the settings the tests read (NAME=value lines) and
# leaves FOLDER/stop, which runs when this script ends. A service is one
# start_service line.
services="$PWD/build/services"
stop_services() {
  for stop in "$services"/*/stop; do
    [ -x "$stop" ] && "$stop"
  done
  return 0
}
trap stop_services EXIT
trap 'exit 130' INT TERM
start_service() { # start_service NAME SCRIPT
  if settings=$("$2" "$services/$1"); then
    old_ifs=$IFS
    IFS='
'
    for kv in $settings; do export "$kv"; done
    IFS=$old_ifs
  else
    echo "warning: $1 could not be started; the tests that need it fail"
  fi
}
# Services an interrupted run left go first.
stop_services
rm -rf "$services"
mkdir -p "$services"
# The printing tests' scheduler with a PDF queue.
start_service cups ./scripts/start-cups.sh
# As root the printing tests must find the queue; elsewhere they may skip.
[ "$(id -u)" = 0 ] && [ "$quick" = 0 ] && export OV_REQUIRE_CUPS=1
# The data source tests' throw-away PostgreSQL cluster (OV_PG_*).
start_service postgres ./scripts/start-postgres.sh
# As root the data source tests must reach it; elsewhere they may skip.
[ "$(id -u)" = 0 ] && [ "$quick" = 0 ] && export OV_REQUIRE_PG=1
step "checks and services"

if [ "$quick" = 1 ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$jobs"
  # The check of functions nothing calls reads the debug information of the
  # sanitizer build, which a quick run does not make.
  step "dev build"
  ctest --preset dev -j "$jobs" || tests_failed "dev tests" dev
  step "dev tests"
  echo "time: all $(($(date +%s) - started)) s"
  [ "$status" = 0 ] || { echo "failed:"; cat "$report"; }
  exit $status
fi

# The release build also checks that no class or enum of the program is
# defined twice (OV_ODR_CHECK).
cmake --preset release -DOV_ODR_CHECK=ON >/dev/null
cmake --build --preset release -j "$jobs"
step "release build"
ctest --preset release -j "$jobs" || tests_failed "release tests" release
step "release tests"
# The second pass on a German desktop (a comma as decimal separator): what
# the program stores reads the same there.
env -u LC_ALL LANG=de_DE.UTF-8 ctest --preset release -j $((2 * jobs)) --schedule-random ||
  tests_failed "release tests in random order" release -u LC_ALL LANG=de_DE.UTF-8
step "release tests in random order"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# No function that nothing in the program or the library calls, beyond the
# known ones of scripts/unused-functions.txt; the sanitizer build's debug
# information shows the calls that were inlined.
check "functions nothing calls" ./scripts/check-unused.sh build/asan
step "sanitizer build"
ctest --preset asan -j "$jobs" || tests_failed "sanitizer tests" asan
step "sanitizer tests"

# The fuzz targets built with clang-14 (libFuzzer), every input of their
# corpora run once: the README's fuzz command keeps working.
./scripts/fuzz.sh 0 "$jobs" || failed "fuzz targets"
step "fuzz targets"

echo "time: all $(($(date +%s) - started)) s"
[ "$status" = 0 ] || { echo "failed:"; cat "$report"; }
exit $status
