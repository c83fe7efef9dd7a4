#!/usr/bin/env python3
"""README.ja.md says all that README.md says, section for section: both have
the same headings, at the same levels, in the same order, and each pair of
headings names the same `code` (a command, a file).

Usage: readme_parity_test.py README.md README.ja.md
"""

import re
import sys
from pathlib import Path


def headings(path):
    """(level, code spans, text) of each heading outside fenced code blocks."""
    found, fenced = [], False
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
        elif not fenced and (marks := re.match(r"(#+) (.*)", line)):
            found.append((len(marks.group(1)), re.findall(r"`([^`]*)`", marks.group(2)), line))
    return found


def main():
    english, japanese = sys.argv[1:3]
    pairs = list(zip(headings(english), headings(japanese)))
    for (level, code, line), (level_ja, code_ja, line_ja) in pairs:
        if (level, code) != (level_ja, code_ja):
            sys.exit(f"out of step:\n  {english}: {line}\n  {japanese}: {line_ja}")
    english_count, japanese_count = len(headings(english)), len(headings(japanese))
    if english_count != japanese_count:
        sys.exit(f"{english} has {english_count} headings, {japanese} {japanese_count}")
    print(f"{english_count} headings in step")


if __name__ == "__main__":
    main()
