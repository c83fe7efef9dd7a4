#!/usr/bin/env python3
"""Differential tester: the REZaro binary against the Python model.

    python3 differential.py --binary PATH [--cases N] [--seed S] [--reports K]

Each case is a random source file (plus, sometimes, an existing image file, a
sub-folder or a folder posing as the source) and a random command line.  The
case is laid out twice, in two fresh temporary folders; the binary runs in
one, the model (rezaro_model.run) in the other.  Compared: standard output
byte for byte except the free second banner line, the exit status, and every
file and folder left in the working folder.

On mismatches the first K of them (default 3) are reported with a shrunk
source, and the run ends with status 1.  The last line reads
"N passed, M failed".
"""

import argparse
import difflib
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rezaro_model  # noqa: E402

TIMEOUT = 5
DIRECTORY = None          # marker in a case's file table: make a folder

MNEMONICS = [m.decode() for m, _t, _r in rezaro_model.INSTRUCTION_TABLE if m]
IMMEDIATE_TAKERS = [m.decode() for m, t, _r in rezaro_model.INSTRUCTION_TABLE if m and t]

SEPARATOR_BYTES = [b" ", b"\t", b",", b":", b"\x00", b"\x80", b"\xa0", b"\xb1", b"\xdf",
                   b"\xa1", b"\xfd", b"\xfe", b"\xff", b".", b"-", b"\x01", b"\x7f", b"(", b"#"]
DOUBLE_BYTE_CHARS = [b"\x82\xa0", b"\x83\x41", b"\x81\x40", b"\x88\x9f", b"\x93\xfa",
                     b"\xe0\x40", b"\xfc\x4b", b"\x82\x60", b"\x81\x7c", b"\x9f\xfc"]


# ---------------------------------------------------------------- source generation

def random_case_letters(rng, text):
    mode = rng.random()
    if mode < 0.6:
        return text
    if mode < 0.75:
        return text.lower()
    return "".join(c.lower() if rng.random() < 0.5 else c for c in text)


def scatter_separators(rng, text):
    """Put separator bytes between the characters of `text` now and then."""
    out = bytearray()
    for i, c in enumerate(text.encode()):
        if i and rng.random() < 0.15:
            for _ in range(rng.randint(1, 2)):
                out += rng.choice(SEPARATOR_BYTES)
        out.append(c)
    return bytes(out)


def random_digits(rng, count, bad=False):
    digits = [rng.choice("01") for _ in range(count)]
    if bad:
        for _ in range(rng.randint(1, 2)):
            digits[rng.randrange(count)] = rng.choice("23456789ABXZ")
    return "".join(digits)


def random_comment(rng):
    body = bytearray(b";")
    for _ in range(rng.randint(0, 12)):
        pick = rng.random()
        if pick < 0.3:
            body += rng.choice(DOUBLE_BYTE_CHARS)
        elif pick < 0.5:
            body.append(rng.randrange(256))
        elif pick < 0.6:
            body += rng.choice([b";", b"@", b"CLOCK=1", b"BEEP=0", b"\r"])
        else:
            body += bytes([rng.randrange(0x20, 0x7F)])
    return bytes(body.replace(b"\n", b"").replace(b"\x1a", b""))


