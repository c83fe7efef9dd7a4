#!/usr/bin/env python3
"""Executable reference model of REZaro, the simple assembler for the ZIR emulator.

The model does, for one command line and one working directory, what the
REZaro program does: it prints the banner, the listing and the summary (as
Shift_JIS bytes with CR LF line ends), reads the source file, and creates or
truncates the image file.  It is written independently of the C++ program and
is used by differential.py to check that program byte for byte.

Use as a library:
    stdout_bytes, status = run(args, cwd)     # args: list of bytes, no program name

Use as a stand-in for the program:
    python3 rezaro_model.py SRC [DEST]

Self-check against the documented examples:
    python3 rezaro_model.py --self-test
"""

import os
import stat
import sys

VERSION = "1.0"
BANNER_LINE2 = "Copyright (C) REZaro project (reference model)\n"
USAGE_STATUS = 255
SLOT_COUNT = 16

LF = 0x0A
CR = 0x0D
CTRL_Z = 0x1A
SEMICOLON = 0x3B
AT_SIGN = 0x40

# Console texts (Unicode here, emitted as CP932 bytes).
MSG_BANNER1 = "「ZIR エミュレータ」用 簡易アセンブラ REZaro ver%s\n"
USAGE_LINES = (
    "書式:\tREZARO src [dest]\n",
    "\n",
    "src : ソースファイル名 (.ASM など)\n",
    "dest: 出力先ファイル名 (.ZIR など)\n",
    "\n",
    "ファイル名は拡張子まで正確に指定する必要があります.\n",
    "ソースファイルの拡張子が「.ASM」以外の場合、出力先ファイル名は省略できません.\n",
)
MSG_DERIVE_FAILED = "\nエラー：出力先ファイル名を自動設定できませんでした.\n\n"
MSG_SOURCE_OPEN = "エラー：ソースファイル %s をオープンできませんでした.\n\n"
MSG_SOURCE_READ = "\nエラー：ソースファイル %s を読み込めませんでした.\n\n"
MSG_OUTPUT_CREATE = "エラー：出力先ファイル %s を作成またはオープンできませんでした．\n\n"
MSG_OUTPUT_WRITE = "エラー：出力先ファイル %s に書き込めませんでした．\n\n"
MSG_OUTPUT_IS_SOURCE = "エラー：出力先ファイル %s はソースファイルと同じです．\n\n"
MSG_HEADER = "アセンブル中 %s"
MSG_SLOT_PREFIX = "\n%2d行目... "
MSG_CODE_ENTRY = "%02x（%s）"
MSG_ERROR_COUNT = "%d個のエラー"
MSG_SUCCESS = "アセンブル成功"
MSG_WARNING_COUNT = "（%d個の警告）"
ERROR_FORMAT = "エラー：%s  "
WARNING_FORMAT = "警告：%s\n          "

ERR_DOUBLE_BYTE = "２バイト文字が存在"
ERR_INVALID = "不正な命令"
ERR_UNDEFINED = "未定義のニーモニック"
ERR_NEEDS_IMMEDIATE = "この命令には即値アドレスが必要"
ERR_NOP_IMMEDIATE = "NOP命令に即値アドレスは不要"
ERR_BAD_IMMEDIATE = "即値アドレス部が２進数４桁でない"
ERR_EXTRA_STATEMENT = "16行目が存在"
WARN_IRREGULAR_OPERAND = "非正規命令（非正規のオペランド）"
WARN_IRREGULAR_IMMEDIATE = "非正規命令（非正規の即値アドレス）"

# Instruction table: (mnemonic, takesImmediate, regular), indexed by opcode.
INSTRUCTION_TABLE = (
    (b"ADDA", 1, 1),
    (b"MOVAB", 0, 1),
    (b"INA", 0, 1),
    (b"MOVA", 1, 1),
    (b"MOVBA", 0, 1),
    (b"ADDB", 1, 1),
    (b"INB", 0, 1),
    (b"MOVB", 1, 1),
    (b"", 0, 0),
    (b"OUTB", 0, 1),
    (b"", 0, 0),
    (b"OUT", 1, 1),
    (b"JNCB", 0, 0),
    (b"JMPB", 0, 0),
    (b"JNC", 1, 1),
    (b"JMP", 1, 1),
)
NOP_RESULT = -1
UNDEFINED_RESULT = -256


