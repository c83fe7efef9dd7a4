#!/usr/bin/env python3
"""Differential tester: rezaro-run against the Python model of the processor.

    python3 run_differential.py --binary PATH [--cases N] [--seed S]

Each case is a random image file (random code bytes, settings, and often a
program that loops) and a random switch schedule. Compared with the model:
every clock of `--format json` (a few hundred clocks), and the final line of
`--show final` at up to 10^12 clocks with switch changes spread over the run,
with and without --every-clock where that is fast enough. The last line reads
"N passed, M failed"; the first mismatches are shown.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import processor_model  # noqa: E402

TIMEOUT = 10
FAR = 10**12


def random_codes(rng):
    """Sixteen code bytes: any byte, or mostly jumps and moves, so that many
    programs loop through a few slots or stop at a jump to themselves."""
    if rng.random() < 0.3:
        return [rng.randrange(256) for _ in range(16)]
    opcodes = list(range(16)) + [0xC, 0xD, 0xE, 0xF] * 3
    return [rng.choice(opcodes) << 4 | rng.randrange(16) for _ in range(16)]


def random_schedule(rng, last_clock):
    count = rng.choice([0, 0, 1, 2, 3, 5])
    clocks = sorted(rng.sample(range(1, last_clock + 1), count))
    return [(clock, rng.randrange(16)) for clock in clocks]


def schedule_option(schedule):
    return ",".join(f"{value:04b}@{clock}" for clock, value in schedule)


def run_binary(binary, folder, image, arguments):
    path = os.path.join(folder, "case.zir")
    with open(path, "wb") as file:
        file.write(image)
    done = subprocess.run([binary, *arguments, "case.zir"], cwd=folder, capture_output=True,
                          timeout=TIMEOUT, check=False)
    if done.returncode != 0:
        return None, f"status {done.returncode}: {done.stderr!r}"
    lines = done.stdout.split(b"\r\n")
    if lines[-1] != b"":
        return None, "output does not end in CR LF"
    return [json.loads(line) for line in lines[:-1]], None


def check_case(binary, folder, rng):
    codes = random_codes(rng)
    image = processor_model.image_bytes(codes, rng.randrange(3), rng.random() < 0.5)
    problems = []

    steps = rng.randrange(0, 400)
    schedule = random_schedule(rng, max(steps, 1) + 20)
    arguments = ["--format", "json", "--steps", str(steps)]
    if schedule:
        arguments += ["--in", schedule_option(schedule)]
    rows, end = processor_model.run(codes, schedule, steps)
    got, error = run_binary(binary, folder, image, arguments)
    if error or got != rows + [end]:
        problems.append((arguments, error or first_difference(got, rows + [end])))

    # Far runs: the switches change early, late, or near the end.
    steps = rng.choice([FAR, rng.randrange(1, FAR), rng.randrange(1, 10**6)])
    schedule = random_schedule(rng, min(steps, 10**6))
    schedule += [(clock, rng.randrange(16)) for clock in
                 sorted(rng.sample(range(10**6 + 1, min(steps + 2, FAR + 1)),
                                       min(2, max(0, steps - 10**6))))]
    arguments = ["--format", "json", "--show", "final", "--steps", str(steps)]
    if schedule:
        arguments += ["--in", schedule_option(schedule)]
    _, end = processor_model.run(codes, schedule, steps, every_clock=False)
    variants = [arguments] + ([arguments + ["--every-clock"]] if steps <= 10**6 else [])
    for variant in variants:
        got, error = run_binary(binary, folder, image, variant)
        if error or got != [end]:
            problems.append((variant, error or first_difference(got, [end])))
    return codes, problems


def first_difference(got, expected):
    for index, (left, right) in enumerate(zip(got, expected)):
        if left != right:
            return f"line {index + 1}: got {left}, expected {right}"
    return f"{len(got)} lines, expected {len(expected)}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="path of the rezaro-run program")
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    binary = os.path.abspath(options.binary)
    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(options.cases):
            codes, problems = check_case(binary, folder, rng)
            if not problems:
                passed += 1
                continue
            failed += 1
            if failed <= 3:
                print("codes", " ".join(f"{code:02x}" for code in codes))
                for arguments, problem in problems:
                    print("  rezaro-run", " ".join(arguments), "case.zir:", problem)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
