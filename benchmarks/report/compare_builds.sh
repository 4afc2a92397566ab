#!/bin/sh
# Two release builds of the layout library set side by side on the guest-list
# road of bench_report:
#   1. their PGX, PDF and PostScript files of the guest list compared byte
#      for byte (road_tool files, then cmp);
#   2. the instructions of one road (PGX, then PDF) counted by callgrind,
#      which the machine's load does not change;
#   3. bench_report run on one core, old and new build alternately, REPS
#      times each; the median of each figure is printed with the machine and
#      its load.
#
#   benchmarks/report/compare_builds.sh OLD_BUILD NEW_BUILD [CORE] [REPS]
#
# OLD_BUILD and NEW_BUILD are release build folders with bench_report built
# (-DOV_BENCHMARKS=ON); road_tool is taken from NEW_BUILD. CORE defaults to 5,
# REPS to 5. Exits 1 when a file differs.
set -eu

old=$1
new=$2
core=${3:-5}
reps=${4:-5}
tool="$new/benchmarks/road_tool"
roads='GuestListToPgx PgxToPdfFile PgxToPsFile GuestListRoad'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) vCPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"

# --- 1. The files ---------------------------------------------------------
mkdir -p "$work/old" "$work/new"
"$tool" files "$old/bin/libovlayout.so.1" "$work/old"
"$tool" files "$new/bin/libovlayout.so.1" "$work/new"
differ=0
for file in "$work/old"/*; do
    name=$(basename "$file")
    if cmp -s "$file" "$work/new/$name"; then
        echo "identical: $name ($(wc -c <"$file") bytes)"
    else
        echo "DIFFERENT: $name"
        differ=1
    fi
done

# --- 2. Instructions --------------------------------------------------------
if command -v valgrind >/dev/null 2>&1; then
    for build in old new; do
        dir=$old
        [ "$build" = new ] && dir=$new
        out="$work/callgrind.$build"
        taskset -c "$core" valgrind --tool=callgrind --callgrind-out-file="$out" \
            --toggle-collect=road_measured_pgx --toggle-collect=road_measured_pdf \
            "$tool" repeat "$dir/bin/libovlayout.so.1" 3 >/dev/null 2>&1
        for fn in road_measured_pgx road_measured_pdf; do
            ir=$(callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
                awk -v fn="$fn" '$0 ~ fn { gsub(",", "", $1); print $1; exit }')
            echo "instructions, $build build, $fn: $((ir / 3)) per road"
        done
    done
fi

# --- 3. Time, old and new alternately on one core ---------------------------
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
i=1
while [ "$i" -le "$reps" ]; do
    for build in old new; do
        dir=$old
        [ "$build" = new ] && dir=$new
        # One process per road, as the README's figures are taken.
        for name in $roads; do
            taskset -c "$core" "$dir/benchmarks/bench_report" --benchmark_filter="^BM_$name/" \
                --benchmark_format=csv 2>/dev/null | grep '^"BM_' >>"$work/$build.csv"
        done
    done
    i=$((i + 1))
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Median real and CPU time (ms) per benchmark and build, and new/old CPU.
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-28s %9s %9s %9s %9s %8s\n' "median (ms)" "old real" "new real" "old CPU" "new CPU" "new/old"
for name in $roads; do
    for build in old new; do
        grep "^\"BM_$name/" "$work/$build.csv" | cut -d, -f3 | median >"$work/real.$build"
        grep "^\"BM_$name/" "$work/$build.csv" | cut -d, -f4 | median >"$work/cpu.$build"
    done
    awk -v name="$name" -v or="$(cat "$work/real.old")" -v nr="$(cat "$work/real.new")" \
        -v oc="$(cat "$work/cpu.old")" -v nc="$(cat "$work/cpu.new")" \
        'BEGIN { printf "%-28s %9.2f %9.2f %9.2f %9.2f %7.0f%%\n", name, or, nr, oc, nc, 100 * nc / oc }'
done
exit "$differ"
