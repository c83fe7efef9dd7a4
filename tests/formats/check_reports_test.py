#!/usr/bin/env python3
"""rezaro-run --check --report junit and --report csv against the JSON report
of the same class: the JUnit XML keeps to a JUnit schema (xmllint) and counts
what the JSON counts; the CSV, read by Python's csv module, gives each file's
verdicts, passed count and total.

Usage: check_reports_test.py REZARO_RUN JUNIT_XSD CLASS_FOLDER
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def run(program, folder, arguments):
    environment = {key: value for key, value in os.environ.items() if not key.startswith("LC_")}
    environment.update(LC_ALL="C", LANG="C")
    done = subprocess.run([program, "--check", *arguments], cwd=folder, capture_output=True,
                          env=environment, check=False, timeout=60)
    return done.returncode, done.stdout


def xml_text(title):
    """A title as the XML gives it: controls other than the tab become U+FFFD."""
    return "".join("\ufffd" if ord(c) < 0x20 and c != "\t" or 0x7F <= ord(c) < 0xA0 else c
                   for c in title)


def verdict(entry, check):
    if entry["problem"] is not None:
        return entry["problem"]["kind"]
    return "pass" if check["passed"] else "fail"


def check_junit(program, folder, xsd, arguments, document, status):
    junit_status, output = run(program, folder, ["--report", "junit", *arguments])
    assert junit_status == status, (junit_status, status)
    path = Path(folder, "report.xml")
    path.write_bytes(output)
    subprocess.run(["xmllint", "--noout", "--schema", xsd, str(path)], check=True,
                   capture_output=True)
    root = ElementTree.fromstring(output)
    suites = {suite.get("name"): suite for suite in root}
    tests = failures = errors = 0
    for entry in document["files"]:
        suite = suites[entry["file"]]
        cases = [case for case in suite if case.find("error") is None
                 or case.find("error").get("type") != "malformed-check"]
        judged = entry["problem"] is None
        if judged or entry["checks"]:
            assert [case.get("name") for case in cases] == \
                [xml_text(check["title"]) for check in entry["checks"]], entry["file"]
        for case, check in zip(cases, entry["checks"]):
            failure = case.find("failure")
            assert (failure is None) == (check["passed"] or not judged), (entry["file"], check)
            if failure is not None:
                assert failure.get("type") == check["reason"]
                assert failure.text.endswith(f"\nclock: {check['clock']}"), failure.text
                assert failure.text.startswith("expected: ") and "\nactual: " in failure.text
            if not judged:
                assert case.find("error").get("type") == entry["problem"]["kind"]
        count = max(len(entry["checks"]), 0 if judged else 1)
        tests += count
        failures += sum(not check["passed"] for check in entry["checks"]) if judged else 0
        errors += 0 if judged else count
    tests += len(document["malformed"])
    errors += len(document["malformed"])
    malformed = [case for case in root.iter("testcase") if case.find("error") is not None
                 and case.find("error").get("type") == "malformed-check"]
    assert len(malformed) == len(document["malformed"])
    assert (root.get("tests"), root.get("failures"), root.get("errors")) == \
        (str(tests), str(failures), str(errors)), (root.attrib, tests, failures, errors)
    for suite in root:
        cases = list(suite)
        assert suite.get("tests") == str(len(cases))
        assert suite.get("failures") == str(sum(case.find("failure") is not None
                                                for case in cases))
        assert suite.get("errors") == str(sum(case.find("error") is not None for case in cases))


def check_csv(program, folder, arguments, document, status):
    csv_status, output = run(program, folder, ["--report", "csv", *arguments])
    assert csv_status == status
    assert output.count(b"\n") == output.count(b"\r\n") == len(document["files"]) + 1
    table = list(csv.reader(io.StringIO(output.decode("utf-8"), newline="")))
    header, rows = table[0], table[1:]
    assert header[0] == "file" and header[-2:] == ["passed", "total"], header
    assert [row[0] for row in rows] == [entry["file"] for entry in document["files"]]
    for row, entry in zip(rows, document["files"]):
        assert len(row) == len(header)
        checks = entry["checks"]
        assert row[-2:] == [str(sum(check["passed"] for check in checks)), str(len(checks))]
        # Each check's verdict under the column of its title (the second of a
        # title in a file under the second such column); nothing elsewhere.
        expected = [""] * (len(header) - 3)
        for at, check in enumerate(checks):
            seen = sum(other["title"] == check["title"] for other in checks[:at])
            columns = [i for i, title in enumerate(header[1:-2]) if title == check["title"]]
            expected[columns[seen]] = verdict(entry, check)
        assert row[1:-2] == expected, (entry["file"], row, expected)


def check_class(program, folder, xsd, arguments):
    status, output = run(program, folder, ["--report", "json", *arguments])
    document = json.loads(output)
    check_junit(program, folder, xsd, arguments, document, status)
    check_csv(program, folder, arguments, document, status)
    return document


def main():
    program, xsd, class_folder = (str(Path(argument).resolve()) for argument in sys.argv[1:4])
    with tempfile.TemporaryDirectory() as folder:
        for file in Path(class_folder).iterdir():
            shutil.copy(file, folder)
        # Titles that XML and CSV must carry: markup, a comma, a
        # control byte, bytes that are no UTF-8, Japanese, a title twice.
        Path(folder, "eve.asm").write_bytes(
            b'; check "<a & b>, c": after 1 out=0001\r\n'
            b'; check "\x01tab\there \xff": after 1 out=0001\r\n'
            b'; check "\xe3\x83\xa9\xe3\x83\xb3\xe3\x83\x97": never halts\r\n'
            b'; check "first lamp at once": after 2 out=0001\r\n'
            b'; check "x": after 1 out=0021\r\n'
            b"OUT 0001\r\nJMP 0001\r\n")
        Path(folder, "binary.asm").write_bytes(bytes(range(256)))
        shutil.copy(Path(folder, "alice.asm"), Path(folder, 'o"neil, 2.asm'))
        ordinary = ["--checks", "class.checks", "alice.asm", "bob.asm", "carol.asm", "dan.zir",
                    "gone.asm"]
        document = check_class(program, folder, xsd, ordinary)
        assert document["status"] == 1 and document["summary"]["failed"] > 0
        document = check_class(program, folder, xsd,
                               ordinary + ["eve.asm", "binary.asm", 'o"neil, 2.asm'])
        assert document["status"] == 2 and len(document["malformed"]) == 1
        Path(folder, "bad.checks").write_bytes(b'check "a": halts\nafter 1 out=0001\n')
        document = check_class(program, folder, xsd, ["--checks", "bad.checks", "alice.asm"])
        assert document["files"] == [] and document["status"] == 2
    print("the JUnit XML keeps to its schema and the CSV and the XML count as the JSON does")


if __name__ == "__main__":
    main()
