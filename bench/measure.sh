# Helpers of the benchmark scripts, sourced by them before anything else;
# `root` names the repository.

# Reads the command line (-o FILE: also write the tables there), checks the
# tools, and makes the temporary folder `work`, removed at the end.
start_bench() {
  output_file=
  local option OPTIND=1
  while getopts 'o:' option; do
    case $option in
      o) output_file=$OPTARG ;;
      *) echo "usage: $0 [-o FILE]" >&2; exit 2 ;;
    esac
  done
  for tool in hyperfine gcc awk; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# The absolute name of the program `$1`, built with the release preset first
# when it is missing.
release_program() {
  if [[ ! -x $1 ]]; then
    (cd "$root" && cmake --workflow --preset release >/dev/null)
  fi
  realpath "$1"
}

# Prints the tables `$1` (and writes them to the -o file); a missed target
# fails the script with status 3, so that it can guard a build.
finish_bench() {
  echo "$1"
  if [[ -n $output_file ]]; then
    echo "$1" >"$output_file"
  fi
  if grep -q FAIL <<<"$1"; then
    exit 3
  fi
}

# Times the commands in turn, once each per round, so that a change in the
# machine's load falls on both sides alike; a first round only warms the caches.
# Prints the median seconds of each command, one per line, in order.
medians() {
  local rounds=$1 round
  shift
  for ((round = 0; round <= rounds; ++round)); do
    if ! hyperfine -N --style none --runs 1 --export-csv "$work/round.csv" "$@" \
      >/dev/null 2>"$work/hyperfine.log"; then
      cat "$work/hyperfine.log" >&2
      return 1
    fi
    if ((round > 0)); then
      # The mean is the seventh field from the end: a command may hold commas.
      awk -F, 'NR > 1 { print NR - 1, $(NF - 6) }' "$work/round.csv"
    fi
  done | sort -k1,1n -k2,2g | awk '
    { times[$1, ++count[$1]] = $2 }
    END {
      for (side = 1; side in count; ++side) {
        n = count[side]
        print (times[side, int((n + 1) / 2)] + times[side, int(n / 2) + 1]) / 2
      }
    }'
}

# One row of a table of a comparison: the two medians, their ratio and
# whether it meets its target.
row() {  # name, rezaro, floor, unit, target
  awk -v name="$1" -v a="$2" -v b="$3" -v unit="$4" -v target="$5" 'BEGIN {
    ratio = b > 0 ? a / b : 0
    if (unit == "ms") { a *= 1000; b *= 1000 }
    result = b > 0 && ratio <= target ? "pass" : "FAIL"
    printf "| %s | %.1f %s | %.1f %s | %.2f | <= %.2f | %s |\n",
           name, a, unit, b, unit, ratio, target, result
  }'
}

# One row of a table of absolute measures: the value against its target, at
# most (<=) or at least (>=).
limit_row() {  # name, value, unit, comparison, target
  awk -v name="$1" -v value="$2" -v unit="$3" -v op="$4" -v target="$5" 'BEGIN {
    met = op == "<=" ? value <= target : value >= target
    printf "| %s | %.1f %s | %s %s %s | %s |\n", name, value, unit, op, target, unit,
           met ? "pass" : "FAIL"
  }'
}
