#!/usr/bin/env bash
# The bash completion of rezaro and rezaro-run, called as bash calls it: each
# case sets the words of a command line and compares the offered words.
# Usage: completion_test.sh packaging/bash-completion/rezaro
set -euo pipefail
source "$1"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir lib
touch prog.asm LOUD.ASM Mixed.Asm prog.zir OLD.ZIR notes.txt 'two words.asm' lib/inner.asm \
  class.checks

failures=0
# expect "words of the command line" "expected offers, sorted, one per line"
expect() {
  local line=$1 expected=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  local function=_rezaro
  [[ ${COMP_WORDS[0]} == rezaro-run ]] && function=_rezaro_run
  # compopt fails outside a completion that readline started; that is all.
  "$function" 2>/dev/null || true
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
  if [[ $offered != "$expected" ]]; then
    echo "FAIL: '$line' offered:"$'\n'"$offered"$'\n'"expected:"$'\n'"$expected" >&2
    failures=$((failures + 1))
  fi
}

sources=$'LOUD.ASM\nMixed.Asm\nlib\nprog.asm\ntwo words.asm'
images=$'OLD.ZIR\nlib\nprog.zir'
runnable=$'LOUD.ASM\nMixed.Asm\nOLD.ZIR\nlib\nprog.asm\nprog.zir\ntwo words.asm'

expect 'rezaro ' "$sources"
expect 'rezaro p' 'prog.asm'
expect 'rezaro lib/' 'lib/inner.asm'
expect 'rezaro prog.asm ' "$images"
# No file of the wanted kind: any name is valid, so all are offered.
expect 'rezaro n' 'notes.txt'
expect 'rezaro notes.txt n' 'notes.txt'
expect 'rezaro prog.asm prog.zir ' ''

expect 'rezaro-run ' "$runnable"
expect 'rezaro-run --show final ' "$runnable"
expect 'rezaro-run --s' $'--show\n--steps'
expect 'rezaro-run --format ' $'csv\njson\ntext\nvcd'
expect 'rezaro-run --show f' 'final'
expect 'rezaro-run --e' '--every-clock'
expect 'rezaro-run --steps ' ''
expect 'rezaro-run --in ' ''
expect 'rezaro-run -- n' 'notes.txt'
expect 'rezaro-run --disassemble p' $'prog.asm\nprog.zir'
expect 'rezaro-run --ch' $'--check\n--checks'
expect 'rezaro-run --check --report ' $'csv\njson\njunit\ntext'
expect 'rezaro-run --check --checks ' $'class.checks\nlib'
expect 'rezaro-run --check prog.asm ' "$runnable"

((failures == 0)) || exit 1
echo "completion: all cases pass"
