#!/usr/bin/env python3
"""tools/catalogue_escape.py writes every catalogue entry's bytes exactly as
the catalogue holds them, so that its output can be pasted in as it is.

Usage: catalogue_escape_test.py REPOSITORY
"""

import ast
import os
import re
import sys

ENTRY = re.compile(r'REZARO_MESSAGE\((\w+), \w+,\n\s*(.*),\n\s*(".*"),\n\s*".*"\)')


def main(argv):
    root = argv[1]
    sys.path.insert(0, os.path.join(root, "tools"))
    from catalogue_escape import escape

    with open(os.path.join(root, "src/diagnostics/message_catalogue.def"), encoding="utf-8") as f:
        entries = ENTRY.findall(f.read())
    failures = [name for name, written, readable in entries
                if escape(ast.literal_eval(readable)) != written]
    for name in failures:
        print("FAIL %s: the tool writes another literal than the catalogue" % name)
    print("%d passed, %d failed" % (len(entries) - len(failures), len(failures)))
    return 1 if failures or len(entries) < 20 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
