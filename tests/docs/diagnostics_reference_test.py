#!/usr/bin/env python3
"""The diagnostics reference of both READMEs and both man pages against the
message catalogue: every console text is listed in each, none lists a text
that the program does not print, and the English meaning given with each text
is the catalogue's own English, word for word.

Usage: diagnostics_reference_test.py REPOSITORY

A document shows a varying part by a word (`src`, `N`, `message`), so each
conversion of the catalogue (%s, %d, %2d, %02x) stands for one word, and the
meaning carries the same words where the English has its conversions. Texts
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


CONVERSION = r"%[-0-9]*[sdx]"


class Entry:
    """One readable text of the catalogue: a pattern that a listed text
    matches, each conversion captured, and its English meaning."""

    def __init__(self, name, text, english):
        self.name = name
        self.literal = re.split(CONVERSION, text)
        self.pattern = re.compile(r"(\S+)".join(re.escape(piece) for piece in self.literal))
        self.english = re.split(CONVERSION, normalised(english))

    def meaning(self, match):
        """The English with the listed text's words in place of its conversions."""
        words = iter(match.groups())
        return "".join(piece + next(words, "") for piece in self.english)


def catalogue_entries(repository):
    """Every readable text of the catalogue."""
    entries = []
    for name, _kind, _bytes, text, english in catalogue_arguments((repository / CATALOGUE).read_text(encoding="utf-8")):
        if normalised(text):
            entries.append(Entry(name, normalised(text), english))
    return entries


def table_cells(line):
    """The cells of a Markdown table row; "\\|" stays inside its cell."""
    return [cell.strip() for cell in re.split(r"(?<!\\)\|", line)[1:-1]]


def readme_texts(path, heading):
    """(text, meaning) of each table row of the section under `heading`: the
    code span that starts the row, and the next cell."""
    texts, level = [], None
    for line in path.read_text(encoding="utf-8").splitlines():
        marks = re.match(r"(#+) (.*)", line)
        if marks and level is None and marks.group(2) == heading:
            level = len(marks.group(1))
        elif marks and level is not None and len(marks.group(1)) <= level:
            break
        elif level is not None and line.startswith("| `"):
            cells = table_cells(line)
            texts.append((cells[0].strip("`"), cells[1]))
    return texts


def man_page_texts(path):
    """(text, meaning) of every .Dg entry: its first argument and its last."""
    entries = re.findall(r"^\.Dg (.*)$", path.read_text(encoding="utf-8"), re.M)
    return [(arguments[0], arguments[-1]) for arguments in (re.findall(r'"([^"]*)"', entry) for entry in entries)]


def entry_for(text, entries):
    """The catalogue text that `text` lists, and its match; where more match
    (a message alone also reads as "エラー：message"), the one with the most
    fixed characters."""
    matches = [(entry, entry.pattern.fullmatch(normalised(text))) for entry in entries]
    matches = [(entry, match) for entry, match in matches if match]
    return max(matches, key=lambda found: len("".join(found[0].literal)), default=(None, None))


def problems(document, listed, entries):
    found = []
    for entry in entries:
        if not any(entry.pattern.fullmatch(normalised(text)) for text, _ in listed):
            found.append(f"{document}: {entry.name} ({entry.pattern.pattern}) is not listed")
    for text, meaning in listed:
        entry, match = entry_for(text, entries)
        if entry is None:
            found.append(f"{document}: lists {text!r}, which the catalogue does not hold")
        elif normalised(meaning) != entry.meaning(match):
            found.append(f"{document}: {text!r} means {meaning!r}; the catalogue says {entry.meaning(match)!r}")
    return found


def main():
    repository = Path(sys.argv[1])
    entries = catalogue_entries(repository)
    if len(entries) < 2:
        sys.exit(f"{CATALOGUE}: read no texts; has its form changed?")
    documents = {name: readme_texts(repository / name, heading) for name, heading in README_SECTIONS.items()}
    documents.update({name: man_page_texts(repository / name) for name in MAN_PAGES})
    found = [problem for name, listed in documents.items() for problem in problems(name, listed, entries)]
    if found:
        sys.exit("\n".join(found))
    print(f"{len(entries)} catalogue texts, each listed with its English meaning in {', '.join(documents)}")


if __name__ == "__main__":
    main()
