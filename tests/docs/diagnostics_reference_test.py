#!/usr/bin/env python3
"""The diagnostics reference of both READMEs and both man pages against the
message catalogue: every console text is listed in each, and none lists a text
that the program does not print.

Usage: diagnostics_reference_test.py REPOSITORY

A document shows a varying part by a word (`src`, `N`, `message`), so each
conversion of the catalogue (%s, %d, %2d, %02x) stands for one word. Texts
that are only line feeds are not listed: there is nothing to read in them.
"""

import re
import sys
from pathlib import Path

CATALOGUE = "src/diagnostics/message_catalogue.def"
# Each README lists the texts in table rows under its diagnostics heading.
README_SECTIONS = {"README.md": "Diagnostics", "README.ja.md": "診断メッセージ"}
MAN_PAGES = ("man/rezaro.1", "man/ja/rezaro.1")

C_ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"'}


def decode_c_literal(body):
    """The text of one C string literal's body (between the quotes)."""
    text, i = [], 0
    while i < len(body):
        if body[i] != "\\":
            text.append(body[i])
            i += 1
        elif body[i + 1] == "x":
            digits = re.match(r"[0-9a-fA-F]+", body[i + 2 :]).group()
            text.append(chr(int(digits, 16)))
            i += 2 + len(digits)
        else:
            text.append(C_ESCAPES[body[i + 1]])
            i += 2
    return "".join(text)


def catalogue_arguments(source):
    """The arguments of each REZARO_MESSAGE(...) call, adjacent literals joined."""
    calls = []
    for call in re.finditer(r"^REZARO_MESSAGE\((.*?)\)\s*$", source, re.M | re.S):
        arguments, current = [], []
        for token in re.finditer(r'"((?:[^"\\]|\\.)*)"|(,)|([^\s",]+)', call.group(1)):
            literal, comma, word = token.groups()
            if comma:
                arguments.append("".join(current))
                current = []
            else:
                current.append(decode_c_literal(literal) if literal is not None else word)
        arguments.append("".join(current))
        calls.append(arguments)
    return calls


def normalised(text):
    return " ".join(text.split())


def catalogue_patterns(repository):
    """The name and a pattern of every readable text of the catalogue."""
    patterns = {}
    for name, _kind, _bytes, text, *_ in catalogue_arguments((repository / CATALOGUE).read_text(encoding="utf-8")):
        shown = normalised(text)
        if shown:
            pieces = re.split(r"%[-0-9]*[sdx]", shown)
            patterns[name] = re.compile(r"\S+".join(re.escape(piece) for piece in pieces))
    return patterns


def readme_texts(path, heading):
    """The code span that starts each table row of the section under `heading`."""
    texts, level = [], None
    for line in path.read_text(encoding="utf-8").splitlines():
        marks = re.match(r"(#+) (.*)", line)
        if marks and level is None and marks.group(2) == heading:
            level = len(marks.group(1))
        elif marks and level is not None and len(marks.group(1)) <= level:
            break
        elif level is not None and line.startswith("| `"):
            texts.append(line.split("`")[1])
    return texts


def man_page_texts(path):
    """The first argument of every .Dg entry."""
    return re.findall(r'^\.Dg "([^"]*)"', path.read_text(encoding="utf-8"), re.M)


def problems(document, listed, patterns):
    found = []
    for name, pattern in patterns.items():
        if not any(pattern.fullmatch(normalised(text)) for text in listed):
            found.append(f"{document}: {name} ({pattern.pattern}) is not listed")
    for text in listed:
        if not any(pattern.fullmatch(normalised(text)) for pattern in patterns.values()):
            found.append(f"{document}: lists {text!r}, which the catalogue does not hold")
    return found


def main():
    repository = Path(sys.argv[1])
    patterns = catalogue_patterns(repository)
    if len(patterns) < 2:
        sys.exit(f"{CATALOGUE}: read no texts; has its form changed?")
    documents = {name: readme_texts(repository / name, heading) for name, heading in README_SECTIONS.items()}
    documents.update({name: man_page_texts(repository / name) for name in MAN_PAGES})
    found = [problem for name, listed in documents.items() for problem in problems(name, listed, patterns)]
    if found:
        sys.exit("\n".join(found))
    print(f"{len(patterns)} catalogue texts, each listed in {', '.join(documents)}")


if __name__ == "__main__":
    main()
