// rezaro.cjs in Node against the command-line program: the same console
// bytes, exit status and image file for each source and command line.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { examplesDir, inOption, loadApi, random, randomImage, randomSchedule, runImage, runProgram } from './support.mjs';

const api = loadApi();
const crlf = (lines) => Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'latin1');
const sjis = (text) => Buffer.from(api.encodeShiftJis(text, false).bytes);

const sources = {
  typical: crlf(['MOVA 0001', 'ADDA 0001', 'OUT 0011', 'JMP 0000']),
  mixed: crlf([';@CLOCK=10', 'MOVA 0011', 'FOO 0001', 'INA 0101', 'JNCB', 'JMPB', 'NOP 0001', 'MOVA 01']),
  japaneseStatement: Buffer.concat([sjis('MOVA あ0001 ; コメント\r\n'), crlf(['OUT 1111'])]),
  japaneseComment: Buffer.concat([sjis(';@BEEP=0 ビープなし\r\n; 日本語のコメント\r\n'), crlf(['movb 1010', 'outb'])]),
  seventeen: crlf(Array.from({ length: 17 }, (_, i) => `OUT ${(i % 16).toString(2).padStart(4, '0')}`)),
  twentyErrors: crlf(Array.from({ length: 20 }, () => 'XYZ')),
  bareLineFeeds: Buffer.from('MOVA 0001\nJMP 0000'),
  carriageReturnsAndCtrlZ: Buffer.from('MO\rVA 0\r001\r\n;@CLOCK=1\r\nOUT 1\x1aJMP 0000\r\n', 'latin1'),
  empty: Buffer.alloc(0),
  longStatement: crlf(['ADDA00000000001', 'MOVA 0001 ; fine']),
  highBytes: Buffer.from([0x4d, 0x4f, 0x56, 0x41, 0xa0, 0x30, 0x30, 0x30, 0x31, 0x0d, 0x0a, 0xff, 0xfe, 0x0a]),
};
for (const file of readdirSync(examplesDir).filter((name) => name.endsWith('.asm'))) {
  sources[file] = readFileSync(join(examplesDir, file));
}

// [source name, image name or undefined] as the command line gives them.
const commandLines = [
  ['prog.asm'],
  ['PROG.ASM'],
  ['テスト.asm'],
  ['prog.asm', 'out.bin'],
  ['prog.asm', 'イメージ.zir'],
  ['prog.txt'],
  ['prog.asm', 'prog.asm'],
  ['/?'],
  [''],
  ['.asm'],
];

describe('assemble in Node matches the command-line program byte for byte', () => {
  for (const [sourceLabel, bytes] of Object.entries(sources)) {
    for (const [sourceName, imageName] of commandLines) {
      test(`${sourceLabel}: rezaro ${sourceName} ${imageName ?? ''}`, () => {
        const expected = runProgram(bytes, sjis(sourceName), imageName && sjis(imageName));
        const actual = api.assemble(new Uint8Array(bytes), sourceName, imageName);
        assert.deepEqual(Buffer.from(actual.console), expected.console);
        assert.equal(actual.status, expected.status);
        assert.deepEqual(actual.image && Buffer.from(actual.image), expected.image);
        assert.equal(actual.failure === 'none', expected.status !== 255);
        // Every diagnostic given is one the program printed, in its slot's order.
        const printed = api.decodeShiftJis(expected.console);
        let from = 0;
        for (const { diagnostics } of actual.slots) {
          for (const { kind, ja } of diagnostics) {
            from = printed.indexOf(`${kind === 'error' ? 'エラー' : '警告'}：${ja}`, from);
            assert.notEqual(from, -1, ja);
          }
        }
      });
    }
  }
});

