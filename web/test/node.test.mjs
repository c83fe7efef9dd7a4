// rezaro.cjs in Node against the command-line program: the same console
// bytes, exit status and image file for each source and command line.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { examplesDir, loadApi, runProgram } from './support.mjs';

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
      });
    }
  }
});

describe('the API', () => {
  test('gives each slot its code, flags and source line, and the seventeenth statement\'s line', () => {
    const mixed = api.assemble(sources.mixed, 'prog.asm');
    assert.deepEqual(mixed.slots.slice(0, 8), [
      { code: 0x33, error: false, warning: false, line: 2 },
      { code: 0x00, error: true, warning: false, line: 3 },
      { code: 0x25, error: false, warning: true, line: 4 },
      { code: 0xc0, error: false, warning: true, line: 5 },
      { code: 0xd0, error: false, warning: true, line: 6 },
      { code: 0x00, error: true, warning: false, line: 7 },
      { code: 0x00, error: true, warning: false, line: 8 },
      { code: 0x00, error: false, warning: false, line: 0 },
    ]);
    assert.equal(mixed.slots.length, 16);
    assert.equal(mixed.extraStatementLine, 0);
    assert.equal(api.assemble(sources.seventeen, 'prog.asm').extraStatementLine, 17);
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
