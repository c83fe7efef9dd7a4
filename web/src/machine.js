// The front panel: the image of the last run that wrote one, running on the
// core's machine (window.rezaro.createMachine), clock by clock or at a speed.
// It shows a, b and out as lamps, the carry, pc (the slot's row in the lamp
// grid and its line in the editor), the clocks since reset and a halt; it
// keeps the switches of `in`, the breakpoints (by source line), the history
// for stepping back, and the beep.
//
// #machine's data-* attributes hold the state drawn last, as decimal numbers.
import { editor } from './editor.js';
import { i18n } from './i18n.js';
import { setProperty } from './redraw.js';

export const panel = (() => {
  const SlotCount = window.rezaro.slotCount;
  const Rates = { 1: 1, 10: 10, 100: 100 };
  const MaxSegments = 100000;     // switch changes kept for stepping back
  const MaxChunk = 1 << 22;       // clocks in one frame at the highest speed
  const FrameBudget = [4, 10];    // ms of clocks per frame at the highest speed: grow below, shrink above
  const MuteKey = 'rezaro.beep-muted';
  const Registers = ['a', 'b', 'out', 'pc'];
  const byId = (id) => document.getElementById(id);
  const view = {
    panel: byId('front-panel'),
    machine: byId('machine'),
    reset: byId('run-reset'),
    back: byId('run-back'),
    step: byId('run-step'),
    toggle: byId('run-toggle'),
    speed: byId('run-speed'),
    mute: byId('beep-mute'),
    why: byId('run-why'),
    manual: byId('run-manual'),
    note: byId('run-note'),
    bits: byId('bits'),
    switches: [0, 1, 2, 3].map((bit) => byId(`switch-${bit}`)),
  };

  i18n.register({
    ja: {
      panelHeading: '実行 (フロントパネル)',
      switches: '入力 in',
      switchLabel: (bit) => `in のビット ${bit}`,
      switchTitle: (bit) => `in のビット ${bit} (キー ${bit})`,
      reset: 'リセット',
      resetTitle: 'リセット (R)',
      back: '◀ 戻る',
      backTitle: '1 クロック戻す (B または ←)',
      step: 'ステップ ▶',
      stepTitle: '1 クロック進める (S または →)',
      run: '▶ 実行',
      pause: '❚❚ 一時停止',
      runTitle: '実行 / 一時停止 (P)',
      runManual: '手動クロックでは「ステップ」で進めます。実行するには速さを選んでください。',
      speed: '速さ',
      speedManual: '手動',
      speedMax: '最高速',
      mute: '消音',
      muteTitle: 'ビープを鳴らさない (この設定は保存されます)',
      clocks: 'クロック',
      halted: '停止',
      runErrors: 'ソースにエラーがあるため実行できません。直すと、そのイメージで実行できます。',
      runNoImage: 'まだイメージがないため実行できません。',
      runFailure: 'イメージが書き出されなかったため実行できません。ファイル名を確認してください。',
      refusedLine: (line) => `${line} 行目には命令がないため、ブレークポイントを置けません。命令のある行を選んでください。`,
      refusedSlot: (slot) => `スロット ${slot} はソースの命令から作られていないため、ブレークポイントを置けません。`,
      stopped: (slot, line) => `ブレークポイントで止まりました: スロット ${slot} (${line} 行目) の前です。`,
      haltedNote: 'プログラムは停止しました: 同じ状態がずっと続きます。',
      breakpoint: 'ブレークポイント (F9 またはクリックで解除)',
      bitLabel: (register, bit) => `${register} のビット ${bit} (押すと反転)`,
      panelKeys: 'パネルでは 0〜3 でスイッチ、S か → でステップ、B か ← で戻る、P で実行と一時停止、R でリセット。エディタでは F9 でその行にブレークポイント。',
    },
    en: {
      panelHeading: 'Run (front panel)',
      switches: 'Input in',
      switchLabel: (bit) => `in bit ${bit}`,
      switchTitle: (bit) => `in bit ${bit} (key ${bit})`,
      reset: 'Reset',
      resetTitle: 'Reset (R)',
      back: '◀ Back',
      backTitle: 'Undo one clock (B or ←)',
      step: 'Step ▶',
      stepTitle: 'One clock (S or →)',
      run: '▶ Run',
      pause: '❚❚ Pause',
      runTitle: 'Run / pause (P)',
      runManual: 'A manual clock advances with Step. Choose a speed to run.',
      speed: 'Speed',
      speedManual: 'Manual',
      speedMax: 'As fast as possible',
      mute: 'Mute',
      muteTitle: 'No beep (kept for your next visit)',
      clocks: 'Clocks',
      halted: 'Halted',
      runErrors: 'The source has errors, so it cannot run. Fix them to run its image.',
      runNoImage: 'There is no image to run yet.',
      runFailure: 'No image was written, so nothing can run. Check the file name.',
      refusedLine: (line) => `Line ${line} holds no statement, so it takes no breakpoint. Choose a line with a statement.`,
      refusedSlot: (slot) => `Slot ${slot} comes from no statement of the source, so it takes no breakpoint.`,
      stopped: (slot, line) => `Stopped at a breakpoint: before slot ${slot} (line ${line}).`,
      haltedNote: 'The program halted: its state stays as it is for ever.',
      breakpoint: 'Breakpoint (F9 or a click removes it)',
      bitLabel: (register, bit) => `${register} bit ${bit} (press to flip)`,
      panelKeys: 'In the panel: 0 to 3 flip the switches, S or → steps, B or ← steps back, P runs and pauses, R resets. In the editor, F9 sets a breakpoint on the line.',
    },
  });

  // ---- The beep: a short tick per clock, from the first user gesture on ----

  const beeper = (() => {
    let context = null;
    let muted = false;
    try {
      muted = localStorage.getItem(MuteKey) === 'true';
    } catch {
      // Not kept, then.
    }

    // Browsers let a page make sound only after a gesture: the first one
    // while an image that beeps is loaded (and not muted) makes it.
    function wake() {
      if (muted || model.program === null || !model.program.settings.beep) {
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (context === null && Context) {
        context = new Context();
      } else if (context && context.state === 'suspended') {
        context.resume();
      }
    }
    document.addEventListener('pointerdown', wake, true);
    document.addEventListener('keydown', wake, true);

    // `count` ticks, `spacing` seconds apart, from now.
    function tick(count, spacing = 0) {
      if (muted || context === null) {
        return;
      }
      for (let index = 0; index < count; ++index) {
        const at = context.currentTime + index * spacing;
        const tone = context.createOscillator();
        const volume = context.createGain();
        tone.frequency.value = 1760;
        volume.gain.setValueAtTime(0.15, at);
        volume.gain.exponentialRampToValueAtTime(0.001, at + 0.03);
        tone.connect(volume);
        volume.connect(context.destination);
        tone.start(at);
        tone.stop(at + 0.03);
      }
    }

    function setMuted(next) {
      muted = next;
      try {
        localStorage.setItem(MuteKey, String(muted));
      } catch {
        // Kept for this visit only.
      }
    }

    return { tick, setMuted, get muted() { return muted; } };
  })();

  // ---- What runs -----------------------------------------------------------

  const breakpoints = new Set();  // source lines
  // What runs, the switches and the history, and the run's pace: the panel's
  // whole changing state, in one place.
  const model = {
    machine: null,     // the core's machine of `program`
    program: null,     // { codes, settings }
    programKey: '',
    pinned: null,      // an opened image, kept while its disassembly assembles to `pinned`
    slotLines: new Array(SlotCount).fill(0),  // each slot's source line, in the latest run
    blocked: 'runNoImage',  // why nothing runs (a text's key), or null
    source: null,      // the document assembled last, and its text
    sourceContent: null,

    // The switches, and the history for stepping back: a segment starts where
    // a clock ran with other switches than the clock before, and holds the
    // state before that clock; a step back runs again from the last segment.
    switches: 0,
    settled: 0,        // the switches as they were after the last clock
    halted: false,
    segments: [],      // { from, state, halted, in, before }; a state set by hand adds `edited`, the state it replaced
    redo: null,        // after going back: { segments, clocks } of the run gone back over, to go forward through again

    running: false,
    wake: null,        // cancels the pending frame or timer of a run
    anchor: null,      // { time, clocks } when the speed's count began
    resumed: false,    // the next clock is the first of a Run: no breakpoint before it
    chunk: 1 << 14,
    note: null,        // [key, ...args] of the last event, or null
  };

  const keyOf = ({ codes, settings }) => `${codes.join(',')}|${settings.clock}|${settings.beep}`;

  function load(next) {
    const previous = model.program;
    pause();
    if (model.machine) {
      model.machine.dispose();
    }
    model.program = next;
    model.programKey = keyOf(next);
    model.machine = window.rezaro.createMachine(next);
    if (!previous || previous.settings.clock !== next.settings.clock) {
      view.speed.value = next.settings.clock;
    }
    reset();
  }

  function reset() {
    pause();
    model.machine.reset();
    model.segments = [];
    model.redo = null;
    model.settled = model.switches;
    model.halted = false;
    model.note = null;
  }

  // Breakpoints follow their lines through an edit: lines after the changed
  // ones move with them; one inside the change stays while the change has
  // that many lines.
  function followEdit(next) {
    if (breakpoints.size === 0 || next.content === model.sourceContent) {
      return;
    }
    if (next !== model.source) {
      breakpoints.clear();
      return;
    }
    // The editor's texts (CodeMirror's Text), line by line.
    const old = model.sourceContent;
    const lines = next.content;
    const shortest = Math.min(old.lines, lines.lines);
    let prefix = 0;
    while (prefix < shortest && old.line(prefix + 1).text === lines.line(prefix + 1).text) {
      ++prefix;
    }
    let suffix = 0;
    while (suffix < shortest - prefix && old.line(old.lines - suffix).text === lines.line(lines.lines - suffix).text) {
      ++suffix;
    }
    const moved = [...breakpoints].map((line) => (line > old.lines - suffix ? line + lines.lines - old.lines
      : line > prefix && line > lines.lines - suffix ? 0 : line));
    breakpoints.clear();
    moved.filter((line) => line > 0).forEach((line) => breakpoints.add(line));
  }

  // After every run of the assembler: `result` of the document `assembled`.
  function take(result, assembled) {
    followEdit(assembled);
    model.source = assembled;
    model.sourceContent = assembled.content;
    model.slotLines = result.slots.map((slot) => slot.line);
    const statements = new Set(model.slotLines.filter((line) => line > 0));
    [...breakpoints].filter((line) => !statements.has(line)).forEach((line) => breakpoints.delete(line));
    if (result.image !== null) {
      const next = { codes: result.slots.map((slot) => slot.code), settings: result.settings };
      if (model.pinned !== null && keyOf(next) !== model.pinned) {
        model.pinned = null;
      }
      if (model.pinned === null && keyOf(next) !== model.programKey) {
        load(next);
      }
    }
    model.blocked = result.image !== null ? null : result.status === 255 ? 'runFailure' : 'runErrors';
    if (model.blocked !== null) {
      pause();
    }
    draw();
  }

  // An opened image runs as it is, also where its disassembly cannot say the
  // same (opcodes 8 and 10), until the source is changed.
  function open(opened) {
    model.pinned = model.programKey;
    load(opened);
    view.speed.value = opened.settings.clock;
    draw({ follow: true });
    if (opened.settings.clock !== 'manual') {
      run();
    }
  }

  // ---- Clocks ----------------------------------------------------------------

  const breakpointSlots = () =>
    [...Array(SlotCount).keys()].filter((slot) => model.slotLines[slot] > 0 && breakpoints.has(model.slotLines[slot]));

  function beginSegment() {
    model.redo = null;
    const last = model.segments[model.segments.length - 1];
    if (!last || last.in !== model.switches) {
      model.segments.push({ from: model.machine.clocks, state: model.machine.state, halted: model.halted, in: model.switches, before: model.settled });
      if (model.segments.length > MaxSegments) {
        model.segments.shift();
      }
    }
  }

  // Up to `count` clocks with the switches as they are: 'limit', 'halt' or
  // 'breakpoint'. A Run's first clock may be a breakpoint's slot.
  function clocks(count) {
    const stops = breakpointSlots();
    if (!model.resumed && stops.includes(model.machine.state.pc)) {
      return 'breakpoint';
    }
    model.resumed = false;
    beginSegment();
    const { stop } = model.machine.run(count, { in: model.switches, stopBefore: stops });
    model.halted = model.machine.halted;
    model.settled = model.switches;
    return stop;
  }

  function step() {
    if (!canRun()) {
      return;
    }
    pause();
    model.note = null;
    model.resumed = true;
    clocks(1);
    if (model.program.settings.beep) {
      beeper.tick(1);
    }
    draw({ follow: true });
  }

  // One clock back, the state and the switches as they were after it; a
  // state set by hand since the last clock is undone first.
  function stepBack() {
    if (!canStepBack()) {
      return;
    }
    pause();
    model.note = null;
    const last = model.segments[model.segments.length - 1];
    if (last.edited && last.from === model.machine.clocks) {
      model.segments.pop();
      model.machine.restore(last.edited, last.from);
      model.halted = last.editedHalted;
    } else {
      goBack(model.machine.clocks - 1);
    }
    draw({ follow: true });
  }

  // Back to clock `target` of the history; what is gone back over is kept
  // for going forward again.
  function goBack(target) {
    const end = Math.max(model.machine.clocks, model.redo ? model.redo.clocks : 0);
    const later = model.redo ? model.redo.segments : [];
    const popped = [];
    while (model.segments[model.segments.length - 1].from > target) {
      popped.unshift(model.segments.pop());
    }
    const segment = model.segments[model.segments.length - 1];
    if (segment.from === target) {
      model.machine.restore(segment.state, target);
      model.halted = segment.halted;
      model.switches = segment.edited ? segment.in : segment.before;
      if (!segment.edited) {
        popped.unshift(model.segments.pop());
      }
    } else {
      model.machine.restore(segment.state, segment.from);
      model.machine.run(target - segment.from - 1, { in: segment.in });
      if (model.machine.clocks < target - 1) {
        model.machine.restore(model.machine.state, target - 1);  // halted early: the state stayed
      }
      model.machine.step(segment.in);
      model.halted = model.machine.halted;
      model.switches = segment.in;
    }
    model.settled = model.switches;
    model.redo = { segments: [...popped, ...later], clocks: end };
  }

  // Forward to clock `target`, through the switch changes and states set by
  // hand that going back kept, then with the switches as they are.
  function goForward(target) {
    const redo = model.redo;
    for (const segment of redo ? redo.segments : []) {
      if (segment.from > target) {
        break;
      }
      advance(segment.from);
      model.segments.push(segment);
      if (segment.edited) {
        model.machine.restore(segment.state, segment.from);
        model.halted = segment.halted;
      }
      model.switches = segment.in;
    }
    advance(target);
    model.settled = model.switches;
    const left = redo ? redo.segments.filter((segment) => segment.from > target) : [];
    model.redo = left.length > 0 || (redo && redo.clocks > target) ? { segments: left, clocks: redo.clocks } : null;
  }

  // Clocks with the switches as they are up to clock `target`; a halt holds
  // its state until then.
  function advance(target) {
    if (model.machine.clocks >= target) {
      return;
    }
    const redo = model.redo;
    beginSegment();
    model.redo = redo;
    model.machine.run(target - model.machine.clocks, { in: model.switches });
    const halted = model.machine.halted;
    if (model.machine.clocks < target) {
      model.machine.restore(model.machine.state, target);
    }
    model.halted = halted;
    model.settled = model.switches;
  }

  function goToClock(target) {
    if (!canRun() || !Number.isSafeInteger(target) || target < 0) {
      return;
    }
    pause();
    model.note = null;
    if (target < model.machine.clocks && model.segments.length > 0 && model.segments[0].from <= target) {
      goBack(target);
    } else if (target > model.machine.clocks) {
      goForward(target);
    }
    draw({ follow: true });
  }

  // The run a check judged: `program` from reset to clock `target`, the
  // switches reading 0000 and then changed as `schedule` ({ from, in }, in
  // clock order) says, as the check runner runs it. A change due at the next
  // clock is set already, so that Step goes on as that run went on.
  function replay(program, target, schedule) {
    if (keyOf(program) !== model.programKey) {
      model.pinned = model.programKey;
      load(program);
    }
    if (!canRun()) {
      return;
    }
    model.switches = 0;
    reset();
    for (const change of schedule.filter(({ from }) => from <= target + 1)) {
      advance(change.from - 1);
      model.switches = change.in;
    }
    advance(target);
    draw({ follow: true });
  }

  // Flips one bit of the state while paused; the change is kept in the
  // history, so that Back undoes it.
  function flipBit(register, bit) {
    if (!canRun()) {
      return;
    }
    pause();
    model.note = null;
    model.redo = null;
    const before = model.machine.state;
    const state = { ...before, [register]: before[register] ^ 1 << bit };
    model.segments.push({ from: model.machine.clocks, state, halted: false, in: model.switches, before: model.settled, edited: before, editedHalted: model.halted });
    model.machine.restore(state, model.machine.clocks);
    model.halted = false;
    draw();
  }

  // Runs until pc reaches `slot` or `limit` clocks have run: 'breakpoint'
  // when it got there, else 'limit' or 'halt'.
  function runToSlot(slot, limit) {
    if (!canRun()) {
      return null;
    }
    pause();
    beginSegment();
    const { stop } = model.machine.run(limit, { in: model.switches, stopBefore: [slot] });
    model.halted = model.machine.halted;
    model.settled = model.switches;
    model.note = null;
    draw({ follow: true });
    return stop;
  }

  // What happened from reset to now (`segments`, up to `clocks`, and the
  // `state` after it) and what
  // going back kept (`future`, up to `end`), for the timeline and the
  // exports: null when the history no longer reaches back to the reset.
  function history() {
    if (model.machine === null || (model.segments.length > 0 && model.segments[0].from > 0)) {
      return null;
    }
    const future = model.redo ? model.redo.segments : [];
    const end = Math.max(model.machine.clocks, model.redo ? model.redo.clocks : 0);
    return { program: model.program, clocks: model.machine.clocks, state: model.machine.state, end, segments: model.segments, future };
  }

  // ---- Running at a speed ------------------------------------------------------

  function run() {
    if (!canRun() || view.speed.value === 'manual' || model.halted) {
      return;
    }
    model.running = true;
    model.resumed = true;
    model.note = null;
    model.anchor = { time: performance.now(), clocks: model.machine.clocks };
    scheduleNext();
    drawControls();
  }

  // The highest speed runs a chunk every frame; a set rate sleeps until its
  // next clock is due, so that nothing runs (and no frame is made) between
  // clocks.
  function scheduleNext() {
    cancelWake();
    const rate = Rates[view.speed.value];
    if (rate === undefined) {
      const frame = requestAnimationFrame(onWake);
      model.wake = () => cancelAnimationFrame(frame);
    } else {
      const due = model.anchor.time + (model.machine.clocks - model.anchor.clocks + 1) * 1000 / rate;
      const timer = setTimeout(onWake, Math.max(0, Math.ceil(due - performance.now())));
      model.wake = () => clearTimeout(timer);
    }
  }

  function cancelWake() {
    if (model.wake !== null) {
      model.wake();
      model.wake = null;
    }
  }

  function pause() {
    cancelWake();
    if (model.running) {
      model.running = false;
      drawControls();
    }
  }

  // The clocks due at `rate` per second since the anchor. A tab that was
  // hidden, or a page that was busy, goes on from now rather than catching up.
  function dueClocks(rate) {
    const now = performance.now();
    let due = Math.floor((now - model.anchor.time) * rate / 1000) - (model.machine.clocks - model.anchor.clocks);
    if (due > rate) {
      model.anchor = { time: now, clocks: model.machine.clocks };
      due = 0;
    }
    return due;
  }

  // As many clocks as fit in a frame's budget; the tick stands for them all.
  function runFastest() {
    const start = performance.now();
    const stop = clocks(model.chunk);
    const spent = performance.now() - start;
    model.chunk = spent < FrameBudget[0] ? Math.min(model.chunk * 2, MaxChunk)
      : spent > FrameBudget[1] ? Math.max(model.chunk >> 1, 1024) : model.chunk;
    return { stop, ticks: 1, spacing: 0 };
  }

  function runAtRate(rate) {
    const due = dueClocks(rate);
    if (due <= 0) {
      return { stop: 'limit', ticks: 0 };
    }
    const before = model.machine.clocks;
    const stop = clocks(due);
    return { stop, ticks: model.machine.clocks - before, spacing: 1 / rate };
  }

  function onWake() {
    model.wake = null;
    if (!model.running) {
      return;
    }
    const before = model.machine.clocks;
    const { stop, ticks, spacing } = view.speed.value === 'max' ? runFastest() : runAtRate(Rates[view.speed.value]);
    if (model.program.settings.beep && model.machine.clocks > before) {
      beeper.tick(ticks, spacing);
    }
    if (stop === 'breakpoint') {
      model.note = ['stopped', model.machine.state.pc, model.slotLines[model.machine.state.pc]];
    }
    if (stop === 'limit') {
      scheduleNext();
    } else {
      model.running = false;
    }
    if (model.machine.clocks !== before || !model.running) {
      draw({ follow: !model.running });
    }
    if (stop === 'breakpoint') {
      // The stop is said where the controls are: in view after the editor has
      // brought the stopped line into its own view, in its next frame.
      requestAnimationFrame(() => view.note.scrollIntoView({ block: 'nearest' }));
    }
  }

  function changeSpeed() {
    if (view.speed.value === 'manual' && model.running) {
      // A stop, as Pause is: drawn, so that the timeline hears of it too.
      pause();
      draw();
      return;
    }
    if (model.running) {
      model.anchor = { time: performance.now(), clocks: model.machine.clocks };
      scheduleNext();
    }
    drawControls();
  }

  // ---- Switches and breakpoints ------------------------------------------------

  function flip(bit) {
    model.switches ^= 1 << bit;
    drawSwitches();
  }

  function setSwitches(value) {
    model.switches = value & 15;
    model.settled = model.machine && model.machine.clocks > 0 ? model.settled : model.switches;
    drawSwitches();
  }

  // A breakpoint on a source line that holds a statement; elsewhere refused
  // with a hint.
  function toggleBreakpoint(line) {
    if (!model.slotLines.includes(line) || line === 0) {
      model.note = ['refusedLine', line];
    } else {
      model.note = null;
      if (!breakpoints.delete(line)) {
        breakpoints.add(line);
      }
    }
    draw();
  }

  function toggleSlotBreakpoint(slot) {
    if (model.slotLines[slot] > 0) {
      toggleBreakpoint(model.slotLines[slot]);
    } else {
      model.note = ['refusedSlot', slot];
      draw();
    }
  }

  // ---- Drawing -----------------------------------------------------------------

  const canRun = () => model.machine !== null && model.blocked === null;
  const canStepBack = () => canRun() && model.segments.length > 0
    && (model.segments[0].from < model.machine.clocks || model.segments[model.segments.length - 1].edited !== undefined);
  const bits = (value) => value.toString(2).padStart(4, '0');

  // A box of fixed size inside `parent` for texts that change at every
  // clock: writing them lays out that box alone, not the page around it.
  function boxed(parent) {
    const text = document.createElement('span');
    text.className = 'boxed';
    parent.append(text);
    return text;
  }

  function buildMachine() {
    const row = (name, lampCount) => {
      const element = document.createElement('div');
      element.className = `register ${name}`;
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      const lamps = document.createElement('span');
      lamps.className = 'lamps';
      lamps.setAttribute('role', 'group');
      // Each lamp is a button that flips its bit while paused.
      for (let index = 0; index < lampCount; ++index) {
        const lamp = document.createElement('button');
        lamp.type = 'button';
        lamp.className = 'lamp';
        lamp.dataset.register = name;
        lamp.dataset.bit = String(lampCount - 1 - index);
        lamp.tabIndex = -1;
        lamps.append(lamp);
      }
      const value = document.createElement('span');
      value.className = 'value';
      element.append(label, lamps, value);
      view.machine.append(element);
      return { lamps, value: boxed(value) };
    };
    view.registers = Object.fromEntries(Registers.map((name) => [name, row(name, 4)]));
    view.registers.carry = row('carry', 1);
    const line = document.createElement('div');
    line.className = 'facts';
    const facts = boxed(line);
    const fact = (className) => {
      const element = document.createElement('span');
      element.className = className;
      facts.append(element);
      return element;
    };
    fact('').textContent = 'pc';
    view.pc = fact('pc');
    view.clocksLabel = fact('label');
    view.clocks = fact('clocks');
    view.halted = fact('halted');
    view.machine.append(line);
    view.rows = Array.from({ length: SlotCount }, (_, slot) => view.bits.querySelectorAll(`[data-slot="${slot}"]`));
    view.pcRow = document.createElement('div');
    view.pcRow.className = 'pc-row';
    view.pcRow.hidden = true;
    view.bits.append(view.pcRow);
    // Rows change height when their statements do (a message wraps). The
    // observer is first called once the grid is laid out, so the rows are
    // measured then, and the start forces no layout of its own to place it.
    new ResizeObserver(() => {
      rowPlaces = measureRows();
      placePcRow(marked.pc);
    }).observe(view.bits);
  }

  const setText = (element, value) => setProperty(element, 'textContent', value);

  function drawRegister(name, value, width) {
    const { lamps, value: text } = view.registers[name];
    const binary = value.toString(2).padStart(width, '0');
    [...lamps.children].forEach((lamp, index) => {
      lamp.classList.toggle('on', binary[index] === '1');
      setProperty(lamp, 'ariaPressed', String(binary[index] === '1'));
      setProperty(lamp, 'disabled', !canRun());
    });
    setProperty(lamps, 'ariaLabel', `${name} ${binary}`);
    setText(text, width === 4 ? `${binary} ${value.toString(16)}` : binary);
  }

  function drawSwitches() {
    view.switches.forEach((button, bit) => {
      const on = (model.switches >> bit & 1) === 1;
      setProperty(button, 'ariaPressed', String(on));
    });
  }

  function drawControls() {
    const usable = canRun();
    setProperty(view.reset, 'disabled', !usable);
    setProperty(view.step, 'disabled', !usable);
    setProperty(view.back, 'disabled', !canStepBack());
    setProperty(view.speed, 'disabled', !usable);
    setProperty(view.toggle, 'disabled', !usable || view.speed.value === 'manual' || (model.halted && !model.running));
    setText(view.toggle, i18n.text(model.running ? 'pause' : 'run'));
    setProperty(view.toggle, 'title', i18n.text(view.speed.value === 'manual' ? 'runManual' : 'runTitle'));
    view.panel.classList.toggle('running', model.running);
    setProperty(view.why, 'hidden', model.blocked === null);
    setText(view.why, model.blocked === null ? '' : i18n.text(model.blocked));
    // Why Run is off, in words beside it (a hover title is no help on a phone).
    const manual = usable && view.speed.value === 'manual';
    setProperty(view.manual, 'hidden', !manual);
    setText(view.manual, manual ? i18n.text('runManual') : '');
  }

  // The slot at pc lights its row in the lamp grid and its line in the
  // editor (scrolled into view when `follow`); breakpoints mark theirs.
  // This runs after every drawn clock, so only what changed is drawn, and the
  // editor, which reads its layout, goes first, before anything is changed.
  const marked = { breakpoints: '', rows: '', pc: -1 };

  // The row at pc is lit by one band moved over it: a clock moves that band
  // and restyles no cell. The rows' places are read from the grid when it is
  // laid out, and again when it changes size.
  let rowPlaces = null;  // each slot's row: { top, height } in px, once laid out
  function measureRows() {
    return view.rows.map((cells) => {
      const boxes = [...cells].map((cell) => [cell.offsetTop, cell.offsetTop + cell.offsetHeight]);
      const top = Math.min(...boxes.map(([start]) => start));
      return { top, height: Math.max(...boxes.map(([, end]) => end)) - top };
    });
  }

  function placePcRow(pc) {
    marked.pc = pc;
    view.pcRow.hidden = pc < 0 || rowPlaces === null;
    if (!view.pcRow.hidden) {
      view.pcRow.style.transform = `translateY(${rowPlaces[pc].top}px)`;
      view.pcRow.style.height = `${rowPlaces[pc].height}px`;
    }
  }

  function drawMarks(state, follow) {
    const stops = breakpointSlots();
    const pc = model.machine && model.blocked === null ? state.pc : -1;
    const line = pc >= 0 ? model.slotLines[pc] : 0;
    if (pc !== marked.pc) {
      placePcRow(pc);
    }
    editor.showExecuting(line, { follow });
    const lines = `${[...breakpoints].join(',')}|${i18n.language}`;
    if (lines !== marked.breakpoints) {
      marked.breakpoints = lines;
      const title = i18n.text('breakpoint');
      editor.setDecorations('breakpoints', new Map([...breakpoints].map((at) => [at, { className: 'breakpoint', title }])));
    }
    const rows = stops.join(',');
    if (rows !== marked.rows) {
      marked.rows = rows;
      view.rows.forEach((cells, slot) => cells.forEach((cell) => cell.classList.toggle('breakpoint', stops.includes(slot))));
    }
  }

  function draw({ follow = false } = {}) {
    const state = model.machine ? model.machine.state : { a: 0, b: 0, carry: 0, out: 0, pc: 0 };
    const count = model.machine ? model.machine.clocks : 0;
    drawMarks(state, follow);
    Registers.forEach((name) => drawRegister(name, state[name], 4));
    drawRegister('carry', state.carry, 1);
    setText(view.pc, String(state.pc));
    setText(view.clocks, String(count));
    setText(view.clocksLabel, i18n.text('clocks'));
    setText(view.halted, model.halted ? i18n.text('halted') : '');
    const data = view.machine.dataset;
    Object.assign(data, { a: state.a, b: state.b, carry: state.carry, out: state.out, pc: state.pc, step: count, halted: model.halted });
    drawControls();
    drawSwitches();
    const message = model.note !== null ? i18n.text(...model.note) : model.halted ? i18n.text('haltedNote') : '';
    setText(view.note, message);
    drawListeners.forEach((listener) => listener({ running: model.running, speed: view.speed.value }));
  }
  const drawListeners = [];

  // ---- Wiring ------------------------------------------------------------------

  // Keys while the focus is in the panel (but not in the speed list, which
  // takes letters and digits itself).
  function onKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey || event.target === view.speed) {
      return;
    }
    const actions = {
      0: () => flip(0), 1: () => flip(1), 2: () => flip(2), 3: () => flip(3),
      s: step, arrowright: step, b: stepBack, arrowleft: stepBack, p: toggleRun, r: resetPressed,
    };
    const action = actions[event.key.toLowerCase()];
    if (action) {
      event.preventDefault();
      action();
    }
  }

  function toggleRun() {
    if (model.running) {
      pause();
      draw();
    } else {
      run();
    }
  }

  function resetPressed() {
    if (canRun()) {
      reset();
      draw();
    }
  }

  function wire() {
    view.reset.addEventListener('click', resetPressed);
    view.step.addEventListener('click', step);
    view.back.addEventListener('click', stepBack);
    view.toggle.addEventListener('click', toggleRun);
    view.speed.addEventListener('change', changeSpeed);
    view.switches.forEach((button, bit) => {
      button.addEventListener('click', () => flip(bit));
      button.textContent = String(bit);
    });
    view.mute.addEventListener('click', () => {
      beeper.setMuted(!beeper.muted);
      view.mute.setAttribute('aria-pressed', String(beeper.muted));
    });
    view.mute.setAttribute('aria-pressed', String(beeper.muted));
    view.panel.addEventListener('keydown', onKey);
    view.machine.addEventListener('click', (event) => {
      const lamp = event.target.closest('[data-register]');
      if (lamp) {
        flipBit(lamp.dataset.register, Number(lamp.dataset.bit));
      }
    });
    // The lamps are one stop of Tab; ↑ and ↓ go from one to the next (← and →
    // step, as everywhere in the panel).
    const lamps = [...view.machine.querySelectorAll('[data-register]')];
    lamps[0].tabIndex = 0;
    view.machine.addEventListener('keydown', (event) => {
      const at = lamps.indexOf(event.target);
      const by = { ArrowUp: -1, ArrowDown: 1 }[event.key];
      if (at >= 0 && by !== undefined) {
        event.preventDefault();
        event.stopPropagation();
        const next = lamps[(at + by + lamps.length) % lamps.length];
        lamps[at].tabIndex = -1;
        next.tabIndex = 0;
        next.focus();
      }
    });
    view.bits.addEventListener('click', (event) => {
      const cell = event.target.closest('[data-slot]');
      if (cell) {
        toggleSlotBreakpoint(Number(cell.dataset.slot));
      }
    });
    editor.onGutterClick(toggleBreakpoint);
    i18n.onChange(() => {
      view.switches.forEach((button, bit) => {
        button.setAttribute('aria-label', i18n.text('switchLabel', bit));
        button.title = i18n.text('switchTitle', bit);
      });
      view.machine.querySelectorAll('[data-register]').forEach((lamp) => {
        lamp.setAttribute('aria-label', i18n.text('bitLabel', lamp.dataset.register, lamp.dataset.bit));
      });
      draw();
    });
  }

  buildMachine();
  wire();
  draw();

  return {
    take,
    open,
    toggleBreakpoint,
    goToClock,
    replay,
    flipBit,
    runToSlot,
    history,
    slotOfLine: (line) => (line > 0 ? model.slotLines.indexOf(line) : -1),
    onDraw: (listener) => drawListeners.push(listener),
    note(...text) {
      model.note = text;
      draw();
    },
    setSwitches,
    setSpeed(value) {
      if ([...view.speed.options].some((option) => option.value === value)) {
        view.speed.value = value;
        changeSpeed();
      }
    },
    get switches() { return model.switches; },
    get speed() { return view.speed.value; },
  };
})();