def sjis(text):
    return text.encode("cp932")


# ---------------------------------------------------------------- byte helpers

def is_lower_ascii(b):
    return 0x61 <= b <= 0x7A


def to_upper_ascii(b):
    return b - 0x20 if is_lower_ascii(b) else b


def is_alpha_numeric(b):
    return 0x30 <= b <= 0x39 or 0x41 <= b <= 0x5A or is_lower_ascii(b)


def is_shift_jis_lead_byte(b):
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


# ---------------------------------------------------------------- source stream

class SourceStream:
    """A source file read as text: CRs dropped, first Ctrl-Z ends the input.

    read() gives a byte value, or None when the input ends (which sets the
    end-of-input indication).  When the underlying file failed to read, the
    read that reaches the failure point also sets the error indication.
    Rewinding clears both indications.
    """

    def __init__(self, raw, read_failed):
        cut = raw.find(bytes([CTRL_Z]))
        if cut >= 0:
            raw = raw[:cut]
            read_failed = False   # the input ends at the Ctrl-Z, before the failure
        self.data = raw.replace(b"\r", b"")
        self.read_failed = read_failed
        self.pos = 0
        self.eof = False
        self.error = False

    def read(self):
        if self.pos >= len(self.data):
            self.eof = True
            if self.read_failed:
                self.error = True
            return None
        b = self.data[self.pos]
        self.pos += 1
        return b

    def rewind(self):
        self.pos = 0
        self.eof = False
        self.error = False


def skip_until(stream, wanted):
    """Consume bytes through `wanted`, a line feed or the end; 0 if `wanted` came first."""
    while True:
        if stream.eof:
            return 1
        b = stream.read()
        if b == LF:
            return 1
        if b == wanted:
            return 0


# ---------------------------------------------------------------- the run

