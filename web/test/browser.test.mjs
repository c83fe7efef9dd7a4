// rezaro.html opened from disk in headless Chromium: driven through its
// controls and compared with the command-line program.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { examplesDir, launchBrowser, loadApi, pageUrl, runProgram, webDir } from './support.mjs';

const api = loadApi();
const sjis = (text) => Buffer.from(api.encodeShiftJis(text, false).bytes);
const decode = (bytes) => new TextDecoder('shift_jis').decode(bytes);
const toBase64Url = (bytes) => Buffer.from(bytes).toString('base64url');

const scratch = mkdtempSync(join(tmpdir(), 'rezaro-browser-'));
let browser;
const problems = [];  // console errors, page errors and failed requests of every page

before(async () => {
  browser = await launchBrowser(puppeteer, join(scratch, 'profile'));
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A page of its own, downloading into a folder of its own; what earlier pages
// autosaved is forgotten unless `keepStorage`. `context`: a browser context
// (storage of its own) to open the page in.
async function openPage(url = pageUrl, { keepStorage = false, context = browser, width = 1280 } = {}) {
  const page = await context.newPage();
  if (!keepStorage) {
    await page.evaluateOnNewDocument(() => localStorage.clear());
  }
  await page.setViewport({ width, height: 1000 });
  page.on('console', (message) => {
    if (['error', 'warn'].includes(message.type())) {
      problems.push(`${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  const downloads = mkdtempSync(join(scratch, 'downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  await page.goto(url, { waitUntil: 'load' });
  page.downloads = downloads;
  page.downloadEvents = session;
  return page;
}

// Clicks `selector` and returns the one file it downloads: its name and bytes.
// Chromium may show the file under its final name before its bytes are in, so
// the file is read only once Chromium reports the download complete.
async function download(page, selector) {
  for (const name of readdirSync(page.downloads)) {
    rmSync(join(page.downloads, name));
  }
  const events = page.downloadEvents;
  let onProgress;
  let timer;
  const finished = new Promise((resolve, reject) => {
    onProgress = (event) => {
      if (event.state === 'completed') {
        resolve();
      } else if (event.state === 'canceled') {
        reject(new Error(`${selector}: the download was cancelled`));
      }
    };
    timer = setTimeout(() => reject(new Error(`${selector} downloaded nothing`)), 10000);
    events.on('Browser.downloadProgress', onProgress);
  });
  try {
    await page.click(selector);
    await finished;
  } finally {
    clearTimeout(timer);
    events.off('Browser.downloadProgress', onProgress);
  }
  const names = readdirSync(page.downloads);
  assert.equal(names.length, 1, `${selector} left ${names.join(', ')}`);
  return { name: names[0], bytes: readFileSync(join(page.downloads, names[0])) };
}

async function chooseExample(page, index) {
  await page.click('#examples summary');
  await page.click(`#example-list [data-example="${index}"]`);
}

// Replaces the editor's text by typing it, then assembles with Ctrl+Enter.
async function typeSource(page, text) {
  await page.click('#source');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
}

// Each line number's mark: 'error', 'warning' or ''.
const gutterKinds = (page) => page.$$eval('#gutter .rows > div', (lines) =>
  lines.map((line) => ['error', 'warning'].find((kind) => line.classList.contains(kind)) || ''));
const listingText = (page) => page.$eval('#listing', (element) => element.textContent);
const statusText = (page) => page.$eval('#status', (element) => element.textContent);
const downloadDisabled = (page) => page.$eval('#download', (element) => element.disabled);

// The page's listing and image against the program's for the same bytes and name.
async function assertMatchesProgram(page, sourceBytes, sourceName) {
  const expected = runProgram(sourceBytes, sjis(sourceName));
  assert.equal(await listingText(page), decode(expected.console));
  assert.equal(await page.$eval('#status .code', (element) => element.textContent.split(' ').pop()),
    String(expected.status));
  assert.equal(await downloadDisabled(page), expected.image === null);
  if (expected.image !== null) {
    const file = await download(page, '#download');
    assert.deepEqual(file.bytes, expected.image);
    return file;
  }
  return null;
}

describe('rezaro.html from file://', { concurrency: false }, () => {
  test('is one small file that allows no network request', () => {
    const html = readFileSync(join(webDir, 'rezaro.html'), 'utf8');
    assert.ok(html.length <= 200 * 1024, `${html.length} bytes`);
    const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
    assert.ok(policy, 'a Content-Security-Policy meta tag');
    assert.match(policy[1], /default-src 'none'/);
    assert.doesNotMatch(policy[1], /'unsafe-inline'|'unsafe-eval'|https?:|\*/);
    assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+href=/);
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
    const titles = await page.$$eval('#gutter .rows > div', (lines) => lines.map((line) => line.title));
    assert.match(titles[3], /^エラー：/);
    assert.match(titles[5], /^警告：/);
    const problems = await page.$$eval('#problems li', (items) => items.map((item) => item.className));
    assert.deepEqual(problems, ['error', 'warning']);
    assert.equal(await downloadDisabled(page), true);
    assert.match(await statusText(page), /1個のエラー（1個の警告）/);
    await assertMatchesProgram(page, Buffer.from('MOVA 0001\r\n; a comment\r\n\r\nFOO 0011\r\nOUT 0001\r\nJNCB\r\n'), 'prog.asm');

    // Fixed by typing, assembled without Ctrl+Enter.
    await page.click('#source');
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    for (let line = 0; line < 3; ++line) {
      await page.keyboard.press('ArrowDown');
    }
    await page.keyboard.press('Home');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Delete');
    await page.keyboard.type('OUT');
    await page.waitForFunction(() => !document.getElementById('download').disabled, { timeout: 3000 });
    assert.deepEqual(await gutterKinds(page), ['', '', '', '', '', 'warning', '']);
    await assertMatchesProgram(page, Buffer.from('MOVA 0001\r\n; a comment\r\n\r\nOUT 0011\r\nOUT 0001\r\nJNCB\r\n'), 'prog.asm');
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
    const source = await page.$eval('#source', (element) => element.value);
    assert.ok(source.includes('; 日本語のコメント'), source);
    const file = await assertMatchesProgram(page, bytes, 'タイマー.asm');
    assert.equal(file.name, 'タイマー.zir');
    assert.deepEqual((await download(page, '#save')).bytes, bytes);

    // The same file dropped on a page that shows another program.
    await chooseExample(page, 0);
    await page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(content)], 'dropped.asm'));
      document.getElementById('source').dispatchEvent(
        new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [...bytes]);
    await page.waitForFunction(() => document.getElementById('filename').value === 'dropped.asm');
    await assertMatchesProgram(page, bytes, 'dropped.asm');
    assert.deepEqual((await download(page, '#save')).bytes, bytes);
    await page.close();
  });

  test('typed text is saved and assembled as Shift_JIS in the document\'s line ends; characters it lacks are marked', async () => {
    const page = await openPage();  // the first example, whose lines end in LF
    await typeSource(page, '; ソース ☃\nMOVA あ0001\n');
    assert.equal(await page.$eval('#backdrop mark.unencodable', (element) => element.textContent), '☃');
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
    const source = await page.$eval('#source', (element) => element.value);
    await page.close();

    const shared = await openPage(link);
    assert.equal(await shared.$eval('#source', (element) => element.value), source);
    assert.equal(await shared.$eval('#filename', (element) => element.value), 'テスト.asm');
    assert.equal(await listingText(shared), listing);
    assert.equal(await shared.$eval('#beep', (element) => element.textContent), 'オフ');
    await shared.close();

    const reopened = await openPage(pageUrl, { keepStorage: true });
    assert.equal(await reopened.$eval('#source', (element) => element.value), source);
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
    await page.hover('#gutter .rows > div.error');
    await page.screenshot({ path: join(webDir, 'rezaro-page.png'), fullPage: true });
    assert.ok(existsSync(join(webDir, 'rezaro-page.png')));
    await page.close();
  });

  test('the page printed no error on its console', () => {
    assert.deepEqual(problems, []);
  });
});