describe('the API', () => {
  const brief = ({ code, line, statement, error, warning, diagnostics }) =>
    ({ code, line, statement, error, warning, ids: diagnostics.map(({ id }) => id) });

  test('gives each slot its code, statement, source line and diagnostics', () => {
    const mixed = api.assemble(sources.mixed, 'prog.asm');
    assert.deepEqual(mixed.slots.slice(0, 8).map(brief), [
      { code: 0x33, line: 2, statement: 'MOVA0011', error: false, warning: false, ids: [] },
      { code: 0x00, line: 3, statement: 'FOO0001', error: true, warning: false, ids: ['undefinedMnemonic'] },
      { code: 0x25, line: 4, statement: 'INA0101', error: false, warning: true, ids: ['nonRegularImmediate'] },
      { code: 0xc0, line: 5, statement: 'JNCB', error: false, warning: true, ids: ['nonRegularOperand'] },
      { code: 0xd0, line: 6, statement: 'JMPB', error: false, warning: true, ids: ['nonRegularOperand'] },
      { code: 0x00, line: 7, statement: 'NOP0001', error: true, warning: false, ids: ['nopTakesNoImmediate'] },
      { code: 0x00, line: 8, statement: 'MOVA01', error: true, warning: false, ids: ['undefinedMnemonic'] },
      { code: 0x00, line: 0, statement: 'NOP', error: false, warning: false, ids: [] },
    ]);
    assert.equal(mixed.slots.length, 16);
    assert.equal(mixed.extraStatement, null);
    assert.equal(mixed.extraStatementLine, 0);
    const seventeen = api.assemble(sources.seventeen, 'prog.asm');
    assert.equal(seventeen.extraStatement.line, 17);
    const { id, line, begin, end } = seventeen.extraStatement.diagnostic;
    assert.deepEqual({ id, line, begin, end }, { id: 'extraStatement', line: 17, begin: 0, end: 8 });
    assert.equal(seventeen.extraStatementLine, 17);
  });

  test('gives each diagnostic its kind, its texts in Japanese and English and the bytes of its subject', () => {
    const [warning, error] = api.assemble('\r\n MOVAB\r0021\r\n', 'prog.asm').slots[0].diagnostics;
    const immediate = { line: 2, begin: 6, end: 10 };
    assert.deepEqual(warning, { id: 'nonRegularImmediate', kind: 'warning', ...immediate,
      ja: '非正規命令（非正規の即値アドレス）', en: 'non-regular instruction (non-regular immediate address)' });
    assert.deepEqual(error, { id: 'immediateNotFourBinaryDigits', kind: 'error', ...immediate,
      ja: '即値アドレス部が２進数４桁でない', en: 'the immediate address is not four binary digits' });
    const longLine = api.assemble(sources.longStatement, 'prog.asm').slots[0];
    assert.deepEqual(longLine.diagnostics.map(({ id }) => id), ['invalidInstruction']);
    assert.equal(longLine.statement, 'NOP');
  });

  test('names why a run failed', () => {
    const cases = [
      [['prog.asm'], sources.typical, 'none', 0],
      [['prog.asm'], sources.mixed, 'none', 3],
      [['/?'], sources.typical, 'usage', 255],
      [[''], sources.typical, 'source-not-opened', 255],
      [['prog.txt'], sources.typical, 'name-not-derivable', 255],
      [['prog.asm', 'prog.asm'], sources.typical, 'image-names-source', 255],
      [['prog.asm', 'none/out.zir'], sources.typical, 'image-not-created', 255],
    ];
    for (const [[sourceName, imageName], bytes, failure, status] of cases) {
      const result = api.assemble(bytes, sourceName, imageName);
      assert.equal(result.failure, failure, sourceName);
      assert.equal(result.status, status, sourceName);
      // Its text is the error line the run printed, with the file it names.
      const printed = api.decodeShiftJis(result.console).split('\r\n').filter((line) => line.startsWith('エラー：'));
      const expected = failure === 'none' || failure === 'usage' ? null : printed[printed.length - 1];
      assert.equal(result.failureText && result.failureText.ja, expected, sourceName);
    }
    assert.equal(api.assemble(sources.typical, 'prog.asm', 'none/out.zir').failureText.en,
      'Error: the output file none/out.zir cannot be created or opened.');
  });

  test('serves its version, its enums\' names and its texts from the core', () => {
    assert.match(api.decodeShiftJis(api.assemble(sources.typical, 'prog.asm').console),
      new RegExp(`REZaro ver${api.version.replaceAll('.', '\\.')}\r\n`));
    assert.equal(api.slotCount, 16);
    assert.deepEqual(api.enums.traceFormat, ['text', 'json', 'vcd', 'csv']);
    assert.deepEqual(api.enums.clock, ['manual', '1', '10']);
    assert.equal(api.enums.diagnostic.length, 9);
    assert.deepEqual(api.texts.assembler.assemblySucceeded, { ja: 'アセンブル成功', en: 'Assembly succeeded' });
    // Filled in order, laid out for the page, a count of one in the singular.
    const cases = [
      [api.texts.assembler.errorTotal, [1], { ja: '1個のエラー', en: '1 error' }],
      [api.texts.assembler.warningTotal, [2], { ja: '（2個の警告）', en: '(2 warnings)' }],
      [api.texts.assembler.errorFormat, [{ ja: '不正な命令', en: 'invalid instruction' }],
        { ja: 'エラー：不正な命令', en: 'Error: invalid instruction' }],
      [api.texts.checks.metByRepeat, [1, 7], { ja: '(1 クロックごとの繰り返し、クロック 7 から)', en: '(repeating every 1 clock from clock 7)' }],
      [api.texts.checks.notAssembled, [1], { ja: 'ソースをアセンブルできません (エラー 1 個)', en: 'the source does not assemble (errors: 1)' }],
    ];
    for (const [text, values, expected] of cases) {
      assert.deepEqual(api.formatText(text, ...values), expected);
    }
  });

  test('gives the directive\'s clock and beep as the page\'s run speeds', () => {
    assert.deepEqual(api.assemble(sources.typical, 'prog.asm').settings, { clock: 'manual', beep: true });
    assert.deepEqual(api.assemble(sources.mixed, 'prog.asm').settings, { clock: '10', beep: true });
    assert.deepEqual(api.assemble(sources.japaneseComment, 'prog.asm').settings, { clock: 'manual', beep: false });
    assert.deepEqual(api.assemble(crlf([';@CLOCK=1', 'XYZ']), 'prog.asm').settings, { clock: '1', beep: true });
  });

  test('names the image it wrote: derived from the source name, or as given', () => {
    assert.equal(api.assemble(sources.typical, 'テスト.Asm').imageName, 'テスト.zir');
    assert.equal(api.assemble(sources.typical, 'prog.asm', 'イメージ').imageName, 'イメージ');
    assert.equal(api.assemble(sources.mixed, 'prog.asm').imageName, null);
  });

  test('takes names as bytes too, and the source as a string of Shift_JIS characters', () => {
    const byName = api.assemble(sources.typical, sjis('テスト.asm'));
    const byText = api.assemble('MOVA 0001\r\nADDA 0001\r\nOUT 0011\r\nJMP 0000\r\n', 'テスト.asm');
    assert.deepEqual(byName, byText);
    assert.throws(() => api.assemble(42, 'prog.asm'), TypeError);
  });

  test('encodes text as a Japanese system saves it, with ? for what Shift_JIS lacks', () => {
    const encoded = api.encodeShiftJis('テスト\n¥~①髙😀é');
    assert.deepEqual(Buffer.from(encoded.bytes), Buffer.from(
      [0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x0d, 0x0a, 0x5c, 0x7e, 0x87, 0x40, 0xfb, 0xfc, 0x3f, 0x3f]));
    assert.deepEqual(encoded.unencodable, [8, 10]);  // UTF-16 offsets
    assert.equal(api.decodeShiftJis(api.encodeShiftJis('アセンブル ｱｾﾝﾌﾞﾙ', false).bytes), 'アセンブル ｱｾﾝﾌﾞﾙ');
  });
});

