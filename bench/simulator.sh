#!/usr/bin/env bash
# Measures rezaro-run against the floor of this machine and its targets, and
# prints two tables: the stepping against a minimal C loop that does the same
# table-driven step over the same program, and the absolute measures (the
# stepping rate, a trillion clocks through the shortcut, a million clocks of
# JSON to a file), and ten million clocks of VCD against as many of JSON.
#
#   bench/simulator.sh [-o FILE]   also write the tables to FILE
#
# Environment:
#   REZARO_RUN    the program to measure (default: build/release/rezaro-run,
#                 built with the release preset when missing)
#   BENCH_RUNS    timed rounds of each measure (default: 11)
#   BENCH_CLOCKS  clocks of the stepping comparison (default: 500000000)
#
# Needs: bash, coreutils, gcc, hyperfine, awk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${BENCH_RUNS:-11}
clocks=${BENCH_CLOCKS:-500000000}
source "$root/bench/measure.sh"
start_bench "$@"
run=$(release_program "${REZARO_RUN:-$root/build/release/rezaro-run}")

# The image file of sixteen code bytes (hexadecimal, slot 0 first; missing
# slots are 0): bit 0 of each byte first, manual clock, beep on.
write_image() {
  local file=$1 code bit
  shift
  local codes=("$@")
  {
    for ((slot = 0; slot < 16; ++slot)); do
      code=$((16#${codes[slot]:-00}))
      for ((bit = 0; bit < 8; ++bit)); do
        printf '%d\r\n' $((code >> bit & 1))
      done
    done
    printf '#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n1\r\n'
  } >"$file"
}

# The stepped program: sixteen slots, every kind of step, two conditional
# jumps whose carry changes as the registers count, and no halt:
# MOVA 0001, ADDB 0011, ADDA 0001, JNC 0101, MOVAB, MOVBA, OUTB, ADDB 0101,
# OUT 0011, INA, INB, ADDA 1111, MOVB 0010, ADDA 0111, JNC 0001, JMP 0010.
program=(31 53 01 e5 10 40 90 55 b3 20 60 0f 72 07 e1 f2)
write_image "$work/stepped.zir" "${program[@]}"

# --- stepping: every clock executed, against a minimal C loop

# The switches read 0011 and change to 0101 a thousand clocks before the end;
# --every-clock keeps the run from skipping repeats before the change.
late=$((clocks - 1000))
cat >"$work/step_floor.c" <<'EOF'
#include <stdio.h>
#include <stdlib.h>

/* Registers 0 a, 1 b, 2 in, 3 zero, 4 out; destination 5 is pc. */
static const unsigned char source[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 1, 3, 3, 1, 1, 3, 3};
static const unsigned char target[16] = {0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 4, 4, 5, 5, 5, 5};
static const unsigned char onlyWithoutCarry[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 1, 0, 1, 0};

/* step_floor CLOCKS LATE CODE...: CLOCKS clocks, in 0011 and 0101 from LATE. */
int main(int argc, char** argv) {
  if (argc != 19) return 2;
  unsigned long long clocks = strtoull(argv[1], NULL, 10), late = strtoull(argv[2], NULL, 10);
  unsigned char program[16];
  for (int slot = 0; slot < 16; ++slot) program[slot] = (unsigned char)strtoul(argv[3 + slot], NULL, 16);
  unsigned r[5] = {0, 0, 3, 0, 0};
  unsigned pc = 0, carry = 0, halted = 0;
  unsigned long long clock = 0;
  while (clock < clocks && !halted) {
    if (clock + 1 == late) r[2] = 5;
    unsigned code = program[pc], opcode = code >> 4;
    unsigned sum = r[source[opcode]] + (code & 15);
    unsigned next = (pc + 1) & 15, newCarry = sum >> 4;
    if (target[opcode] != 5) r[target[opcode]] = sum & 15;
    else if (!(onlyWithoutCarry[opcode] && carry)) next = sum & 15;
    halted = clock + 1 >= late && next == pc && newCarry == carry;
    pc = next;
    carry = newCarry;
    ++clock;
  }
  printf("{\"halted\":%s,\"steps\":%llu,\"a\":%u,\"b\":%u,\"carry\":%u,\"out\":%u,\"pc\":%u}\r\n",
         halted ? "true" : "false", clock, r[0], r[1], carry, r[4], pc);
  return 0;
}
EOF
gcc -O2 -o "$work/step_floor" "$work/step_floor.c"

stepped=("$run" --every-clock --show final --format json --steps "$clocks" --in "0011,0101@$late"
         "$work/stepped.zir")
floor=("$work/step_floor" "$clocks" "$late" "${program[@]}")
# Both sides must do the whole job, and agree, before their times mean anything.
if ! cmp -s <("${stepped[@]}") <("${floor[@]}"); then
  echo "rezaro-run and the C loop end in different states:" >&2
  "${stepped[@]}" >&2
  "${floor[@]}" >&2
  exit 1
fi
stepping=($(medians "$runs" "${stepped[*]}" "${floor[*]}"))

# --- a trillion clocks through the shortcut, for several programs and schedules

write_image "$work/counter.zir" 70 90 51 f1
write_image "$work/timer.zir" b1 01 e1 bf f3
# Nested counters: a counts to 16 for each step of b, out shows b.
write_image "$work/nested.zir" 01 e0 51 90 e0 f0
write_image "$work/halting.zir" 33 b5 f2
# Random code bytes, the same every run.
RANDOM=17
random_program=()
for ((slot = 0; slot < 16; ++slot)); do
  random_program+=("$(printf '%02x' $((RANDOM % 256)))")
done
write_image "$work/random.zir" "${random_program[@]}"

far=1000000000000
schedules=(
  ""
  "--in=0101@3"
  "--in=0001,0110@500000000000,1111@999999999999"
  "--in=0001@1,0010@100,0011@10000,0100@1000000,0101@100000000,0110@10000000000,0111@1000000000000"
)
far_commands=()
for image in counter timer nested halting random stepped; do
  for schedule in "${schedules[@]}"; do
    far_commands+=("$run --show final --steps $far $schedule $work/$image.zir")
  done
done
far_medians=($(medians "$runs" "${far_commands[@]}"))
slowest_far=$(printf '%s\n' "${far_medians[@]}" | sort -g | tail -n 1)

# --- a million clocks of JSON to a file

trace=$work/trace.jsonl
json=($(medians "$runs" --output="$trace" "$run --format json --steps 1000000 $work/stepped.zir"))
lines=$(wc -l <"$trace")
if ((lines != 1000001)); then
  echo "the JSON trace has $lines lines, not 1000001" >&2
  exit 1
fi

# --- ten million clocks as a value change dump against the same run as JSON
# (the stepped image beeps, so the dump has a time stamp and a tick every clock)

dump_clocks=10000000
dump=($(medians "$runs" --output="$work/trace.out" \
  "$run --format vcd --steps $dump_clocks $work/stepped.zir" \
  "$run --format json --steps $dump_clocks $work/stepped.zir"))

# --- the tables

tables() {
  echo "| comparison | rezaro-run | floor | ratio | target | result |"
  echo "|---|---|---|---|---|---|"
  row "$clocks clocks, --every-clock --show final, vs minimal C loop" \
    "${stepping[0]}" "${stepping[1]}" ms 1.5
  row "10^7 clocks of --format vcd vs --format json, to a file" "${dump[0]}" "${dump[1]}" ms 1.0
  echo
  echo "| measure | value | target | result |"
  echo "|---|---|---|---|"
  limit_row "stepping rate of the comparison above" \
    "$(awk -v c="$clocks" -v s="${stepping[0]}" 'BEGIN { print c / s / 1e6 }')" \
    "million clocks/s" ">=" 300
  limit_row "10^12 clocks --show final, slowest of ${#far_commands[@]} programs and schedules" \
    "$(awk -v s="$slowest_far" 'BEGIN { print s * 1000 }')" ms "<=" 50
  limit_row "10^6 clocks of --format json to a file" \
    "$(awk -v s="${json[0]}" 'BEGIN { print s * 1000 }')" ms "<=" 1000
}

finish_bench "$(tables)"
