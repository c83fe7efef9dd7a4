#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, first
# over every checked-in input (its seeds, the regressions and the examples).
# Exits non-zero when the build fails or a fuzzer finds a crash, a sanitizer
# report or a broken invariant. Each target's log ends in a line with the
# inputs it ran and how many per second.
#
#   REZARO_FUZZ_SECONDS   seconds per target (default 30)
#   REZARO_FUZZ_TARGETS   targets to run (default: all eleven)
#
# The build is the fuzz preset's, in build/fuzz. Findings land in
# build/fuzz/artifacts/<target>/ (not committed); copy each into
# fuzz/regressions/ once it is understood.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${REZARO_FUZZ_SECONDS:-30}
source fuzz/targets.sh
targets=${REZARO_FUZZ_TARGETS:-$fuzz_targets}
build=build/fuzz  # the fuzz preset's binaryDir

fuzzer_runtime() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null
}

# A fresh machine may lack clang or its libFuzzer runtime.
if ! command -v clang++ >/dev/null || ! fuzzer_runtime; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    apt-get update -qq && apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
  else
    echo "fuzz/run.sh: clang++ with libFuzzer is needed (Debian: clang libclang-rt-14-dev)" >&2
    exit 2
  fi
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The targets run side by side, as many at a time as there are cores; each
# one's log is printed whole when it ends, so the logs do not interleave.
fuzz_target() {
  local target=$1
  local work="$build/corpus/$target"        # what the fuzzer adds stays out of git
  local artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$target")" -dict="$(dictionary "$target")" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "$(seeds "$target")" fuzz/regressions examples \
    >"$build/$target.log" 2>&1
}

# libFuzzer's final statistics, in one line.
inputs_per_second() {
  local log="$build/$1.log"
  local runs speed
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "== $1: ${runs:-?} inputs in ${seconds} s, ${speed:-?} inputs per second"
}

jobs=$(nproc 2>/dev/null || echo 1)
declare -A running=()
failed=""
finish_one() {
  local pid target
  wait -n -p pid "${!running[@]}" && status=0 || status=$?
  target=${running[$pid]}
  unset "running[$pid]"
  echo "== $target: ${seconds}s"
  cat "$build/$target.log"
  inputs_per_second "$target"
  if [ "$status" -ne 0 ]; then
    failed="$failed $target"
  fi
}
for target in $targets; do
  while ((${#running[@]} >= jobs)); do finish_one; done
  fuzz_target "$target" &
  running[$!]=$target
done
while ((${#running[@]} > 0)); do finish_one; done

if [ -n "$failed" ]; then
  echo "fuzz/run.sh: findings in:$failed; inputs in $build/artifacts/" >&2
  exit 1
fi
echo "fuzz/run.sh: no findings"