const examples = ['counter.zir', 'timer.zir'].map((name) => readFileSync(join(examplesDir, name)));

describe('the machine against rezaro-run --format json', () => {
  test('every clock of the examples and of random programs with switch changes', () => {
    const next = random(11);
    const images = [...examples, ...Array.from({ length: 40 }, () => randomImage(next))];
    for (const image of images) {
      const program = api.readImage(image).program;
      const steps = next(300);
      const schedule = randomSchedule(next, steps + 10);
      const expected = runImage(image, ['--format', 'json', '--steps', String(steps), ...inOption(schedule)]);
      assert.equal(expected.status, 0, expected.errors);
      const machine = api.createMachine(program);
      const run = machine.run(steps, { schedule, record: true });
      assert.deepEqual([...run.trace, run.final].map((row) => JSON.stringify(row)), expected.lines);
      assert.equal(run.stop, run.final.halted ? 'halt' : 'limit');
      // Clock by clock, with the switches the schedule gives each clock.
      machine.reset();
      const stepped = run.trace.map((row) => machine.step(row.in));
      assert.deepEqual(stepped, run.trace);
      machine.dispose();
    }
  });

  test('the final state after a trillion clocks', () => {
    const next = random(12);
    for (let trial = 0; trial < 20; ++trial) {
      const image = trial < 2 ? examples[trial] : randomImage(next);
      const schedule = randomSchedule(next, 1e12);
      const expected = runImage(image, ['--format', 'json', '--show', 'final', '--steps', '1000000000000', ...inOption(schedule)]);
      const machine = api.createMachine(api.readImage(image).program);
      assert.deepEqual([JSON.stringify(machine.run(1e12, { schedule }).final)], expected.lines);
      machine.dispose();
    }
  });

  test('stops before a breakpoint, never before its first clock, and steps back to a kept state', () => {
    const machine = api.createMachine(api.readImage(examples[1]).program);
    const toSlot3 = machine.run(100, { stopBefore: [3] });
    assert.equal(toSlot3.stop, 'breakpoint');
    assert.equal(toSlot3.final.steps, 33);
    assert.equal(machine.run(100, { stopBefore: [3, 4] }).final.steps, 34);
    const kept = { state: machine.state, clocks: machine.clocks };
    machine.run(1000);
    machine.restore(kept.state, kept.clocks);
    assert.deepEqual(machine.step(0), { step: 35, address: 4, code: 0xf3, a: 0, b: 0, carry: 0, out: 15, pc: 3, in: 0 });
    assert.throws(() => machine.run(5, { schedule: [{ from: 9, in: 1 }, { from: 4, in: 2 }] }), RangeError);
    assert.throws(() => machine.step(16), RangeError);
    assert.throws(() => machine.run(5, { in: 16 }), RangeError);
    assert.equal(machine.clocks, 35);  // nothing ran
    machine.dispose();
    assert.throws(() => machine.state, /dispose/);
  });
});