class Assembler:
    def __init__(self, cwd):
        self.cwd = cwd
        self.out = bytearray()
        self.error_count = 0
        self.warning_count = 0
        self.clock_selection = 0
        self.beep_enabled = 1
        self.image_text = bytearray()
        self.source_identity = None  # (device, inode) of a regular source file

    # -- console
    def emit(self, text):
        self.out += sjis(text) if isinstance(text, str) else text

    def emit_with_name(self, fmt, name):
        before, after = fmt.split("%s")
        self.emit(before)
        self.emit(name)
        self.emit(after)

    def path(self, name):
        return os.path.join(os.fsencode(self.cwd), name)

    # -- diagnostics
    def report_error(self, message):
        self.emit(ERROR_FORMAT % message)
        self.error_count += 1

    def report_warning(self, message):
        self.emit(WARNING_FORMAT % message)
        self.warning_count += 1

    # -- banner and usage
    def print_banner(self):
        self.emit(MSG_BANNER1 % VERSION)
        self.emit(BANNER_LINE2)
        self.emit("\n")

    def print_usage(self):
        for line in USAGE_LINES:
            self.emit(line)
        return USAGE_STATUS

    # -- directive on the first line
    def read_directive(self, stream):
        if skip_until(stream, SEMICOLON) != 0:
            return
        if skip_until(stream, AT_SIGN) != 0:
            return
        text = bytearray()
        while len(text) < 14:
            b = stream.read()
            if b is None or b == LF:
                break
            text.append(to_upper_ascii(b))
        text = bytes(text)
        nul = text.find(b"\x00")
        if nul >= 0:
            text = text[:nul]
        i = text.find(b"CLOCK=")
        if i >= 0:
            rest = text[i + 6:]
            if rest[:1] == b"1":
                self.clock_selection = 2
                if rest[1:2] == b"0":
                    self.clock_selection = 1
        i = text.find(b"BEEP=")
        if i >= 0 and text[i + 5:i + 6] == b"0":
            self.beep_enabled = 0

    # -- statement reader
    def read_statement(self, stream):
        text = bytearray()
        while True:
            if stream.eof:
                return bytes(text) if text else b"NOP"
            b = stream.read()
            if b is not None:
                b = to_upper_ascii(b)
                if is_shift_jis_lead_byte(b):
                    self.report_error(ERR_DOUBLE_BYTE)
                    skip_until(stream, LF)
                    return b"NOP"
                if b == SEMICOLON:
                    skip_until(stream, LF)
                    if text:
                        return bytes(text)
                elif b == LF:
                    if text:
                        return bytes(text)
                elif is_alpha_numeric(b):
                    text.append(b)
            if len(text) == 10:
                self.report_error(ERR_INVALID)
                skip_until(stream, LF)
                return b"NOP"

    # -- encoder
    def lookup_mnemonic(self, text):
        if text == b"NOP":
            return NOP_RESULT
        for index, (mnemonic, _takes, regular) in enumerate(INSTRUCTION_TABLE):
            if mnemonic == text:
                if regular == 0:
                    self.report_warning(WARN_IRREGULAR_OPERAND)
                return index
        self.report_error(ERR_UNDEFINED)
        return UNDEFINED_RESULT

    def encode_statement(self, text):
        n = len(text)
        if n <= 5:
            r = self.lookup_mnemonic(text)
            if r in (UNDEFINED_RESULT, NOP_RESULT):
                return 0
            if INSTRUCTION_TABLE[r][1] == 1:
                self.report_error(ERR_NEEDS_IMMEDIATE)
                return 0
            return r * 16
        r = self.lookup_mnemonic(text[:n - 4])
        if r == UNDEFINED_RESULT:
            return 0
        if r == NOP_RESULT:
            self.report_error(ERR_NOP_IMMEDIATE)
            return 0
        _mnemonic, takes, regular = INSTRUCTION_TABLE[r]
        if regular == 1 and takes == 0:
            self.report_warning(WARN_IRREGULAR_IMMEDIATE)
        code = r * 16
        for i in range(4):
            c = text[n - 1 - i]
            if c == 0x31:
                code += 1 << i
            elif c != 0x30:
                self.report_error(ERR_BAD_IMMEDIATE)
                return 0
        return code

    # -- image text
    def append_code_bits(self, code):
        for _ in range(8):
            self.image_text += b"%1d\n" % (code % 2)
            code >>= 1

    # -- assembly pass: 0 ran, 1 cannot open, 2 read failure
    def assemble_source(self, src):
        try:
            with open(self.path(src), "rb") as f:
                status = os.fstat(f.fileno())
                if stat.S_ISREG(status.st_mode):
                    self.source_identity = (status.st_dev, status.st_ino)
                raw = bytearray()
                read_failed = False
                try:
                    while True:
                        chunk = f.read(65536)
                        if not chunk:
                            break
                        raw += chunk
                except OSError:
                    read_failed = True
        except OSError:
            self.emit_with_name(MSG_SOURCE_OPEN, src)
            return 1
        stream = SourceStream(bytes(raw), read_failed)
        self.read_directive(stream)
        stream.rewind()
        self.emit_with_name(MSG_HEADER, src)
        for slot in range(SLOT_COUNT):
            errors_before = self.error_count
            self.emit(MSG_SLOT_PREFIX % slot)
            statement = self.read_statement(stream)
            code = self.encode_statement(statement)
            self.append_code_bits(code)
            if self.error_count == errors_before:
                self.emit(sjis("%02x（" % code) + statement + sjis("）"))
        statement = self.read_statement(stream)
        if statement != b"NOP":
            self.report_error(ERR_EXTRA_STATEMENT)
        if stream.error:
            self.emit_with_name(MSG_SOURCE_READ, src)
            return 1
        return 0

    def derive_output_name(self, name):
        if len(name) >= 4 and bytes(to_upper_ascii(b) for b in name[-4:]) == b".ASM":
            return name[:-4] + b".zir"
        self.emit(MSG_DERIVE_FAILED)
        return None

    def write_image_file(self, name):
        # The image never replaces the source, whatever path or link names it.
        try:
            status = os.stat(self.path(name))
            if (status.st_dev, status.st_ino) == self.source_identity:
                self.emit_with_name(MSG_OUTPUT_IS_SOURCE, name)
                return 1
        except OSError:
            pass
        try:
            f = open(self.path(name), "wb")
        except OSError:
            self.emit_with_name(MSG_OUTPUT_CREATE, name)
            return 1
        try:
            try:
                f.write(bytes(self.image_text).replace(b"\n", b"\r\n"))
                f.flush()
            finally:
                f.close()
        except OSError:
            self.emit_with_name(MSG_OUTPUT_WRITE, name)
            return 1
        return 0

    def complete_assembly(self, name):
        self.emit("\n")
        if self.error_count != 0:
            self.emit(MSG_ERROR_COUNT % self.error_count)
        else:
            for i in (2, 1, 0):
                self.image_text += b"#TRUE#\n" if self.clock_selection == i else b"#FALSE#\n"
            self.image_text += (b"0\n", b"1\n")[self.beep_enabled]
            if self.write_image_file(name) != 0:
                return 1
            self.emit(MSG_SUCCESS)
        if self.warning_count != 0:
            self.emit(MSG_WARNING_COUNT % self.warning_count)
        self.emit("\n")
        return 0

    def run(self, args):
        self.print_banner()
        if len(args) < 1 or len(args) > 2:
            return self.print_usage()
        src = args[0]
        if src == b"/?" or src == b"-?":
            return self.print_usage()
        if self.assemble_source(src) != 0:
            return self.print_usage()
        if len(args) == 1:
            output_name = self.derive_output_name(src)
            if output_name is None:
                return self.print_usage()
        else:
            output_name = args[1]
        if self.complete_assembly(output_name) != 0:
            return self.print_usage()
        return self.error_count


