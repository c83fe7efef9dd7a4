#!/usr/bin/env python3
"""An independent model of the 4-bit processor that rezaro-run simulates.

Written from the description of the machine alone (its state, one clock, the
halt), without the C++ core's packed words and routes, so that the two can be
held against each other:

    run(codes, schedule, steps, every_clock=True)

runs `steps` clocks from reset with the switches `schedule` (a list of
(clock, value) in clock order; 0000 before the first) and returns the rows of
every clock (with every_clock) and the end, as rezaro-run's JSON gives them.
Without every_clock it skips whole rounds of a repeating state, as a run of
10^12 clocks needs; the end must not depend on that.

    python3 processor_model.py --self-test
"""

import sys

# opcode -> (source, destination); "pc?" writes pc only when the carry was 0.
DATA_PATH = [
    ("a", "a"), ("b", "a"), ("in", "a"), ("zero", "a"),
    ("a", "b"), ("b", "b"), ("in", "b"), ("zero", "b"),
    ("b", "out"), ("b", "out"), ("zero", "out"), ("zero", "out"),
    ("b", "pc?"), ("b", "pc"), ("zero", "pc?"), ("zero", "pc"),
]

RESET = {"a": 0, "b": 0, "carry": 0, "out": 0, "pc": 0}
VISIBLE = ("a", "b", "carry", "out", "pc")


def clock(codes, state, switches):
    """One clock: the state after it, from `state` with `in` = switches."""
    code = codes[state["pc"]]
    source, destination = DATA_PATH[code >> 4]
    values = {"a": state["a"], "b": state["b"], "in": switches, "zero": 0}
    total = values[source] + (code & 0xF)
    after = dict(state)
    after["carry"] = 1 if total > 15 else 0
    jumped = False
    if destination == "pc" or (destination == "pc?" and state["carry"] == 0):
        after["pc"] = total % 16
        jumped = True
    elif destination in ("a", "b", "out"):
        after[destination] = total % 16
    if not jumped:
        after["pc"] = (state["pc"] + 1) % 16
    return after


def switches_at(schedule, number):
    value = 0
    for start, bits in schedule:
        if start <= number:
            value = bits
    return value


def change_after(schedule, number):
    later = [start for start, _bits in schedule if start > number]
    return min(later) if later else None


def key(state):
    return tuple(state[name] for name in VISIBLE)


def run(codes, schedule, steps, every_clock=True):
    """(rows, end) of a run, as rezaro-run --format json prints them."""
    state = dict(RESET)
    number = 0
    rows = []
    while number < steps:
        switches = switches_at(schedule, number + 1)
        change = change_after(schedule, number + 1)
        last = change is None
        stretch_end = steps if last else min(steps, change - 1)
        seen = {} if not every_clock else None
        while number < stretch_end:
            before = state
            state = clock(codes, before, switches)
            number += 1
            if every_clock:
                rows.append({"step": number, "address": before["pc"],
                             "code": codes[before["pc"]], **{k: state[k] for k in VISIBLE},
                             "in": switches})
            if last and key(state) == key(before):
                return rows, end(True, number, state)
            if seen is not None:
                if key(state) in seen:
                    length = number - seen[key(state)]
                    number += (stretch_end - number) // length * length
                    seen = None
                else:
                    seen[key(state)] = number
    return rows, end(False, number, state)


def end(halted, number, state):
    return {"halted": halted, "steps": number, **{k: state[k] for k in VISIBLE}}


def image_bytes(codes, clock_line, beep):
    """The image file of a program: 128 bit lines (bit 0 of slot 0 first), the
    clock lines 129 to 131 (`clock_line` 0, 1 or 2 is #TRUE#) and the beep."""
    lines = [str(code >> bit & 1) for code in codes for bit in range(8)]
    lines += ["#TRUE#" if line == clock_line else "#FALSE#" for line in range(3)]
    lines.append("1" if beep else "0")
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def self_test():
    counter = [0x70, 0x90, 0x51, 0xF1] + [0] * 12
    rows, last = run(counter, [], 7)
    assert [row["out"] for row in rows] == [0, 0, 0, 0, 1, 1, 1], rows
    assert [row["pc"] for row in rows] == [1, 2, 3, 1, 2, 3, 1], rows
    assert last == {"halted": False, "steps": 7, "a": 0, "b": 2, "carry": 0, "out": 1, "pc": 1}
    timer = [0xB1, 0x01, 0xE1, 0xBF, 0xF3] + [0] * 11
    rows, _ = run(timer, [], 40)
    assert rows[31]["a"] == 0 and rows[31]["carry"] == 1, rows[31]
    assert rows[32]["pc"] == 3 and rows[33]["out"] == 15, rows[33]
    # After clock 1 the counter runs rounds of three clocks; b counts rounds.
    _, far = run(counter, [], 10**12, every_clock=False)
    rounds = (10**12 - 1) // 3
    assert far == {"halted": False, "steps": 10**12, "a": 0, "b": rounds % 16, "carry": 0,
                   "out": (rounds - 1) % 16, "pc": 1}, far
    # A jump to its own slot halts, but not before the last switch change.
    stay = [0xF0] + [0] * 15
    assert run(stay, [], 100)[1]["steps"] == 1
    assert run(stay, [(50, 3)], 100)[1] == {"halted": True, "steps": 50, **RESET}
    assert len(image_bytes(counter, 2, True)) == 413
    print("processor model: self-test passed")


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        self_test()
    else:
        sys.exit(__doc__)