describe('traces against rezaro-run --format text, json, vcd and csv', () => {
  test('the same bytes for the examples and random programs with switch changes', () => {
    const next = random(13);
    const images = [...examples, ...Array.from({ length: 20 }, () => randomImage(next))];
    for (const image of images) {
      const program = api.readImage(image).program;
      const steps = next(200);
      const schedule = randomSchedule(next, steps + 10);
      for (const format of ['text', 'json', 'vcd', 'csv']) {
        const expected = runImage(image, ['--format', format, '--steps', String(steps), ...inOption(schedule)]);
        assert.equal(expected.status, 0, expected.errors);
        assert.equal(api.writeTrace(program, { format, clocks: steps, schedule }),
          expected.lines.map((line) => `${line}\r\n`).join(''), `${format} --steps ${steps}`);
      }
    }
  });

  test('a state set by hand, and a trace over its limit', () => {
    const program = api.readImage(examples[0]).program;
    const edited = api.writeTrace(program, { format: 'vcd', clocks: 3, edits: [{ clock: 0, state: { a: 7, b: 0, carry: 1, out: 0, pc: 2 } }] });
    assert.match(edited, /\$dumpvars\r\nb0111 a\r\nb0000 b\r\n1c\r\nb0000 o\r\nb0010 p\r\n/);
    assert.equal(api.writeTrace(program, { format: 'csv', clocks: 1000, limit: 100 }), null);
    assert.throws(() => api.writeTrace(program, { format: 'xml', clocks: 1 }), RangeError);
  });
});

