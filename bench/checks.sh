#!/usr/bin/env bash
# Times rezaro-run --check on a class of 1,000 sources with 10 checks each,
# every check naming up to 10^6 clocks, and prints a table row with its
# target (2 s).
#
#   bench/checks.sh [-o FILE]      also write the table to FILE
#
# Environment:
#   REZARO_RUN   the program to measure (default: build/release/rezaro-run,
#                built with the release preset when missing)
#   BENCH_RUNS   timed rounds (default: 11)
#
# Needs: bash, hyperfine, gcc (for measure.sh), awk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/measure.sh"
start_bench "$@"
runs=${BENCH_RUNS:-11}
program=$(release_program "${REZARO_RUN:-$root/build/release/rezaro-run}")

# Five kinds of program, each with its immediates varied, so that the class
# holds counters, timers, switch readers, programs that halt and nested
# counters whose states repeat only after hundreds of clocks.
source_of() {  # number
  local n=$1 value=$(($1 % 15 + 1)) k='' bit
  for bit in 3 2 1 0; do
    k+=$((value >> bit & 1))
  done
  case $((n % 5)) in
    0) printf 'OUT 0001\nADD A, %s\nJNC 0001\nOUT 1111\nJMP 0011\n' "$k" ;;
    1) printf 'MOV B, 0000\nOUT B\nADD B, %s\nJMP 0001\n' "$k" ;;
    2) printf 'IN A\nADD A, %s\nMOV B, A\nOUT B\nJMP 0000\n' "$k" ;;
    3) printf 'MOV A, %s\nOUT %s\nJMP 0010\n' "$k" "$k" ;;
    4) printf 'ADD A, 0001\nJNC 0000\nADD B, %s\nOUT B\nJNC 0000\nOUT 1111\nJMP 0000\n' "$k" ;;
  esac
}

checks='; check "after": after 1000000 out=0001
; check "within": within 1000000 out=1111
; check "lamps": shows 0000, 0001, 0010 within 1000000
; check "halts": halts within 1000000
; check "runs": never halts
; check "at halt": at halt out=0001
; check "late switch": in 0101 from 500000; after 1000000 a=0101
; check "switches": in 0011; in 1100 from 999999; within 1000000 b=1100
; check "address": after 999999 pc=3 carry=0
; check "order": shows 0001, 1111, 0001 within 1000000
'

class="$work/class"
mkdir -p "$class"
for ((n = 0; n < 1000; ++n)); do
  { printf '%s' "$checks"; source_of "$n"; } >"$class/$(printf 'student%04d.asm' "$n")"
done

# The class must be judged whole before its time means anything: every file
# and every check reported.
report=$(cd "$class" && "$program" --check ./*.asm || true)
summary=$(tail -n 1 <<<"$report" | tr -d '\r')
if [[ $summary != "1000 files, 10000 checks: "* ]]; then
  echo "rezaro-run --check did not judge the class: $summary" >&2
  exit 1
fi

seconds=($(cd "$class" && medians "$runs" "sh -c '\"$program\" --check ./*.asm >/dev/null || true'"))

table() {
  echo "| measure | value | target | result |"
  echo "|---|---|---|---|"
  limit_row "rezaro-run --check, 1,000 sources x 10 checks of up to 10^6 clocks" \
    "$(awk -v t="${seconds[0]}" 'BEGIN { print t * 1000 }')" ms "<=" 2000
}

echo "$summary"
finish_bench "$(table)"
