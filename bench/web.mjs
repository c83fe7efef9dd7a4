// Measures rezaro.html in headless Chromium, opened from disk, and prints a
// table: the time from navigation to the first listing, one re-assembly with
// its redraw, a keystroke's time to the listing in a typical program, in a
// file of 20,000 lines and in one of about 1 MB, the time to open the first,
// the front panel's clock at 10 Hz and its Step with their redraw, its clocks
// per second at the highest speed and the time a key waits meanwhile, and the
// page's size. A benchmark, not a test: it exits with 3 when a target is
// missed.
//
//   node bench/web.mjs            (after .ci/web, or the web preset and
//                                  `npm ci` in web/test)
// Environment: REZARO_WEB_DIR (default build/web), BENCH_LOADS (page loads,
// default 21), BENCH_ROUNDS (re-assemblies, default 301), BENCH_KEYS
// (keystrokes per program, default 101).
import { statSync } from 'node:fs';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { goToLineByDialog, openLongFile } from '../web/test/support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'web/test/package.json'));
const puppeteer = require('puppeteer-core');
const webDir = resolve(process.env.REZARO_WEB_DIR || join(root, 'build/web'));
const loads = Number(process.env.BENCH_LOADS || 21);
const rounds = Number(process.env.BENCH_ROUNDS || 301);
const keys = Number(process.env.BENCH_KEYS || 101);
const LargeLines = 20000;
const MegabyteLines = 30000;  // 1,008,890 bytes: about 1 MB, under the size that asks before it opens
const page = join(webDir, 'rezaro.html');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Sixteen statements and a directive, and the same with one slot changed, so
// that every round changes the listing, the lamps and the gutter.
const typical = [
  ';@CLOCK=10 BEEP=1  a typical program',
  ...Array.from({ length: 16 }, (_, slot) => `        mova ${(slot % 16).toString(2).padStart(4, '0')}   ; slot ${slot}`),
].join('\n');
const edited = typical.replace('mova 0011', 'jncb 0011');

async function firstListing(browser) {
  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    localStorage.clear();
    new MutationObserver((changes, observer) => {
      const listing = document.getElementById('listing');
      if (listing && listing.textContent !== '') {
        window.firstListingAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
  const at = await tab.evaluate(() => window.firstListingAt);
  await tab.close();
  return at;
}

// Edit, assemble and lay out the page again, as an input event does.
async function reassembly(browser) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 1000 });
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
  const times = await tab.evaluate(async (sources, count) => {
    const result = [];
    for (let round = 0; round < count; ++round) {
      const start = performance.now();
      window.rezaroPage.setSource(sources[round % 2]);
      await null;  // the page hears the change in a microtask, which runs first
      void document.body.offsetHeight;  // style and layout, now
      result.push(performance.now() - start);
    }
    return result;
  }, [typical, edited], rounds);
  await tab.close();
  return median(times.slice(1));
}

// Real keystrokes at the end of the middle line (a character typed, then
// deleted), reached through the editor's "go to line": the median time from
// the key going down to the listing being updated (the page has shown the
// run it assembled); the next frame shows it.
async function keystrokeTime(tab) {
  await tab.click('#source');
  const middle = await tab.evaluate(() => Math.ceil(window.rezaroPage.source().split('\n').length / 2));
  await goToLineByDialog(tab, middle);
  await tab.keyboard.press('End');
  await tab.evaluate(() => {
    window.keyTimes = [];
    let down = 0;
    document.getElementById('source').addEventListener('keydown', () => { down = performance.now(); }, true);
    // Measured when the page is done with the run it asked for.
    const api = window.rezaro;
    window.rezaro = { ...api, assemble: (...args) => {
      const result = api.assemble(...args);
      if (down !== 0) {  // the key's first run; the checks may ask for another
        const at = down;
        down = 0;
        queueMicrotask(() => window.keyTimes.push(performance.now() - at));
      }
      return result;
    } };
  });
  for (let round = 0; round < keys; ++round) {
    await tab.keyboard.press(round % 2 === 0 ? 'KeyX' : 'Backspace');
  }
  return median(await tab.evaluate(() => window.keyTimes));
}