describe('image files and disassembly against rezaro-run', () => {
  test('reads an image to the program and settings that rezaro assembled into it', () => {
    const counter = api.readImage(examples[0]).program;
    assert.deepEqual(counter.codes, [0x70, 0x90, 0x51, 0xf1, ...Array(12).fill(0)]);
    assert.deepEqual(counter.settings, { clock: 'manual', beep: true });
    assert.deepEqual(api.readImage(examples[1]).program.settings, { clock: '1', beep: false });
    assert.equal(api.readImage(examples[1].toString('latin1').replaceAll('\r', '')).error, null);
  });

  test('names the line and what belongs there, as rezaro-run does', () => {
    const image = examples[0].toString('latin1');
    const cases = [
      image.replace(/^0\r\n/, '2\r\n'),
      image.replace('#FALSE#', '#TRUE#'),
      image.slice(0, -2),
      `${image}0\r\n`,
      image.slice(0, 300),
      'x'.repeat(5000),
    ];
    for (const bytes of cases) {
      const { error } = api.readImage(Buffer.from(bytes, 'latin1'));
      const expected = runImage(Buffer.from(bytes, 'latin1'), []);
      assert.equal(expected.status, 1);
      assert.equal(expected.errors, `rezaro-run: image.zir: ${error.en}\r\n`);
    }
    assert.deepEqual(api.readImage('0\n'.repeat(200)).error,
      { problem: 'clockLineExpected', line: 129, en: 'line 129: expected #TRUE# or #FALSE# (a clock line)', ja: '129 行目: #TRUE# か #FALSE# が必要です (クロックの行)' });
  });

  test('disassembles as rezaro-run --disassemble, and says when it cannot hold', () => {
    const next = random(13);
    for (const image of [...examples, ...Array.from({ length: 10 }, () => randomImage(next))]) {
      const disassembly = api.disassemble(api.readImage(image).program);
      const expected = runImage(image, ['--disassemble']);
      assert.deepEqual(disassembly.source.split('\n').slice(0, -1), expected.lines);
      assert.equal(disassembly.roundTrip, expected.errors === '');
    }
    assert.deepEqual(api.disassemble({ codes: [0x80, ...Array(15).fill(0)], settings: { clock: 'manual', beep: true } }).unwritableSlots, [0]);
  });
});