def random_statement(rng, clean=False):
    """The statement part of one line (no comment, no line end).

    A clean statement draws no error (a warning at most)."""
    kind = rng.random() * (0.40 if clean else 1.0)
    if clean and rng.random() < 0.15:
        kind = 0.50                                      # NOP and friends
    if kind < 0.40:                                      # valid, bare or immediate
        m = rng.choice(MNEMONICS)
        if m in IMMEDIATE_TAKERS or rng.random() < 0.25:
            text = m + rng.choice(["", " ", ", ", "\t"]) + random_digits(rng, 4)
        else:
            text = m
    elif kind < 0.48:                                    # bare form of an immediate taker
        text = rng.choice(IMMEDIATE_TAKERS)
    elif kind < 0.56:                                    # NOP variants
        text = rng.choice(["NOP", "nop", "N O P", "n,o,p"] if clean else
                          ["NOP", "nop", "N O P", "n,o,p", "NOP0000", "nop 0101",
                           "NOP1", "NOP01", "NOPE", "NO P 1111"])
    elif kind < 0.66:                                    # bad digits or wrong digit count
        m = rng.choice(MNEMONICS)
        count = rng.choice([1, 2, 3, 4, 4, 4, 5])
        text = m + random_digits(rng, count, bad=(count == 4 or rng.random() < 0.5))
    elif kind < 0.74:                                    # 6..9 random letters and digits
        alphabet = "ABCDEJMNOPTUV0123"
        text = "".join(rng.choice(alphabet) for _ in range(rng.randint(6, 9)))
    elif kind < 0.80:                                    # over-long
        alphabet = "ABMOV01239"
        text = "".join(rng.choice(alphabet) for _ in range(rng.randint(10, 14)))
    elif kind < 0.86:                                    # two statements on a line
        text = rng.choice(MNEMONICS) + " " + rng.choice(MNEMONICS)
    elif kind < 0.92:                                    # short junk
        text = "".join(rng.choice("XYZABQ019") for _ in range(rng.randint(1, 5)))
    else:                                                # exact documented forms
        text = rng.choice(["MOVAB0021", "OUTB001", "MOVAB001", "JMP01", "MOVA01",
                           "ADDA000", "MOVA00001", "MOVA0201", "JNCB0101", "JMPB",
                           "JNCB", "MOVAB0011", "ABCDEFGHI", "ABCDEFGHIJ", "INAINB"])
    data = scatter_separators(rng, random_case_letters(rng, text))
    if not clean and rng.random() < 0.08:                              # a double-byte character in front of ';'
        pos = rng.randint(0, len(data))
        data = data[:pos] + rng.choice(DOUBLE_BYTE_CHARS) + data[pos:]
    if rng.random() < 0.15:
        data = rng.choice([b" ", b"\t", b"  ", b"\xa0"]) + data
    return data


def random_directive_line(rng, clean=False):
    """A first line carrying (or nearly carrying) a directive."""
    pieces = ["CLOCK=1", "CLOCK=10", "clock=10", "Clock=1", "BEEP=0", "beep=0", "BEEP=00",
              "BEEP=1", "CLOCK=100", "CLOCK=11", "CLOCK=0", "CLOCK=2", "CLOCK=", "CLOCK =1",
              "CLOCK=CLOCK=1", " ", " ", "x", "  "]
    if rng.random() < 0.4:
        # a keyword near the 14-byte limit of the directive text
        keyword = rng.choice(["CLOCK=10", "CLOCK=1", "BEEP=0", "clock=10", "beep=0",
                              "CLOCK=10BEEP=0", "BEEP=0CLOCK=10", "CLOCK=1 BEEP=0",
                              "CLOCK=10 BEEP=0", "BEEP=0 CLOCK=10"])
        pad = max(0, 14 - len(keyword) + rng.randint(-2, 1))
        text = ("".join(rng.choice(" x-=") for _ in range(pad)) + keyword).encode()
    else:
        text = b"".join(rng.choice(pieces).encode() for _ in range(rng.randint(0, 3)))
    if rng.random() < 0.15:
        pos = rng.randint(0, len(text))
        text = text[:pos] + b"\x00" + text[pos:]
    if rng.random() < 0.15:
        pos = rng.randint(0, len(text))
        text = text[:pos] + b"\r" + text[pos:]
    opener = rng.random()
    if opener < 0.6:
        head = b";@"
    elif opener < 0.7:
        head = b"; comment @"
    elif opener < 0.8:
        head = b";\x81\x40"                               # ideographic space opens it
    elif opener < 0.87:
        head = b"@;"                                      # '@' before ';': no directive
    elif opener < 0.9:
        head = b";a;b@"
    elif opener < 0.93:
        head = b";" + b"-" * rng.randint(20, 600) + b"@"    # '@' far to the right
    else:
        head = b"@"                                       # no ';' at all
    line = head + text
    pick = rng.random()
    if pick < 0.25:
        line = random_statement(rng, clean) + b" " + line
    elif pick < 0.3 and not clean:
        line = rng.choice(DOUBLE_BYTE_CHARS) + line
    return line


