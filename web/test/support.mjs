// What the tests share: where the built files are, the command-line program
// run on the same input, and a headless Chromium.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = resolve(process.env.REZARO_WEB_DIR || join(root, 'build/web'));
export const program = resolve(process.env.REZARO_PROGRAM || join(root, 'build/release/rezaro'));
export const runner = resolve(process.env.REZARO_RUN_PROGRAM || join(root, 'build/release/rezaro-run'));
export const examplesDir = join(root, 'examples');
export const pageUrl = pathToFileURL(join(webDir, 'rezaro.html')).href;
export const chromiumPath = process.env.REZARO_CHROMIUM || '/usr/lib/chromium/chromium';

export function loadApi() {
  return createRequire(import.meta.url)(join(webDir, 'rezaro.cjs'));
}

// A byte string as printf(1) %b octal escapes, for a shell to rebuild exactly.
const octal = (bytes) => [...bytes].map((byte) => `\\0${byte.toString(8).padStart(3, '0')}`).join('');

// `rezaro sourceName [imageName]` in a fresh folder holding only the source
// file. The names are passed as their bytes (a Buffer, or a string taken as
// UTF-8), as a Japanese system's command line would give them. The image is
// the one file the run left beside the source, if any.
export function runProgram(sourceBytes, sourceName, imageName) {
  const folder = mkdtempSync(join(tmpdir(), 'rezaro-web-'));
  try {
    const names = [sourceName, imageName].filter((name) => name !== undefined).map(Buffer.from);
    // A name with a folder, or one that is no file name, leaves the folder empty.
    const nameIsPlain = names[0].length > 0 && !names[0].includes(0x2f) &&
      !['.', '..'].includes(names[0].toString('latin1'));
    if (nameIsPlain) {
      writeFileSync(Buffer.concat([Buffer.from(`${folder}/`), names[0]]), sourceBytes);
    }
    const script = 'cd "$0" || exit 254; src=$(printf %b "$SRC_NAME"); ' +
      '[ -n "${IMAGE_NAME+set}" ] || exec "$1" "$src"; exec "$1" "$src" "$(printf %b "$IMAGE_NAME")"';
    const env = { PATH: process.env.PATH, SRC_NAME: octal(names[0]) };
    if (names.length > 1) {
      env.IMAGE_NAME = octal(names[1]);
    }
    const run = spawnSync('/bin/sh', ['-c', script, folder, program], { env, encoding: 'buffer' });
    const files = readdirSync(folder, { encoding: 'buffer' })
      .filter((name) => !(nameIsPlain && name.equals(names[0])));
    const image = files.length === 1
      ? readFileSync(Buffer.concat([Buffer.from(`${folder}/`), files[0]]))
      : null;
    return { console: run.stdout, status: run.status, image };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// `rezaro-run ...args image.zir` in a fresh folder holding the image file, in
// English; its standard output split into lines (CR LF), its messages and its
// exit status.
export function runImage(imageBytes, args) {
  const folder = mkdtempSync(join(tmpdir(), 'rezaro-run-'));
  try {
    writeFileSync(join(folder, 'image.zir'), imageBytes);
    const run = spawnSync(runner, [...args, 'image.zir'],
      { cwd: folder, env: { PATH: process.env.PATH, LC_ALL: 'C' }, encoding: 'latin1' });
    return { lines: run.stdout.split('\r\n').slice(0, -1), errors: run.stderr, status: run.status };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A seeded generator, so that a failure can be run again.
export function random(seed) {
  let state = seed;
  return (limit) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor(state / 2147483648 * limit);
  };
}

// The image file of random code bytes, many of them jumps so that programs
// loop, with random settings: bit 0 of slot 0 first, CR LF line ends.
export function randomImage(next) {
  const codes = Array.from({ length: 16 }, () => (next(2) === 0 ? next(256) : (12 + next(4)) * 16 + next(16)));
  const clock = next(3);
  const lines = codes.flatMap((code) => Array.from({ length: 8 }, (_, bit) => String(code >> bit & 1)));
  lines.push(...[0, 1, 2].map((line) => (line === clock ? '#TRUE#' : '#FALSE#')), String(next(2)));
  return Buffer.from(lines.map((line) => `${line}\r\n`).join(''));
}

// Up to three changes of the switches, at clocks from 1 to `last`.
export function randomSchedule(next, last) {
  const clocks = [...new Set(Array.from({ length: next(4) }, () => 1 + next(last)))].sort((x, y) => x - y);
  return clocks.map((from) => ({ from, in: next(16) }));
}

// rezaro-run's --in option for a schedule of { from, in }.
export const inOption = (schedule) =>
  (schedule.length === 0 ? [] : ['--in', schedule.map((change) => `${change.in.toString(2).padStart(4, '0')}@${change.from}`).join(',')]);

// `rezaro-run --check prog.asm` in a fresh folder holding the source, in
// Japanese or English: its report lines, its messages (each decoded from
// UTF-8, as a run under a UTF-8 locale writes them) and its exit status.
export function runChecks(sourceBytes, language) {
  const folder = mkdtempSync(join(tmpdir(), 'rezaro-check-'));
  try {
    writeFileSync(join(folder, 'prog.asm'), sourceBytes);
    const run = spawnSync(runner, ['--check', 'prog.asm'], {
      cwd: folder,
      env: { PATH: process.env.PATH, LC_ALL: language === 'ja' ? 'ja_JP.UTF-8' : 'C' },
    });
    const decode = (bytes) => new TextDecoder('utf-8').decode(bytes).split(/\r?\n/).slice(0, -1);
    return { lines: decode(run.stdout), errors: decode(run.stderr), status: run.status };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

export async function launchBrowser(puppeteer, userDataDir) {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir,
    // No smooth scrolling: a scroll still animating (after a key) would move an
    // element between the moment a click finds it and the click itself.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--allow-file-access-from-files', '--disable-smooth-scrolling'],
  });
}

// Drops a file of `lines` statement lines (about 30 bytes each) on the page;
// resolves with the milliseconds until its text is laid out in the editor and
// its listing is shown.
export function openLongFile(page, lines) {
  return page.evaluate(async (count, name) => {
    const text = Array.from({ length: count },
      (_, index) => `        mova ${(index % 16).toString(2).padStart(4, '0')}   ; line ${index}\r\n`).join('');
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], name));
    const start = performance.now();
    document.getElementById('source').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    while (document.getElementById('filename').value !== name) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    void document.getElementById('source').scrollHeight;  // the text laid out
    return performance.now() - start;
  }, lines, `long-${lines}-${Math.random()}.asm`);
}

// Moves the editor's caret to the start of `line` through its "go to line"
// dialog (Ctrl+Alt+G), as a user does in a long file.
export async function goToLineByDialog(page, line) {
  await page.keyboard.down('Control');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyG');
  await page.keyboard.up('Alt');
  await page.keyboard.up('Control');
  const field = await page.waitForSelector('.cm-panel input[name="line"]');
  await field.evaluate((element) => { element.value = ''; });
  await page.keyboard.type(String(line));
  await page.keyboard.press('Enter');
}
