// The page's front panel in headless Chromium: running, stepping, going back,
// the timeline and the trace, each compared with rezaro-run.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  chooseExample, download, dropFile, goToLine, noticeOf, pageSession, pasteSource, sourceText, typeSource,
} from './page_session.mjs';
import {
  examplesDir, inOption, loadApi, pageUrl, random, randomImage, randomSchedule, runImage, webDir,
} from './support.mjs';

const api = loadApi();
const session = pageSession('panel');
const { openPage, problems } = session;

describe('the front panel', () => {
  const images = ['counter.zir', 'timer.zir'].map((name) => readFileSync(join(examplesDir, name)));
  const machineState = (page) => page.$eval('#machine', (element) => ({ ...element.dataset }));
  const stepCount = async (page) => Number((await machineState(page)).step);
  const noteText = (page) => page.$eval('#run-note', (element) => element.textContent);
  const running = (page) => page.$eval('#front-panel', (element) => element.classList.contains('running'));
  const switchBits = (page) => page.$$eval('.switch', (buttons) =>
    buttons.map((button) => (button.getAttribute('aria-pressed') === 'true' ? '1' : '0')).join(''));
  const slotLines = (name) => api.assemble(readFileSync(join(examplesDir, name)), name).slots.map((slot) => slot.line);
  const timerLines = slotLines('timer.asm');
  const breakpointLines = (page) =>
    page.$$eval('.line-numbers .breakpoint', (rows) => rows.map((row) => Number(row.dataset.line)));
  // The line marked as executing: the text line and the number that the
  // band covers from their start (0 and NaN where it covers none).
  const executingLines = (page) => page.evaluate(() => {
    const band = document.querySelector('.editor .executing-line');
    const mark = band.hidden ? { top: 0, bottom: 0, left: 0, right: 0 } : band.getBoundingClientRect();
    const covered = (element) => {
      const box = element.getBoundingClientRect();
      const middle = (box.top + box.bottom) / 2;
      return middle > mark.top && middle < mark.bottom && box.left >= mark.left && box.left < mark.right;
    };
    return [
      [...document.querySelectorAll('#source .cm-line')].findIndex(covered) + 1,
      Number([...document.querySelectorAll('.line-numbers [data-line]')].find(covered)?.dataset.line),
    ];
  });

  // Puts `text` in place of the editor's line `line`, as typing does.
  async function replaceLine(page, line, text) {
    await goToLine(page, line);
    await page.keyboard.down('Shift');
    await page.keyboard.press('End');
    await page.keyboard.up('Shift');
    await page.keyboard.type(text);
  }

  // A page clock that the test moves (performance.now(), timers and
  // animation frames advance only with window.advanceClock(ms): a frame
  // every 16 ms, each timer at its time), and an AudioContext that counts
  // the ticks it starts.
  function fakeClockAndAudio() {
    let now = 0;
    let nextId = 1;
    let frames = new Map();
    const timers = new Map();
    Object.defineProperty(performance, 'now', { value: () => now });
    window.requestAnimationFrame = (callback) => {
      frames.set(nextId, callback);
      return nextId++;
    };
    window.cancelAnimationFrame = (id) => frames.delete(id);
    window.setTimeout = (callback, delay = 0, ...args) => {
      timers.set(nextId, { at: now + Math.max(0, Number(delay) || 0), run: () => callback(...args) });
      return nextId++;
    };
    window.clearTimeout = (id) => timers.delete(id);
    window.advanceClock = (time) => {
      const end = now + time;
      for (;;) {
        const frameAt = Math.min(end, now + 16);
        const [id, timer] = [...timers].filter(([, each]) => each.at <= frameAt)
          .sort(([, x], [, y]) => x.at - y.at)[0] ?? [];
        if (timer) {
          timers.delete(id);
          now = Math.max(now, timer.at);
          timer.run();
          continue;
        }
        if (now >= end) {
          return;
        }
        now = frameAt;
        const due = [...frames.values()];
        frames = new Map();
        due.forEach((callback) => callback(now));
      }
    };
    window.ticks = 0;
    window.AudioContext = class {
      constructor() {
        this.currentTime = 0;
        this.state = 'running';
        this.destination = {};
      }
      createOscillator() {
        return { frequency: {}, connect() {}, start() { window.ticks += 1; }, stop() {} };
      }
      createGain() {
        return { gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} }, connect() {} };
      }
      resume() {}
    };
  }
  const advance = (page, time) => page.evaluate((ms) => window.advanceClock(ms), time);

  async function openImage(page, bytes, name) {
    await dropFile(page, bytes, name);
    await page.waitForFunction((wanted) => document.getElementById('filename').value === wanted, {},
      name.replace(/\.zir$/, '.asm'));
  }

  // Presses Step `count` times, the switches set before each clock as
  // `schedule` says (0 before its first change); #machine's data after each
  // clock.
  const stepInPage = (page, count, schedule) => page.evaluate((clocks, changes) => {
    const rows = [];
    for (let clock = 1; clock <= clocks; ++clock) {
      const value = changes.filter((change) => change.from <= clock).reduce((_, change) => change.in, 0);
      for (let bit = 0; bit < 4; ++bit) {
        const button = document.getElementById(`switch-${bit}`);
        if ((button.getAttribute('aria-pressed') === 'true') !== ((value >> bit & 1) === 1)) {
          button.click();
        }
      }
      document.getElementById('run-step').click();
      rows.push({ ...document.getElementById('machine').dataset });
    }
    return rows;
  }, count, schedule);

  test('stepped clock by clock with switch changes, it shows what rezaro-run --format json prints', async () => {
    const page = await openPage();
    const next = random(21);
    for (const [index, image] of [...images, ...Array.from({ length: 10 }, () => randomImage(next))].entries()) {
      await openImage(page, image, `image-${index}.zir`);
      await page.select('#run-speed', 'manual');
      await page.click('#run-reset');
      const steps = 30 + next(90);
      const schedule = randomSchedule(next, steps);
      const expected = runImage(image, ['--format', 'json', '--steps', String(steps), ...inOption(schedule)]);
      const rows = expected.lines.map((line) => JSON.parse(line));
      const final = rows.pop();
      const shown = (await stepInPage(page, steps, schedule)).slice(0, rows.length);
      const fields = ({ step, a, b, carry, out, pc }) => [step, a, b, carry, out, pc].map(Number);
      assert.deepEqual(shown.map(fields), rows.map(fields), `image ${index}`);
      assert.equal(shown.at(-1).halted, String(final.halted), `image ${index}`);
    }
    await page.close();
  });

  test('Run gives 1, 10 and 100 clocks per second of page time; the image\'s clock is the default speed', async () => {
    const page = await openPage(pageUrl, { init: fakeClockAndAudio });
    await chooseExample(page, 1);  // timer.asm: CLOCK=1
    assert.equal(await page.$eval('#run-speed', (element) => element.value), '1');
    await page.click('#run-toggle');
    for (const [speed, time, clocks] of [['1', 3000, 3], ['10', 2000, 20], ['100', 1000, 100]]) {
      await page.select('#run-speed', speed);
      const before = await stepCount(page);
      await advance(page, time);
      assert.equal(await stepCount(page) - before, clocks, `${speed} Hz`);
    }
    const valuesLive = () => page.$eval('#timeline-values', (element) => element.getAttribute('aria-live'));
    assert.equal(await valuesLive(), 'off');
    await page.select('#run-speed', 'manual');
    assert.equal(await running(page), false);
    assert.equal(await valuesLive(), 'polite');
    assert.equal(await page.$eval('#run-toggle', (element) => element.disabled), true);
    await page.close();
  });

  test('the beep: one tick per clock when the image beeps; none when muted, none when it does not beep', async () => {
    const context = await session.browser.createBrowserContext();
    // [example, muted, ticks after 10 clocks of Run and 2 Steps]
    const cases = [[1, false, 0], [0, false, 12], [0, true, 0]];
    for (const [example, muted, ticks] of cases) {
      const page = await openPage(pageUrl, { init: fakeClockAndAudio, context, keepStorage: true });
      await chooseExample(page, example);
      if ((await page.$eval('#beep-mute', (element) => element.getAttribute('aria-pressed'))) !== String(muted)) {
        await page.click('#beep-mute');
      }
      await page.select('#run-speed', '10');
      await page.click('#run-toggle');
      await advance(page, 1000);
      await page.click('#run-toggle');
      await page.click('#run-step');
      await page.click('#run-step');
      assert.equal(await stepCount(page), 12);
      assert.equal(await page.evaluate(() => window.ticks), ticks, `example ${example}, muted ${muted}`);
      await page.close();
    }
    // The choice is kept for the next visit.
    const page = await openPage(pageUrl, { context, keepStorage: true });
    assert.equal(await page.$eval('#beep-mute', (element) => element.getAttribute('aria-pressed')), 'true');
    await context.close();
  });

  test('breakpoints: on a line or a slot row, refused where no statement is; Run stops before the slot', async () => {
    const page = await openPage();
    await chooseExample(page, 1);
    await page.click(`.line-numbers [data-line][data-line="${timerLines[3]}"]`);
    assert.equal(await page.$eval(`.line-numbers [data-line][data-line="${timerLines[3]}"]`,
      (row) => row.classList.contains('breakpoint')), true);
    assert.equal(await page.$eval('#bits .slot[data-slot="3"]', (cell) => cell.classList.contains('breakpoint')), true);
    await page.select('#run-speed', 'max');
    // Before slot 3 after 33 clocks; on again, its own slot runs first.
    for (const clocks of [33, 35]) {
      await page.click('#run-toggle');
      await page.waitForFunction(() => !document.getElementById('front-panel').classList.contains('running'));
      assert.deepEqual([await stepCount(page), (await machineState(page)).pc], [clocks, '3']);
      assert.match(await noteText(page), /slot 3|スロット 3/);
      assert.deepEqual(await executingLines(page), [timerLines[3], timerLines[3]]);
    }
    // A Step moves the mark to the next slot's line.
    await page.click('#run-step');
    const next = timerLines[Number((await machineState(page)).pc)];
    assert.deepEqual(await executingLines(page), [next, next]);
    // Refused: a comment line, and a slot that no statement gave.
    await page.click('.line-numbers [data-line][data-line="2"]');
    assert.match(await noteText(page), /^2 行目には命令がない/);
    await page.click('#bits .hex[data-slot="12"]');
    assert.match(await noteText(page), /^スロット 12 /);
    assert.deepEqual(await breakpointLines(page), [timerLines[3]]);
    // A slot row sets and clears its line's breakpoint.
    await page.click('#bits .statement[data-slot="4"]');
    await page.click('#bits .slot[data-slot="3"]');
    assert.deepEqual(await breakpointLines(page), [timerLines[4]]);
    await page.close();
  });

  test('Back restores each of 1,000 random clocks, switches included, back to the reset', async () => {
    const page = await openPage();
    await typeSource(page, 'INA\nADDA 0111\nJNC 0100\nOUT 1010\nMOVBA\nADDB 0011\nOUTB\nJMP 0000\n');
    const mismatches = await page.evaluate(() => {
      let seed = 7;
      const next = () => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
      };
      const byId = (id) => document.getElementById(id);
      const snapshot = () => JSON.stringify([byId('machine').dataset,
        [0, 1, 2, 3].map((bit) => byId(`switch-${bit}`).getAttribute('aria-pressed'))]);
      const states = [snapshot()];
      for (let clock = 0; clock < 1000; ++clock) {
        if (next() < 0.3) {
          byId(`switch-${Math.floor(next() * 4)}`).click();
        }
        byId('run-step').click();
        states.push(snapshot());
      }
      const found = [];
      for (let clock = 999; clock >= 0; --clock) {
        if (next() < 0.3) {
          byId(`switch-${Math.floor(next() * 4)}`).click();  // undone with the clock
        }
        byId('run-back').click();
        if (snapshot() !== states[clock]) {
          found.push(`${clock}: ${snapshot()} instead of ${states[clock]}`);
        }
      }
      return [...found, ...(byId('run-back').disabled ? [] : ['Back is still enabled after the reset state'])];
    });
    assert.deepEqual(mismatches.slice(0, 3), []);
    await page.close();
  });

  test('keyboard only: every control of the panel, and the switches are what INA and INB read', async () => {
    const page = await openPage();
    await typeSource(page, 'INA\nINB\nOUTB\nJMP 0000\n');
    // Escape, then Tab, leaves the editor; every control of the panel is on the way.
    await page.keyboard.press('Escape');
    const reached = [];
    for (let step = 0; step < 20; ++step) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ['switch-3', 'switch-2', 'switch-1', 'switch-0', 'run-reset', 'run-step', 'run-speed', 'beep-mute']) {
      assert.ok(reached.includes(id), `${id}: ${reached.join(', ')}`);
    }
    // The keys 0 to 3 flip the switches; S steps; INA and INB read them.
    await page.focus('#switch-3');
    for (const [keys, bits] of [[['0', '2'], '0101'], [['3', '1', '2', '0'], '1010'], [['1', '3'], '0000']]) {
      for (const key of keys) {
        await page.keyboard.press(key);
      }
      assert.equal(await switchBits(page), bits);
      await page.keyboard.press('r');
      await page.keyboard.press('s');
      await page.keyboard.press('ArrowRight');
      const { a, b, step } = await machineState(page);
      assert.deepEqual([a, b, step], [String(parseInt(bits, 2)), String(parseInt(bits, 2)), '2']);
    }
    // Space on a switch, Enter on Step, B and ← step back, Space on Back.
    await page.keyboard.press('Space');
    assert.equal(await switchBits(page), '1000');
    await page.focus('#run-step');
    await page.keyboard.press('Enter');
    await page.keyboard.press('b');
    await page.keyboard.press('ArrowLeft');
    await page.focus('#run-back');
    await page.keyboard.press('Space');
    assert.equal(await stepCount(page), 0);
    assert.equal(await switchBits(page), '0000');
    // The speed from the keyboard, then P and Enter run and pause.
    await page.focus('#run-speed');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval('#run-speed', (element) => element.value), '1');
    await page.focus('#run-toggle');
    await page.keyboard.press('Enter');
    assert.equal(await running(page), true);
    await page.keyboard.press('p');
    assert.equal(await running(page), false);
    await page.focus('#beep-mute');
    await page.keyboard.press('Space');
    assert.equal(await page.$eval('#beep-mute', (element) => element.getAttribute('aria-pressed')), 'true');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#beep-mute', (element) => element.getAttribute('aria-pressed')), 'false');
    // F9 in the editor sets a breakpoint on the caret's line, and clears it.
    await goToLine(page, 2);
    await page.keyboard.press('F9');
    assert.deepEqual(await breakpointLines(page), [2]);
    await page.keyboard.press('F9');
    assert.deepEqual(await breakpointLines(page), []);
    await page.close();
  });

  test('a new image resets the machine and keeps the switches and the breakpoints; errors stop it and say why', async () => {
    const page = await openPage();
    await chooseExample(page, 0);  // counter.asm
    const counterLines = slotLines('counter.asm');
    await page.click(`.line-numbers [data-line][data-line="${counterLines[3]}"]`);
    await page.click('#switch-2');
    await stepInPage(page, 5, [{ from: 1, in: 0b0100 }]);
    // A comment line on top: the same image goes on; the breakpoint moves with its line.
    await goToLine(page, 1);
    await page.keyboard.type('; added\n');
    assert.equal(await stepCount(page), 5);
    assert.deepEqual(await breakpointLines(page), [counterLines[3] + 1]);
    // Another statement: a new image, from reset, with the same switches and breakpoint.
    await replaceLine(page, counterLines[2] + 1, 'adda 0001');
    assert.equal(await stepCount(page), 0);
    assert.equal(await switchBits(page), '0100');
    assert.deepEqual(await breakpointLines(page), [counterLines[3] + 1]);
    // An error: the controls are disabled and say why; fixed, they are back.
    await goToLine(page, counterLines[0] + 1);
    await page.keyboard.type('X');
    const disabled = () => page.$$eval('#run-reset, #run-back, #run-step, #run-toggle, #run-speed',
      (controls) => controls.map((control) => control.disabled));
    assert.deepEqual(await disabled(), [true, true, true, true, true]);
    assert.match(await page.$eval('#run-why', (element) => element.textContent), /エラー/);
    await page.keyboard.press('Backspace');
    assert.deepEqual(await disabled(), [false, true, false, true, false]);  // reset, back, step, run, speed
    assert.equal(await page.$eval('#run-why', (element) => element.hidden), true);
    // The statement replaced by a comment: its breakpoint goes with it.
    await replaceLine(page, counterLines[3] + 1, '; no statement');
    assert.deepEqual(await breakpointLines(page), []);
    await page.close();
  });

  test('the share link carries the switches and the speed', async () => {
    const page = await openPage();
    await chooseExample(page, 1);
    await page.click('#switch-0');
    await page.click('#switch-3');
    await page.select('#run-speed', '100');
    await page.click('#share');
    const link = await page.$eval('#share-link', (element) => element.value);
    assert.match(link, /&in=1001&speed=100$/);
    await page.close();
    const shared = await openPage(link);
    assert.equal(await switchBits(shared), '1001');
    assert.equal(await shared.$eval('#run-speed', (element) => element.value), '100');
    await shared.close();
  });

  test('an image file: a malformed one shows the reader\'s message; one that reads opens as its disassembly and runs', async () => {
    const page = await openPage(pageUrl, { init: fakeClockAndAudio });
    const before = [await sourceText(page), await page.$eval('#filename', (element) => element.value)];
    const broken = Buffer.from(images[0].toString('latin1').replace('#FALSE#', '#TRUE#'), 'latin1');
    await dropFile(page, broken, 'broken.zir');
    await page.waitForSelector('#notices [data-notice="incoming"]');
    const { error } = api.readImage(broken);
    assert.ok((await noticeOf(page, 'incoming')).text.includes(`broken.zir はイメージファイルとして読めません。${error.ja}`));
    assert.deepEqual([await sourceText(page), await page.$eval('#filename', (element) => element.value)], before);

    await openImage(page, images[1], 'timer.zir');
    assert.equal(await sourceText(page), `${runImage(images[1], ['--disassemble']).lines.join('\n')}\n`);
    assert.equal(await running(page), true);
    await advance(page, 2000);
    assert.equal(await stepCount(page), 2);

    // Opcode 10 (out <- im) is in no statement: the source has a NOP, the image runs as it is.
    const codes = [0xa5, 0xf0, ...Array(14).fill(0)];
    const bits = codes.flatMap((code) => Array.from({ length: 8 }, (_, bit) => String(code >> bit & 1)));
    const only = Buffer.from([...bits, '#FALSE#', '#FALSE#', '#TRUE#', '0'].map((line) => `${line}\r\n`).join(''));
    await openImage(page, only, 'only.zir');
    assert.equal((await noticeOf(page, 'image')).kind, 'warning');
    await page.click('#run-step');
    assert.equal((await machineState(page)).out, '5');
    await page.close();
  });

  describe('the timeline', () => {
    let page;
    const timerImage = images[1];
    const exported = (format) => page.evaluate((chosen) => window.rezaroPage.exportTrace(chosen), format);
    const programTrace = (image, format, steps, schedule) =>
      runImage(image, ['--format', format, '--steps', String(steps), ...inOption(schedule)]).lines.map((line) => `${line}\r\n`).join('');
    const goTo = (clock) => page.evaluate((chosen) => window.rezaroPage.goToClock(chosen), clock);
    const fields = ({ step, a, b, carry, out, pc }) => [step, a, b, carry, out, pc].map(Number);

    before(async () => {
      page = await openPage();
    });
    after(async () => {
      await page.close();
    });

    test('values at chosen clocks, back and forward again through the same switch changes; exports are the program\'s bytes', async () => {
      const next = random(31);
      for (const [index, image] of [timerImage, randomImage(next), randomImage(next)].entries()) {
        await openImage(page, image, `timeline-${index}.zir`);
        await page.select('#run-speed', 'manual');
        await page.click('#run-reset');
        const steps = 60;
        const schedule = randomSchedule(next, steps);
        const rows = runImage(image, ['--format', 'json', '--steps', String(steps), ...inOption(schedule)]).lines
          .map((line) => JSON.parse(line)).slice(0, -1);
        await stepInPage(page, steps, schedule);
        for (const format of ['vcd', 'csv']) {
          assert.equal(await exported(format), programTrace(image, format, steps, schedule), `image ${index} ${format}`);
        }
        const clocks = rows.length;  // fewer when it halts
        assert.equal(await page.$eval('#timeline', (element) => element.dataset.last), String(steps));
        for (const clock of [10, 3, 25, 7].filter((chosen) => chosen <= clocks)) {
          await goTo(clock);
          assert.deepEqual(fields(await machineState(page)), fields(rows[clock - 1]), `image ${index} clock ${clock}`);
          assert.match(await page.$eval('#timeline-values', (element) => element.textContent),
            new RegExp(`^クロック ${clock}: out ${rows[clock - 1].out.toString(2).padStart(4, '0')} `));
        }
        await goTo(steps);
        assert.equal(await exported('vcd'), programTrace(image, 'vcd', steps, schedule), `image ${index} forward again`);
        assert.equal((await download(page, '#export-csv')).bytes.toString('latin1'), programTrace(image, 'csv', steps, schedule));
      }
    });

    test('a bit flipped while paused shows in the export; Back undoes it, before any clock', async () => {
      await openImage(page, timerImage, 'flip.zir');
      await page.select('#run-speed', 'manual');
      await page.click('#run-reset');
      await stepInPage(page, 5, []);
      const before = await machineState(page);
      await page.click('#machine [data-register="b"][data-bit="2"]');
      const after = await machineState(page);
      assert.deepEqual([Number(after.b), after.step], [Number(before.b) ^ 4, before.step]);
      assert.match(await exported('csv'), new RegExp(`\r\n5,(\\d+,){3}${Number(after.b)},[^\r]*\r\n$`));
      await page.click('#run-back');
      assert.deepEqual(await machineState(page), before);
      assert.equal(await exported('vcd'), programTrace(timerImage, 'vcd', 5, []));
    });

    test('run to the cursor line: the limit said, or reached', async () => {
      await pasteSource(page, readFileSync(join(examplesDir, 'timer.asm'), 'latin1'));
      await page.select('#run-speed', 'manual');
      await page.click('#run-reset');
      await page.$eval('#run-to-cursor-limit', (input) => { input.value = '2'; });
      await goToLine(page, timerLines[4]);
      await page.keyboard.down('Control');
      await page.keyboard.press('F10');
      await page.keyboard.up('Control');
      assert.equal(await stepCount(page), 2);
      assert.match(await noteText(page), new RegExp(`^2 クロック実行しても ${timerLines[4]} 行目に着きませんでした`));
      await page.$eval('#run-to-cursor-limit', (input) => { input.value = '1000'; });
      await page.click('#run-to-cursor');
      assert.deepEqual([await stepCount(page), (await machineState(page)).pc], [34, '4']);
      assert.match(await noteText(page), new RegExp(`^${timerLines[4]} 行目に着きました \\(32 クロック\\)`));
    });

    test('the editor\'s context menu runs to the line right-clicked, or by keyboard to the caret\'s; Escape gives the focus back', async () => {
      const menuShown = () => page.$eval('#editor-menu', (menu) => !menu.hidden);
      const focused = () => page.evaluate(() => document.activeElement.id);
      await page.click('#run-reset');
      await goToLine(page, 1);
      const point = await page.evaluate((line) => {
        const text = document.querySelectorAll('#source .cm-line')[line - 1];
        text.scrollIntoView({ block: 'center' });
        const box = text.getBoundingClientRect();
        return { x: box.left + 20, y: box.top + box.height / 2 };
      }, timerLines[4]);
      await page.mouse.click(point.x, point.y, { button: 'right' });
      assert.deepEqual([await menuShown(), await focused()], [true, 'run-to-here']);
      await page.click('#run-to-here');
      assert.deepEqual([await stepCount(page), (await machineState(page)).pc, await menuShown(), await focused()],
        [34, '4', false, 'source']);

      await page.click('#run-reset');
      await goToLine(page, timerLines[4]);
      await page.keyboard.down('Shift');
      await page.keyboard.press('F10');
      await page.keyboard.up('Shift');
      assert.equal(await focused(), 'run-to-here');
      await page.keyboard.press('Escape');
      assert.deepEqual([await menuShown(), await focused(), await stepCount(page)], [false, 'source', 0]);
      await page.keyboard.press('ContextMenu');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      assert.deepEqual([await stepCount(page), (await machineState(page)).pc, await focused()], [34, '4', 'source']);
    });

    test('at the highest speed a column a frame sums up its clocks: a band over the values a signal took, a line for one that kept them', async () => {
      const counting = ['        adda 0001', '        jnc  0000', '        addb 0001', '        outb', '        jmp  0000'].join('\n');
      await page.evaluate((text) => window.rezaroPage.setSource(text), counting);
      await page.select('#run-speed', 'max');
      await page.click('#run-toggle');
      await page.waitForFunction(() => document.querySelector('#timeline svg.summary path.field')?.getAttribute('d') !== '');
      // Each signal's newest column: the y of its highest and its lowest value.
      const columns = await page.$$eval('#timeline path', (paths) => paths.map((path) =>
        path.getAttribute('d').match(/M[\d.]+ ([\d.]+)H[\d.]+V([\d.]+)H[\d.]+Z$/).slice(1).map(Number)));
      await page.click('#run-toggle');
      const row = (index) => [index * 22 + 3, index * 22 + 19];  // the top and bottom of a signal's row
      // out3..out0, a, b, carry and pc take both or every value; in stays 0.
      assert.deepEqual(columns, [...[0, 1, 2, 3, 4, 5, 6].map(row), [7 * 22 + 19 - 16 * 4 / 15, 7 * 22 + 19], [8 * 22 + 19, 8 * 22 + 19]]
        .map((pair) => pair.map((y) => Number(y.toFixed(1)))));
      assert.equal(await page.$eval('#timeline svg', (svg) => svg.getAttribute('class')), '');
    });

    test('keyboard only: the cursor and Enter go to a clock, ↑ ↓ and Space flip a bit; axe-core finds nothing in either language, the editor\'s menu open', async () => {
      await page.select('#run-speed', 'manual');
      await page.click('#run-reset');
      await stepInPage(page, 12, []);
      await page.focus('#timeline');
      for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'Enter']) {
        await page.keyboard.press(key);
      }
      assert.equal(await stepCount(page), 9);
      const a = Number((await machineState(page)).a);
      await page.focus('#machine [data-register="a"][data-bit="3"]');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press(' ');
      assert.equal(Number((await machineState(page)).a), a ^ 4);
      const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
      const checked = await openPage(pageUrl, { bypassCsp: true });
      await checked.addScriptTag({ content: axeSource });
      const found = [];
      for (const language of ['ja', 'en']) {
        if (language === 'en') {
          await checked.click('#lang');
        }
        await checked.click('#run-step');
        await checked.focus('#source');
        await checked.keyboard.press('ContextMenu');
        const violations = await checked.evaluate(async () => (await window.axe.run({ include: [['#timeline-section'], ['#machine'], ['#editor-menu']] })).violations
          .filter((violation) => ['serious', 'critical'].includes(violation.impact))
          .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`));
        found.push(...violations.map((violation) => `${language}: ${violation}`));
      }
      assert.deepEqual(found, []);
      await checked.close();
    });
  });

  test('looks right: the panel running, at 1280 and 390 px', async () => {
    for (const [width, file] of [[1280, 'rezaro-panel.png'], [390, 'rezaro-panel-phone.png']]) {
      const page = await openPage(pageUrl, { width });
      await chooseExample(page, 1);
      await page.click(`.line-numbers [data-line][data-line="${timerLines[4]}"]`);
      await page.click('#switch-1');
      await page.select('#run-speed', '10');
      await page.click('#run-toggle');
      await page.waitForFunction(() => Number(document.getElementById('machine').dataset.step) >= 3);
      await page.screenshot({ path: join(webDir, file), fullPage: true });
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width);
      await page.close();
    }
  });
});

test('the page printed no error on its console', () => {
  assert.deepEqual(problems, []);
});
