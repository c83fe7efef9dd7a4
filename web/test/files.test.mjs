// rezaro.html opened from disk in headless Chromium: work that is never lost
// (reloads, links, tabs, a full storage) and files as they are (UTF-8, control
// marks, binary, large and hostile ones). Apart from browser.test.mjs so that
// the two run side by side, each with a browser of its own.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  assertMatchesProgram, chooseExample, decode, download, dropFile, goToLine, gutterKinds, noticeOf, pageSession,
  pasteSource, pressWithControl, sjis, sourceText, toBase64Url, typeSource,
} from './page_session.mjs';
import { examplesDir, loadApi, pageUrl } from './support.mjs';

const api = loadApi();
const session = pageSession('files');
const { openPage, problems } = session;

describe('rezaro.html from file://: work kept, files as they are', { concurrency: false }, () => {
  const edit = 'MOVA 0101 ; my edit\n';

  // ---- Work is never lost ------------------------------------------------

  describe('an edit survives', () => {
    const linkTo = (text, name) =>
      `${pageUrl}#src=${toBase64Url(sjis(text))}&name=${encodeURIComponent(name)}`;

    // Opens the recent program named `name` and returns the editor's text.
    async function restoreRecent(page, name) {
      await page.click('#recent summary');
      // The list is drawn when the menu's toggle event comes.
      await page.waitForFunction((wanted) => [...document.querySelectorAll('#recent-list strong')]
        .some((entry) => entry.textContent === wanted), { timeout: 3000 }, name).catch(() => {});
      const entries = await page.$$('#recent-list .open-recent');
      for (const entry of entries) {
        if (await entry.$eval('strong', (element) => element.textContent) === name) {
          await entry.click();
          return sourceText(page);
        }
      }
      throw new Error(`${name} is not among the recent programs`);
    }

    // Each case acts in a browser context of its own (its own storage) and
    // returns [page, text] pairs: what each page's editor shows after a reload.
    const cases = [
      ['a reload after opening a share link', async (open) => {
        const page = await open(linkTo('OUT 0001\n', 'link.asm'));
        assert.equal(await page.evaluate(() => location.hash), '');
        await typeSource(page, edit);
        return [[page, edit]];
      }],
      ['back and forward between two links', async (open) => {
        const page = await open(pageUrl);
        await page.goto(linkTo('OUT 0001\n', 'one.asm'));
        await typeSource(page, edit);
        await page.goto(linkTo('OUT 0010\n', 'two.asm'));
        assert.equal(await sourceText(page), 'OUT 0010\n');
        await typeSource(page, 'OUT 1111 ; second edit\n');
        await page.goBack();
        await page.goForward();
        await page.goBack();
        assert.equal(await sourceText(page), 'OUT 1111 ; second edit\n');
        assert.equal(await restoreRecent(page, 'one.asm'), edit);
        return [[page, edit]];
      }],
      ['a second tab', async (open) => {
        const first = await open(pageUrl);
        await typeSource(first, 'OUT 0001 ; first tab\n');
        const second = await open(pageUrl);
        assert.equal(await sourceText(second), 'OUT 0001 ; first tab\n');
        await typeSource(second, 'OUT 0010 ; second tab\n');
        await first.bringToFront();
        await typeSource(first, 'OUT 0011 ; first tab again\n');
        return [[first, 'OUT 0011 ; first tab again\n'], [second, 'OUT 0010 ; second tab\n']];
      }],
      ['choosing an example', async (open) => {
        const page = await open(pageUrl);
        await typeSource(page, edit);
        await page.focus('#examples summary');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        assert.equal(await sourceText(page), edit);
        await chooseExample(page, 1);
        assert.equal(await page.$eval('#filename', (element) => element.value), 'timer.asm');
        await pressWithControl(page, 'KeyZ');
        assert.equal(await sourceText(page), edit);
        assert.equal(await page.$eval('#filename', (element) => element.value), 'prog.asm');
        assert.equal(await restoreRecent(page, 'timer.asm'),
          decode(readFileSync(join(examplesDir, 'timer.asm'))));
        await pressWithControl(page, 'KeyZ');
        return [[page, edit]];
      }],
      ['a failed save when storage is full', async (open) => {
        const page = await open(pageUrl);
        await page.evaluate(() => {
          for (let size = 1 << 20, index = 0; size >= 16; ++index) {
            try {
              localStorage.setItem(`filler${index}`, 'x'.repeat(size));
            } catch {
              size /= 2;
            }
          }
        });
        await pasteSource(page, `${edit}; ${'a long line '.repeat(200)}\n`);
        assert.equal((await noticeOf(page, 'storage')).kind, 'error');
        await page.evaluate(() => Object.keys(localStorage)
          .filter((key) => key.startsWith('filler')).forEach((key) => localStorage.removeItem(key)));
        await page.keyboard.type('; saved\n');
        assert.equal(await noticeOf(page, 'storage'), null);
        return [[page, `${edit}; ${'a long line '.repeat(200)}\n; saved\n`]];
      }],
    ];
    for (const [name, act] of cases) {
      test(name, async () => {
        const context = await session.browser.createBrowserContext();
        try {
          const checks = await act((url) => openPage(url, { context, keepStorage: true }));
          for (const [page, expected] of checks) {
            await page.reload({ waitUntil: 'load' });
            assert.equal(await sourceText(page), expected);
          }
        } finally {
          await context.close();
        }
      });
    }
  });

  // ---- Files as they are ---------------------------------------------------

  const utf8Files = [
    ['with a byte order mark and CR LF', 'bom.asm', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]),
      Buffer.from('; 日本語のコメント\r\nMOVA 0011 ; Ａに３\r\nOUT 0101\r\n')]), true],
    ['without a mark, with LF', 'plain.asm', Buffer.from('; タイマー\nMOVA 0011\nOUT 0101\n'), false],
  ];
  for (const [what, name, bytes, crlf] of utf8Files) {
    test(`a UTF-8 file ${what}: said; kept byte for byte, edited line by line, or converted`, async () => {
      const page = await openPage();
      await dropFile(page, bytes, name);
      await page.waitForFunction((fileName) => document.getElementById('filename').value === fileName, {}, name);
      assert.equal((await noticeOf(page, 'encoding')).kind, 'warning');
      const text = bytes.toString('utf8').replace(/^\ufeff/, '').replace(/\r\n/g, '\n');
      assert.equal(await sourceText(page), text);
      await assertMatchesProgram(page, bytes, name);
      assert.deepEqual((await download(page, '#save')).bytes, bytes);

      // One line changed: every other byte stays, the mark and line ends too.
      await goToLine(page, 3);
      await page.keyboard.press('End');
      await page.keyboard.press('Backspace');
      await page.keyboard.type('0');
      const edited = Buffer.from(bytes.toString('latin1').replace('OUT 0101', 'OUT 0100'), 'latin1');
      assert.deepEqual((await download(page, '#save')).bytes, edited);

      await page.click('#notices [data-notice="encoding"] [data-action="convert"]');
      const converted = Buffer.from(api.encodeShiftJis(text.replace('OUT 0101', 'OUT 0100'), crlf).bytes);
      assert.deepEqual((await download(page, '#save')).bytes, converted);
      await assertMatchesProgram(page, converted, name);
      assert.equal(await noticeOf(page, 'encoding'), null);
      await page.close();
    });
  }

  test('a lone CR and Ctrl-Z are shown as marks: what is shown is what is assembled', async () => {
    const bytes = Buffer.from('MO\rVA 0001\r\nOUT 1111\x1aJMP 0000\r\nXYZ\r\n', 'latin1');
    const page = await openPage();
    await dropFile(page, bytes, 'marks.asm');
    await page.waitForFunction(() => document.getElementById('filename').value === 'marks.asm');
    assert.equal(await sourceText(page), 'MO\u21b5VA 0001\nOUT 1111\u220eJMP 0000\nXYZ\n');
    assert.deepEqual(await page.$$eval('#source mark.control', (marks) => marks.map((mark) => mark.textContent)),
      ['\u21b5', '\u220e']);
    assert.deepEqual(await page.$$eval('#source span.unread', (parts) => parts.map((part) => part.textContent)),
      ['JMP 0000', 'XYZ']);
    assert.equal(await page.$eval('#control-marks', (element) => element.hidden), false);
    // The statement behind Ctrl-Z is never read, so it draws no error.
    await assertMatchesProgram(page, bytes, 'marks.asm');
    assert.deepEqual(await gutterKinds(page), ['', '', '', '']);
    assert.deepEqual((await download(page, '#save')).bytes, bytes);
    await page.close();
  });

  test('a binary file is refused; a large one asks first, also when it was saved; a link too long is refused', async () => {
    const context = await session.browser.createBrowserContext();
    const page = await openPage(pageUrl, { context, keepStorage: true });
    const before = await sourceText(page);
    await dropFile(page, Buffer.from('MOVA 0001\r\n\0\0\x03\x04PK'), 'archive.zip');
    await page.waitForSelector('#notices [data-notice="incoming"]');
    assert.match((await noticeOf(page, 'incoming')).text, /archive\.zip/);
    assert.equal(await sourceText(page), before);

    const line = 'MOVA 0001 ; a comment that makes the file long enough to need asking first\n';
    const large = line.repeat(Math.ceil(1.6 * 1048576 / line.length));
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'large.asm'));
      document.getElementById('source').dispatchEvent(
        new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, large);
    await page.waitForFunction(() => document.querySelector('#notices [data-action="openAnyway"]'));
    assert.equal(await sourceText(page), before);
    await page.click('#notices [data-action="openAnyway"]');
    await page.waitForFunction(() => document.getElementById('filename').value === 'large.asm');
    assert.equal((await sourceText(page)).length, large.length);

    await page.click('#share');
    assert.equal((await noticeOf(page, 'share')).kind, 'error');
    assert.equal(await page.$eval('#share-link', (element) => element.hidden), true);

    // Saved, it waits in the recent list when the page opens again.
    await page.reload({ waitUntil: 'load' });
    assert.match((await noticeOf(page, 'incoming')).text, /large\.asm/);
    assert.equal(await page.$eval('#filename', (element) => element.value), 'prog.asm');
    await page.click('#notices [data-action="openAnyway"]');
    assert.equal((await sourceText(page)).length, large.length);
    await context.close();
  });

  test('a hostile or broken share link: its name refused, its error shown, the text kept', async () => {
    const bytes = toBase64Url(sjis('OUT 0001\n'));
    // [the link's fields, the file name then, "save source" offers, the notice]
    const links = [
      [`src=${bytes}&name=a%00b.asm`, 'prog.asm', 'prog.asm', 'name'],
      [`src=${bytes}&name=..%2F..%2Frun.asm`, 'prog.asm', 'prog.asm', 'name'],
      [`src=${bytes}&name=C%3A%5Crun.asm`, 'prog.asm', 'prog.asm', 'name'],
      [`src=${bytes}&name=%E2%80%AE.asm%0A`, 'prog.asm', 'prog.asm', 'name'],
      [`src=${bytes}&name=run.bat`, 'run.bat', 'run.asm', null],
      [`src=${bytes}&name=%E0%A4%A`, null, null, 'incoming'],
      ['src=not*base64', null, null, 'incoming'],
    ];
    for (const [fields, name, saved, notice] of links) {
      const page = await openPage();
      await typeSource(page, edit);
      await page.goto(`${pageUrl}#${fields}`);
      assert.equal(await page.evaluate(() => location.hash), '', fields);
      if (name === null) {
        assert.equal(await sourceText(page), edit, fields);
      } else {
        assert.equal(await page.$eval('#filename', (element) => element.value), name, fields);
        assert.equal((await download(page, '#save')).name, saved, fields);
      }
      assert.equal(notice === null ? null : (await noticeOf(page, notice)).kind,
        notice === null ? null : notice === 'name' ? 'warning' : 'error', fields);
      await page.close();
    }
  });

  test('the page printed no error on its console', () => {
    assert.deepEqual(problems, []);
  });
});