// The same file put in a bare textarea and laid out: what the browser alone
// takes, the yardstick of opening.
async function bareTextarea(browser) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 1000 });
  await tab.setContent('<textarea wrap="off" style="width: 600px; height: 520px"></textarea>');
  const times = await tab.evaluate((count) => {
    const text = Array.from({ length: count },
      (_, index) => `        mova ${(index % 16).toString(2).padStart(4, '0')}   ; line ${index}\n`).join('');
    const area = document.querySelector('textarea');
    const result = [];
    for (let round = 0; round < 5; ++round) {
      area.value = '';
      void area.scrollHeight;
      const start = performance.now();
      area.value = text;
      void area.scrollHeight;
      result.push(performance.now() - start);
    }
    return result;
  }, LargeLines);
  await tab.close();
  return median(times);
}

async function longFile(browser) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 1000 });
  await tab.evaluateOnNewDocument(() => localStorage.clear());
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
  const typical = await keystrokeTime(tab);
  const opens = [];
  for (let round = 0; round < 5; ++round) {
    opens.push(await openLongFile(tab, LargeLines));
  }
  const long = await keystrokeTime(tab);
  await openLongFile(tab, MegabyteLines);
  const megabyte = await keystrokeTime(tab);
  await tab.close();
  return { typical, open: median(opens), long, megabyte };
}

// A loop with a statement it never reaches (line 6), where a breakpoint
// makes the panel step every clock instead of skipping repeated states.
const unreached = [
  '        adda 0001   ; a counts',
  '        jnc  0000   ; until it wraps',
  '        addb 0001   ; then b counts',
  '        outb',
  '        jmp  0000',
  '        out  1111   ; never reached',
].join('\n');

// At the highest speed for `seconds`: the clocks per second, and the time
// from each of `presses` keys going down (the switch 0 key, in the panel) to
// the end of its handling, median and slowest.
async function fastest(tab, seconds, presses) {
  const clocksAt = () => tab.evaluate(() => [Number(document.getElementById('machine').dataset.step), performance.now()]);
  await tab.click('#run-toggle');
  const [startClocks, startTime] = await clocksAt();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const [endClocks, endTime] = await clocksAt();
  await tab.evaluate(() => {
    window.keyWaits = [];
    // Registered on the document, so it runs after the panel's own handler.
    document.addEventListener('keydown', (event) => window.keyWaits.push(performance.now() - event.timeStamp));
  });
  await tab.focus('#switch-0');
  for (let press = 0; press < presses; ++press) {
    await tab.keyboard.press('0');
    await new Promise((resolve) => setTimeout(resolve, 37));
  }
  const waits = await tab.evaluate(() => window.keyWaits);
  await tab.click('#run-toggle');
  return { rate: (endClocks - startClocks) / (endTime - startTime) * 1000, key: median(waits), slowest: Math.max(...waits) };
}

// One Step and its redraw, the timeline's included (as every clock at 1 and
// 10 Hz), style and layout forced: the median of `rounds`.
async function stepTime(tab) {
  const times = await tab.evaluate((count) => {
    const button = document.getElementById('run-step');
    const times = [];
    for (let round = 0; round < count; ++round) {
      const start = performance.now();
      button.click();
      void document.body.offsetHeight;
      times.push(performance.now() - start);
    }
    return times;
  }, rounds);
  return median(times.slice(1));
}

