#!/bin/sh
# The report road of bench_report beside Apache FOP 2.8 (Debian's fop
# package) on the same report, in one run, both warm and pinned to the same
# core: the 1,000-row guest list in Helvetica, and in Liberation Sans (regular
# and bold) embedded as subsets. FOP is a yardstick only: neither the build
# nor the tests use it, and this script is not run by them.
#
# Usage: benchmarks/report/fop/fop_yardstick.sh [BUILD_FOLDER [CORE]]
# (defaults: build/release, core 5). Needs the release build with
# benchmarks, a C compiler, a JDK and the fop package (the last two come with
# scripts/install-deps.sh --yardsticks). Prints the machine,
# its load and the medians of CPU and wall time: FOP of 21 runs after 20
# warm-up runs in one Java process, the library of three repetitions of
# bench_report. On a shared machine the wall time of a pinned process counts
# the others on its core; the CPU times compare the work. Both write their
# PDF files to /dev/shm where there is one.
set -eu
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$src/build/release}
core=${2:-5}
out=/tmp
[ -w /dev/shm ] && out=/dev/shm
for tool in javac java cc taskset; do
  command -v $tool >/dev/null 2>&1 || { echo "fop_yardstick: $tool missing (scripts/install-deps.sh --yardsticks)" >&2; exit 2; }
done
command -v fop >/dev/null 2>&1 && [ -r /usr/lib/java-wrappers/java-wrappers.sh ] ||
  { echo "fop_yardstick: Apache FOP missing (scripts/install-deps.sh --yardsticks)" >&2; exit 2; }
[ -x "$build/benchmarks/bench_report" ] || { echo "fop_yardstick: $build/benchmarks/bench_report not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FOP's class path as Debian's fop command builds it (its helpers read unset
# variables).
set +u
JAVA_CLASSPATH=
. /usr/lib/java-wrappers/java-wrappers.sh
find_jars commons-io xml-apis batik-all commons-logging xmlgraphics-commons xml-apis-ext fontbox2 fop
set -u
javac -nowarn -cp "$JAVA_CLASSPATH" -d "$work" "$src/benchmarks/report/fop/GuestListFop.java"

# The report as XSL-FO, from the guests of the benchmark.
road="$src/tests/layout/e2e"
cc -O2 -I"$road" -I"$src/layout/include" -o "$work/make_fo" "$src/benchmarks/report/fop/make_fo.c" \
  "$road/report_road.c" -ldl
"$work/make_fo" Helvetica "$road/data/logo.jpg" > "$work/helvetica.fo"
"$work/make_fo" Arial "$road/data/logo.jpg" > "$work/liberation.fo"

# Liberation Sans for every style of Arial, as the benchmark's font
# resolver answers: the bold file for bold, the regular one otherwise.
fonts=$(fc-match -f '%{file}' 'Liberation Sans:style=Regular')
fonts=$(dirname "$fonts")
{
  echo '<fop version="1.0"><renderers><renderer mime="application/pdf"><fonts>'
  for weight in normal bold; do
    file=$fonts/LiberationSans-Regular.ttf
    [ $weight = bold ] && file=$fonts/LiberationSans-Bold.ttf
    echo "<font kerning=\"no\" embed-url=\"file://$file\" embedding-mode=\"subset\">"
    echo "<font-triplet name=\"Arial\" style=\"normal\" weight=\"$weight\"/>"
    echo "<font-triplet name=\"Arial\" style=\"italic\" weight=\"$weight\"/></font>"
  done
  echo '</fonts></renderer></renderers></fop>'
} > "$work/fop.xconf"

fop() {
  taskset -c "$core" java -XX:ActiveProcessorCount=1 -Djava.awt.headless=true \
    -Dorg.apache.commons.logging.Log=org.apache.commons.logging.impl.NoOpLog \
    -cp "$JAVA_CLASSPATH:$work" GuestListFop "$@" 20 21
}
library() {
  taskset -c "$core" "$build/benchmarks/bench_report" --benchmark_filter="^$1/" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"/ { printf "%.1f %.1f\n", $4, $3 }'
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), core $core"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
fop_helvetica=$(fop "$work/helvetica.fo" "$out/fop-helvetica-$$.pdf" -)
fop_liberation=$(fop "$work/liberation.fo" "$out/fop-liberation-$$.pdf" "$work/fop.xconf")
fop_sizes="$(stat -c %s "$out/fop-helvetica-$$.pdf") $(stat -c %s "$out/fop-liberation-$$.pdf")"
rm -f "$out/fop-helvetica-$$.pdf" "$out/fop-liberation-$$.pdf"
road_helvetica=$(library BM_GuestListRoad)
road_liberation=$(library BM_TrueTypeGuestListRoad)
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "FOP bytes (Helvetica, Liberation Sans): $fop_sizes"
row() {
  echo "$1 $2 $3" | awk '{ printf "%-16s %10.1f %10.1f %10.1f %10.1f %6.0f\n", $1, $2, $4, $3, $5, $2 / $4 }'
}
printf '%-16s %10s %10s %10s %10s %6s\n' font "FOP CPU" "lib CPU" "FOP wall" "lib wall" ratio
row Helvetica "$fop_helvetica" "$road_helvetica"
row Liberation "$fop_liberation" "$road_liberation"
