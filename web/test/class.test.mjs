// The class view of rezaro.html against rezaro-run --check: one class of
// about thirty files (passing, failing, not assembling, a malformed check
// line, a binary file, image files, names whose order differs between UTF-16
// and code points) opened as files, as a zip and as a folder, in one page.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { zipSync } from 'fflate';
import puppeteer from 'puppeteer-core';
import { launchBrowser, pageUrl, runner, webDir } from './support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const classFolder = join(root, 'tests/checks/class');
const imagesFolder = join(root, 'docs/images');
const scratch = mkdtempSync(join(tmpdir(), 'rezaro-class-'));
const problems = [];
let browser;
let page;

// The class: the four learners of tests/checks/class and their kin.
function classFiles() {
  const read = (name) => readFileSync(join(classFolder, name));
  const files = new Map();
  for (let number = 1; number <= 6; ++number) {
    files.set(`alice-${number}.asm`, read('alice.asm'));
    files.set(`bob-${number}.asm`, read('bob.asm'));
    files.set(`carol-${number}.asm`, read('carol.asm'));
    files.set(`dan-${number}.zir`, read('dan.zir'));
  }
  files.set('Zed.ASM', read('alice.asm'));
  files.set('ｚ-fullwidth.asm', read('bob.asm'));
  files.set('𝒜-script.asm', read('alice.asm'));
  files.set('é-accent.asm', read('carol.asm'));
  files.set('malformed.asm', Buffer.from('; check "half a check": after\n; check "lamp": after 2 out=0001\nOUT 0001\nJMP 0001\n'));
  // A check that changes the switches twice, failed: b = in + 1 lands on the lamps.
  files.set('switches.asm', Buffer.from('; check "shows the switches": in 0101; in 0011 from 4; after 7 out=0011\n' +
    '        in   b\n        add  b, 0001\n        out  b\n        jmp  0000\n'));
  files.set('photo.png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0xff, 0xfe]));
  files.set('broken.zir', read('dan.zir').subarray(0, 100));
  return files;
}

const files = classFiles();
// Code point order: the order of the names' UTF-8 bytes.
const names = [...files.keys()].sort((left, right) => Buffer.compare(Buffer.from(left), Buffer.from(right)));
const checksBytes = readFileSync(join(classFolder, 'class.checks'));

// rezaro-run --check on the class in `folder` (beside the checks file),
// each name behind `prefix`.
function programReport(format, folder, prefix = '') {
  const run = spawnSync(runner, ['--check', '--report', format, '--checks', 'class.checks', '--', ...names.map((name) => prefix + name)],
    { cwd: folder, env: { PATH: process.env.PATH, LANG: 'C.UTF-8' } });
  return new TextDecoder().decode(run.stdout);
}

// The table as text: each row's file and the verdict of each cell.
const tableRows = () => page.$$eval('#class-table tbody tr', (rows) => rows.map((row) =>
  [row.dataset.file, ...[...row.cells].slice(1).map((cell) => cell.dataset.verdict || cell.querySelector('.cell')?.dataset.verdict || '')].join(' ')));

async function judged(count) {
  await page.waitForFunction((files) => document.getElementById('class-table').dataset.files === String(files), {}, count);
  return tableRows();
}

// A fresh class: the checks file, then the files.
async function openClass(selector, paths) {
  await page.click('#class-clear');
  await (await page.$('#class-checks')).uploadFile(join(scratch, 'teacher', 'class.checks'));
  const input = await page.$(selector);
  await input.uploadFile(...paths);
  return judged(names.length);
}

// The simplest CSV reader for the report's quoting: fields in double quotes
// may hold commas and doubled quotes.
function parseCsv(text) {
  return text.split('\r\n').slice(0, -1).map((line) => [...line.matchAll(/(?:^|,)("(?:[^"]|"")*"|[^,]*)/g)]
    .map(([, field]) => (field.startsWith('"') ? field.slice(1, -1).replaceAll('""', '"') : field)));
}

const flat = join(scratch, 'flat');
const nested = join(scratch, 'nested');

before(async () => {
  mkdirSync(flat);
  mkdirSync(join(nested, 'class'), { recursive: true });
  for (const [name, bytes] of files) {
    writeFileSync(join(flat, name), bytes);
    writeFileSync(join(nested, 'class', name), bytes);
  }
  writeFileSync(join(scratch, 'class.zip'), zipSync(Object.fromEntries([...files].map(([name, bytes]) => [name, new Uint8Array(bytes)]))));
  mkdirSync(join(scratch, 'teacher'));
  writeFileSync(join(scratch, 'teacher', 'class.checks'), checksBytes);
  for (const folder of [flat, nested]) {
    writeFileSync(join(folder, 'class.checks'), checksBytes);
  }
  browser = await launchBrowser(puppeteer, join(scratch, 'profile'));
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(pageUrl, { waitUntil: 'load' });
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
  assert.deepEqual(problems, []);
});

let table;

test('files, a zip and a folder give the same table, and reports byte for byte rezaro-run\'s', async () => {
  await page.keyboard.down('Alt');
  await page.keyboard.press('2');
  await page.keyboard.up('Alt');
  assert.equal(await page.$eval('#class-view', (view) => view.hidden), false);
  assert.equal(await page.$eval('#write-view', (view) => view.hidden), true);

  table = await openClass('#class-open', names.map((name) => join(flat, name)));
  assert.deepEqual(table.map((row) => row.split(' ')[0]), names);
  const json = await page.evaluate(() => window.rezaroPage.classReport('json', 'en'));
  assert.equal(json, programReport('json', flat));
  const report = JSON.parse(json);
  const counts = await page.$eval('#class-table', (element) => ({ ...element.dataset }));
  assert.deepEqual(counts, { files: String(names.length), passed: String(report.summary.passed), failed: String(report.summary.failed) });
  assert.ok(report.summary.passed > 0 && report.summary.failed > 0 && report.malformed.length === 1);
  const kinds = new Set(table.flatMap((row) => row.split(' ').slice(1)));
  for (const kind of ['pass', 'fail', 'not-assembled', 'not-an-image', 'malformed']) {
    assert.ok(kinds.has(kind), kind);
  }
  assert.equal(await page.evaluate(() => window.rezaroPage.classReport('junit', 'en')), programReport('junit', flat));

  const csv = await page.evaluate(() => window.rezaroPage.classReport('csv', 'en'));
  assert.equal(csv, programReport('csv', flat));
  const [head, ...rows] = parseCsv(csv);
  assert.deepEqual(head.slice(-2), ['passed', 'total']);
  assert.deepEqual(rows.map((row) => row[0]), names);
  const byName = new Map(report.files.map((file) => [file.file, file]));
  for (const row of rows) {
    const file = byName.get(row[0]);
    assert.equal(row.length, head.length);
    assert.deepEqual(row.slice(-2).map(Number), [file.checks.filter((check) => check.passed).length, file.checks.length]);
  }

  assert.deepEqual(await openClass('#class-open', [join(scratch, 'class.zip')]), table);
  assert.equal(await page.evaluate(() => window.rezaroPage.classReport('json', 'en')), json);

  const fromFolder = await openClass('#class-folder', [join(nested, 'class')]);
  assert.deepEqual(fromFolder, table.map((row) => `class/${row}`));
  assert.equal(await page.evaluate(() => window.rezaroPage.classReport('json', 'en')), programReport('json', nested, 'class/'));
});

test('a cell opens its details and the file at its line; the keyboard moves through the table; sorting', async () => {
  await openClass('#class-open', names.map((name) => join(flat, name)));
  const failing = await page.$('#class-table tr[data-file="bob-1.asm"] .cell[data-verdict="fail"]');
  await failing.focus();
  await page.keyboard.press('Enter');
  await page.waitForSelector('#class-details:not([hidden])');
  const details = await page.$eval('#class-details', (element) => ({
    file: element.dataset.file,
    verdict: element.dataset.verdict,
    text: element.querySelector('dl').textContent,
  }));
  assert.equal(details.file, 'bob-1.asm');
  assert.equal(details.verdict, 'fail');
  assert.match(details.text, /\d/);
  // Bob's own check is marked at its line.
  const own = await page.$('#class-table tr[data-file="bob-1.asm"] td:nth-child(7) .cell');
  await own.click();
  assert.equal(await page.$eval('#class-details .marked', (line) => line.textContent), '; check "waits sixteen counts": after 33 out=0001 pc=3');
  // Asked for, the file opens in the editor, at that line.
  await page.click('#class-details-edit');
  assert.equal(await page.$eval('#filename', (field) => field.value), 'bob-1.asm');
  assert.equal(await page.evaluate(() => window.rezaroPage.source()), files.get('bob-1.asm').toString());
  assert.equal(await page.$eval('.cm-activeLine', (line) => line.textContent), '; check "waits sixteen counts": after 33 out=0001 pc=3');
  await page.click('#tab-class');

  await page.focus('#class-table tbody tr:first-child .cell');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.closest('tr').dataset.file), names[1]);

  await page.select('#class-sort', 'passed');
  const sorted = await tableRows();
  const passedOf = (row) => row.split(' ').filter((verdict) => verdict === 'pass').length;
  assert.ok(sorted.every((row, index) => index === 0 || passedOf(sorted[index - 1]) >= passedOf(row)));
  await page.select('#class-sort', 'name');
});

