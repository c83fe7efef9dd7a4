#!/usr/bin/env bash
# Runs each fuzz target alone for a while from the checked-in inputs and prints
# how many inputs it ran per second of its own CPU time, which is its rate on
# one core whatever else the machine runs; fuzz_assembly must reach 20,000.
#
#   bench/fuzz.sh [-o FILE]      also write the table to FILE
#
# Environment:
#   BENCH_FUZZ_SECONDS   seconds per target (default: 20)
#   REZARO_FUZZ_TARGETS  targets to measure (default: every target)
#   BENCH_FUZZ_BUILD     the fuzz build to measure (default: build/fuzz), so
#                        that two builds can be measured back to back
#
# Needs the fuzz build (bash fuzz/run.sh, or cmake --preset fuzz &&
# cmake --build --preset fuzz) and GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/measure.sh"
output_file=
[[ ${1:-} == -o ]] && output_file=$2
seconds=${BENCH_FUZZ_SECONDS:-20}
source "$root/fuzz/targets.sh"
targets=${REZARO_FUZZ_TARGETS:-$fuzz_targets}
build=${BENCH_FUZZ_BUILD:-$root/build/fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

table='| target | inputs | CPU time | inputs per CPU second | target | result |
|---|---|---|---|---|---|'
for target in $targets; do
  mkdir -p "$work/$target"
  (cd "$root" && /usr/bin/time -f '%U %S' -o "$work/$target.time" "$build/fuzz/$target" \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -dict="$(dictionary "$target")" \
    -print_final_stats=1 "$work/$target" "$(seeds "$target")" fuzz/regressions examples \
    >"$work/$target.log" 2>&1)
  inputs=$(sed -n 's/^stat::number_of_executed_units: //p' "$work/$target.log")
  read -r user system <"$work/$target.time"
  row=$(awk -v t="$target" -v n="$inputs" -v u="$user" -v s="$system" 'BEGIN {
    cpu = u + s; rate = n / cpu
    goal = t == "fuzz_assembly" ? ">= 20000" : "-"
    result = t != "fuzz_assembly" ? "-" : rate >= 20000 ? "pass" : "FAIL"
    printf "| %s | %d | %.1f s | %.0f | %s | %s |", t, n, cpu, rate, goal, result }')
  table+=$'\n'"$row"
done
finish_bench "$table"
