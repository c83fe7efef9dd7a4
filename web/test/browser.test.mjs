// rezaro.html opened from disk in headless Chromium: driven through its
// controls and compared with the command-line program.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  assertMatchesProgram, chooseExample, decode, download, downloadDisabled, dropFile, goToLine, gutterKinds, listingText,
  pageSession, pasteSource, pressWithControl, sjis, sourceText, toBase64Url, typeSource,
} from './page_session.mjs';
import {
  examplesDir, goToLineByDialog, loadApi, openLongFile, pageUrl, runChecks, runProgram, webDir,
} from './support.mjs';

const api = loadApi();

const session = pageSession('browser');
const { openPage, problems } = session;
const scratch = session.scratch;

const statusText = (page) => page.$eval('#status', (element) => element.textContent);

describe('rezaro.html from file://', { concurrency: false }, () => {
  const edit = 'MOVA 0101 ; my edit\n';

  test('is one small file that allows no network request', () => {
    const html = readFileSync(join(webDir, 'rezaro.html'), 'utf8');
    const size = statSync(join(webDir, 'rezaro.html')).size;
    // The editor, the core with rezaro-run's check reports (deflated), and the class view's zip reader.
    assert.ok(size <= 650 * 1024, `${size} bytes`);
    const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
    assert.ok(policy, 'a Content-Security-Policy meta tag');
    assert.match(policy[1], /default-src 'none'/);
    assert.doesNotMatch(policy[1], /'unsafe-inline'|'unsafe-eval'|https?:|\*/);
    // A link may name a part of the page (#id), nothing else.
    assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+href="(?!#)/);
  });

  test('each example: the listing and the image file are the program\'s', async () => {
    const page = await openPage();
    const names = await page.$$eval('#example-list button', (buttons) =>
      buttons.map((button) => button.textContent));
    const files = readdirSync(examplesDir).filter((name) => name.endsWith('.asm')).sort();
    assert.deepEqual(names, files);
    for (const [index, name] of names.entries()) {
      await chooseExample(page, index);
      assert.equal(await page.$eval('#filename', (element) => element.value), name);
      const file = await assertMatchesProgram(page, readFileSync(join(examplesDir, name)), name);
      assert.equal(file.name, name.replace(/\.asm$/, '.zir'));
      assert.deepEqual(file.bytes, readFileSync(join(examplesDir, file.name)));
    }
    await page.close();
  });

  test('an error typed in: marked on its line, no download; fixed: the download is back', async () => {
    const page = await openPage();
    await typeSource(page, 'MOVA 0001\n; a comment\n\nFOO 0011\nOUT 0001\nJNCB\n');
    assert.deepEqual(await gutterKinds(page), ['', '', '', 'error', '', 'warning', '']);
    const titles = await page.$$eval('.line-numbers [data-line]', (lines) => lines.map((line) => line.title));
    assert.match(titles[3], /^エラー：/);
    assert.match(titles[5], /^警告：/);
    const problems = await page.$$eval('#problems li', (items) => items.map((item) => item.className));
    assert.deepEqual(problems, ['error', 'warning']);
    assert.equal(await downloadDisabled(page), true);
    assert.match(await statusText(page), /1個のエラー（1個の警告）/);
    await assertMatchesProgram(page, Buffer.from('MOVA 0001\r\n; a comment\r\n\r\nFOO 0011\r\nOUT 0001\r\nJNCB\r\n'), 'prog.asm');

    // Fixed by typing over the marked line (Shift+Home), assembled without
    // Ctrl+Enter, and nothing refused by the page's policy on the console.
    const logged = session.problems.length;
    await goToLine(page, 4);
    await page.keyboard.press('End');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Home');
    await page.keyboard.up('Shift');
    await page.keyboard.type('OUT 0011');
    await page.waitForFunction(() => !document.getElementById('download').disabled, { timeout: 3000 });
    assert.deepEqual(await gutterKinds(page), ['', '', '', '', '', 'warning', '']);
    await assertMatchesProgram(page, Buffer.from('MOVA 0001\r\n; a comment\r\n\r\nOUT 0011\r\nOUT 0001\r\nJNCB\r\n'), 'prog.asm');
    assert.deepEqual(session.problems.slice(logged), []);
    await page.close();
  });

  test('a Shift_JIS file opened keeps its bytes', async () => {
    // A Japanese comment, bare line feeds and a character (0xED 0x40) that
    // Shift_JIS text saved again would write differently.
    const bytes = Buffer.concat([
      sjis(';@CLOCK=10 タイマー\n; 日本語のコメント\n'),
      Buffer.from([0x3b, 0xed, 0x40, 0x0a]),
      sjis('MOVA 0011 ; Ａレジスタに３\nOUT 0101\n'),
    ]);
    const path = join(scratch, 'タイマー.asm');
    writeFileSync(path, bytes);
    const page = await openPage();
    const input = await page.$('#open');
    await input.uploadFile(path);
    await page.waitForFunction(() => document.getElementById('filename').value === 'タイマー.asm');
    const source = await page.evaluate(() => window.rezaroPage.source());
    assert.ok(source.includes('; 日本語のコメント'), source);
    const file = await assertMatchesProgram(page, bytes, 'タイマー.asm');
    assert.equal(file.name, 'タイマー.zir');
    assert.deepEqual((await download(page, '#save')).bytes, bytes);
    // An edit writes its own line again, and no other.
    await goToLine(page, 1);
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    const edited = Buffer.concat([sjis(';@CLOCK=10 タイマー!\n'), bytes.subarray(sjis(';@CLOCK=10 タイマー\n').length)]);
    assert.deepEqual((await download(page, '#save')).bytes, edited);
    await pressWithControl(page, 'KeyZ');
    assert.deepEqual((await download(page, '#save')).bytes, bytes);

    // The same file dropped on a page that shows another program.
    await chooseExample(page, 0);
    await dropFile(page, bytes, 'dropped.asm');
    await page.waitForFunction(() => document.getElementById('filename').value === 'dropped.asm');
    await assertMatchesProgram(page, bytes, 'dropped.asm');
    assert.deepEqual((await download(page, '#save')).bytes, bytes);
    await page.close();
  });

  test('the editor takes Japanese from an input method, and setSource is one edit that Ctrl+Z takes back', async () => {
    const page = await openPage();
    await typeSource(page, 'OUT 0001 ; ');
    const session = await page.createCDPSession();
    await session.send('Input.imeSetComposition', { text: 'にほんご', selectionStart: 4, selectionEnd: 4 });
    await session.send('Input.insertText', { text: '日本語' });
    assert.equal(await sourceText(page), 'OUT 0001 ; 日本語');
    await assertMatchesProgram(page, sjis('OUT 0001 ; 日本語'), 'prog.asm');

    await page.evaluate(() => window.rezaroPage.setSource('MOVA 0011\nOUT 0101\n'));
    assert.equal(await sourceText(page), 'MOVA 0011\nOUT 0101\n');
    await assertMatchesProgram(page, sjis('MOVA 0011\nOUT 0101\n'), 'prog.asm');
    await pressWithControl(page, 'KeyZ');
    assert.equal(await sourceText(page), 'OUT 0001 ; 日本語');
    assert.equal(await page.$eval('#filename', (element) => element.value), 'prog.asm');
    await page.close();
  });

  test('colours tell mnemonics, non-regular ones, operands, immediates, comments, the directive and checks apart', async () => {
    const page = await openPage();
    await page.evaluate(() => window.rezaroPage.setSource(
      ';@CLOCK=10 BEEP=0 timer\n; check "lit": after 1 out=0001\n  mov a, 0011 ; note\n  OUT 0001\n  jncb\n  jmp b\n'));
    const looks = await page.evaluate(() => {
      const found = {};
      for (const element of document.querySelectorAll('#source .cm-line span')) {
        const style = getComputedStyle(element);
        found[element.textContent] = `${style.color} ${style.fontStyle}`;
      }
      return found;
    });
    // The warning's underline on the operand of jncb splits the word at its b.
    const kinds = [['mov', 'OUT'], ['jnc', 'jmp', 'b'], ['a'], ['0011', '0001'], ['; note'], ['@CLOCK=10', 'BEEP=0'], ['check'], ['"lit"']];
    for (const same of kinds) {
      assert.ok(same.every((text) => text in looks), `${same.join(', ')}: ${JSON.stringify(looks)}`);
      assert.equal(new Set(same.map((text) => looks[text])).size, 1, `${same.join(', ')}: ${JSON.stringify(looks)}`);
    }
    const distinct = new Set(kinds.map(([text]) => looks[text]));
    assert.equal(distinct.size, kinds.length, JSON.stringify(looks));
    await page.close();
  });

  test('each message underlines the characters the core names, with the API\'s texts in the hover, English apart in English', async () => {
    const utf8 = (text) => Buffer.from(text, 'utf8');
    // [what the case shows, the source's bytes, the message, the text underlined]
    const cases = [
      ['undefined mnemonic', sjis('  foo 0011 ; a comment\n'), 'undefinedMnemonic', 'foo'],
      ['immediate required', sjis('\tjmp ; go\n'), 'immediateRequired', 'jmp'],
      ['NOP with an immediate', sjis('nop 0000\n'), 'nopTakesNoImmediate', '0000'],
      ['immediate not binary', sjis('mov a, 0021\n'), 'immediateNotFourBinaryDigits', '0021'],
      ['immediate of a bare form', sjis('MOV A, B 0011\n'), 'nonRegularImmediate', '0011'],
      ['non-regular operand', sjis('JNC  B ; jump\n'), 'nonRegularOperand', 'B'],
      ['seventeenth statement', sjis('INA\n'.repeat(16) + '\n  OUT B ; one too many\n'), 'extraStatement', 'OUT B'],
      ['tenth letter', sjis('ABCDE FGHIJ\n'), 'invalidInstruction', 'ABCDE FGHIJ'],
      ['double-byte character, refused at its lead byte', sjis('MOあVA\n'), 'doubleByteCharacter', 'MOあ'],
      ['double-byte character behind a lone CR, which no column counts', sjis(' \r 日本\n'), 'doubleByteCharacter', '日'],
      ['behind a character Shift_JIS lacks, written as ?', null, 'undefinedMnemonic', 'XYZ'],
      ['UTF-8: a character of four bytes, refused at its first', utf8(' 😀 MOVA\n'), 'doubleByteCharacter', '😀'],
      ['UTF-8: a character refused at its second byte', utf8('  ā\n'), 'doubleByteCharacter', 'ā'],
      // The mark's first byte is a lead byte, and the mark is not shown: a point.
      ['UTF-8 with a byte order mark', utf8('\ufeffINA\n'), 'doubleByteCharacter', ''],
    ];
    const page = await openPage();
    const ranges = () => page.$$eval('.cm-lintRange, .cm-lintPoint', (marks) => marks.map((mark) =>
      [mark.className.includes('-error') ? 'error' : 'warning', mark.textContent]));
    for (const [what, bytes, id, underlined] of cases) {
      const name = `case-${Math.random()}.asm`;
      if (bytes === null) {
        await page.evaluate(() => window.rezaroPage.setSource('😀 XYZ ; no such\n'));
      } else {
        await dropFile(page, bytes, name);
        await page.waitForFunction((expected) => document.getElementById('filename').value === expected, {}, name);
      }
      const run = api.assemble(bytes === null ? sjis('? XYZ ; no such\n') : bytes, 'prog.asm');
      const drawn = [...run.slots.flatMap((slot) => slot.diagnostics), run.extraStatement?.diagnostic].filter(Boolean);
      assert.deepEqual(drawn.map((diagnostic) => diagnostic.id), [id], what);
      assert.deepEqual(await ranges(), [[drawn[0].kind, underlined]], what);
    }

    // The hover: the API's Japanese, and in English its English apart from it.
    await typeSource(page, 'MOVA 0001\n  foo 0011 ; a comment\nJNCB\n');
    const { ja, en } = api.assemble('MOVA 0001\n  foo 0011\n', 'prog.asm').slots[1].diagnostics[0];
    for (const language of ['ja', 'en']) {
      if (language === 'en') {
        await page.click('#lang');
      }
      await page.hover('.cm-lintRange-error');
      const tooltip = await page.waitForSelector('.cm-tooltip-lint');
      const parts = await tooltip.evaluate((element) =>
        [...element.querySelectorAll('.cm-diagnosticText span')].map((part) => `${part.lang || '-'}:${part.textContent}`));
      assert.deepEqual(parts, language === 'ja' ? [`ja:エラー：${ja}`] : [`-:Error: ${en}`, `ja:エラー：${ja}`]);
      // The same text as the line number's hover.
      const text = await tooltip.evaluate((element) => element.textContent);
      assert.equal(text, await page.$eval('.line-numbers [data-line="2"]', (element) => element.title));
      await page.mouse.move(0, 0);
      await page.waitForSelector('.cm-tooltip-lint', { hidden: true });
    }
    await page.close();
  });

  test('Ctrl+Space offers the instructions as the disassembly writes them; nothing is offered unasked', async () => {
    const page = await openPage();
    await typeSource(page, '');
    await page.keyboard.type('  mo');
    assert.equal(await page.$('.cm-tooltip-autocomplete'), null);
    await pressWithControl(page, 'Space');
    await page.waitForSelector('.cm-tooltip-autocomplete');
    const labels = await page.$$eval('.cm-tooltip-autocomplete li .cm-completionLabel', (items) =>
      items.map((item) => item.textContent));
    const { source } = api.disassemble({
      codes: Array.from({ length: 16 }, (_, opcode) => opcode << 4), settings: { clock: 'manual', beep: true },
    });
    const written = source.split('\n').filter((line) => line.startsWith('MOV')).map((line) => line.trim());
    assert.deepEqual([...labels].sort(), written.sort());
    await page.click('.cm-tooltip-autocomplete li:nth-child(3)');
    const chosen = labels[2];
    await page.keyboard.type('0101');
    await page.keyboard.press('Enter');
    const typed = chosen.endsWith('0000') ? chosen.replace('0000', '0101') : `${chosen}0101`;
    assert.equal(await sourceText(page), `  ${typed}\n`);
    await page.close();
  });

  test('hover and completion explain instructions with the API\'s guide, immediates, the directive and checks, in both languages', async () => {
    const page = await openPage();
    const checkLines = ['; check "点灯": in 0101; after 3 out=0101', '; check "x": after 3 out=0121'];
    await typeSource(page, `;@CLOCK=1 BEEP=0\nMOV A, 0101\nJNC B\nOUT B\n${checkLines.join('\n')}\n`);
    const guide = api.instructionGuide;
    // The middle of the character at `column` (from 0) of line `line` (from 0).
    const hoverAt = async (line, column) => {
      const { x, y } = await page.evaluate((lineIndex, offset) => {
        const walker = document.createTreeWalker(document.querySelectorAll('.cm-content .cm-line')[lineIndex], NodeFilter.SHOW_TEXT);
        let node = walker.nextNode();
        while (offset >= node.length) {
          offset -= node.length;
          node = walker.nextNode();
        }
        const range = document.createRange();
        range.setStart(node, offset);
        range.setEnd(node, offset + 1);
        const box = range.getBoundingClientRect();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      }, line, column);
      await page.mouse.move(x, y);
      const text = await (await page.waitForSelector('.rezaro-help')).evaluate((element) => element.textContent);
      await page.mouse.move(0, 0);
      await page.waitForSelector('.rezaro-help', { hidden: true });
      return text;
    };
    // [line, column, the guide's opcode or null]
    const cases = [[1, 1, 3], [2, 0, 12], [3, 4, 9]];
    for (const language of ['ja', 'en']) {
      if (language === 'en') {
        await page.click('#lang');
      }
      for (const [line, column, opcode] of cases) {
        const text = await hoverAt(line, column);
        const entry = guide[opcode];
        for (const part of [entry.encoding, entry.form, entry[language], entry.example]) {
          assert.ok(text.includes(part), `${text} lacks ${part}`);
        }
      }
      assert.match(await hoverAt(1, 8), /^0101 = .*5/);
      assert.match(await hoverAt(0, 4), language === 'ja' ? /1 Hz.*なし/ : /1 Hz.*off/);
      // A check says what it expects, a malformed one what is wrong, as the API reads them.
      const [check] = api.runChecks(sjis(checkLines[0])).checks;
      assert.equal(await hoverAt(4, 20), `"点灯"\n${check.description[language]}`);
      assert.equal(await hoverAt(5, 20), api.runChecks(sjis(checkLines[1])).errors[0][language]);
      await page.click('#source');
      await pressWithControl(page, 'End');
      await pressWithControl(page, 'Space');
      const info = await (await page.waitForSelector('.cm-completionInfo .rezaro-help')).evaluate((element) => element.textContent);
      const label = await page.$eval('.cm-tooltip-autocomplete li[aria-selected] .cm-completionLabel', (item) => item.textContent);
      const chosen = guide.find(({ form, takesImmediate }) => form !== '' && label === (takesImmediate ? form.replace('iiii', '0000') : form));
      assert.ok(info.includes(chosen[language]) && info.includes(chosen.encoding), `${label}: ${info}`);
      await page.keyboard.press('Escape');
    }
    await page.close();
  });

  test('the instruction reference: sixteen entries from the API\'s guide, opened by F1, its button and a hover, axe-clean', async () => {
    const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    const page = await openPage(pageUrl, { bypassCsp: true });
    await page.addScriptTag({ content: axeSource });
    await typeSource(page, 'MOV A, 0101\n');
    const isOpen = () => page.$eval('#instruction-reference', (dialog) => dialog.open);
    for (const language of ['ja', 'en']) {
      if (language === 'en') {
        await page.click('#lang');
      }
      await page.keyboard.press('F1');
      assert.equal(await isOpen(), true);
      const entries = await page.$$eval('#instruction-reference [data-opcode]', (items) =>
        items.map((item) => [Number(item.dataset.opcode), item.textContent]));
      assert.deepEqual(entries.map(([opcode]) => opcode), [...Array(16).keys()]);
      for (const [opcode, text] of entries) {
        const entry = api.instructionGuide[opcode];
        assert.ok(text.includes(entry.encoding) && text.includes(entry[language]) && text.includes(entry.form), text);
      }
      const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
        .filter((violation) => ['serious', 'critical'].includes(violation.impact)).map((violation) => violation.id));
      assert.deepEqual(violations, []);
      await page.keyboard.press('Escape');
      assert.equal(await isOpen(), false);
    }
    await page.focus('#reference-open');
    await page.keyboard.press('Enter');
    assert.equal(await isOpen(), true);
    await page.focus('#reference-close');
    await page.keyboard.press('Enter');
    assert.equal(await isOpen(), false);
    // From the hover on MOV, at MOV A's entry.
    const box = await (await page.$('.cm-content .cm-line')).boundingBox();
    await page.mouse.move(box.x + 8, box.y + box.height / 2);
    await (await page.waitForSelector('.rezaro-help .reference-link')).click();
    assert.equal(await page.evaluate(() => document.activeElement.dataset.opcode), '3');
    await page.close();
  });

  test('the instruction reference fits a phone', async () => {
    const page = await openPage(pageUrl, { width: 390 });
    await page.click('#reference-open');
    const { dialog, viewport } = await page.evaluate(() => ({
      dialog: document.getElementById('instruction-reference').getBoundingClientRect().right,
      viewport: document.documentElement.clientWidth,
    }));
    assert.ok(dialog <= viewport, `${dialog} > ${viewport}`);
    await page.close();
  });

  test('find, replace and go to line, their words in the page\'s language', async () => {
    const page = await openPage();
    await typeSource(page, 'MOVA 0001\nOUT 0001\nJMP 0001\n');
    for (const [language, find] of [['ja', '検索'], ['en', 'Find']]) {
      if (language === 'en') {
        await page.click('#lang');
      }
      await page.click('#source');
      await pressWithControl(page, 'KeyF');
      assert.equal(await page.$eval('.cm-search input[name="search"]', (element) => element.placeholder), find);
      await page.keyboard.press('Escape');
    }
    await page.click('#source');
    await pressWithControl(page, 'KeyF');
    await page.keyboard.type('0001');
    await page.focus('.cm-search input[name="replace"]');
    await page.keyboard.type('0010');
    await page.click('.cm-search button[name="replaceAll"]');
    assert.equal(await sourceText(page), 'MOVA 0010\nOUT 0010\nJMP 0010\n');
    await assertMatchesProgram(page, Buffer.from('MOVA 0010\nOUT 0010\nJMP 0010\n'), 'prog.asm');

    await page.click('#source');
    await goToLineByDialog(page, 3);
    await page.keyboard.press('F9');
    assert.deepEqual(await page.$$eval('.line-numbers .breakpoint', (rows) => rows.map((row) => Number(row.dataset.line))), [3]);
    await page.close();
  });

  test('typed text is saved and assembled as Shift_JIS in the document\'s line ends; characters it lacks are marked', async () => {
    const page = await openPage();  // the first example, whose lines end in LF
    await typeSource(page, '; ソース ☃\nMOVA あ0001\n');
    assert.equal(await page.$eval('#source mark.unencodable', (element) => element.textContent), '☃');
    assert.equal(await page.$eval('#unencodable', (element) => element.hidden), false);
    const expected = Buffer.concat([sjis('; ソース ?\nMOVA あ0001\n')]);
    assert.deepEqual((await download(page, '#save')).bytes, expected);
    // Japanese in a statement draws the program's error, on the right line.
    await assertMatchesProgram(page, expected, 'prog.asm');
    assert.deepEqual(await gutterKinds(page), ['', 'error', '']);
    await page.close();
  });

  test('a share link reopens the same program; the text stays autosaved', async () => {
    const page = await openPage();
    await page.$eval('#filename', (element) => {
      element.value = 'テスト.asm';
      element.dispatchEvent(new Event('input'));
    });
    await typeSource(page, ';@BEEP=0\nMOVB 1010 ; ビープなし\nOUTB\n');
    await page.click('#share');
    const link = await page.$eval('#share-link', (element) => element.value);
    assert.match(link, /^file:\/\/.*rezaro\.html#src=[A-Za-z0-9_-]+&name=/);
    const listing = await listingText(page);
    const source = await page.evaluate(() => window.rezaroPage.source());
    await page.close();

    // The link opens in a tab of its own that keeps the storage, as a
    // user's would: a reused tab starts from empty storage, and then the
    // reopened page below depended on the link's page's save reaching
    // another tab within moments (on a busy machine it did not, and the
    // example opened instead).
    const shared = await openPage(link, { keepStorage: true });
    assert.equal(await shared.evaluate(() => window.rezaroPage.source()), source);
    assert.equal(await shared.$eval('#filename', (element) => element.value), 'テスト.asm');
    assert.equal(await listingText(shared), listing);
    assert.equal(await shared.$eval('#beep', (element) => element.textContent), 'オフ');
    await shared.close();

    const reopened = await openPage(pageUrl, { keepStorage: true });
    assert.equal(await reopened.evaluate(() => window.rezaroPage.source()), source);
    assert.equal(await reopened.$eval('#filename', (element) => element.value), 'テスト.asm');
    await reopened.close();
  });

  test('markup in a share link is shown as text and never runs', async () => {
    const name = '<img src=x onerror="window.pwned=1">.asm';
    const source = sjis('; <script>window.pwned=2</script>\r\n<b>MOVA</b> 0001 <img src=y onerror="window.pwned=3">\r\n');
    const page = await openPage(`${pageUrl}#src=${toBase64Url(source)}&name=${encodeURIComponent(name)}`);
    assert.equal(await page.$eval('#filename', (element) => element.value), name);
    const listing = await listingText(page);
    assert.ok(listing.includes(`アセンブル中 ${name}`), listing);
    assert.equal(listing, decode(runProgram(source, sjis(name)).console));
    const found = await page.evaluate(() => ({
      pwned: typeof window.pwned,
      images: document.querySelectorAll('img').length,
      scripts: document.querySelectorAll('script').length,
      bold: document.querySelectorAll('b').length,
    }));
    assert.deepEqual(found, { pwned: 'undefined', images: 0, scripts: 1, bold: 0 });
    await page.close();
  });

  test('window.rezaro.assemble gives the program\'s bytes', async () => {
    const page = await openPage();
    const cases = [
      [Buffer.from('MOVA 0011\r\nINA 0101\r\nXYZ\r\n'), 'テスト.asm', undefined],
      [readFileSync(join(examplesDir, 'timer.asm')), 'timer.asm', 'イメージ.zir'],
      [Buffer.from('OUT 0001\n'), 'prog.txt', undefined],
    ];
    for (const [bytes, sourceName, imageName] of cases) {
      const actual = await page.evaluate((source, name, image) => {
        const result = window.rezaro.assemble(new Uint8Array(source), name, image ?? undefined);
        return { ...result, console: [...result.console], image: result.image && [...result.image] };
      }, [...bytes], sourceName, imageName ?? null);
      const expected = runProgram(bytes, sjis(sourceName), imageName && sjis(imageName));
      assert.deepEqual(Buffer.from(actual.console), expected.console);
      assert.equal(actual.status, expected.status);
      assert.deepEqual(actual.image && Buffer.from(actual.image), expected.image);
      assert.equal(actual.slots.length, 16);
    }
    await page.close();
  });

  test('switches to English and back; the listing stays the program\'s', async () => {
    const page = await openPage();
    const listing = await listingText(page);
    await page.click('#lang');
    assert.equal(await page.$eval('#assemble', (element) => element.textContent), 'Assemble');
    assert.equal(await page.$eval('html', (element) => element.lang), 'en');
    assert.equal(await listingText(page), listing);
    await page.click('#lang');
    assert.equal(await page.$eval('#assemble', (element) => element.textContent), 'アセンブル');
    await page.close();
  });

  // ---- Checks written beside the program ---------------------------------

  describe('checks beside the program', () => {
    const passFailMalformed = [
      '; check "lit": after 1 out=0001',
      'OUT 0001',
      '; check "dark": after 1 out=0000',
      'JMP 0001',
      '; check "typo": shows 0001,, 0010',
      '; check "stops": halts within 5',
      '',
    ].join('\n');
    const notAssembling = '; check "lit": after 1 out=0001\nOUT 0001\nFOO\nMOVA 2\n';
    // Each line number's check mark, and the gutter's titles.
    const checkMarks = (page) => page.$$eval('.line-numbers [data-line]', (lines) => lines.map((line) =>
      ['check-pass', 'check-fail', 'check-malformed'].find((kind) => line.classList.contains(kind)) || ''));
    const checkItems = (page) => page.$$eval('#checks li', (items) => items.map((item) => ({
      line: Number(item.dataset.line), kind: item.className,
      where: item.querySelector('button').textContent, text: item.querySelector('span').textContent,
    })));
    // What rezaro-run --check says of the same source, as the page words it:
    // its report lines without the file's name, its messages without the program's.
    function expectedItems(source, language) {
      const run = runChecks(Buffer.isBuffer(source) ? source : Buffer.from(source.replaceAll('\n', '\r\n')), language);
      const where = language === 'ja' ? (line) => `${line} 行目` : (line) => `line ${line}`;
      const checks = run.lines.slice(0, -1).map((reportLine) => {
        const [, word, line, rest] = /^(\S+) prog\.asm:(\d+) (.*)$/.exec(reportLine);
        const passed = word === 'pass' || word === '合格';
        return { line: Number(line), kind: passed ? 'pass' : 'fail', where: where(line), text: `${word} ${rest}` };
      });
      const malformed = run.errors.map((message) => {
        const [, line, column, text] = /^rezaro-run: prog\.asm:(\d+):(\d+): (.*)$/.exec(message);
        const at = language === 'ja' ? `${line} 行目 ${column} 桁` : `line ${line}, column ${column}`;
        return { line: Number(line), kind: 'error', where: at, text };
      });
      return [...checks, ...malformed].sort((one, other) => one.line - other.line);
    }

    test('pass, fail and a malformed line: marked on their lines and listed as rezaro-run says them, in both languages', async () => {
      const page = await openPage();
      await typeSource(page, passFailMalformed);
      for (const language of ['ja', 'en']) {
        if (language === 'en') {
          await page.click('#lang');
        }
        const expected = expectedItems(passFailMalformed, language);
        assert.deepEqual(expected.map(({ kind }) => kind), ['pass', 'fail', 'error', 'pass']);
        assert.deepEqual(await checkItems(page), expected);
        assert.deepEqual(await checkMarks(page),
          ['check-pass', '', 'check-fail', '', 'check-malformed', 'check-pass', '']);
        const titles = await page.$$eval('.line-numbers [data-line]', (lines) => lines.map((line) => line.title));
        assert.deepEqual([titles[0], titles[2], titles[4]], expected.slice(0, 3).map(({ text }) => text));
      }
      assert.match(await page.$eval('#checks-summary', (element) => element.textContent),
        /^3 checks: 2 passed, 1 failed, malformed check lines: 1$/);

      // An item leads to its line.
      await page.click('#checks li[data-line="3"] button');
      const selected = await page.evaluate(() => document.getSelection().toString());
      assert.equal(selected, '; check "dark": after 1 out=0000');
      await page.close();
    });

    test('a source that does not assemble fails each check with its error count; fixed, it passes', async () => {
      const page = await openPage();
      await typeSource(page, notAssembling);
      const expected = expectedItems(notAssembling, 'ja');
      assert.match(expected[0].text, /エラー 2 個/);
      assert.deepEqual(await checkItems(page), expected);
      assert.deepEqual(await checkMarks(page), ['check-fail', '', '', '', '']);

      await typeSource(page, 'OUT 0001\n; check "lit": after 1 out=0001\n');
      assert.deepEqual(await checkMarks(page), ['', 'check-pass', '']);
      // Without a file name nothing is written, but the program is judged all the same.
      await page.click('#filename', { clickCount: 3 });
      await page.keyboard.press('Backspace');
      assert.equal(await downloadDisabled(page), true);
      assert.deepEqual(await checkMarks(page), ['', 'check-pass', '']);
      await page.close();
    });

    test('a long source edited a line at a time: its bytes, listing and checks stay the program\'s', async () => {
      // Shift_JIS in CR LF with one bare LF, sixteen statements, a check
      // whose word a lone CR splits (the core drops it), a seventeenth
      // statement past the first thousand lines, and comments around them.
      const lines = Array.from({ length: 3000 }, (_, index) => `; コメント ${index + 1}`);
      lines[0] = ';@CLOCK=10 長いソース';
      for (let slot = 0; slot < 16; ++slot) {
        lines[2 + slot] = slot === 15 ? 'JMP 0000' : 'MOVA 0001';
      }
      lines[20] = '; che\rck "split": after 1 a=0001';
      lines[1599] = 'OUT 1111';
      [499, 1999].forEach((index) => { lines[index] = ''; });
      const ends = lines.map((_, index) => (index === 1 ? '\n' : index === lines.length - 1 ? '' : '\r\n'));
      // Node's Shift_JIS table swaps control bytes, so a Ctrl-Z goes in as its byte.
      const lineBytes = (line) => Buffer.concat(line.split('\x1a').flatMap((part, index) =>
        (index === 0 ? [sjis(part)] : [Buffer.from([0x1a]), sjis(part)])));
      const bytesOf = () => Buffer.concat(lines.map((line, index) => Buffer.concat([lineBytes(line), Buffer.from(ends[index])])));
      const page = await openPage();
      await dropFile(page, bytesOf(), 'long.asm');
      await page.waitForFunction(() => document.getElementById('filename').value === 'long.asm');
      // [line, what is typed at its end (or how many characters are taken off it), why]
      const edits = [
        [1, '!', 'the next line keeps its bare LF'],
        [500, 'OUT 0001', 'a seventeenth statement among the first lines'],
        [500, { backspace: 4 }, 'a seventeenth statement cut short'],
        [500, { backspace: 4 }, 'none among the first lines: the one past them is read'],
        [500, 'NOP', 'a seventeenth statement that passes unreported'],
        [2000, '; check "late": after 2 out=1111', 'a check far down'],
        [21, '!', 'a check edited'],
        [2500, '\u220e', 'Ctrl-Z: nothing behind it is read'],
        [2500, { backspace: 1 }, 'and taken out again'],
        [2600, '\u2603', 'a character Shift_JIS lacks'],
      ];
      for (const [line, typed, why] of edits) {
        await page.click('#source');
        await goToLineByDialog(page, line);
        await page.keyboard.press('End');
        if (typeof typed === 'string') {
          await page.keyboard.type(typed);
          lines[line - 1] += typed.replace('\u220e', '\x1a');
        } else {
          for (let count = 0; count < typed.backspace; ++count) {
            await page.keyboard.press('Backspace');
          }
          lines[line - 1] = lines[line - 1].slice(0, -typed.backspace);
        }
        const bytes = bytesOf();
        assert.deepEqual((await download(page, '#save')).bytes, bytes, why);
        await assertMatchesProgram(page, bytes, 'long.asm');
        assert.deepEqual(await checkItems(page), expectedItems(bytes, 'ja'), why);
      }
      assert.equal(await page.$eval('#unencodable', (element) => element.hidden), false);
      await page.close();
    });

    test('"Check" on a source without checks says so and opens the help', async () => {
      const page = await openPage();
      await typeSource(page, 'OUT 0001\n; check the carry here\n');
      assert.equal(await page.$eval('#help', (element) => element.open), false);
      await page.click('#check');
      assert.equal(await page.$eval('#checks-summary', (element) => element.textContent), 'チェックがありません');
      assert.deepEqual(await checkItems(page), []);
      assert.equal(await page.$eval('#help', (element) => element.open), true);
      await page.close();
    });
  });

  test('looks right: a screenshot with an error and a warning', async () => {
    const page = await openPage();
    await chooseExample(page, 0);
    await typeSource(page, [
      '; 練習: B レジスタで数える',
      '        mov  b, 0000    ; 0 から',
      '        out  b          ; 表示する',
      '        add  b, 0001    ; 1 足す',
      '        jmp  0010       ; くり返す',
      '        jncb            ; 非正規命令: 警告',
      '        mova 2          ; 即値が足りない: エラー',
      '',
    ].join('\n'));
    await page.hover('.line-numbers [data-line].error');
    await page.screenshot({ path: join(webDir, 'rezaro-page.png'), fullPage: true });
    assert.ok(existsSync(join(webDir, 'rezaro-page.png')));
    await page.close();
  });

  // ---- Scale ---------------------------------------------------------------

  test('opening 5k, 10k and 20k lines takes time in proportion to the lines', async () => {
    const page = await openPage();
    // The fastest of five: the least disturbed by whatever else the machine runs.
    const fastest = async (count) => {
      const times = [];
      for (let round = 0; round < 5; ++round) {
        times.push(await openLongFile(page, count));
      }
      return Math.min(...times);
    };
    const [five, ten, twenty] = [await fastest(5000), await fastest(10000), await fastest(20000)];
    // Linear is 4 times the time for 4 times the lines; drawing every line, as
    // before, grew far faster.
    assert.ok(twenty / five < 8, `5k: ${five} ms, 10k: ${ten} ms, 20k: ${twenty} ms`);
    // Only the lines in view (and a margin around them) are drawn.
    assert.ok(await page.$$eval('.line-numbers [data-line]', (rows) => rows.length) < 200);
    await page.close();
  });

  // ---- Keyboard and screen readers -----------------------------------------

  test('keyboard: Tab types a tab; Escape, then Tab, leaves the editor for "save image"', async () => {
    const page = await openPage();
    const before = await sourceText(page);
    await page.click('#source');
    await page.keyboard.press('Tab');
    const typed = await sourceText(page);
    assert.ok(typed.includes('\t'));
    assert.equal(typed.replace('\t', ''), before);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'download');
    const expected = runProgram(Buffer.from(before), 'prog.asm');
    assert.deepEqual((await download(page, '#download')).bytes, expected.image);
    // Ctrl+M makes Tab move on without Escape.
    await page.click('#source');
    await pressWithControl(page, 'KeyM');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'download');
    assert.equal(await sourceText(page), before);
    // A menu: Enter opens it, Tab reaches a program, Enter opens that and
    // gives the focus back to the menu's button.
    await page.focus('#examples summary');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#filename', (element) => element.value), 'timer.asm');
    assert.equal(await page.evaluate(() => document.activeElement.parentElement.id), 'examples');
    await page.close();
  });

  test('every control takes the focus from the keyboard and shows a focus ring', async () => {
    const page = await openPage();
    await typeSource(page, 'XYZ\nJNCB\n');
    await page.focus('#lang');  // the first control
    const visited = [];
    for (let step = 0; step < 40; ++step) {
      if (step > 0) {
        await page.keyboard.press('Tab');
      }
      const focused = await page.evaluate(() => {
        const element = document.activeElement;
        // The ring of a control drawn by another element: the editor's frame,
        // the label that stands for the file input.
        const ringed = element.id === 'source' ? element.closest('.editor')
          : element.id === 'open' ? element.closest('label') : element;
        const style = getComputedStyle(ringed);
        return {
          id: element.id || element.textContent.trim().slice(0, 20),
          left: element === document.body,
          ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
        };
      });
      if (focused.left) {
        break;
      }
      visited.push(focused);
      if (focused.id === 'source') {
        await page.keyboard.press('Escape');
      }
    }
    const ids = visited.map(({ id }) => id);
    for (const id of ['lang', 'filename', 'open', 'save', 'share', 'assemble', 'source', 'listing']) {
      assert.ok(ids.includes(id), `${id} is not reached: ${ids.join(', ')}`);
    }
    assert.deepEqual(visited.filter(({ ring }) => !ring).map(({ id }) => id), []);
    await page.close();
  });

  test('axe-core finds no serious or critical violation, in either language, with errors, warnings or none', async () => {
    const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    const page = await openPage(pageUrl, { bypassCsp: true });
    await page.addScriptTag({ content: axeSource });
    // [state, source, whether the front panel runs it]
    const states = [
      ['success', readFileSync(join(examplesDir, 'timer.asm'), 'latin1'), false],
      ['running', readFileSync(join(examplesDir, 'timer.asm'), 'latin1'), true],
      ['warnings', 'MOVA 0001\nJNCB\n', false],
      ['errors', 'XYZ\nJNCB\nMOVA 2\n', false],
      ['checks', '; check "lit": after 1 out=0001\nOUT 0001\n; check "dark": never halts\n; check "typo": shows 2\n', false],
    ];
    const found = [];
    for (const language of ['ja', 'en']) {
      if (language === 'en') {
        await page.click('#lang');
      }
      for (const [state, text, run] of states) {
        await pasteSource(page, text);
        if (run) {
          await page.select('#run-speed', '100');
          await page.click('#run-toggle');
        }
        const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
          .filter((violation) => ['serious', 'critical'].includes(violation.impact))
          .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`));
        found.push(...violations.map((violation) => `${language}/${state}: ${violation}`));
      }
    }
    assert.deepEqual(found, []);
    await page.close();
  });

  test('in English no label stays Japanese; the listing and the messages keep lang=ja', async () => {
    const page = await openPage();
    await typeSource(page, 'XYZ\nJNCB\n');
    await page.click('#lang');
    await page.click('#examples summary');
    await page.click('#recent summary');
    const japanese = await page.evaluate(() => {
      const kana = /[\u3000-\u30ff\u4e00-\u9fff\uff01-\uff60]/;
      const outside = (element) => !element.closest('[lang="ja"]');
      const found = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (kana.test(node.data) && outside(node.parentElement) && !node.parentElement.closest('script')) {
          found.push(node.data.trim());
        }
      }
      for (const element of document.querySelectorAll('[aria-label], [title]')) {
        for (const value of [element.getAttribute('aria-label'), element.getAttribute('title')]) {
          if (value && kana.test(value) && outside(element)) {
            found.push(value);
          }
        }
      }
      return [...found, ...(kana.test(document.title) ? [document.title] : [])];
    });
    assert.deepEqual(japanese, []);
    assert.equal(await page.$eval('#listing', (element) => element.lang), 'ja');
    assert.equal(await page.$$eval('#problems [lang="ja"]', (messages) => messages.length), 2);
    await page.close();
  });

  test('the lamps have a table that a screen reader reads: each slot\'s code and statement', async () => {
    const page = await openPage();
    await typeSource(page, 'MOVA 0011\nXYZ\n');
    const rows = await page.$$eval('#image-table tbody tr', (trs) =>
      trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
    assert.equal(rows.length, 16);
    assert.deepEqual(rows[0], ['0', '00110011 (33)', 'MOVA0011']);
    assert.match(rows[1][2], /^エラー：/);
    assert.deepEqual(rows[2], ['2', '00000000 (00)', 'NOP']);
    await page.close();
  });

  test('on a phone (390 px): no horizontal scroll, a readable status, the results right after the editor', async () => {
    const page = await openPage(pageUrl, { width: 390 });
    await typeSource(page, 'MOVA 0001\nJNCB\nXYZ\n');
    await chooseExample(page, 1);  // the typed program goes to the recent list
    await page.click('#recent summary');
    await page.waitForSelector('#recent-list .open-recent');
    const layout = await page.evaluate(() => {
      const box = (id) => {
        const { top, bottom, width, height } = document.getElementById(id).getBoundingClientRect();
        return { top, bottom, width, height };
      };
      return {
        scrollWidth: document.documentElement.scrollWidth,
        status: box('status'),
        editorBottom: box('editor').bottom,
        resultsTop: document.querySelector('.result-panel').getBoundingClientRect().top,
        // Of what is not inside a box that scrolls or clips (the listing, the editor).
        widest: Math.max(...[...document.querySelectorAll('body *')]
          .filter((element) => element.checkVisibility() && (() => {
            for (let parent = element.parentElement; parent; parent = parent.parentElement) {
              if (getComputedStyle(parent).overflowX !== 'visible') {
                return false;
              }
            }
            return true;
          })())
          .map((element) => element.getBoundingClientRect().right)),
      };
    });
    assert.ok(layout.scrollWidth <= 390 && layout.widest <= 390, JSON.stringify(layout));
    assert.ok(layout.status.width > 300 && layout.status.height < 120, JSON.stringify(layout.status));
    assert.ok(layout.resultsTop - layout.editorBottom < 300, JSON.stringify(layout));
    await page.screenshot({ path: join(webDir, 'rezaro-phone.png'), fullPage: true });
    await page.close();
  });

  test('the status, the messages and the gutter hovers in English, with the program\'s Japanese beside them', async () => {
    // [source line, the English hover of its line]
    const cases = [
      ['MOVA あ0001', 'Error: a double-byte character is present'],
      ['MOVA 0001 0001', 'Error: invalid instruction'],
      ['XYZ', 'Error: undefined mnemonic'],
      ['MOVA', 'Error: this instruction needs an immediate address'],
      ['NOP 0001', 'Error: the NOP instruction takes no immediate address'],
      ['ADDA 2222', 'Error: the immediate address is not four binary digits'],
      ['JNCB', 'Warning: non-regular instruction (non-regular operand)'],
      ['INA 0101', 'Warning: non-regular instruction (non-regular immediate address)'],
      ...Array(8).fill(['OUT 0001', '']),
      ['OUT 0001', 'Error: a seventeenth statement exists (slot 16)'],
    ];
    const bytes = sjis(cases.map(([line]) => `${line}\r\n`).join(''));
    const run = api.assemble(bytes, 'all.asm');
    const page = await openPage();
    await page.click('#lang');
    await dropFile(page, bytes, 'all.asm');
    await page.waitForFunction(() => document.getElementById('filename').value === 'all.asm');
    const titles = await page.$$eval('.line-numbers [data-line]', (rows) => rows.map((row) => row.title));
    cases.forEach(([, english], index) => {
      const diagnostic = index < 16 ? run.slots[index].diagnostics[0] : run.extraStatement.diagnostic;
      const japanese = diagnostic && `${diagnostic.kind === 'error' ? 'エラー' : '警告'}：${diagnostic.ja}`;
      assert.equal(titles[index], english === '' ? '' : `${english}\n${japanese}`, `line ${index + 1}`);
    });
    const messages = await page.$$eval('#problems li > span', (spans) =>
      spans.map((span) => [...span.children].map((part) => `${part.lang || '-'}:${part.textContent}`)));
    assert.deepEqual(messages[2], ['-:Error: undefined mnemonic', 'ja:エラー：未定義のニーモニック']);
    assert.equal(messages.length, 9);
    assert.deepEqual(await page.$$eval('#status .summary > span', (spans) => spans.map((span) => span.textContent)),
      ['7 errors (2 warnings)', '7個のエラー（2個の警告）']);
    await page.close();
  });

  test('a run that ends with the usage text: its error line as the status, with the English beside it', async () => {
    const page = await openPage();
    await page.click('#lang');
    // [file name, the English the status gives]
    const cases = [
      ['', 'Error: the source file  cannot be opened.'],
      ['prog', 'Error: the output file name cannot be set automatically.'],
      ['/', 'Error: the source file / cannot be opened.'],
    ];
    for (const [name, english] of cases) {
      await page.$eval('#filename', (element, value) => {
        element.value = value;
        element.dispatchEvent(new Event('input'));
      }, name);
      const printed = decode(api.assemble(sjis('NOP\n'), name).console).split('\r\n').find((line) => line.includes('エラー：'));
      assert.deepEqual(await page.$$eval('#status .summary > span', (spans) => spans.map((span) => span.textContent)),
        [english, printed], JSON.stringify(name));
    }
    await page.close();
  });

  // ---- The front panel -------------------------------------------------------

  test('the page printed no error on its console', () => {
    assert.deepEqual(problems, []);
  });
});