// The entries a browser gives for a folder dropped on the page: Chromium's
// reader gives at most 100 entries a call; smaller batches here make this
// class take several calls, each answered later, as the browser does.
test('a dropped folder gives the same table as the folder picked', async () => {
  await page.click('#class-clear');
  await (await page.$('#class-checks')).uploadFile(join(scratch, 'teacher', 'class.checks'));
  const dropped = Object.fromEntries([...files].map(([name, bytes]) => [name, bytes.toString('base64')]));
  await page.evaluate((contents) => {
    const later = (callback, value) => setTimeout(() => callback(value));
    const fileEntry = (name) => ({
      isFile: true, isDirectory: false, name, fullPath: `/class/${name}`,
      file: (done) => later(done, new File([Uint8Array.from(atob(contents[name]), (character) => character.charCodeAt(0))], name)),
    });
    const children = Object.keys(contents).map(fileEntry);
    const folder = {
      isFile: false, isDirectory: true, name: 'class', fullPath: '/class',
      createReader() {
        let next = 0;
        return {
          readEntries(done) {
            later(done, children.slice(next, next + 8));
            next += 8;
          },
        };
      },
    };
    const event = new DragEvent('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { items: [{ kind: 'file', webkitGetAsEntry: () => folder }], files: [] } });
    document.getElementById('class-view').dispatchEvent(event);
  }, dropped);
  assert.deepEqual(await judged(names.length), table.map((row) => `class/${row}`));
  assert.equal(await page.evaluate(() => window.rezaroPage.classReport('json', 'en')), programReport('json', nested, 'class/'));
});

test('a cell shows its file read-only with the front panel at the check\'s clock; the user\'s program comes back', async () => {
  await page.click('#tab-class');
  await openClass('#class-open', names.map((name) => join(flat, name)));
  await page.click('#tab-write');
  const own = await page.evaluate(() => ({ source: window.rezaroPage.source(), name: document.getElementById('filename').value }));
  const storage = () => page.evaluate(() => Object.entries(localStorage));
  const stored = await storage();
  await page.click('#tab-class');

  await page.click('#class-table tr[data-file="switches.asm"] .cell[aria-label*="shows the switches"]');
  const json = JSON.parse(programReport('json', flat));
  const check = json.files.find((file) => file.file === 'switches.asm').checks.find(({ title }) => title === 'shows the switches');
  assert.deepEqual([check.passed, check.clock], [false, 7]);
  assert.deepEqual(check.inputs, [{ from: 1, in: 5 }, { from: 4, in: 3 }]);
  await page.click('#class-details-panel');
  assert.equal(await page.evaluate(() => document.body.dataset.view), 'write');

  // The machine as rezaro-run leaves it after that clock with those switches.
  const run = spawnSync(runner, ['--format', 'json', '--show', 'final', '--steps', '7', '--in', '0101@1,0011@4', 'switches.asm'],
    { cwd: flat, env: { PATH: process.env.PATH, LANG: 'C.UTF-8' } });
  const final = JSON.parse(new TextDecoder().decode(run.stdout).trim().split('\n').at(-1));
  const machine = await page.$eval('#machine', (element) => ({ ...element.dataset }));
  assert.deepEqual(['a', 'b', 'carry', 'out', 'pc', 'step'].map((key) => Number(machine[key])),
    [final.a, final.b, final.carry, final.out, final.pc, 7]);
  assert.equal(await page.evaluate(() => [3, 2, 1, 0].map((bit) => (document.getElementById(`switch-${bit}`).ariaPressed === 'true' ? 1 : 0)).join('')), '0011');

  // The learner's file, which neither typing nor setSource changes.
  const learner = files.get('switches.asm').toString();
  assert.equal(await page.evaluate(() => window.rezaroPage.source()), learner);
  assert.equal(await page.$eval('#source', (element) => element.getAttribute('aria-readonly')), 'true');
  assert.deepEqual(await page.$eval('#filename', (field) => [field.value, field.disabled]), ['switches.asm', true]);
  await page.focus('#source');
  await page.keyboard.type('x');
  await page.evaluate(() => window.rezaroPage.setSource('changed'));
  assert.equal(await page.evaluate(() => window.rezaroPage.source()), learner);
  assert.deepEqual(await storage(), stored);

  await page.click('#class-visit-class');
  assert.equal(await page.evaluate(() => [document.body.dataset.view, document.activeElement.id].join(' ')), 'class class-details-panel');
  await page.click('#tab-write');
  assert.equal(await page.evaluate(() => window.rezaroPage.source()), own.source);
  await page.click('#tab-class');
  await page.click('#class-details-panel');
  await page.click('#class-visit-mine');
  assert.deepEqual(await page.evaluate(() => ({ source: window.rezaroPage.source(), name: document.getElementById('filename').value })), own);
  assert.equal(await page.$eval('#class-visit', (banner) => banner.hidden), true);
  assert.deepEqual(await storage(), stored);
});

test('a teacher\'s checks apply to the document apart from its own, and stay with it', async () => {
  await page.keyboard.down('Alt');
  await page.keyboard.press('1');
  await page.keyboard.up('Alt');
  await (await page.$('#teacher-checks-open')).uploadFile(join(scratch, 'teacher', 'class.checks'));
  await page.waitForSelector('#teacher-checks li');
  const source = await page.evaluate(() => window.rezaroPage.source());
  const folder = join(scratch, 'document');
  mkdirSync(folder);
  writeFileSync(join(folder, 'prog.asm'), source);
  writeFileSync(join(folder, 'class.checks'), checksBytes);
  const run = spawnSync(runner, ['--check', '--report', 'json', '--checks', 'class.checks', 'prog.asm'],
    { cwd: folder, env: { PATH: process.env.PATH, LANG: 'C.UTF-8' } });
  const expected = JSON.parse(run.stdout).files[0].checks.filter((check) => check.written === 'class.checks')
    .map((check) => (check.passed ? 'pass' : 'fail'));
  const shown = () => page.$$eval('#teacher-checks li', (items) => items.map((item) => item.className));
  assert.equal(expected.length, 4);
  assert.deepEqual(await shown(), expected);
  assert.equal(await page.$$eval('#checks li', (items) => items.filter((item) => item.textContent.includes('class.checks')).length), 0);
  await page.reload({ waitUntil: 'load' });
  assert.deepEqual(await shown(), expected);
  await page.click('#teacher-checks-remove');
  assert.deepEqual(await shown(), []);
});

test('axe-core finds no serious or critical violation in the class view, in either language', async () => {
  await page.setBypassCSP(true);
  await page.reload({ waitUntil: 'load' });
  await page.click('#tab-class');
  await openClass('#class-open', names.map((name) => join(flat, name)));
  await page.addScriptTag({ content: readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8') });
  const found = [];
  // `within`: selectors of the parts to look at, or none for the whole page.
  const check = async (language, within) => found.push(...(await page.evaluate(async (parts) =>
    (await window.axe.run(parts.length === 0 ? document : { include: parts.map((part) => [part]) })).violations
      .filter((violation) => ['serious', 'critical'].includes(violation.impact))
      .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`), within))
    .map((violation) => `${language}: ${violation}`));
  for (const language of ['ja', 'en']) {
    if (language === 'en') {
      await page.click('#lang');
      await judged(names.length);
    }
    await page.click('#class-table tbody tr:nth-child(3) .cell');
    await check(language, []);
    // A learner's file shown on the front panel, and the banner that says so.
    await page.click('#class-details-panel');
    await check(language, ['#class-visit', '.views', '.toolbar', '.editor-panel', '#front-panel']);
    await page.click('#class-visit-class');
  }
  assert.deepEqual(found, []);
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: join(webDir, 'rezaro-class.png') });
  await page.keyboard.down('Alt');
  await page.keyboard.press('1');
  await page.keyboard.up('Alt');
  // The first example, whatever the tab had open.
  await page.click('#examples summary');
  await page.click('#example-list button[data-example="0"]');
  await page.screenshot({ path: join(webDir, 'rezaro-write.png') });
  await page.setViewport({ width: 390, height: 844 });
  await page.click('#tab-class');
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: join(webDir, 'rezaro-class-phone.png') });
  // On a phone the table scrolls sideways inside its box, and nothing else does.
  const widths = await page.evaluate(() => {
    const wrap = document.querySelector('.class-table-wrap');
    return { page: document.documentElement.scrollWidth, screen: innerWidth, wrap: wrap.clientWidth, table: wrap.scrollWidth };
  });
  assert.ok(widths.page <= widths.screen && widths.table > widths.wrap, JSON.stringify(widths));
});

// The README's pictures of the page (docs/images) are these screenshots:
// they must still look like the page, or be taken again with
// REZARO_UPDATE_SCREENSHOTS=1. Fonts differ between machines, so a picture
// passes while few of its pixels differ much.
test('the README\'s screenshots show the page as it is', async () => {
  for (const name of ['rezaro-write.png', 'rezaro-class.png']) {
    const fresh = join(webDir, name);
    const kept = join(imagesFolder, name);
    if (process.env.REZARO_UPDATE_SCREENSHOTS === '1') {
      copyFileSync(fresh, kept);
    }
    const share = await differingShare(readFileSync(fresh), readFileSync(kept));
    assert.ok(share < 0.08, `${name}: ${(share * 100).toFixed(1)}% of its pixels differ from docs/images/${name}`);
  }
});

// The share of pixels that differ much between two PNG pictures of the same
// size (1 when the sizes differ), counted in a blank page's canvas.
async function differingShare(one, other) {
  const blank = await browser.newPage();
  try {
    return await blank.evaluate(async (first, second) => {
      const pixels = async (base64) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [a, b] = [await pixels(first), await pixels(second)];
      if (a.width !== b.width || a.height !== b.height) {
        return 1;
      }
      let differing = 0;
      for (let at = 0; at < a.data.length; at += 4) {
        const most = Math.max(...[0, 1, 2].map((channel) => Math.abs(a.data[at + channel] - b.data[at + channel])));
        differing += most > 64 ? 1 : 0;
      }
      return differing / (a.width * a.height);
    }, one.toString('base64'), other.toString('base64'));
  } finally {
    await blank.close();
  }
}
