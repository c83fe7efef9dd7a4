#!/usr/bin/env bash
# Measures REZaro against the floors of this machine, side by side in one run,
# and prints a table of median ratios with their targets.
#
#   bench/run.sh [-o FILE]      also write the table to FILE
#
# Environment:
#   REZARO          the program to measure (default: build/release/rezaro,
#                   built with the release preset when missing)
#   BENCH_SIZE_MIB  size of the two big sources (default: 1024)
#   BENCH_RUNS      timed rounds of each comparison (default: 11)
#   BENCH_LOOPS     runs of each side inside one timed command of the typical
#                   comparison (default: 200)
#
# Needs: bash, coreutils, gcc, hyperfine, awk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
size_mib=${BENCH_SIZE_MIB:-1024}
runs=${BENCH_RUNS:-11}
loops=${BENCH_LOOPS:-200}
source "$root/bench/measure.sh"
start_bench "$@"
rezaro=$(release_program "${REZARO:-$root/build/release/rezaro}")

# --- the floor of a typical run: open, read, print about 1 KB, write 413 bytes

cat >"$work/floor.c" <<'EOF'
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) return 255;
  char source[4096];
  FILE* in = fopen(argv[1], "rb");
  if (in == NULL) return 1;
  size_t size = fread(source, 1, sizeof source, in);
  fclose(in);
  for (int line = 0; line < 16; ++line) {
    printf("\r\n%2d line... %02x (MOVA0001)                          \r\n", line,
           (unsigned char)source[(size_t)line % (size ? size : 1)]);
  }
  FILE* out = fopen(argv[2], "wb");
  if (out == NULL) return 1;
  for (int line = 0; line < 128; ++line) fputs("0\r\n", out);
  fputs("#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n1\r\n", out);
  return fclose(out) != 0;
}
EOF
# Linked the way rezaro is, statically, when the C library allows it.
if ! gcc -O2 -static -o "$work/floor" "$work/floor.c" 2>/dev/null; then
  gcc -O2 -o "$work/floor" "$work/floor.c"
fi

cat >"$work/typical.asm" <<'EOF'
; @CLOCK=10 BEEP=0
  mova 0001   ; load
  movb 0010
  adda 0011
  addb 0100
  movab
  movba
  ina
  inb
  out 0101
  outb
  jnc 0110
  jmp 0111
  mova 1000
  movb 1001
  adda 1010
  jmp 0000    ; loop
EOF

# Both sides must do the whole job before their times mean anything.
for program in "$rezaro" "$work/floor"; do
  rm -f "$work/check.zir"
  "$program" "$work/typical.asm" "$work/check.zir" >/dev/null || true
  if [[ ! -f $work/check.zir || $(stat -c %s "$work/check.zir") != 413 ]]; then
    echo "$program did not write a 413-byte image" >&2
    exit 1
  fi
done

# --- the big sources

# A file of size_mib MiB made of one line over and over.
repeat_line() {
  # yes ends on a broken pipe when head has had enough.
  yes "$1" | head -c $((size_mib * 1024 * 1024)) >"$2" || [[ -s $2 ]]
}
repeat_line '; a comment line, passed over by the reader as a whole' "$work/comments.asm"
repeat_line $' \t  \t\t    \t \t  \t       \t\t  \t' "$work/separators.asm"

# --- measuring

# Peak resident set size in KiB of a command, as the kernel counts it.
cat >"$work/peak_rss.c" <<'EOF'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t child = fork();
  if (child == 0) {
    if (freopen("/dev/null", "w", stdout) == NULL) _exit(126);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  printf("%ld\n", usage.ru_maxrss);
  return 0;
}
EOF
# Static, so that the pages of the wrapper, which the child holds until its
# exec and the kernel counts, stay below those of the program measured.
if ! gcc -O2 -static -o "$work/peak_rss" "$work/peak_rss.c" 2>/dev/null; then
  gcc -O2 -o "$work/peak_rss" "$work/peak_rss.c"
fi

# Median peak resident set size in KiB of a command over five runs.
peak_rss() {
  for _ in 1 2 3 4 5; do
    "$work/peak_rss" "$@" 2>/dev/null
  done | sort -n | sed -n 3p
}

# One timed command that runs a program `loops` times on the typical source.
loop() {
  printf "sh -c 'for i in \$(seq %d); do \"%s\" \"%s\" \"%s\" >/dev/null; done'" \
    "$loops" "$1" "$work/typical.asm" "$2"
}

typical=($(medians "$runs" \
  "$(loop "$rezaro" "$work/typical.zir")" "$(loop "$work/floor" "$work/floor.zir")"))
comments=($(medians "$runs" \
  "\"$rezaro\" \"$work/comments.asm\" \"$work/comments.zir\"" "wc -l \"$work/comments.asm\""))
separators=($(medians "$runs" \
  "\"$rezaro\" \"$work/separators.asm\" \"$work/separators.zir\"" "wc -l \"$work/separators.asm\""))

rss_typical=$(peak_rss "$rezaro" "$work/typical.asm" "$work/typical.zir")
rss_big=$(peak_rss "$rezaro" "$work/comments.asm" "$work/comments.zir")

# --- the table

table() {
  echo "| comparison | REZaro | floor | ratio | target | result |"
  echo "|---|---|---|---|---|---|"
  row "typical run x$loops vs minimal C program x$loops" "${typical[0]}" "${typical[1]}" ms 1.25
  row "$size_mib MiB of comment lines vs wc -l" "${comments[0]}" "${comments[1]}" ms 1.5
  row "$size_mib MiB of blank lines of spaces and tabs vs wc -l" "${separators[0]}" "${separators[1]}" ms 3
  row "peak RSS: $size_mib MiB run vs typical run" "$rss_big" "$rss_typical" KiB 1.1
}

finish_bench "$(table)"