def random_source(rng):
    pick = rng.random()
    if pick < 0.03:
        return b""
    if pick < 0.05:
        return rng.choice([b"\x1a", b"\x1aINA\n", b"\n", b"\r\n", b";@CLOCK=10BEEP=0",
                           b";@", b"\r", b"INA", b"\x00"])
    clean = rng.random() < 0.4                           # a source that draws no error
    if clean:
        statements = rng.choice([0, 1, 5, 12, 15, 16, 16, rng.randint(0, 16)])
    else:
        statements = rng.choice([0, 1, 3, 8, 12, 15, 15, 16, 16, 16, 16, 17, 17, 18, 20,
                                 rng.randint(0, 22)])
    line_end = rng.choice([b"\n", b"\r\n", None])        # None: mixed per line
    lines = []
    if rng.random() < 0.5:
        lines.append(random_directive_line(rng, clean))
    for _ in range(statements):
        while rng.random() < 0.2:                         # blank and comment lines in between
            lines.append(rng.choice([b"", b" \t ", random_comment(rng), b"\t" + random_comment(rng),
                                     b"\x00", b"\xa0\xb1", b"  ;"]))
        line = random_statement(rng, clean)
        if rng.random() < 0.35:
            line += rng.choice([b" ", b"\t", b""]) + random_comment(rng)
        lines.append(line)
    while rng.random() < 0.3:
        lines.append(rng.choice([b"", random_comment(rng), b"  "]))
    if rng.random() < 0.08:                               # a very long line somewhere
        long_line = rng.choice([
            b" " * rng.randint(100, 3000) + b"INA",
            b";" + bytes(rng.randrange(0x20, 0x7F) for _ in range(rng.randint(100, 3000))),
            b"\t,:" * rng.randint(50, 700) + b"; tail",
            b"MOVA" * rng.randint(3, 400),
            b"a1" * rng.randint(5, 2000) + b"\x82\xa0",
            b"\xa0\xb1\xfd" * rng.randint(50, 700) + b"OUTB",
        ])
        lines.insert(rng.randint(0, len(lines)), long_line)
    data = bytearray()
    for line in lines:
        data += line
        data += line_end if line_end else rng.choice([b"\n", b"\r\n"])
    if rng.random() < 0.2 and data:                       # missing line feed at the end
        data = data.rstrip(b"\r\n")
    for _ in range(rng.choice([0, 0, 0, 1, 2])):         # lone carriage returns
        pos = rng.randint(0, len(data))
        data[pos:pos] = b"\r"
    if rng.random() < 0.07 and data:                      # Ctrl-Z somewhere
        pos = rng.randint(0, len(data))
        data[pos:pos] = b"\x1a"
    if not clean and rng.random() < 0.05:                 # random byte noise
        for _ in range(rng.randint(1, 4)):
            pos = rng.randint(0, len(data))
            data[pos:pos] = bytes([rng.randrange(256)])
    return bytes(data)


# ---------------------------------------------------------------- command lines

SOURCE_NAMES = ["prog.asm", "PROG.ASM", "Prog.Asm", "t.aSm", "a.txt", "ab", "x", "abc",
                ".asm", "prog.asm.bak", "sub/q.asm", "SUB2.ASM", "asm", "x.as", ".ASM",
                "x.ASMa", "-x.asm"]


