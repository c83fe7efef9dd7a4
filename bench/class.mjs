// Measures the class view of rezaro.html against rezaro-run --check on the
// same class in the same run: 200 learners' files and a checks file of 20
// checks, judged and drawn in the page (from the files given to #class-open
// to the drawn table) and judged by the program (its JSON report). Prints
// the medians, their ratio and whether the page showed its progress; a
// benchmark, not a test: it exits with 3 when the page takes over 5 times
// as long, or works over half a second without showing its progress.
//
//   node bench/class.mjs     (after .ci/web, or the web and release presets
//                             and `npm ci` in web/test)
// Environment: REZARO_WEB_DIR (default build/web), REZARO_RUN_PROGRAM
// (default build/release/rezaro-run), BENCH_ROUNDS (default 7).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'web/test/package.json'));
const puppeteer = require('puppeteer-core');
const webDir = resolve(process.env.REZARO_WEB_DIR || join(root, 'build/web'));
const runner = resolve(process.env.REZARO_RUN_PROGRAM || join(root, 'build/release/rezaro-run'));
const rounds = Number(process.env.BENCH_ROUNDS || 7);
const Files = 200;
const Checks = 20;
const Limit = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const bits = (value) => (value & 15).toString(2).padStart(4, '0');

// A counter that starts at `start` and steps by `step`, with its own check;
// every tenth learner's program does not assemble.
function learner(number) {
  if (number % 10 === 9) {
    return `; does not assemble\nMOV B, 0000\nOUT B\nADDD B, 0001\nJMP 0001\n`;
  }
  const step = 1 + number % 3;
  return [
    `; learner ${number}`,
    `; check "own": after 2 out=${bits(number)}`,
    `MOV B, ${bits(number)}`,
    'OUT B',
    `ADD B, ${bits(step)}`,
    'JMP 0001',
    '',
  ].join('\n');
}

// Twenty checks of the kinds a teacher writes.
function checksFile() {
  const lines = [];
  for (let index = 0; index < Checks; ++index) {
    const kind = index % 5;
    lines.push(kind === 0 ? `check "after ${index}": after ${2 + index} pc=${(index + 1) % 4}`
      : kind === 1 ? `check "within ${index}": within ${10 + index} out=${bits(index)}`
        : kind === 2 ? `check "lamps ${index}": shows ${bits(index)}, ${bits(index + 1)} within ${40 + index}`
          : kind === 3 ? `check "never halts ${index}": never halts`
            : `check "switches ${index}": in ${bits(index)} from 3; after ${20 + index} carry=0`);
  }
  return `${lines.join('\n')}\n`;
}

const folder = mkdtempSync(join(tmpdir(), 'rezaro-bench-class-'));
const names = Array.from({ length: Files }, (_, number) => `learner-${String(number).padStart(3, '0')}.asm`);
names.forEach((name, number) => writeFileSync(join(folder, name), learner(number)));
writeFileSync(join(folder, 'class.checks'), checksFile());

function programRound() {
  const start = process.hrtime.bigint();
  const run = spawnSync(runner, ['--check', '--report', 'json', '--checks', 'class.checks', ...names],
    { cwd: folder, env: { PATH: process.env.PATH, LANG: 'C.UTF-8' } });
  const took = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status > 1) {
    throw new Error(`rezaro-run ended with ${run.status}`);
  }
  return took;
}

const browser = await puppeteer.launch({
  executablePath: process.env.REZARO_CHROMIUM || '/usr/lib/chromium/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--allow-file-access-from-files'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pathToFileURL(join(webDir, 'rezaro.html')).href, { waitUntil: 'load' });
  await page.click('#tab-class');
  // Whether the progress showed during a round, and the round's time in the
  // page: from the files given to the table drawn.
  await page.evaluate((files) => {
    const table = document.getElementById('class-table');
    window.progressShown = false;
    new MutationObserver(() => {
      window.progressShown ||= !document.getElementById('class-progress').hidden;
    }).observe(document.getElementById('class-progress'), { attributes: true });
    document.getElementById('class-open').addEventListener('change', () => { window.givenAt = performance.now(); }, true);
    new MutationObserver(() => {
      if (table.dataset.files === String(files)) {
        window.drawnAt = performance.now();
      }
    }).observe(table, { attributes: true });
  }, Files);
  const pageRound = async () => {
    await page.click('#class-clear');
    await (await page.$('#class-checks')).uploadFile(join(folder, 'class.checks'));
    await page.evaluate(() => { window.progressShown = false; });
    const input = await page.$('#class-open');
    const start = process.hrtime.bigint();
    await input.uploadFile(...names.map((name) => join(folder, name)));
    await page.waitForFunction((files) => document.getElementById('class-table').dataset.files === String(files),
      { polling: 'mutation' }, Files);
    const took = Number(process.hrtime.bigint() - start) / 1e6;
    return { took, ...await page.evaluate(() => ({ inPage: window.drawnAt - window.givenAt, progress: window.progressShown })) };
  };
  programRound();
  await pageRound();
  const program = [];
  const fromOutside = [];
  const inPage = [];
  const progress = [];
  for (let round = 0; round < rounds; ++round) {
    program.push(programRound());
    const found = await pageRound();
    fromOutside.push(found.took);
    inPage.push(found.inPage);
    progress.push(found.inPage < 500 || found.progress);
  }
  // The ratio counts the time from outside, which adds the browser's handing
  // over of the files.
  const ratio = median(fromOutside) / median(program);
  console.log(`| ${Files} files × ${Checks} checks | median of ${rounds} |`);
  console.log('|---|---|');
  console.log(`| rezaro-run --check --report json | ${median(program).toFixed(0)} ms |`);
  console.log(`| the page: files read, judged and drawn | ${median(inPage).toFixed(0)} ms |`);
  console.log(`| the same from outside, with the upload | ${median(fromOutside).toFixed(0)} ms |`);
  console.log(`| ratio (target ≤ ${Limit}) | ${ratio.toFixed(1)} |`);
  console.log(`| progress shown in every round over 500 ms | ${progress.every(Boolean) ? 'yes' : 'no'} |`);
  process.exitCode = ratio <= Limit && progress.every(Boolean) ? 0 : 3;
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
