// rezaro.html keeping what the user wrote and saying what it shows: no
// program dropped without a choice, both languages apart, printing, shared
// programs between copies of the page, and the front panel's words in view.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { launchBrowser, loadApi, pageUrl, webDir } from './support.mjs';

const api = loadApi();
const scratch = mkdtempSync(join(tmpdir(), 'rezaro-keeping-'));
let browser;
const problems = [];

before(async () => {
  browser = await launchBrowser(puppeteer, join(scratch, 'profile'));
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
  assert.deepEqual(problems, []);
});

// A page in a browser context of its own (storage of its own), downloading
// into a folder of its own.
async function openPage(url = pageUrl, { context, width = 1280, bypassCsp = false } = {}) {
  const own = context || await browser.createBrowserContext();
  const page = await own.newPage();
  await page.setBypassCSP(bypassCsp);
  await page.setViewport({ width, height: 900 });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.downloads = mkdtempSync(join(scratch, 'downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: page.downloads, eventsEnabled: true, browserContextId: own.id });
  page.downloadEvents = session;
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Clicks `selector` and returns the one file it downloads.
async function download(page, selector) {
  for (const name of readdirSync(page.downloads)) {
    rmSync(join(page.downloads, name));
  }
  let onProgress;
  const finished = new Promise((resolve, reject) => {
    onProgress = (event) => (event.state === 'completed' ? resolve() : event.state === 'canceled' ? reject(new Error('cancelled')) : null);
    page.downloadEvents.on('Browser.downloadProgress', onProgress);
    setTimeout(() => reject(new Error(`${selector} downloaded nothing`)), 10000);
  });
  await page.click(selector);
  await finished.finally(() => page.downloadEvents.off('Browser.downloadProgress', onProgress));
  const [name] = readdirSync(page.downloads);
  return { name, bytes: readFileSync(join(page.downloads, name)) };
}

async function typeSource(page, text) {
  await page.click('#source');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.sendCharacter(text);  // one input, as a paste
}

const sourceText = (page) => page.evaluate(() => window.rezaroPage.source());
const noticeOf = (page, key) => page.$eval(`#notices [data-notice="${key}"]`, (element) => ({
  kind: element.className.replace('notice ', ''),
  actions: [...element.querySelectorAll('button')].map((button) => button.dataset.action),
})).catch(() => null);

// Every document kept in the page's storage: its name and text.
const storedTexts = (page) => page.evaluate(() => Object.keys(localStorage)
  .filter((key) => key.startsWith('rezaro.document.'))
  .map((key) => JSON.parse(localStorage.getItem(key)))
  .map(({ name, bytes }) => `${name}:${atob(bytes.replace(/-/g, '+').replace(/_/g, '/'))}`).sort());

// Opens programs as links do, each replacing the one before.
async function openPrograms(page, programs) {
  for (const [name, text] of programs) {
    await page.evaluate((hash) => { location.hash = hash; }, `#src=${Buffer.from(text).toString('base64url')}&name=${encodeURIComponent(name)}`);
    await page.waitForFunction((wanted) => window.rezaroPage.source() === wanted, {}, text);
  }
}

// Fills localStorage with filler until less than `left` characters fit.
const fillStorage = (page, left) => page.evaluate((room) => {
  for (let size = 1 << 20, index = 0; size >= room; ++index) {
    try {
      localStorage.setItem(`filler${index}`, 'x'.repeat(size));
    } catch {
      size = Math.floor(size / 2);
    }
  }
}, left);

const programsOf = (count, tag) => Array.from({ length: count }, (_, index) =>
  [`p${index % 7}.asm`, `; ${tag} ${index}\nMOVA ${(index % 16).toString(2).padStart(4, '0')}\nOUT 0001\n`]);
const expectedTexts = (programs) => programs.map(([name, text]) => `${name}:${text}`);

describe('nothing is dropped without the user', () => {
  // [case, act(page) -> { page, kept: [name:text, ...] }]: every program the
  // case opened or typed is still stored, with its text.
  const cases = [
    ['100 documents', async (page) => {
      const programs = programsOf(100, 'hundred');
      await openPrograms(page, programs);
      await page.click('#recent summary');
      await page.waitForSelector('#recent-list .recent-entry');
      assert.equal((await page.$$('#recent-list .recent-entry')).length, 100);  // 99 and the first example
      return { page, kept: expectedTexts(programs) };
    }],
    ['storage near full, then full', async (page) => {
      const programs = programsOf(5, 'near');
      await openPrograms(page, programs);
      // Another tab of the page takes the room.
      const other = await page.browserContext().newPage();
      await other.goto(pageUrl, { waitUntil: 'load' });
      await fillStorage(other, 200000);
      await page.bringToFront();
      // Said once the page sees the other tab's writes, before any typing here.
      // The other tab stays open until then: closed at once, on a busy
      // machine, its last writes could be lost before they reach this page.
      await page.waitForSelector('#notices [data-notice="storage"]');
      await other.close();
      assert.deepEqual(await noticeOf(page, 'storage'), { kind: 'warning', actions: ['chooseRemove', 'exportAll', 'close'] });
      await fillStorage(page, 16);
      await typeSource(page, `; full now ${'x'.repeat(4000)}\n`);
      assert.equal((await noticeOf(page, 'storage')).kind, 'error');
      await page.click('#notices [data-action="chooseRemove"]');
      await page.waitForSelector('#recent-list .remove-recent');
      assert.equal(await page.$eval('#recent', (menu) => menu.open), true);
      const offered = await page.$$eval('#recent-list .open-recent .facts', (spans) => spans.map((span) => span.textContent));
      assert.ok(offered.every((text) => /\d+ バイト/.test(text)), offered.join('\n'));
      return { page, kept: expectedTexts(programs.slice(0, -1)) };
    }],
    ['export, then import into a fresh profile, twice', async (page) => {
      const programs = programsOf(12, 'exported');
      await openPrograms(page, programs);
      await page.click('#keeping summary');
      const exported = await download(page, '#export-all');
      assert.match(exported.name, /^rezaro-programs-.*\.json$/);
      const file = join(scratch, 'all.json');
      writeFileSync(file, exported.bytes);
      const fresh = await openPage();
      // The same name with another text is kept beside the imported one.
      await openPrograms(fresh, [['p0.asm', '; here already\n']]);
      for (const round of [1, 2]) {
        await fresh.click('#keeping summary');
        await (await fresh.$('#import-all')).uploadFile(file);
        await fresh.waitForSelector('#notices [data-notice="import"]');
        const said = await fresh.$eval('#notices [data-notice="import"] span', (element) => element.textContent);
        // The first example is in both profiles already.
        assert.match(said, round === 1 ? /^12 個.*\(1 個は同じもの/ : /^0 個.*\(13 個は同じもの/);
        await fresh.click('#notices [data-notice="import"] [data-action="close"]');
      }
      await page.close();
      return { page: fresh, kept: [...expectedTexts(programs), 'p0.asm:; here already\n'] };
    }],
  ];
  for (const [name, act] of cases) {
    test(name, async () => {
      const { page, kept } = await act(await openPage());
      const stored = await storedTexts(page);
      assert.deepEqual(kept.filter((text) => !stored.includes(text)), []);
      await page.browserContext().close();
    });
  }

  test('an entry can be pinned and renamed; two versions of a program say what tells them apart', async () => {
    const page = await openPage();
    await openPrograms(page, [['twin.asm', 'MOVA 0001\nOUT 0001\n'], ['twin.asm', 'MOVA 0001\nOUT 0011\n'], ['other.asm', 'NOP\n']]);
    await page.click('#recent summary');
    await page.waitForSelector('#recent-list .recent-entry');
    const entries = () => page.$$eval('#recent-list .recent-entry', (rows) => rows.map((row) =>
      [row.querySelector('strong').textContent, row.querySelector('.open-recent .apart').textContent]));
    const [first, second] = (await entries()).filter(([name]) => name === 'twin.asm');
    assert.deepEqual([first[1], second[1]], ['2 行目が違う: OUT 0011', '2 行目が違う: OUT 0001']);
    // The last entry pinned goes to the top; renamed, it keeps its text.
    const rows = await page.$$('#recent-list .recent-entry');
    await (await rows[rows.length - 1].$('.pin-recent')).click();
    await page.waitForFunction(() => document.querySelector('#recent-list .pin-recent').getAttribute('aria-pressed') === 'true');
    await page.click('#recent-list .recent-entry .rename-entry');
    await page.keyboard.type('kept');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#recent-list strong').textContent.endsWith('kept'));
    await page.reload({ waitUntil: 'load' });
    await page.click('#recent summary');
    await page.waitForSelector('#recent-list .recent-entry');
    assert.equal(await page.$eval('#recent-list .pin-recent', (button) => button.getAttribute('aria-pressed')), 'true');
    await page.click('#recent-list .open-recent');
    assert.match(await page.$eval('#filename', (element) => element.value), /kept$/);
    await page.browserContext().close();
  });
});

test('English first and the Japanese original apart, in the status, the messages and the lamp grid', async () => {
  const page = await openPage();
  await typeSource(page, 'XYZ\nOUT 0001\n');
  await page.click('#lang');
  const parts = (selector) => page.$eval(selector, (element) => ({
    text: element.textContent,
    shown: element.innerText,
    japanese: [...element.querySelectorAll('[lang="ja"]')].map((part) => part.textContent),
  }));
  const message = api.assemble(Buffer.from('XYZ\nOUT 0001\n'), 'prog.asm').slots[0].diagnostics[0];
  const cases = [
    ['#status .summary', '1 error', '1個のエラー'],
    ['#problems li > span', `Error: ${message.en}`, `エラー：${message.ja}`],
    ['#bits .statement[data-slot="0"]', `Error: ${message.en}`, `エラー：${message.ja}`],
    ['#image-table tbody tr:first-child td:last-child', `Error: ${message.en}`, `エラー：${message.ja}`],
  ];
  for (const [selector, english, japanese] of cases) {
    const found = await parts(selector);
    assert.equal(found.text, `${english}\n${japanese}`, selector);
    assert.deepEqual(found.japanese, [japanese], selector);
    // A line of its own: laid out below the English.
    const [first, second] = await page.$eval(selector, (element) =>
      [element.firstChild, element.lastChild].map((part) => part.getBoundingClientRect().top));
    assert.ok(second > first, `${selector}: ${found.shown}`);
  }
  await page.click('#lang');
  assert.equal((await parts('#status .summary')).text, '1個のエラー');
  await page.browserContext().close();
});

test('printed: the numbered source, the checks, the whole listing and the image table, no controls; the listing saved', async () => {
  const page = await openPage();
  const source = `; check "lit": after 1 out=0001\n${Array.from({ length: 40 }, (_, index) => `OUT ${(index % 16).toString(2).padStart(4, '0')}`).join('\n')}\n`;
  await typeSource(page, source);
  await page.emulateMediaType('print');
  await page.waitForFunction(() => document.getElementById('print-source').textContent !== '');
  const printed = await page.evaluate(() => {
    const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== 'none';
    const listing = document.getElementById('listing');
    return {
      hidden: ['.toolbar', 'header', '.front-panel', '.editor', '#bits', '#save-listing'].filter((selector) => shown(selector)),
      shown: ['#print-source', '#listing', '#image-table', '#checks'].filter((selector) => shown(selector)),
      source: document.getElementById('print-source').textContent.split('\n'),
      listingCut: listing.scrollHeight > listing.clientHeight + 1,
      tableWidth: document.getElementById('image-table').getBoundingClientRect().width,
    };
  });
  assert.deepEqual(printed.hidden, []);
  assert.equal(printed.shown.length, 4, printed.shown.join());
  assert.equal(printed.source[0], ' 1  ; check "lit": after 1 out=0001');
  assert.equal(printed.source[41], '42  ');
  assert.equal(printed.listingCut, false);
  assert.ok(printed.tableWidth > 100);
  const pdf = await page.pdf({ format: 'A4' });
  assert.ok(pdf.length > 1000);
  await page.emulateMediaType('screen');
  const run = api.assemble(Buffer.from(source), 'prog.asm');
  const native = await download(page, '#save-listing');
  assert.deepEqual([native.name, native.bytes], ['prog-listing.txt', Buffer.from(run.console)]);
  await page.select('#listing-encoding', 'utf-8');
  const utf8 = await download(page, '#save-listing');
  assert.equal(utf8.bytes.toString('utf8'), new TextDecoder('shift_jis').decode(run.console));
  await page.browserContext().close();
});

describe('a shared program between two copies of the page', () => {
  const otherFolder = join(scratch, 'elsewhere', 'copy');
  mkdirSync(otherFolder, { recursive: true });
  copyFileSync(join(webDir, 'rezaro.html'), join(otherFolder, 'rezaro.html'));
  const otherUrl = pathToFileURL(join(otherFolder, 'rezaro.html')).href;
  const text = '; 共有\nMOVA 0101\nOUT 0001\n';

  // [what is pasted: the button that gives it]
  for (const [what, button] of [['the program alone', '#copy-program'], ['the whole link', '#share']]) {
    test(`${what}, given in one copy, opens in another at another path`, async () => {
      const page = await openPage();
      await openPrograms(page, [['shared.asm', text]]);
      await page.click('#switch-2');
      await page.click(button);
      const given = await page.$eval('#share-link', (element) => element.value);
      const says = await page.$eval('#share-says', (element) => element.textContent);
      if (button === '#copy-program') {
        assert.match(given, /^#src=[\w-]+&name=shared\.asm&in=0100&speed=manual$/);
      } else {
        assert.ok(given.startsWith(pageUrl), given);
        assert.match(says, /このコンピュータ/);
        assert.match(await page.$eval('#share', (element) => element.textContent), /このコンピュータ専用/);
      }
      const other = await openPage(otherUrl);
      await other.click('#open-program');
      await other.keyboard.sendCharacter(given);  // one input, as a paste
      await other.keyboard.press('Enter');
      await other.waitForFunction((wanted) => window.rezaroPage.source() === wanted, {}, text);
      assert.equal(await other.$eval('#filename', (element) => element.value), 'shared.asm');
      assert.equal(await other.$eval('#switch-2', (element) => element.getAttribute('aria-pressed')), 'true');
      await page.browserContext().close();
      await other.browserContext().close();
    });
  }

  test('served over http, the share button gives the whole link, which opens the program', async () => {
    const html = readFileSync(join(webDir, 'rezaro.html'));
    const server = createServer((request, response) => response.writeHead(200, { 'content-type': 'text/html' }).end(html));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const served = `http://127.0.0.1:${server.address().port}/rezaro.html`;
      const page = await openPage(served);
      assert.equal(await page.$eval('#share', (element) => element.textContent), '共有リンク');
      await openPrograms(page, [['shared.asm', text]]);
      await page.click('#share');
      const link = await page.$eval('#share-link', (element) => element.value);
      assert.ok(link.startsWith(`${served}#src=`), link);
      const other = await openPage(link);
      assert.equal(await sourceText(other), text);
      await page.browserContext().close();
      await other.browserContext().close();
    } finally {
      server.close();
    }
  });

  test('pasted text that is no program says so and changes nothing', async () => {
    const page = await openPage();
    const before = await sourceText(page);
    await page.click('#open-program');
    await page.keyboard.type('hello');
    await page.keyboard.press('Enter');
    assert.equal((await noticeOf(page, 'incoming')).kind, 'error');
    assert.equal(await sourceText(page), before);
    await page.browserContext().close();
  });
});

describe('as a user sees it', () => {
  test('on a phone, why Run is off is said beside it, and a breakpoint stop is said in view and aloud', async () => {
    const page = await openPage(pageUrl, { width: 390 });
    const manual = await page.$eval('#run-manual', (element) => ({ hidden: element.hidden, text: element.textContent }));
    assert.deepEqual(manual, { hidden: false, text: '手動クロックでは「ステップ」で進めます。実行するには速さを選んでください。' });
    assert.equal(await page.$eval('#run-toggle', (element) => element.disabled), true);
    await openPrograms(page, [['loop.asm', 'MOVA 0001\nADDA 0001\nOUT 0001\nJMP 0001\n']]);
    await page.click('.line-numbers [data-line="3"]');
    await page.select('#run-speed', 'max');
    assert.equal(await page.$eval('#run-manual', (element) => element.hidden), true);
    await page.click('#run-toggle');
    await page.waitForFunction(() => document.getElementById('run-note').textContent !== '');
    const note = await page.$eval('#run-note', (element) => {
      const box = element.getBoundingClientRect();
      return { live: element.getAttribute('aria-live'), inView: box.top >= 0 && box.bottom <= innerHeight, text: element.textContent };
    });
    assert.deepEqual(note, { live: 'polite', inView: true, text: 'ブレークポイントで止まりました: スロット 2 (3 行目) の前です。' });
    await page.screenshot({ path: join(webDir, 'rezaro-keeping-phone.png'), fullPage: true });
    await page.browserContext().close();
  });

  test('the keyboard alone reaches the new controls and works them', async () => {
    const page = await openPage();
    const reached = [];
    for (let index = 0; index < 20; ++index) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.closest('[id]').id));
    }
    for (const id of ['keeping', 'share', 'copy-program', 'open-program']) {
      assert.ok(reached.includes(id), `${id}: ${reached.join(', ')}`);
    }
    await page.focus('#open-program');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'shared-program');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');  // cancel
    assert.equal(await page.$eval('#shared-form', (element) => element.hidden), true);
    await page.browserContext().close();
  });

  test('axe-core finds no serious or critical violation in either language, with the new parts shown', async () => {
    const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    const page = await openPage(pageUrl, { bypassCsp: true });
    await page.addScriptTag({ content: axeSource });
    await openPrograms(page, [['twin.asm', 'XYZ\nOUT 0001\n'], ['twin.asm', 'OUT 0011\n']]);
    await page.click('#open-program');
    await page.click('#copy-program');
    const found = [];
    for (const language of ['ja', 'en']) {
      if (language === 'en') {
        await page.click('#lang');
      }
      await page.click('#recent summary');
      await page.waitForSelector('#recent-list .recent-entry');
      found.push(...(await page.evaluate(async () => (await window.axe.run(document)).violations
        .filter((violation) => ['serious', 'critical'].includes(violation.impact))
        .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`)))
        .map((violation) => `${language}: ${violation}`));
      await page.screenshot({ path: join(webDir, `rezaro-keeping-${language}.png`) });
      await page.click('#recent summary');
    }
    assert.deepEqual(found, []);
    await page.browserContext().close();
  });
});
