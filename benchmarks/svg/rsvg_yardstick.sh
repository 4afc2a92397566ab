#!/bin/sh
# The SVG room plan of bench_svg beside rsvg-convert (librsvg2-bin) on the
# same SVG file, both pinned to the same core in one run: the library's
# median CPU time of reading and drawing the plan into a PDF file in memory,
# and rsvg-convert's median CPU time of making the PDF file (11 runs, each a
# process of its own, as the command is used). rsvg-convert is a yardstick
# only; neither the build nor the tests run this script.
#
# Usage: benchmarks/svg/rsvg_yardstick.sh [BUILD_FOLDER [CORE]]
# (defaults: build/release, core 5). Needs rsvg-convert (in the package list)
# and GNU time (scripts/install-deps.sh --yardsticks).
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build/release}
core=${2:-5}
command -v rsvg-convert >/dev/null 2>&1 && [ -x /usr/bin/time ] ||
  { echo "rsvg_yardstick: rsvg-convert or GNU time missing (scripts/install-deps.sh --yardsticks)" >&2; exit 2; }
[ -x "$build/benchmarks/bench_svg" ] || { echo "rsvg_yardstick: $build/benchmarks/bench_svg not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), core $core"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
library=$(OV_BENCH_SVG_KEEP="$work" taskset -c "$core" "$build/benchmarks/bench_svg" \
  --benchmark_filter='^BM_SvgPlanIntoPdf$' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ { printf "%.1f %.1f\n", $4, $3 }')

# CPU time of each rsvg-convert process (user and system), in milliseconds.
for run in 1 2 3 4 5 6 7 8 9 10 11; do
  /usr/bin/env time -f '%U %S %e' -o "$work/time" taskset -c "$core" rsvg-convert -f pdf -o "$work/rsvg.pdf" \
    "$work/plan.svg"
  awk '{ printf "%.1f %.1f\n", ($1 + $2) * 1000, $3 * 1000 }' "$work/time"
done | sort -n > "$work/rsvg"
rsvg=$(sed -n 6p "$work/rsvg")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "PDF bytes (library, rsvg-convert): $(stat -c %s "$work/plan.pdf") $(stat -c %s "$work/rsvg.pdf")"
printf '%-14s %10s %10s\n' "" "CPU ms" "wall ms"
echo "library $library" | awk '{ printf "%-14s %10.1f %10.1f\n", $1, $2, $3 }'
echo "rsvg-convert $rsvg" | awk '{ printf "%-14s %10.1f %10.1f\n", $1, $2, $3 }'
