#!/usr/bin/env python3
"""Prints a console text as src/diagnostics/message_catalogue.def writes it.

    python3 tools/catalogue_escape.py 'エラー：%s  '

prints the C string literal of the text's Shift_JIS bytes (code page 932):
printable ASCII as it is, a line feed as \\n, a tab as \\t, every other byte as
\\xNN, and the literal split ("..." "...") where a hex digit follows an escape,
which would otherwise run into it. Put the output in the entry's bytes column
and the text itself, in quotes, in its readable column.
"""

import sys

HEX_DIGITS = "0123456789abcdefABCDEF"
NAMED = {0x0A: "\\n", 0x09: "\\t", 0x5C: "\\\\", 0x22: '\\"'}


def escape(text):
    """The C string literal, quotes included, of `text` in code page 932."""
    pieces = []
    after_hex_escape = False
    for byte in text.encode("cp932"):
        character = chr(byte)
        if byte in NAMED:
            pieces.append(NAMED[byte])
            after_hex_escape = False
        elif 0x20 <= byte < 0x7F:
            if after_hex_escape and character in HEX_DIGITS:
                pieces.append('" "')
            pieces.append(character)
            after_hex_escape = False
        else:
            pieces.append("\\x%02x" % byte)
            after_hex_escape = True
    return '"' + "".join(pieces) + '"'


def main(argv):
    if len(argv) != 2:
        print("usage: catalogue_escape.py TEXT", file=sys.stderr)
        return 2
    try:
        print(escape(argv[1]))
    except UnicodeEncodeError as error:
        print("not in Shift_JIS (code page 932): %r" % error.object[error.start:error.end],
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