def make_case(rng):
    """A case: files to lay out (name -> bytes, or DIRECTORY) and the argument list."""
    files = {}
    src = rng.choice(SOURCE_NAMES)
    source = random_source(rng)
    if "/" in src:
        files[src.split("/")[0]] = DIRECTORY
    files[src] = source
    args = [src]
    shape = rng.random()
    if shape < 0.45:
        pass                                              # src only
    elif shape < 0.75:
        dest = rng.choice(["out.zir", "o", "OUT.ZIR", "-?", "image.txt", "sub/o.zir",
                           "deep.zir"])
        if dest.startswith("sub/") and "sub" not in files:
            if rng.random() < 0.5:
                files["sub"] = DIRECTORY
        args.append(dest)
    elif shape < 0.79:
        args.append(src)                                  # dest equal to src
    elif shape < 0.82:
        args = []
    elif shape < 0.85:
        args = [src, "out.zir", "more"]
    elif shape < 0.88:
        args = [rng.choice(["/?", "-?"])] + (["out.zir"] if rng.random() < 0.3 else [])
    elif shape < 0.90:
        args = ["/a"] + (["out.zir"] if rng.random() < 0.5 else [])
    elif shape < 0.92:
        args = ["missing.asm"] + (["out.zir"] if rng.random() < 0.5 else [])
    elif shape < 0.94:                                    # the source is a folder
        files["dir.asm"] = DIRECTORY
        args = ["dir.asm"] + (["out.zir"] if rng.random() < 0.5 else [])
    elif shape < 0.955:                                   # output name is a folder
        files["outdir"] = DIRECTORY
        args.append("outdir")
    elif shape < 0.965:                                   # output cannot be written
        args.append("/dev/full")
    elif shape < 0.975:                                   # source cannot be read
        args = ["/proc/self/mem"] + (["out.zir"] if rng.random() < 0.5 else [])
    elif shape < 0.98:
        args = ["nodir/x.asm", "out.zir"]
    elif shape < 0.985:
        args = [src, "nodir/out.zir"]
    elif shape < 0.99:                                    # empty names
        args = rng.choice([[""], ["", "out.zir"], [src, ""]])
    else:                                                 # the derived name is a folder
        src = "prog.asm"
        files = {src: source, "prog.zir": DIRECTORY}
        args = ["prog.asm"]
    # An existing image file with old content: kept when the run fails.
    if rng.random() < 0.35:
        target = None
        if len(args) == 2:
            target = args[1]
        elif len(args) == 1 and len(src) >= 4 and src[-4:].upper() == ".ASM":
            target = src[:-4] + ".zir"
        if target and not target.startswith("/") and not target.startswith("nodir/") \
                and target not in files:
            parent = target.split("/")[0] if "/" in target else None
            if parent is None or files.get(parent, 0) is DIRECTORY:
                files[target] = b"old image content\r\n"
    return {"files": files, "args": [a.encode() for a in args], "src": src}


def fixed_cases():
    """Documented edge cases, run before the random ones."""
    cases = []

    def add(source, args, extra=None):
        files = {"f.asm": source}
        files.update(extra or {})
        cases.append({"files": files, "args": [a.encode() for a in args], "src": "f.asm"})

    for behind in [b"CLOCK=1", b"CLOCK=10", b"clock=10", b"CLOCK=10BEEP=0", b"CLOCK=1 BEEP=0",
                   b"CLOCK=10 BEEP=0", b"BEEP=0 CLOCK=10", b" CLOCK=1", b"CLOCK=100",
                   b"CLOCK=11", b"CLOCK=0", b"CLOCK=2", b"CLOCK=", b"CLOCK =1",
                   b"CLOCK=CLOCK=1", b"BEEP=1", b"BEEP=00", b"", b"\x00CLOCK=1",
                   b"CLOCK=1\x000", b"CLO\rCK=10", b"CLOCK=1\x1a0"]:
        add(b";@" + behind + b"\nMOVA0001\n", ["f.asm"])
        add(b";@" + behind, ["f.asm", "out.zir"])
    for first_line in [b";\x81\x40CLOCK=10", b"@CLOCK=1;x", b"", b"INA ; a ; @BEEP=0",
                       b"\x82\xa0;@CLOCK=1", b"JNCB;@CLOCK=1"]:
        add(first_line + b"\n;@CLOCK=10BEEP=0\nINB\n", ["f.asm"])
    for text in [b"MOVA0001", b"MOVAB0011", b"MOVAB", b"INA", b"OUTB", b"OUT0101",
                 b"JMP1111", b"JMP", b"JNCB", b"JMPB0101", b"NOP", b"NOP0000", b"MOVA0021",
                 b"MOVAB0021", b"OUTB001", b"JMP01", b"MOVA01", b"ADDA000", b"XYZ",
                 b"mov a, 0011 ; load", b"INA INB", b"ABCDEFGHI", b"ABCDEFGHIJ", b"n,o p",
                 b"INA \x82\xa0;", b"I\x00N\x80A\xa0\xb1\xfd\xfe\xff", b"IN\rA\rINB",
                 b"INA\nINB\x1aOUTB", b"MOVA0201", b"MOVAB001", b"MOVA00001"]:
        add(text + b"\n", ["f.asm"])
        add(text, ["f.asm", "o"])
    for tail in [b"x", b"\x82\xa0", b"ABCDEFGHIJ", b"nop", b"; only a comment", b"\n\n"]:
        add(b"INA\n" * 16 + tail + b"\n", ["f.asm"], {"f.zir": b"old"})
    add(b"", ["f.asm"])
    add(b"\x1aINA\n", ["f.asm"])
    for args in [[], ["a", "b", "c"], ["/?"], ["-?"], ["-?", "x"], ["/a"], ["f.asm", "-?x"],
                 ["f.asm", "-?"], ["f.asm", "f.asm"], ["/proc/self/mem"],
                 ["f.asm", "/dev/full"], ["missing.asm"], ["f.asm", "nodir/o"]]:
        add(b"INA\n", args)
    return cases


