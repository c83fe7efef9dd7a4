#!/usr/bin/env python3
"""rezaro-run --check --report json on the class folder: the document keeps
to its schema, and says what the text report says: the same verdicts, the
same clocks and states, the same counts and status.

Usage: check_report_test.py REZARO_RUN SCHEMA CLASS_FOLDER
"""

import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema

CLASS = ["--checks", "class.checks", "alice.asm", "bob.asm", "carol.asm", "dan.zir", "gone.asm"]


def run(program, folder, arguments):
    environment = {key: value for key, value in os.environ.items() if not key.startswith("LC_")}
    environment.update(LC_ALL="C", LANG="C")
    done = subprocess.run([program, "--check", *arguments], cwd=folder, capture_output=True,
                          env=environment, check=False)
    return done.returncode, done.stdout, done.stderr


def report(program, folder, arguments, validator):
    status, output, errors = run(program, folder, ["--report", "json", *arguments])
    assert output.endswith(b"\r\n") and output.count(b"\n") == 1, output
    document = json.loads(output)
    validator.validate(document)
    assert document["status"] == status, (document["status"], status)
    return document, errors


def check_class(program, folder, validator):
    document, errors = report(program, folder, CLASS, validator)
    assert errors == b"", errors
    assert document["status"] == 1
    assert document["summary"] == {"files": 5, "checks": 23, "passed": 11, "failed": 12,
                                   "malformed": 0}, document["summary"]
    files = {entry["file"]: entry for entry in document["files"]}
    assert list(files) == ["alice.asm", "bob.asm", "carol.asm", "dan.zir", "gone.asm"]
    assert all(check["passed"] for name in ("alice.asm", "dan.zir")
               for check in files[name]["checks"])
    bob = files["bob.asm"]["checks"]
    assert [check["reason"] for check in bob] == [
        "state-differs", None, "not-reached", "other-lamps", None]
    assert bob[0]["written"] == "bob.asm" and bob[0]["line"] == 2
    assert bob[0]["state"] == {"out": 1, "pc": 3} and bob[0]["clocks"] == 33
    assert bob[0]["actual"] == {"a": 0, "b": 0, "carry": 0, "out": 14, "pc": 3, "halted": False}
    assert bob[3]["written"] == "class.checks" and bob[3]["line"] == 4
    assert bob[3]["expect"] == "shows" and bob[3]["lamps"] == [1, 15]
    assert bob[3]["clock"] == 18 and bob[3]["actual"]["out"] == 14
    assert bob[3]["actual"]["lampsShown"] == 1
    assert bob[4]["actual"]["repeatsEvery"] == 2 and bob[4]["clock"] == 18
    carol = files["carol.asm"]
    assert carol["problem"] == {"kind": "not-assembled", "errors": 1,
                                "message": "the source does not assemble (errors: 1)"}
    assert all(check["reason"] == "not-assembled" and check["clock"] is None
               and check["actual"] is None for check in carol["checks"])
    gone = files["gone.asm"]
    assert gone["problem"]["kind"] == "not-opened" and len(gone["checks"]) == 4

    # The text report of the same run judges alike.
    status, text, _ = run(program, folder, CLASS)
    lines = text.decode("ascii").split("\r\n")
    verdicts = [line.split(" ")[0] == "pass" for line in lines[:-2]]
    judged = [check["passed"] for entry in document["files"] for check in entry["checks"]]
    assert verdicts == judged and status == 1, (verdicts, judged)
    assert lines[-2] == "5 files, 23 checks: 11 passed, 12 failed", lines[-2]
    return document


def check_malformed(program, folder, validator):
    with tempfile.TemporaryDirectory() as scratch:
        for name in ("alice.asm", "class.checks"):
            shutil.copy(Path(folder) / name, scratch)
        Path(scratch, "eve.asm").write_bytes(
            b'; check "x": after 1 out=0021\r\nOUT 0001\r\n; check "\xe3\x83\xa9\x83": halts\r\n')
        document, errors = report(program, scratch, ["eve.asm", "alice.asm"], validator)
        assert document["status"] == 2 and document["summary"]["malformed"] == 1
        [malformed] = document["malformed"]
        assert malformed == {
            "file": "eve.asm", "line": 1, "column": 26, "problem": "bits-expected", "found": "0021",
            "message": 'rezaro-run: eve.asm:1:26: expected four binary digits, bit 3 first, '
                       'as 0101, found "0021"'}, malformed
        assert errors == (malformed["message"] + "\r\n").encode("ascii"), errors
        # A title that is no UTF-8 keeps what is, and U+FFFD for the rest.
        [eve, _] = document["files"]
        assert eve["checks"][0]["title"] == "\u30e9\ufffd", eve["checks"][0]["title"]

        Path(scratch, "bad.checks").write_bytes(b"check \"a\": halts\nafter 1 out=0001\n")
        document, _ = report(program, scratch, ["--checks", "bad.checks", "alice.asm"], validator)
        assert document["status"] == 2 and document["files"] == []
        assert document["malformed"][0]["problem"] == "check-line-expected"


def check_schema_bites(document, validator):
    """The schema refuses what the program must never write."""
    for mutate in (
        lambda d: d["files"][1]["checks"][0].update(reason="wrong"),
        lambda d: d["files"][1]["checks"][0]["actual"].update(out=16),
        lambda d: d["summary"].pop("failed"),
        lambda d: d.update(extra=1),
        lambda d: d["files"][2].update(problem={"kind": "not-assembled"}),
    ):
        broken = copy.deepcopy(document)
        mutate(broken)
        if validator.is_valid(broken):
            sys.exit(f"the schema lets a wrong document pass: {json.dumps(broken)[:200]}")


def main():
    program, schema_path, folder = (str(Path(argument).resolve()) for argument in sys.argv[1:4])
    schema = json.loads(Path(schema_path).read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    document = check_class(program, folder, validator)
    check_malformed(program, folder, validator)
    check_schema_bites(document, validator)
    print("the JSON report keeps to its schema and agrees with the text")


if __name__ == "__main__":
    main()