def run(args, cwd="."):
    """Run REZaro with `args` (list of bytes, no program name) in directory `cwd`.

    Returns (stdout bytes with CR LF line ends, exit status).
    """
    args = [a if isinstance(a, bytes) else os.fsencode(a) for a in args]
    assembler = Assembler(cwd)
    status = assembler.run(args)
    return bytes(assembler.out).replace(b"\n", b"\r\n"), status


# ---------------------------------------------------------------- self-test

def _encode_only(text):
    """Encode one statement text; gives (code, console text of its messages)."""
    a = Assembler(".")
    code = a.encode_statement(text)
    return code, bytes(a.out).decode("cp932"), a.error_count, a.warning_count


def _directive_only(first_line):
    a = Assembler(".")
    a.read_directive(SourceStream(first_line, False))
    return a.clock_selection, a.beep_enabled


def _statements(source, count=17):
    a = Assembler(".")
    stream = SourceStream(source, False)
    texts = [a.read_statement(stream) for _ in range(count)]
    return texts, bytes(a.out).decode("cp932"), a.error_count


def self_test():
    import tempfile
    failures = []

    def check(label, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (label, got, want))

    warn_op = WARNING_FORMAT % WARN_IRREGULAR_OPERAND
    warn_imm = WARNING_FORMAT % WARN_IRREGULAR_IMMEDIATE

    def err(m):
        return ERROR_FORMAT % m

    # Encoder worked examples: text, messages, result.
    encoder_cases = [
        (b"MOVA0001", "", 0x31),
        (b"MOVAB0011", warn_imm, 0x13),
        (b"MOVAB", "", 0x10),
        (b"INA", "", 0x20),
        (b"OUTB", "", 0x90),
        (b"OUT0101", "", 0xB5),
        (b"JMP1111", "", 0xFF),
        (b"JMP", err(ERR_NEEDS_IMMEDIATE), 0),
        (b"JNCB", warn_op, 0xC0),
        (b"JMPB0101", warn_op, 0xD5),
        (b"NOP", "", 0),
        (b"NOP0000", err(ERR_NOP_IMMEDIATE), 0),
        (b"MOVA0021", err(ERR_BAD_IMMEDIATE), 0),
        (b"MOVAB0021", warn_imm + err(ERR_BAD_IMMEDIATE), 0),
        (b"OUTB001", err(ERR_BAD_IMMEDIATE), 0),
        (b"JMP01", err(ERR_UNDEFINED), 0),
        (b"MOVA01", err(ERR_UNDEFINED), 0),
        (b"ADDA000", err(ERR_UNDEFINED), 0),
        (b"XYZ", err(ERR_UNDEFINED), 0),
        (b"ADDA0000", "", 0),
        (b"MOVBA", "", 0x40),
        (b"JNCB0101", warn_op, 0xC5),
        (b"MOVAB001", err(ERR_BAD_IMMEDIATE), 0),
        (b"MOVA00001", err(ERR_UNDEFINED), 0),
        (b"INAINB", err(ERR_UNDEFINED), 0),
        (b"INB1111", warn_imm, 0x6F),
        (b"MOVB1010", "", 0x7A),
    ]
    for text, messages, code in encoder_cases:
        got_code, got_messages, _e, _w = _encode_only(text)
        check("encode %s" % text.decode(), (got_messages, got_code), (messages, code))
    _c, _m, e, w = _encode_only(b"MOVAB0021")
    check("MOVAB0021 counts", (e, w), (1, 1))

    # Directive table: bytes behind ";@" on the first line.
    directive_cases = [
        (b"CLOCK=1", 2, 1),
        (b"CLOCK=10", 1, 1),
        (b"clock=10", 1, 1),
        (b"CLOCK=10BEEP=0", 1, 0),
        (b"CLOCK=1 BEEP=0", 2, 0),
        (b"CLOCK=10 BEEP=0", 1, 1),
        (b"BEEP=0 CLOCK=10", 2, 0),
        (b" CLOCK=1", 2, 1),
        (b"CLOCK=100", 1, 1),
        (b"CLOCK=11", 2, 1),
        (b"CLOCK=0", 0, 1),
        (b"CLOCK=2", 0, 1),
        (b"CLOCK=", 0, 1),
        (b"CLOCK =1", 0, 1),
        (b"CLOCK=CLOCK=1", 0, 1),
        (b"BEEP=1", 0, 1),
        (b"BEEP=00", 0, 0),
        (b"", 0, 1),
    ]
    for behind, clock, beep in directive_cases:
        check("directive %r" % behind, _directive_only(b";@" + behind + b"\nMOVA0001\n"),
              (clock, beep))
        check("directive at end %r" % behind, _directive_only(b";@" + behind), (clock, beep))
    check("no ; on first line", _directive_only(b"\n;@CLOCK=1\n"), (0, 1))
    check("@ before ;", _directive_only(b"@CLOCK=1;x\n"), (0, 1))
    check("@ behind second ;", _directive_only(b"INA ; a ; @BEEP=0\n"), (0, 0))
    check("ideographic space", _directive_only(b";\x81\x40CLOCK=10\n"), (1, 1))
    check("zero byte", _directive_only(b";@\x00CLOCK=1\n"), (0, 1))
    check("zero byte after 1", _directive_only(b";@CLOCK=1\x000\n"), (2, 1))
    check("CR in directive", _directive_only(b";@CLO\rCK=10\r\n"), (1, 1))
    check("Ctrl-Z in directive", _directive_only(b";@CLOCK=1\x1a0\n"), (2, 1))

    # Statement reader.
    nops = [b"NOP"] * 17
    check("empty source", _statements(b""), (nops, "", 0))
    check("Ctrl-Z first", _statements(b"\x1aINA\n"), (nops, "", 0))
    check("mov a, 0011", _statements(b"mov a, 0011 ; load\nINB")[0][:3],
          [b"MOVA0011", b"INB", b"NOP"])
    check("blank and comment lines", _statements(b"\n \t\n; c\n  ;x\nOUTB\n")[0][:2],
          [b"OUTB", b"NOP"])
    check("nine characters", _statements(b"ABCDEFGHI\n")[0][:2], [b"ABCDEFGHI", b"NOP"])
    check("ten characters", _statements(b"ABCDEFGHIJ;x\nINA\n")[:3],
          ([b"NOP", b"INA"] + [b"NOP"] * 15, err(ERR_INVALID), 1))
    check("INA INB", _statements(b"INA INB\n")[0][0], b"INAINB")
    check("double byte after ;", _statements(b"INA ;\x82\xa0\n")[0][0], b"INA")
    check("double byte before ;", _statements(b"INA \x82\xa0;\nINB\n")[:3],
          ([b"NOP", b"INB"] + [b"NOP"] * 15, err(ERR_DOUBLE_BYTE), 1))
    check("separators", _statements(b"I\x00N\x80A\xa0\xb1\xfd\xfe\xff\n")[0][0], b"INA")
    check("lone CR", _statements(b"IN\rA\rINB\n")[0][0], b"INAINB")
    check("Ctrl-Z mid line", _statements(b"INA\nINB\x1aOUTB\n")[0][:3], [b"INA", b"INB", b"NOP"])
    check("nop folded", _statements(b"n,o p\n")[0][0], b"NOP")

    # Whole runs in a temporary directory.
    def whole_run(files, args):
        with tempfile.TemporaryDirectory() as d:
            for name, content in files.items():
                with open(os.path.join(d, name), "wb") as f:
                    f.write(content)
            out, status = run(args, d)
            after = {}
            for name in sorted(os.listdir(d)):
                p = os.path.join(d, name)
                if os.path.isfile(p):
                    with open(p, "rb") as f:
                        after[name] = f.read()
            return out, status, after

    banner = sjis(MSG_BANNER1 % VERSION + BANNER_LINE2 + "\n").replace(b"\n", b"\r\n")
    usage = sjis("".join(USAGE_LINES)).replace(b"\n", b"\r\n")

    def console(text):
        return banner + sjis(text).replace(b"\n", b"\r\n")

    sixteen = [("MOVA0001", 0x31), ("INA", 0x20), ("MOVAB", 0x10), ("OUT0101", 0xB5),
               ("JMP1111", 0xFF), ("ADDA0000", 0), ("MOVB1010", 0x7A), ("ADDB0011", 0x53),
               ("INB", 0x60), ("MOVBA", 0x40), ("OUTB", 0x90), ("JNC0110", 0xE6),
               ("JMP0000", 0xF0), ("OUT1000", 0xB8), ("MOVA1111", 0x3F), ("ADDA0001", 0x01)]
    source = "".join(s + "\r\n" for s, _c in sixteen).encode()
    listing = "アセンブル中 prog.asm" + "".join(
        "\n%2d行目... %02x（%s）" % (i, c, s) for i, (s, c) in enumerate(sixteen))
    out, status, after = whole_run({"prog.asm": source}, [b"prog.asm"])
    check("typical run console", out, console(listing + "\nアセンブル成功\n"))
    check("typical run status", status, 0)
    image = after.get("prog.zir", b"")
    check("typical run image size", len(image), 413)
    check("typical run image start", image[:6], b"1\r\n0\r\n")
    check("typical run image end", image.split(b"\r\n")[-5:],
          [b"#FALSE#", b"#FALSE#", b"#TRUE#", b"1", b""])
    bits = [int(x) for x in image.split(b"\r\n")[:128]]
    codes = [sum(bits[8 * s + b] << b for b in range(8)) for s in range(16)]
    check("typical run codes", codes, [c for _s, c in sixteen])

    out, status, after = whole_run({}, [])
    check("no argument", (out, status, after), (banner + usage, 255, {}))
    out, status, _a = whole_run({}, [b"a", b"b", b"c"])
    check("three arguments", (out, status), (banner + usage, 255))
    out, status, _a = whole_run({}, [b"/?"])
    check("/?", (out, status), (banner + usage, 255))
    out, status, _a = whole_run({}, [b"-?", b"x"])
    check("-? x", (out, status), (banner + usage, 255))
    out, status, _a = whole_run({}, [b"missing.asm"])
    check("missing source", (out, status),
          (console("エラー：ソースファイル missing.asm をオープンできませんでした.\n\n")
           + usage, 255))

    empty_listing = "".join("\n%2d行目... 00（NOP）" % i for i in range(16))
    out, status, after = whole_run({"p.txt": b"", "old": b"keep"}, [b"p.txt"])
    check("underivable name", (out, status, after),
          (console("アセンブル中 p.txt" + empty_listing) + sjis(MSG_DERIVE_FAILED)
           .replace(b"\n", b"\r\n") + usage, 255, {"p.txt": b"", "old": b"keep"}))
    out, status, after = whole_run({"p.txt": b";@clock=10beep=0\n"}, [b"p.txt", b"o"])
    check("dest given", (out, status), (console("アセンブル中 p.txt" + empty_listing
                                                 + "\nアセンブル成功\n"), 0))
    check("dest image", after.get("o"),
          b"0\r\n" * 128 + b"#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n0\r\n")
    out, status, after = whole_run({"A.Asm": b"JNCB\nXYZ\n"}, [b"A.Asm"])
    check("warning and error", (out, status, sorted(after)),
          (console("アセンブル中 A.Asm\n 0行目... 警告：" + WARN_IRREGULAR_OPERAND
                   + "\n          c0（JNCB）\n 1行目... エラー：未定義のニーモニック  "
                   + "".join("\n%2d行目... 00（NOP）" % i for i in range(2, 16))
                   + "\n1個のエラー（1個の警告）\n"), 1, ["A.Asm"]))
    src17 = b"INA\n" * 16 + b"x\n"
    out, status, after = whole_run({"s.asm": src17, "s.zir": b"old"}, [b"s.asm"])
    check("seventeenth statement", (out[-60:].endswith(
        sjis("15行目... 20（INA）エラー：16行目が存在  \n1個のエラー\n")
        .replace(b"\n", b"\r\n")), status, after["s.zir"]), (True, 1, b"old"))
    out, status, after = whole_run({"s.asm": b"JNCB\n"}, [b"s.asm", b"-?"])
    check("warning only", (out.endswith(sjis("\nアセンブル成功（1個の警告）\n")
                                        .replace(b"\n", b"\r\n")), status, len(after["-?"])),
          (True, 0, 413))
    out, status, after = whole_run({"x.asm": b"INA\n"}, [b"x.asm", b"nodir/out.zir"])
    check("output not creatable", (out.endswith(
        sjis("\nエラー：出力先ファイル nodir/out.zir を作成またはオープンできませんでした．\n\n")
        .replace(b"\n", b"\r\n") + usage), status), (True, 255))
    out, status, _a = whole_run({}, [b".asm"])
    check(".asm alone", status, 255)
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, ".asm"), "wb") as f:
            f.write(b"")
        os.mkdir(os.path.join(d, "dir.asm"))
        out, status = run([b".asm"], d)
        check(".asm gives .zir", (status, os.path.getsize(os.path.join(d, ".zir"))), (0, 413))
        out, status = run([b"dir.asm"], d)
        check("directory source", (out, status),
              (console("エラー：ソースファイル dir.asm をオープンできませんでした.\n\n") + usage,
               255))
    if os.path.exists("/proc/self/mem"):
        out, status = run([b"/proc/self/mem", b"o.zir"], tempfile.gettempdir())
        check("unreadable source", (out.endswith(
            sjis("15行目... 00（NOP）\nエラー：ソースファイル /proc/self/mem を読み込めませんでした.\n\n")
            .replace(b"\n", b"\r\n") + usage), status), (True, 255))
    if os.path.exists("/dev/full"):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "x.asm"), "wb") as f:
                f.write(b"INA\n")
            out, status = run([b"x.asm", b"/dev/full"], d)
            check("write failure", (out.endswith(
                sjis("\nエラー：出力先ファイル /dev/full に書き込めませんでした．\n\n")
                .replace(b"\n", b"\r\n") + usage), status), (True, 255))

    for line in failures:
        print("FAIL " + line)
    total = len(failures)
    print("self-test: %d failed" % total if total else "self-test: all checks passed")
    return 1 if total else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    out, status = run([os.fsencode(a) for a in argv[1:]], os.getcwd())
    sys.stdout.buffer.write(out)
    sys.stdout.buffer.flush()
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
