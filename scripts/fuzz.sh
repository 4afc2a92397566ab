#!/bin/sh
# Runs every fuzz target (libFuzzer) for a set time and reports its figures.
#
#   ./scripts/fuzz.sh [SECONDS [PARALLEL [TARGET...]]]
#
# SECONDS per target (default 600), at most PARALLEL targets at a time
# (default 3; each is single-threaded; the build runs as many jobs).
# SECONDS 0 runs each input of every corpus once and stops: what CI does.
# Builds the targets with clang-14 (packages clang-14, libclang-rt-14-dev
# and llvm-14 for findings that name files and lines) in build/fuzz. Each
# target starts from its corpus in the repository (the `corpus` folder
# beside its source) and adds what it finds to build/fuzz/corpus/TARGET;
# an input that finds a fault lands in build/fuzz/findings/TARGET. Mend
# the fault, then add the input to the target's corpus in the repository,
# which CI replays as the test TARGET.corpus. Logs: build/fuzz/logs/TARGET.log.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
parallel=${2:-3}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
build=build/fuzz

for tool in clang-14 clang++-14; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "fuzz.sh: $tool is missing (Debian 12: ./scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
done
if [ ! -f "$build/build.ninja" ]; then
  # Optimised as the sanitizer build is (-O1), with line tables for the
  # reports: much quicker to build than -O2 -g, and as quick to fuzz.
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DOV_GUI_TESTS=OFF -DOV_BENCHMARKS=OFF >/dev/null
else
  cmake "$build" >/dev/null
fi
if ! grep -q "^OV_HAVE_LIBFUZZER:INTERNAL=1" "$build/CMakeCache.txt"; then
  # Configured afresh next time, once the runtime is there.
  rm -f "$build/CMakeCache.txt" "$build/build.ninja"
  echo "fuzz.sh: clang-14 cannot make libFuzzer targets (Debian 12: libclang-rt-14-dev)" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(cut -d' ' -f1 "$build/fuzz_targets.txt")
fi
# shellcheck disable=SC2086
cmake --build "$build" -j "$parallel" --target $targets

if [ "$seconds" = 0 ]; then
  how="-runs=0"
  what="each input once"
else
  how="-max_total_time=$seconds"
  what="$seconds s"
fi
mkdir -p "$build/logs"
# Findings name files and lines (llvm-14's symbolizer).
if command -v llvm-symbolizer-14 >/dev/null 2>&1; then
  export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14)}"
fi
# Leaks inside system libraries are not the targets' own.
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for t in $targets; do
  corpus=$(grep "^$t " "$build/fuzz_targets.txt" | cut -d' ' -f2-)
  echo "$t $corpus"
done | xargs -P "$parallel" -L 1 sh -c '
  t=$0; corpus=$1; build='"$build"'
  rm -rf "$build/findings/$t"
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  echo "$t: running '"$what"'"
  "$build/tests/$t" '"$how"' -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "$corpus" >"$build/logs/$t.log" 2>&1 || true
  echo "$t: done"'

status=0
# Findings are crashes, leaks, time-outs and memory exhaustion; a slow unit
# (over 10 s, which libFuzzer also writes) is counted apart: look at it, but
# it is no fault by itself on a busy machine under the sanitizers. A target
# that did not get through its corpus counts as a finding too.
printf "%-22s %12s %10s %8s %8s %9s %5s\n" target runs execs/s cov ft findings slow
for t in $targets; do
  log="$build/logs/$t.log"
  runs=$(sed -n "s/^stat::number_of_executed_units: *//p" "$log")
  rate=$(sed -n "s/^stat::average_exec_per_sec: *//p" "$log")
  cov=$(grep -o "cov: [0-9]*" "$log" | tail -1 | grep -o "[0-9]*$" || echo "?")
  ft=$(grep -o "ft: [0-9]*" "$log" | tail -1 | grep -o "[0-9]*$" || echo "?")
  findings=$(find "$build/findings/$t" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$build/findings/$t" -type f -name 'slow-unit-*' | wc -l)
  grep -q "INITED" "$log" || findings=$((findings + 1))
  [ "$findings" -eq 0 ] || status=1
  printf "%-22s %12s %10s %8s %8s %9s %5s\n" "$t" "$runs" "$rate" "$cov" "$ft" "$findings" "$slow"
done
exit $status