describe('checks written beside a program', () => {
  const timer = readFileSync(join(examplesDir, 'timer.asm'));
  const programOf = (source) => api.readImage(api.assemble(source, 'prog.asm').image).program;

  test('reads the example\'s checks with their lines and judges them on its program', () => {
    const { checks, errors } = api.runChecks(timer, programOf(timer));
    assert.deepEqual(errors, []);
    assert.deepEqual(checks.map(({ line, title, expectation, clocks }) => [line, title, expectation, clocks]), [
      [7, 'first lamp at once', 'after', 1],
      [8, 'still counting', 'after', 31],
      [9, 'all four lamps', 'after', 34],
      [10, 'lamps in order', 'shows', null],
      [11, 'stays lit', 'neverHalts', null],
    ]);
    assert.ok(checks.every(({ result }) => result.passed && result.en === '' && result.ja === ''));
    assert.deepEqual(checks[4].result.state, { a: 0, b: 0, carry: 0, out: 15, pc: 4 });
    assert.equal(checks[4].result.period, 2);
    assert.equal(api.runChecks(timer).checks[0].result, null);
  });

  test('says why a check failed, in English and Japanese, as rezaro-run does', () => {
    const source = crlf(['; check "lit": after 34 out=1111 pc=4', 'OUT 0001', 'JMP 0001']);
    const [{ result }] = api.runChecks(source, programOf(source)).checks;
    assert.deepEqual({ ...result, en: undefined, ja: undefined }, {
      passed: false, shortfall: 'stateDiffers', clock: 34, state: { a: 0, b: 0, carry: 0, out: 1, pc: 1 },
      halted: true, lampsShown: 0, period: 0, en: undefined, ja: undefined,
    });
    assert.equal(result.en, 'expected out=1111 pc=4 after clock 34, actual out=0001 pc=1');
    assert.equal(result.ja, '期待 out=1111 pc=4 (クロック 34 の後)、実際 out=0001 pc=1');
  });

  test('names each malformed line, and reads a checks file\'s lines with or without the semicolon', () => {
    const { checks, errors } = api.runChecks('check "a": halts\n; check "b": after 1 out=2\nshows\n',
      null, { checksFile: true });
    assert.deepEqual(checks.map(({ title }) => title), ['a']);
    assert.deepEqual(errors.map(({ line, column, problem, found }) => [line, column, problem, found]), [
      [2, 26, 'bitsExpected', '2'],
      [3, 1, 'checkLineExpected', 'shows'],
    ]);
    assert.equal(errors[0].en, 'expected four binary digits, bit 3 first, as 0101, found "2"');
    assert.equal(errors[0].ja, '2 進数 4 桁 (ビット 3 が先、例: 0101) が必要です ("2" があります)');
  });

  test('keeps a title\'s bytes for a source in Shift_JIS', () => {
    const source = sjis('; check "ランプ": halts\r\nJMP 0000\r\n');
    const [check] = api.runChecks(source, programOf(source)).checks;
    assert.equal(api.decodeShiftJis(check.titleBytes), 'ランプ');
    assert.equal(check.result.passed, true);
  });
});

// The page shows what the core says in the core's words: no string of the
// page's scripts is a text of the catalogues the API serves, or a piece of
// one between its placeholders. A piece counts when it is Japanese of four
// characters or more (a katakana word alone, such as チェック, is a term and not
// a text), or English of two words or more.
describe('the page\'s scripts', () => {
  const sourceDir = new URL('../src/', import.meta.url);
  const trimmed = (piece) => piece.replace(/^[\s.,:;()"'、。：（）-]+|[\s.,:;()"'、。：（）-]+$/g, '');
  const counts = (piece) => (/[^\x00-\x7f]/.test(piece)
    ? [...piece].length >= 4 && !/^[ァ-ヶー]+$/.test(piece) : piece.includes(' '));
  const catalogue = new Map();
  for (const [set, texts] of Object.entries(api.texts)) {
    for (const [name, { ja, en }] of Object.entries(texts)) {
      for (const piece of [ja, en].flatMap((template) => template.split(/%[0-9]*[sdx]/)).map(trimmed).filter(counts)) {
        catalogue.set(piece, `${set}.${name}`);
      }
    }
  }
  // The strings of a script, comments left out, each template literal cut
  // at its substitutions.
  const stringPieces = (code) => (code.replace(/(^|\s)\/\/.*$/gm, '$1')
    .match(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g) ?? [])
    .flatMap((literal) => literal.slice(1, -1).split(/\$\{[^}]*\}/)).map(trimmed);

  test('hold no text of the core\'s catalogues', () => {
    assert.ok(catalogue.size > 100, `${catalogue.size} pieces`);
    const found = [];
    for (const script of readdirSync(sourceDir).filter((name) => name.endsWith('.js'))) {
      const code = readFileSync(new URL(script, sourceDir), 'utf8');
      found.push(...stringPieces(code).filter((piece) => catalogue.has(piece))
        .map((piece) => `${script}: ${catalogue.get(piece)} "${piece}"`));
    }
    assert.deepEqual(found, []);
  });
});
