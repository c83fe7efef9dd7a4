// What the page's Chromium tests share: a browser of their own per test file,
// pages that record every problem on their console, downloads, and the
// user's gestures in the editor.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';
import { launchBrowser, loadApi, pageUrl, runProgram } from './support.mjs';

// A browser launched before the file's tests and closed after them, in a
// scratch folder of its own (`session.scratch`); `session.problems` holds the
// console errors, page errors and failed requests of every page it opened.
export function pageSession(name) {
  const session = { browser: null, problems: [], scratch: mkdtempSync(join(tmpdir(), `rezaro-${name}-`)) };

  before(async () => {
    session.browser = await launchBrowser(puppeteer, join(session.scratch, 'profile'));
  });

  after(async () => {
    await session.browser?.close();
    rmSync(session.scratch, { recursive: true, force: true });
  });

  // A page the file's last test closed, kept for the next one: opened again in
  // the same tab, the page loads in half the time a new tab takes to start
  // its renderer. Only a page of the browser's own context whose storage is
  // cleared and that runs no `init` is kept.
  let spare = null;

  // Leaves `page` as a closed tab leaves the page: its document gone (and
  // with it its timers and saves), the tab's session storage empty.
  async function keep(page, close) {
    if (spare !== null) {
      await close();
      return;
    }
    await page.evaluate(() => sessionStorage.clear()).catch(() => {});
    await page.goto('about:blank');
    spare = page;
  }

  async function newPage(context, reusable) {
    const page = await context.newPage();
    const { problems } = session;
    page.on('console', (message) => {
      if (['error', 'warn'].includes(message.type())) {
        problems.push(`${message.type()}: ${message.text()}`);
      }
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    page.downloadEvents = await page.createCDPSession();
    if (reusable) {
      // Not in the blank page that a kept tab waits on, which has no storage.
      await page.evaluateOnNewDocument(() => location.href === 'about:blank' || localStorage.clear());
      const close = page.close.bind(page);
      page.close = () => keep(page, close);
    }
    return page;
  }

  // A page of its own, downloading into a folder of its own; what earlier pages
  // autosaved is forgotten unless `keepStorage`. `context`: a browser context
  // (storage of its own) to open the page in.
  // `bypassCsp` lets a test add its own script (axe-core); `init` runs in the
  // page before its own script.
  session.openPage = async (url = pageUrl, { keepStorage = false, context = session.browser, width = 1280, bypassCsp = false, init } = {}) => {
    const reusable = context === session.browser && !keepStorage && !init;
    const page = reusable && spare !== null ? spare : await newPage(context, reusable);
    if (page === spare) {
      spare = null;
    }
    await page.setBypassCSP(bypassCsp);
    if (!keepStorage && !reusable) {
      await page.evaluateOnNewDocument(() => localStorage.clear());
    }
    if (init) {
      await page.evaluateOnNewDocument(init);
    }
    await page.setViewport({ width, height: 1000 });
    const downloads = mkdtempSync(join(session.scratch, 'downloads-'));
    await page.downloadEvents.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    await page.goto(url, { waitUntil: 'load' });
    page.downloads = downloads;
    return page;
  };
  return session;
}

// Clicks `selector` and returns the one file it downloads: its name and bytes.
// Chromium may show the file under its final name before its bytes are in, so
// the file is read only once Chromium reports the download complete.
export async function download(page, selector) {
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

// Drops a file with `bytes` on the editor, as a user drags one from a folder.
export async function dropFile(page, bytes, name) {
  await page.evaluate((content, fileName) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], fileName));
    document.getElementById('source').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...bytes], name);
}

export async function pressWithControl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Puts the caret at the start of `line` (1-based) of the editor.
export async function goToLine(page, line) {
  await page.click('#source');
  await pressWithControl(page, 'Home');
  for (let count = 1; count < line; ++count) {
    await page.keyboard.press('ArrowDown');
  }
}

export async function chooseExample(page, index) {
  await page.click('#examples summary');
  await page.click(`#example-list [data-example="${index}"]`);
}

// Replaces the editor's text by `enter`ing it, then assembles with Ctrl+Enter.
async function replaceSource(page, enter) {
  await page.click('#source');
  await pressWithControl(page, 'KeyA');
  await page.keyboard.press('Backspace');
  await enter();
  await pressWithControl(page, 'Enter');
}

// Replaces the editor's text by typing it, then assembles.
export const typeSource = (page, text) => replaceSource(page, () => page.keyboard.type(text));

// Replaces the editor's text as one paste, then assembles: for a test that
// needs a text in place, not the keys that type it (each key typed is a round
// trip to Chromium).
export const pasteSource = (page, text) => replaceSource(page, () => page.keyboard.sendCharacter(text));

export const sourceText = (page) => page.evaluate(() => window.rezaroPage.source());
export const noticeOf = (page, key) => page.$eval(`#notices [data-notice="${key}"]`,
  (element) => ({ kind: element.className.replace('notice ', ''), text: element.textContent })).catch(() => null);

// The core's API in Node, and what the tests build with it.
const api = loadApi();
export const sjis = (text) => Buffer.from(api.encodeShiftJis(text, false).bytes);
export const decode = (bytes) => new TextDecoder('shift_jis').decode(bytes);
export const toBase64Url = (bytes) => Buffer.from(bytes).toString('base64url');

// Each line number's mark: 'error', 'warning' or ''.
export const gutterKinds = (page) => page.$$eval('.line-numbers [data-line]', (lines) =>
  lines.map((line) => ['error', 'warning'].find((kind) => line.classList.contains(kind)) || ''));
export const listingText = (page) => page.$eval('#listing', (element) => element.textContent);
export const downloadDisabled = (page) => page.$eval('#download', (element) => element.disabled);

// The page's listing and image against the program's for the same bytes and name.
export async function assertMatchesProgram(page, sourceBytes, sourceName) {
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