// Shows or hides the timeline, which is then not drawn; a shown timeline
// learns its size in the next frame.
async function showTimeline(tab, shown) {
  await tab.evaluate((visible) => { document.getElementById('timeline-section').hidden = !visible; }, shown);
  await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// The main thread's CPU time per clock while the panel runs at 10 Hz for
// `seconds`: everything the page does for a clock (the clock, the panel's
// and the timeline's redraw, style, layout and paint, and the frames between
// clocks), not the wait between clocks. CPU time, from a Chromium trace, so
// that other processes on a busy machine do not count; and, from the same
// trace, the elements styled and the objects laid out per clock, which no
// load changes.
async function clockAt10Hz(tab, seconds) {
  await tab.select('#run-speed', '10');
  const clocksNow = () => tab.evaluate(() => Number(document.getElementById('machine').dataset.step));
  const before = await clocksNow();
  await tab.tracing.start({ categories: ['toplevel', 'devtools.timeline', '__metadata'] });
  await tab.click('#run-toggle');
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  await tab.click('#run-toggle');
  const events = JSON.parse(Buffer.from(await tab.tracing.stop()).toString()).traceEvents;
  const clocks = await clocksNow() - before;
  // The tab's renderer is the busiest of Chromium's main threads.
  const mains = new Set(events.filter((event) => event.ph === 'M' && event.name === 'thread_name'
    && event.args.name === 'CrRendererMain').map((event) => `${event.pid}:${event.tid}`));
  const cpu = new Map();
  let styled = 0;
  let laidOut = 0;
  for (const event of events) {
    const thread = `${event.pid}:${event.tid}`;
    if (event.ph === 'X' && event.name === 'ThreadControllerImpl::RunTask' && mains.has(thread)) {
      cpu.set(thread, (cpu.get(thread) || 0) + (event.tdur || 0) / 1000);
    }
    styled += event.name === 'UpdateLayoutTree' ? event.args?.elementCount ?? 0 : 0;
    laidOut += event.name === 'Layout' ? event.args?.beginData?.dirtyObjects ?? 0 : 0;
  }
  return { cpu: Math.max(...cpu.values()) / clocks, styled: styled / clocks, laidOut: laidOut / clocks };
}

// The front panel: a clock at 10 Hz and one Step, each with its redraw, with
// and without the timeline; then the highest speed on a loop, without a
// breakpoint (repeated states are skipped) and with one it never reaches
// (every clock stepped), and stepping again without the timeline.
async function frontPanel(browser) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 1000 });
  await tab.evaluateOnNewDocument(() => localStorage.clear());
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
  await tab.click('#run-step');  // the first gesture, which makes the beep's sound
  const at10Hz = { with: [], without: [] };
  for (let round = 0; round < 2; ++round) {
    at10Hz.with.push(await clockAt10Hz(tab, 4));
    await showTimeline(tab, false);
    at10Hz.without.push(await clockAt10Hz(tab, 4));
    await showTimeline(tab, true);
  }
  const step = await stepTime(tab);
  await showTimeline(tab, false);
  const bareStep = await stepTime(tab);
  await showTimeline(tab, true);
  await tab.evaluate((text) => window.rezaroPage.setSource(text), unreached);
  await tab.select('#run-speed', 'max');
  const skipping = await fastest(tab, 2, 30);
  await tab.click('.line-numbers [data-line="6"]');
  const stepping = await fastest(tab, 2, 30);
  await showTimeline(tab, false);
  const bare = await fastest(tab, 2, 0);
  await tab.close();
  const of = (runs, field) => median(runs.map((run) => run[field]));
  return {
    clock: of(at10Hz.with, 'cpu'), bareClock: of(at10Hz.without, 'cpu'),
    work: ['styled', 'laidOut'].map((field) => of(at10Hz.with, field) - of(at10Hz.without, field)),
    bareWork: ['styled', 'laidOut'].map((field) => of(at10Hz.without, field)),
    step, bareStep, skipping, stepping, bare,
  };
}