def lay_out(root, files):
    for name, content in sorted(files.items(), key=lambda kv: kv[0].count("/")):
        path = os.path.join(root, name)
        if content is DIRECTORY:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)


def snapshot(root):
    """Every folder and file under root, with the files' content."""
    tree = {}
    for folder, dirs, names in os.walk(root):
        for d in dirs:
            tree[os.path.relpath(os.path.join(folder, d), root)] = "<folder>"
        for n in names:
            path = os.path.join(folder, n)
            rel = os.path.relpath(path, root)
            if os.path.islink(path) or not os.path.isfile(path):
                tree[rel] = "<not a regular file>"
            else:
                with open(path, "rb") as f:
                    tree[rel] = f.read()
    return tree


def mask_banner_line2(out):
    first = out.find(b"\r\n")
    if first < 0:
        return out
    second = out.find(b"\r\n", first + 2)
    if second < 0:
        return out
    return out[:first + 2] + b"<banner line 2>" + out[second:]


# ---------------------------------------------------------------- running

def run_binary(binary, case, root):
    lay_out(root, case["files"])
    try:
        proc = subprocess.run([binary] + case["args"], cwd=root, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=TIMEOUT)
        result = (proc.stdout, proc.returncode, proc.stderr)
    except subprocess.TimeoutExpired as e:
        result = (e.stdout or b"", "timeout", e.stderr or b"")
    return result + (snapshot(root),)


def run_model(case, root):
    lay_out(root, case["files"])
    out, status = rezaro_model.run(case["args"], root)
    return out, status, b"", snapshot(root)


def compare(binary_result, model_result):
    """List of differences (empty when the two agree)."""
    problems = []
    b_out, b_status, _b_err, b_tree = binary_result
    m_out, m_status, _m_err, m_tree = model_result
    if mask_banner_line2(b_out) != mask_banner_line2(m_out):
        problems.append("stdout differs")
    if b_status != m_status:
        problems.append("exit status: binary %s, model %s" % (b_status, m_status))
    for name in sorted(set(b_tree) | set(m_tree)):
        if name not in m_tree:
            problems.append("extra entry left by the binary: %s" % name)
        elif name not in b_tree:
            problems.append("entry missing after the binary's run: %s" % name)
        elif b_tree[name] != m_tree[name]:
            problems.append("content of %s differs" % name)
    return problems


def run_case(binary, case):
    with tempfile.TemporaryDirectory(prefix="rezaro-bin-") as d1, \
            tempfile.TemporaryDirectory(prefix="rezaro-model-") as d2:
        b = run_binary(binary, case, d1)
        m = run_model(case, d2)
    return b, m, compare(b, m)


