#!/usr/bin/env python3
"""rezaro-run --format vcd and --format csv against its JSON trace, for the
examples and random images with switch changes. The VCD goes through GTKWave's
vcd2fst and back through fst2vcd, so that a real reader has to accept it; the
CSV goes through Python's csv module.

Usage: trace_formats_test.py REZARO_RUN EXAMPLES_FOLDER
"""

import csv
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import processor_model  # noqa: E402
import run_differential  # noqa: E402

SIGNALS = ["a", "b", "carry", "out", "pc", "in"]
TIMESCALES = {0: "1 s", 1: "100 ms", 2: "1 s"}  # by the image's marked clock line
CSV_HEADER = ["step", "address", "code", "a", "b", "carry", "out", "pc", "in"]


def run(program, folder, file, arguments):
    done = subprocess.run([program, *arguments, file], cwd=folder, capture_output=True,
                          timeout=60, check=False)
    assert done.returncode == 0, (arguments, done.returncode, done.stderr)
    return done.stdout


def json_trace(program, folder, file, arguments):
    lines = run(program, folder, file, ["--format", "json", *arguments]).split(b"\r\n")
    assert lines[-1] == b""
    return [json.loads(line) for line in lines[:-2]], json.loads(lines[-2])


def read_vcd(text):
    """The header's words and, per signal name, its changes as (time, value)."""
    tokens = text.split()
    names, changes, header = {}, {}, {}
    time = 0
    at = 0
    while at < len(tokens):
        token = tokens[at]
        if token in ("$version", "$timescale", "$date", "$comment"):
            end = tokens.index("$end", at)
            header[token] = " ".join(tokens[at + 1:end])
            at = end
        elif token == "$var":
            names[tokens[at + 3]] = tokens[at + 4]
            changes[tokens[at + 4]] = []
            at += 5
        elif token.startswith("#"):
            time = int(token[1:])
        elif token[0] in "bB":
            changes[names[tokens[at + 1]]].append((time, int(token[1:], 2)))
            at += 1
        elif token[0] in "01" and token[1:] in names:
            changes[names[token[1:]]].append((time, int(token[0])))
        at += 1
    return header, changes, time


def expected_changes(rows, first_in, beep):
    """What the dump should hold: the reset state at 0, then each clock's
    values where they differ from the last."""
    expected = {name: [(0, 0)] for name in SIGNALS}
    expected["in"] = [(0, first_in)]
    for row in rows:
        for name in SIGNALS:
            if row[name] != expected[name][-1][1]:
                expected[name].append((row["step"], row[name]))
    if beep:
        expected["beep"] = [(row["step"], 1) for row in rows]
    return expected


def through_gtkwave(vcd, folder):
    vcd_path = os.path.join(folder, "trace.vcd")
    fst_path = os.path.join(folder, "trace.fst")
    with open(vcd_path, "wb") as file:
        file.write(vcd)
    subprocess.run(["vcd2fst", vcd_path, fst_path], check=True, capture_output=True, timeout=60)
    back = subprocess.run(["fst2vcd", fst_path], check=True, capture_output=True, timeout=60)
    return back.stdout.decode("ascii")


def check_vcd(program, folder, file, arguments, setting):
    rows, end = json_trace(program, folder, file, arguments)
    first_in = rows[0]["in"] if rows else 0
    clock_line, beep = setting
    vcd = run(program, folder, file, ["--format", "vcd", *arguments])
    assert b"$date" not in vcd and vcd.endswith(b"\r\n") and b"\n" not in vcd.replace(b"\r\n", b"")
    header, changes, last_time = read_vcd(vcd.decode("ascii"))
    assert header["$version"].startswith("REZaro rezaro-run "), header
    assert header["$timescale"] == TIMESCALES[clock_line], (header, setting)
    expected = expected_changes(rows, first_in, beep)
    assert changes == expected, (file, arguments, changes, expected)
    assert last_time == end["steps"], (last_time, end)
    _, read_back, _ = read_vcd(through_gtkwave(vcd, folder))
    for name in SIGNALS:
        assert read_back[name] == expected[name], (file, arguments, name, read_back[name])
    if beep and len(rows) > 0:
        assert read_back["beep"] == expected["beep"], (file, arguments, read_back["beep"])
    # --show final: the reset state, then where the last clock left things.
    final = run(program, folder, file, ["--format", "vcd", "--show", "final", *arguments])
    _, final_changes, final_time = read_vcd(final.decode("ascii"))
    assert final_time == end["steps"]
    for name in SIGNALS:
        values = final_changes[name]
        assert values[-1][1] == (rows[-1][name] if rows else expected[name][0][1]), (name, values)


def check_csv(program, folder, file, arguments):
    rows, _ = json_trace(program, folder, file, arguments)
    text = run(program, folder, file, ["--format", "csv", *arguments])
    assert text.count(b"\n") == text.count(b"\r\n") == len(rows) + 1, text[:200]
    table = list(csv.reader(io.StringIO(text.decode("ascii"), newline="")))
    assert table[0] == CSV_HEADER, table[0]
    assert [[int(value) for value in row] for row in table[1:]] == \
        [[row[name] for name in CSV_HEADER] for row in rows], (file, arguments)
    # --show final: the header and the last clock's row.
    lines = text.splitlines(True)
    final = run(program, folder, file, ["--format", "csv", "--show", "final", *arguments])
    assert final == lines[0] + (lines[-1] if rows else b""), (file, arguments, final)


def main():
    program, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    for tool in ("vcd2fst", "fst2vcd"):
        assert shutil.which(tool), f"{tool} (Debian's gtkwave) is needed"
    rng = random.Random(27)
    cases = 0
    with tempfile.TemporaryDirectory() as folder:
        # counter: no directive (manual clock, beeps); timer: CLOCK=1, BEEP=0.
        for name, setting in (("counter.asm", (2, True)), ("timer.asm", (0, False))):
            shutil.copy(os.path.join(examples, name), folder)
            for arguments in (["--steps", "40"], ["--steps", "9", "--in", "0101,0011@4"],
                              ["--steps", "0"]):
                check_vcd(program, folder, name, arguments, setting)
                check_csv(program, folder, name, arguments)
                cases += 1
        for number in range(60):
            setting = (rng.randrange(3), rng.random() < 0.5)
            image = processor_model.image_bytes(run_differential.random_codes(rng), *setting)
            file = f"case{number}.zir"
            with open(os.path.join(folder, file), "wb") as handle:
                handle.write(image)
            steps = rng.choice([1, 5, 30, 200])
            arguments = ["--steps", str(steps)]
            schedule = run_differential.random_schedule(rng, max(steps, 8))
            if schedule:
                arguments += ["--in", run_differential.schedule_option(schedule)]
            check_vcd(program, folder, file, arguments, setting)
            check_csv(program, folder, file, arguments)
            cases += 1
    print(f"{cases} runs: VCD through vcd2fst and fst2vcd, CSV through csv, equal to JSON")


if __name__ == "__main__":
    main()