const profile = mkdtempSync(join(tmpdir(), 'rezaro-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.REZARO_CHROMIUM || '/usr/lib/chromium/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await firstListing(browser);  // warms the disk cache
  const firstTimes = [];
  for (let load = 0; load < loads; ++load) {
    firstTimes.push(await firstListing(browser));
  }
  const rows = [
    ['first listing after navigation', `${median(firstTimes).toFixed(1)} ms`, '<= 300 ms', median(firstTimes) <= 300],
    ['re-assembly and redraw of a typical program', `${(await reassembly(browser)).toFixed(2)} ms`, '<= 5 ms', null],
  ];
  rows[1][3] = parseFloat(rows[1][1]) <= 5;
  const long = await longFile(browser);
  const bare = await bareTextarea(browser);
  rows.push(
    ['keystroke to listing, the first example', `${long.typical.toFixed(2)} ms`, '<= 16 ms', long.typical <= 16],
    [`opening a file of ${LargeLines} lines`, `${long.open.toFixed(0)} ms`, '<= 1000 ms', long.open <= 1000],
    [`the same in a bare textarea`, `${bare.toFixed(0)} ms`, '', true],
    ['opening: the page against a bare textarea', `${(long.open / bare).toFixed(2)}×`, '<= 0.33×', long.open / bare <= 1 / 3],
    [`keystroke to listing, ${LargeLines} lines`, `${long.long.toFixed(2)} ms`, '<= 16 ms', long.long <= 16],
    [`keystroke at ${LargeLines} lines against the first example`, `${(long.long / long.typical).toFixed(2)}×`, '<= 1.5×',
      long.long / long.typical <= 1.5],
    [`keystroke to listing, 1 MB (${MegabyteLines} lines)`, `${long.megabyte.toFixed(2)} ms`, '<= 16 ms', long.megabyte <= 16],
    ['keystroke at 1 MB against the first example', `${(long.megabyte / long.typical).toFixed(2)}×`, '<= 1.5×',
      long.megabyte / long.typical <= 1.5]);
  const machine = await frontPanel(browser);
  const million = (rate) => `${(rate / 1e6).toFixed(1)} million clocks/s`;
  rows.push(
    ['front panel: a clock at 10 Hz and its redraw, the timeline\'s included (CPU)', `${machine.clock.toFixed(2)} ms`, '<= 2 ms', machine.clock <= 2],
    ['the same without the timeline', `${machine.bareClock.toFixed(2)} ms`, '', true],
    ['the timeline\'s part of it', `${(machine.clock - machine.bareClock).toFixed(2)} ms`, '', true],
    ['the same in elements styled and objects laid out', machine.work.map((count) => count.toFixed(0)).join(' and '), '', true],
    ['without the timeline, elements styled and objects laid out', machine.bareWork.map((count) => count.toFixed(0)).join(' and '), '', true],
    ['one Step and its redraw, the timeline\'s included (wall clock)', `${machine.step.toFixed(2)} ms`, '', true],
    ['the same without the timeline', `${machine.bareStep.toFixed(2)} ms`, '', true],
    ['highest speed, every clock stepped (a breakpoint set)', million(machine.stepping.rate), '>= 1 million clocks/s', machine.stepping.rate >= 1e6],
    ['a key while it runs so: median (slowest)', `${machine.stepping.key.toFixed(1)} ms (${machine.stepping.slowest.toFixed(1)} ms)`, '<= 50 ms', machine.stepping.slowest <= 50],
    ['the same speed without the timeline', million(machine.bare.rate), '', true],
    ['highest speed: with the timeline against without it', `${(machine.stepping.rate / machine.bare.rate * 100).toFixed(0)} %`, '>= 90 %',
      machine.stepping.rate >= 0.9 * machine.bare.rate],
    ['highest speed, repeated states skipped (no breakpoint)', million(machine.skipping.rate), '>= 1 million clocks/s', machine.skipping.rate >= 1e6],
    ['a key while it runs so: median (slowest)', `${machine.skipping.key.toFixed(1)} ms (${machine.skipping.slowest.toFixed(1)} ms)`, '<= 50 ms', machine.skipping.slowest <= 50],
    ['size of rezaro.html', `${(statSync(page).size / 1024).toFixed(1)} KiB`, '<= 650 KiB', statSync(page).size <= 650 * 1024]);
  console.log(`Chromium ${(await browser.version()).replace(/^[^/]*\//, '')}, medians of ${loads} loads, ` +
    `${rounds - 1} re-assemblies, ${keys} keystrokes and 5 opens`);
  console.log('| measure | value | target | result |\n|---|---|---|---|');
  for (const [what, value, target, pass] of rows) {
    console.log(`| ${what} | ${value} | ${target} | ${pass ? 'pass' : 'FAIL'} |`);
  }
  process.exitCode = rows.every((row) => row[3]) ? 0 : 3;
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