def shrink(binary, case, budget=400):
    """Make the source smaller while the case still disagrees."""
    src = case["src"]
    if not isinstance(case["files"].get(src), bytes):
        return case
    spent = 0

    def still_fails(data):
        nonlocal spent
        spent += 1
        trial = dict(case, files=dict(case["files"], **{src: data}))
        return bool(run_case(binary, trial)[2])

    data = case["files"][src]
    for unit in ("line", "byte"):
        changed = True
        while changed and spent < budget:
            changed = False
            parts = data.splitlines(keepends=True) if unit == "line" else \
                [bytes([c]) for c in data]
            if unit == "byte" and len(parts) > 300:
                break
            i = 0
            while i < len(parts) and spent < budget:
                candidate = b"".join(parts[:i] + parts[i + 1:])
                if still_fails(candidate):
                    parts = parts[:i] + parts[i + 1:]
                    data = candidate
                    changed = True
                else:
                    i += 1
    return dict(case, files=dict(case["files"], **{src: data}))


def show(out):
    return out.decode("cp932", errors="replace").replace("\r\n", "\n")


def report(index, case, original_source, b, m, problems):
    src = case["src"]
    print("=" * 72)
    print("case %d: %s" % (index, "; ".join(problems)))
    print("argv:", [a.decode("ascii", "replace") for a in case["args"]])
    for name, content in sorted(case["files"].items()):
        if content is DIRECTORY:
            print("initial folder: %s" % name)
        elif name != src:
            print("initial file %s: %r" % (name, content))
    if isinstance(case["files"].get(src), bytes):
        if original_source != case["files"][src]:
            print("source (as generated) %s: %r" % (src, original_source))
        print("source (shrunk) %s: %r" % (src, case["files"][src]))
    print("exit status: binary %s, model %s" % (b[1], m[1]))
    if b[2]:
        print("binary stderr: %r" % b[2][:400])
    b_text, m_text = show(mask_banner_line2(b[0])), show(mask_banner_line2(m[0]))
    if b_text != m_text:
        print("--- binary stdout ---")
        print(b_text)
        print("--- model stdout ---")
        print(m_text)
        print("--- diff (model -> binary) ---")
        for line in difflib.unified_diff(m_text.splitlines(), b_text.splitlines(),
                                         "model", "binary", lineterm="", n=1):
            print(line)
    for name in sorted(set(b[3]) | set(m[3])):
        bv, mv = b[3].get(name, "<absent>"), m[3].get(name, "<absent>")
        if bv != mv:
            print("file %s:" % name)
            if isinstance(bv, bytes) and isinstance(mv, bytes):
                bl, ml = bv.split(b"\r\n"), mv.split(b"\r\n")
                for line in difflib.unified_diff([repr(x) for x in ml], [repr(x) for x in bl],
                                                 "model", "binary", lineterm="", n=1):
                    print("  " + line)
            else:
                print("  binary: %r" % (bv[:120] if isinstance(bv, bytes) else bv))
                print("  model:  %r" % (mv[:120] if isinstance(mv, bytes) else mv))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="path of the rezaro program")
    parser.add_argument("--cases", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--no-fixed", action="store_true",
                        help="run only the random cases (another run takes the fixed ones)")
    parser.add_argument("--reports", type=int, default=3,
                        help="how many mismatches to report in detail")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    if not os.access(binary, os.X_OK):
        print("not an executable: %s" % binary)
        return 2
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    fixed = [] if options.no_fixed else fixed_cases()
    print("seed %d; %d fixed cases, then %d random ones" % (seed, len(fixed), options.cases))
    passed = failed = 0
    for index in range(len(fixed) + options.cases):
        if index < len(fixed):
            case = fixed[index]
        else:
            case = make_case(random.Random("%d/%d" % (seed, index)))
        b, m, problems = run_case(binary, case)
        if not problems:
            passed += 1
            continue
        failed += 1
        if failed <= options.reports:
            original = case["files"].get(case["src"])
            small = shrink(binary, case)
            b, m, problems2 = run_case(binary, small)
            if not problems2:                              # flaky: show the original
                small, problems2 = case, problems
                b, m, _p = run_case(binary, case)
            report(index, small, original, b, m, problems2)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
