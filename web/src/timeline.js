// The timeline: the run drawn as waveforms (out's four lamps, a, b, carry,
// pc and in) over the clocks of its history, following the run (at the
// highest speed, a summary a frame); a cursor by pointer and keyboard that
// shows the values at a clock and takes the machine there; the trace table of
// the clocks shown, in rezaro-run's columns; run to the editor's line (also
// from the editor's context menu); and the run so far exported as rezaro-run
// writes it.
//
// #timeline's data-first and data-last hold the clocks shown.
import { editor } from './editor.js';
import { i18n } from './i18n.js';
import { panel } from './machine.js';

export const timeline = (() => {
  const Spans = [16, 64, 256, 1024, 4096, 16384];  // clocks shown, by zoom
  const RowHeight = 22;
  const LabelWidth = 44;
  const TableRowHeight = 22;
  const TableHeight = 220;     // the trace table's view, as page.css sets it
  const TableRows = Math.ceil(TableHeight / TableRowHeight) + 2;  // rows drawn at a time
  const SummaryFrames = 240;   // frames shown while running at the highest speed
  const SummaryLimit = 4096;   // clocks of a frame run again for its summary
  const ExportLimit = 64 << 20;   // bytes of one export
  const Signals = [
    { name: 'out3', bit: 3, of: 'out' }, { name: 'out2', bit: 2, of: 'out' },
    { name: 'out1', bit: 1, of: 'out' }, { name: 'out0', bit: 0, of: 'out' },
    { name: 'a', of: 'a' }, { name: 'b', of: 'b' }, { name: 'carry', bit: 0, of: 'carry' },
    { name: 'pc', of: 'pc' }, { name: 'in', of: 'in' },
  ];
  const Reset = { a: 0, b: 0, carry: 0, out: 0, pc: 0 };
  const Columns = ['step', 'addr', 'code', 'statement', 'a', 'b', 'carry', 'out', 'pc', 'in'];
  const byId = (id) => document.getElementById(id);
  const view = {
    section: byId('timeline-section'),
    timeline: byId('timeline'),
    values: byId('timeline-values'),
    zoomIn: byId('timeline-zoom-in'),
    zoomOut: byId('timeline-zoom-out'),
    earlier: byId('timeline-earlier'),
    later: byId('timeline-later'),
    runToCursor: byId('run-to-cursor'),
    limit: byId('run-to-cursor-limit'),
    table: byId('trace-table'),
    tableBody: byId('trace-table-body'),
    tableScroll: byId('trace-table-scroll'),
    copy: byId('trace-copy'),
    says: byId('timeline-says'),
    editor: byId('editor'),
    source: byId('source'),
    menu: byId('editor-menu'),
  };
  const svgNs = 'http://www.w3.org/2000/svg';

  i18n.register({
    ja: {
      timelineHeading: 'タイムライン',
      timelineLabel: 'タイムライン: ← → でカーソル、Enter でそのクロックへ、+ − で拡大縮小',
      zoomIn: '拡大',
      zoomOut: '縮小',
      earlier: '◀ 前へ',
      later: '後へ ▶',
      runToCursor: 'カーソル行まで実行',
      runToCursorTitle: 'エディタのカーソル行の命令まで実行 (エディタで Ctrl+F10)',
      editorMenu: 'エディタのメニュー',
      runToHere: 'ここまで実行',
      runLimit: '上限 (クロック)',
      exportVcd: 'VCD を保存',
      exportCsv: 'CSV を保存',
      traceHeading: 'トレース',
      traceCopy: 'テキストでコピー',
      valuesAt: (clock, values) => `クロック ${clock}: ${values}`,
      reachedLine: (line, clocks) => `${line} 行目に着きました (${clocks} クロック)。`,
      limitReached: (line, limit) => `${limit} クロック実行しても ${line} 行目に着きませんでした。`,
      haltedBefore: (line) => `${line} 行目に着く前にプログラムが停止しました。`,
      noStatementLine: (line) => `${line} 行目には命令がないため、そこまで実行できません。`,
      traceCopied: 'トレースをコピーしました。',
      traceTooLong: '実行が長すぎて書き出せません。rezaro-run で書き出してください。',
      noHistory: '履歴がリセットまでさかのぼれないため、書き出せません。',
    },
    en: {
      timelineHeading: 'Timeline',
      timelineLabel: 'Timeline: ← → move the cursor, Enter goes to its clock, + − zoom',
      zoomIn: 'Zoom in',
      zoomOut: 'Zoom out',
      earlier: '◀ Earlier',
      later: 'Later ▶',
      runToCursor: 'Run to the cursor line',
      runToCursorTitle: 'Run until the statement of the editor\'s cursor line (Ctrl+F10 in the editor)',
      editorMenu: 'Editor actions',
      runToHere: 'Run to here',
      runLimit: 'Limit (clocks)',
      exportVcd: 'Save VCD',
      exportCsv: 'Save CSV',
      traceHeading: 'Trace',
      traceCopy: 'Copy as text',
      valuesAt: (clock, values) => `Clock ${clock}: ${values}`,
      reachedLine: (line, clocks) => `Reached line ${line} (${clocks} clocks).`,
      limitReached: (line, limit) => `Line ${line} was not reached in ${limit} clocks.`,
      haltedBefore: (line) => `The program halted before it reached line ${line}.`,
      noStatementLine: (line) => `Line ${line} holds no statement, so there is nothing to run to.`,
      traceCopied: 'The trace was copied.',
      traceTooLong: 'The run is too long to export here; export it with rezaro-run.',
      noHistory: 'The history no longer reaches back to the reset, so it cannot be exported.',
    },
  });

  // What is shown: `span` clocks ending at `last`, or at the run's end when
  // following it; the cursor's clock, or none.
  // The sizes are kept as the observers report them, so that a redraw never
  // waits for the page's layout.
  const shown = { zoom: 2, last: 0, follow: true, cursor: null, rows: [], width: 0, scrollTop: 0, frames: [], lastFrame: null };

  // ---- The history as rows, one a clock ---------------------------------------

  let replay = { key: null, machine: null };
  // A machine of the program, apart from the panel's, to run the history again.
  function replayMachine(program) {
    if (replay.key !== program) {
      if (replay.machine) {
        replay.machine.dispose();
      }
      replay = { key: program, machine: window.rezaro.createMachine(program) };
    }
    return replay.machine;
  }

  // The clocks `first` to `last` of the history: for each the state after it
  // and, from clock 1 on, the slot it executed and the switches. Each
  // stretch of the history runs again from the state that began it; a state
  // set by hand shows at its clock, and a halt holds its state.
  function rowsBetween(history, first, last) {
    const segments = [...history.segments, ...history.future];
    const machine = replayMachine(history.program);
    const codes = history.program.codes;
    const stateAt0 = segments.filter((segment) => segment.from === 0).pop();
    // At clock 0 the switches are those of clock 1, as in a value change dump.
    const rows = first === 0 ? [{ step: 0, ...(stateAt0 ? stateAt0.state : Reset), in: segments.length > 0 ? segments[0].in : 0 }] : [];
    let index = Math.max(0, segments.findLastIndex((segment) => segment.from <= Math.max(first - 1, 0)));
    for (; index < segments.length && segments[index].from < last; ++index) {
      const segment = segments[index];
      const end = Math.min(index + 1 < segments.length ? segments[index + 1].from : history.end, last);
      const begin = Math.max(segment.from, first - 1, 0);
      if (end <= begin) {
        continue;
      }
      machine.restore(segment.state, segment.from);
      if (begin > segment.from) {
        machine.run(begin - segment.from, { in: segment.in });
        machine.restore(machine.state, begin);
      }
      const { trace } = machine.run(end - begin, { in: segment.in, record: true });
      rows.push(...trace);
      const held = machine.state;
      for (let clock = machine.clocks + 1; clock <= end; ++clock) {
        rows.push({ step: clock, address: held.pc, code: codes[held.pc], ...held, in: segment.in });
      }
      const setAtEnd = segments.filter((later) => later.from === end && later.edited).pop();
      if (setAtEnd) {
        Object.assign(rows[rows.length - 1], setAtEnd.state);
      }
    }
    return rows;
  }

  // The segments of the history that the rows `first` to `last` come from.
  function segmentsOver(segments, first, last) {
    const start = first === 0 ? 0 : Math.max(0, segments.findLastIndex((segment) => segment.from <= first - 1));
    let end = start;
    while (end < segments.length && segments[end].from <= last) {
      ++end;
    }
    return segments.slice(start, end);
  }

  // The rows last computed and the segments they came from: while those
  // segments stand, a redraw after more clocks runs only the new clocks again.
  let kept = { program: null, first: 0, last: -1, rows: [], segments: [] };
  function rowsOf(history, first, last) {
    const segments = [...history.segments, ...history.future];
    const over = segmentsOver(segments, kept.first, kept.last);
    const standing = kept.program === history.program && first >= kept.first && first <= kept.last + 1
      && last >= kept.last && over.length === kept.segments.length
      && over.every((segment, index) => segment === kept.segments[index]);
    const rows = standing ? [...kept.rows.slice(first - kept.first), ...rowsBetween(history, kept.last + 1, last)]
      : rowsBetween(history, first, last);
    kept = { program: history.program, first, last, rows, segments: segmentsOver(segments, first, last) };
    return rows;
  }

  // ---- Drawing ------------------------------------------------------------------

  const bits = (value, width = 4) => value.toString(2).padStart(width, '0');
  const valueOf = (row, signal) => (signal.bit === undefined ? row[signal.of] : row[signal.of] >> signal.bit & 1);

  function window_(history) {
    const span = Spans[shown.zoom];
    const last = shown.follow ? history.end : Math.min(shown.last, history.end);
    return { first: Math.max(0, last - span + 1), last };
  }

  // The waveform's elements, made once and changed in place: a redraw sets
  // attributes and texts, so the browser styles and lays out no new element.
  const make = (name, className) => {
    const element = document.createElementNS(svgNs, name);
    if (className) {
      element.setAttribute('class', className);
    }
    return element;
  };
  const wave = (() => {
    const svg = make('svg');
    svg.setAttribute('aria-hidden', 'true');
    const now = make('rect', 'now');
    const cursor = make('rect', 'cursor');
    const lines = Signals.map((signal) => make('path', signal.bit === undefined ? 'field' : 'bit'));
    const names = Signals.map((signal, index) => {
      const name = make('text', 'name');
      name.setAttribute('x', String(-LabelWidth + 2));
      name.setAttribute('y', String((index + 1) * RowHeight - 7));
      name.textContent = signal.name;
      return name;
    });
    const labels = make('g');
    svg.append(now, cursor, ...lines, ...names, labels);
    view.timeline.replaceChildren(svg);
    return { svg, now, cursor, lines, labels };
  })();

  // Only the attributes and properties that change are written (this runs
  // after every clock): the values last written are kept.
  const written = new Map();
  const changes = (element, name, value) => {
    const values = written.get(element) ?? new Map();
    written.set(element, values);
    const changed = values.get(name) !== value;
    values.set(name, value);
    return changed;
  };
  const setAttribute = (element, name, value) => changes(element, name, value) && element.setAttribute(name, value);
  const setProperty = (element, name, value) => {
    if (changes(element, `.${name}`, value)) {
      element[name] = value;
    }
  };
  const setText = (element, text) => setProperty(element, 'textContent', text);

  // One signal's waveform as a path: a line at 0 or 1 for a bit, a band for
  // a field, with its value written (`label(x, y, text)`) where it fits.
  function pathOf(signal, index, rows, x, label) {
    const top = index * RowHeight + 3;
    const bottom = top + RowHeight - 6;
    let path = '';
    let start = 0;
    const flush = (end) => {
      const value = valueOf(rows[start], signal);
      const left = x(rows[start].step);
      const right = x(rows[end - 1].step + 1);
      if (signal.bit !== undefined) {
        const y = value ? top : bottom;
        path += `M${left} ${y}H${right}`;
        if (end < rows.length && valueOf(rows[end], signal) !== value) {
          path += `V${value ? bottom : top}`;
        }
      } else {
        path += `M${left} ${top}H${right}M${left} ${bottom}H${right}M${left} ${top}V${bottom}`;
        if (right - left >= 30) {
          label(left + 3, bottom - 4, bits(value));
        }
      }
      start = end;
    };
    for (let row = 1; row <= rows.length; ++row) {
      if (row === rows.length || valueOf(rows[row], signal) !== valueOf(rows[start], signal)) {
        flush(row);
      }
    }
    return path;
  }

  // The values written in the bands, from a pool of text elements that only
  // grows; those not needed are emptied.
  function labelsOf() {
    let used = 0;
    const pool = wave.labels.children;
    const label = (left, y, text) => {
      if (used === pool.length) {
        wave.labels.append(make('text'));
      }
      const element = pool[used++];
      setAttribute(element, 'x', String(left));
      setAttribute(element, 'y', String(y));
      setText(element, text);
    };
    const finish = () => {
      for (let index = used; index < pool.length; ++index) {
        setText(pool[index], '');
      }
    };
    return { label, finish };
  }

  function drawWaves(rows, first, last, clocks) {
    const width = Math.max(40, shown.width - LabelWidth - 4);
    const count = last - first + 1;
    const x = (clock) => ((clock - first) * width / count).toFixed(1);
    const height = String(Signals.length * RowHeight);
    setAttribute(wave.svg, 'width', String(width + LabelWidth));
    setAttribute(wave.svg, 'height', height);
    setAttribute(wave.svg, 'viewBox', `${-LabelWidth} 0 ${width + LabelWidth} ${height}`);
    const labels = labelsOf();
    Signals.forEach((signal, index) =>
      setAttribute(wave.lines[index], 'd', rows.length > 0 ? pathOf(signal, index, rows, x, labels.label) : ''));
    labels.finish();
    const mark = (element, clock) => {
      const shows = clock !== null && clock >= first && clock <= last;
      setAttribute(element, 'x', shows ? x(clock) : '0');
      setAttribute(element, 'width', shows ? String(Math.max(2, width / count)) : '0');
      setAttribute(element, 'height', height);
    };
    mark(wave.now, clocks);
    mark(wave.cursor, shown.cursor);
  }

  function describe(row) {
    if (!row) {
      return '';
    }
    return i18n.text('valuesAt', row.step,
      `out ${bits(row.out)}  a ${bits(row.a)}  b ${bits(row.b)}  carry ${row.carry}  pc ${row.pc}${row.in === undefined ? '' : `  in ${bits(row.in)}`}`);
  }

  // A code's statement as the disassembly writes it; none for the codes no
  // statement gives.
  function statementOf(code) {
    const { form, takesImmediate } = window.rezaro.instructionGuide[code >> 4];
    return takesImmediate ? form.replace('iiii', bits(code & 15)) : form;
  }

  // The trace table draws only the rows scrolled into view, in a few rows
  // kept for it, between two spacers that keep the scroll bar true. The
  // spacers are outside the table, so that a clock that only lengthens the
  // run lays out a spacer, not the table.
  const table = (() => {
    const spacer = () => {
      const element = document.createElement('div');
      element.setAttribute('aria-hidden', 'true');
      return element;
    };
    const top = spacer();
    const bottom = spacer();
    view.table.before(top);
    view.table.after(bottom);
    const lines = Array.from({ length: TableRows }, () => {
      const row = document.createElement('tr');
      row.append(...Columns.map(() => document.createElement('td')));
      return row;
    });
    view.tableBody.replaceChildren(...lines);
    return { top, bottom };
  })();

  // Each row drawn goes to the line that shows its clock already, if one
  // does: as the run goes on, the line of the clock that scrolled out is
  // moved to the end and rewritten, and the others are left alone.
  const lineSteps = new Map();  // each table line's clock, while it shows one
  function linesFor(rows) {
    const lines = [...view.tableBody.rows];
    const byStep = new Map(lines.filter((line) => lineSteps.has(line)).map((line) => [lineSteps.get(line), line]));
    const taken = rows.map((row) => byStep.get(row.step));
    const free = lines.filter((line) => !taken.includes(line));
    return [...taken.map((line) => line ?? free.shift()), ...free];
  }

  // The lines into `order`, from the last, so that one line moved from the
  // front to the end is the only one moved.
  function arrange(order) {
    let next = null;
    for (const line of [...order].reverse()) {
      if ((next ? next.previousSibling : view.tableBody.lastChild) !== line) {
        view.tableBody.insertBefore(line, next);
      }
      next = line;
    }
  }

  function drawTable() {
    const rows = shown.rows.filter((row) => row.step > 0);
    const from = Math.max(0, Math.min(rows.length - TableRows, Math.floor(shown.scrollTop / TableRowHeight) - 1));
    setProperty(table.top.style, 'height', `${from * TableRowHeight}px`);
    setProperty(table.bottom.style, 'height', `${Math.max(0, rows.length - from - TableRows) * TableRowHeight}px`);
    const drawn = rows.slice(from, from + TableRows);
    const order = linesFor(drawn);
    arrange(order);
    order.forEach((line, index) => {
      const row = drawn[index];
      setProperty(line, 'hidden', !row);
      if (!row) {
        lineSteps.delete(line);
      } else {
        lineSteps.set(line, row.step);
        setProperty(line, 'className', row.step === shown.cursor ? 'cursor' : '');
        const cells = [row.step, row.address, row.code.toString(16).padStart(2, '0'), statementOf(row.code),
          bits(row.a), bits(row.b), row.carry, bits(row.out), row.pc, bits(row.in)];
        cells.forEach((value, column) => setText(line.cells[column], String(value)));
      }
    });
  }

  function draw() {
    const history = panel.history();
    if (history === null) {
      shown.rows = [];
      drawWaves([], 0, 0, null);
      drawTable();
      return;
    }
    const { first, last } = window_(history);
    shown.rows = rowsOf(history, first, last);
    setAttribute(view.timeline, 'data-first', String(first));
    setAttribute(view.timeline, 'data-last', String(last));
    drawWaves(shown.rows, first, last, history.clocks);
    const cursorRow = shown.rows.find((row) => row.step === (shown.cursor ?? history.clocks));
    setText(view.values, describe(cursorRow));
    drawTable();
  }

  // ---- At the highest speed: a summary per frame -------------------------------

  // Each signal's lowest and highest value over `count` clocks from `state`
  // with the switches `switches`, found by running them again. With the
  // switches fixed the run repeats from its first repeated state on, so the
  // clocks up to it hold every value the frame took; a frame that repeats no
  // state within SummaryLimit clocks is summed up over its first ones.
  const seen = { stamps: new Uint32Array(1 << 17), stamp: 0 };
  function summarize(program, state, switches, count) {
    const machine = replayMachine(program);
    machine.restore(state, 0);
    const low = Signals.map(() => Infinity);
    const high = Signals.map(() => -Infinity);
    seen.stamp += 1;
    let left = Math.min(count, SummaryLimit);
    while (left > 0) {
      const { trace } = machine.run(Math.min(left, 256), { in: switches, record: true });
      for (const row of trace) {
        const key = row.a | row.b << 4 | row.out << 8 | row.pc << 12 | row.carry << 16;
        if (seen.stamps[key] === seen.stamp) {
          return { low, high };
        }
        seen.stamps[key] = seen.stamp;
        Signals.forEach((signal, index) => {
          const value = valueOf(row, signal);
          low[index] = Math.min(low[index], value);
          high[index] = Math.max(high[index], value);
        });
      }
      left = trace.length < Math.min(left, 256) ? 0 : left - trace.length;  // a halt holds its state
    }
    if (low[0] === Infinity) {  // halted before the frame: its state held
      const held = Signals.map((signal) => valueOf({ ...state, in: switches }, signal));
      return { low: held, high: held };
    }
    return { low, high };
  }

  // The frame's clocks since the last one, summed up and drawn as one more
  // column: a signal that kept its value as a line, one that changed as a
  // band over the values it took.
  function followFrame(history) {
    const previous = shown.lastFrame;
    if (previous && previous.to === history.clocks) {
      return;
    }
    shown.lastFrame = { to: history.clocks, state: history.state };
    const segment = history.segments[history.segments.length - 1];
    const frames = shown.frames;
    if (previous && previous.to < history.clocks && segment.from <= previous.to) {
      const summary = summarize(history.program, previous.state, segment.in, history.clocks - previous.to);
      frames.push({ from: previous.to + 1, to: history.clocks, ...summary });
      if (frames.length > SummaryFrames) {
        frames.shift();
      }
    }
    drawFrames(frames);
    setAttribute(view.timeline, 'data-first', String(frames.length > 0 ? frames[0].from : history.clocks));
    setAttribute(view.timeline, 'data-last', String(history.clocks));
    setText(view.values, '');  // said again when the run stops, not announced every frame
  }

  function drawFrames(frames) {
    const width = Math.max(40, shown.width - LabelWidth - 4);
    const column = width / SummaryFrames;
    const offset = (SummaryFrames - frames.length) * column;
    Signals.forEach((signal, index) => {
      const top = index * RowHeight + 3;
      const bottom = top + RowHeight - 6;
      const most = signal.bit === undefined ? 15 : 1;
      const y = (value) => (bottom - value * (bottom - top) / most).toFixed(1);
      const path = frames.map((frame, at) => {
        const left = (offset + at * column).toFixed(1);
        const right = (offset + (at + 1) * column).toFixed(1);
        return `M${left} ${y(frame.high[index])}H${right}V${y(frame.low[index])}H${left}Z`;
      }).join('');
      setAttribute(wave.lines[index], 'd', path);
    });
    labelsOf().finish();
    setAttribute(wave.svg, 'class', 'summary');
    for (const mark of [wave.now, wave.cursor]) {
      setAttribute(mark, 'width', '0');
    }
  }

  // After every drawn clock of the panel: at the highest speed, once a frame
  // with the frame's summary; else the clocks themselves.
  // A hidden timeline (no width) is drawn when it shows again, as its size
  // changes then.
  function onPanelDraw({ running, speed }) {
    if (shown.width === 0) {
      return;
    }
    const history = running && speed === 'max' ? panel.history() : null;
    if (history !== null) {
      followFrame(history);
      return;
    }
    shown.frames = [];
    shown.lastFrame = null;
    setAttribute(wave.svg, 'class', '');
    // Values said ten times a second are noise to a screen reader: the line
    // is read out when the run stops (its note says why) and as the cursor moves.
    setAttribute(view.values, 'aria-live', running ? 'off' : 'polite');
    if (!running) {
      shown.cursor = null;
    }
    draw();
  }

  // ---- The cursor, zoom and scroll ------------------------------------------------

  function moveCursor(to) {
    const history = panel.history();
    if (history === null) {
      return;
    }
    const clock = Math.max(0, Math.min(history.end, to));
    shown.cursor = clock;
    const { first, last } = window_(history);
    if (clock < first || clock > last) {
      shown.follow = false;
      shown.last = Math.min(history.end, clock + (Spans[shown.zoom] >> 1));
    }
    draw();
  }

  function choose(clock) {
    panel.goToClock(clock);
    shown.cursor = clock;
    draw();
  }

  function zoom(by) {
    const history = panel.history();
    const cursor = shown.cursor ?? (history ? history.clocks : 0);
    shown.zoom = Math.max(0, Math.min(Spans.length - 1, shown.zoom + by));
    if (!shown.follow && history) {
      shown.last = Math.min(history.end, cursor + (Spans[shown.zoom] >> 1));
    }
    draw();
  }

  function scroll(by) {
    const history = panel.history();
    if (history === null) {
      return;
    }
    const { last } = window_(history);
    shown.last = Math.max(Spans[shown.zoom] - 1, Math.min(history.end, last + by * (Spans[shown.zoom] >> 1)));
    shown.follow = shown.last >= history.end;
    draw();
  }

  function onKey(event) {
    const current = shown.cursor ?? (panel.history()?.clocks ?? 0);
    const step = event.shiftKey ? 10 : 1;
    const actions = {
      ArrowLeft: () => moveCursor(current - step),
      ArrowRight: () => moveCursor(current + step),
      Home: () => moveCursor(0),
      End: () => {
        shown.follow = true;
        moveCursor(panel.history()?.end ?? 0);
      },
      Enter: () => choose(current),
      ' ': () => choose(current),
      '+': () => zoom(-1),
      '=': () => zoom(-1),
      '-': () => zoom(1),
    };
    const action = actions[event.key];
    if (action && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      action();
    }
  }

  function onPointer(event) {
    const history = panel.history();
    const svg = view.timeline.querySelector('svg');
    if (history === null || !svg) {
      return;
    }
    const box = svg.getBoundingClientRect();
    const at = (event.clientX - box.left - LabelWidth) / (box.width - LabelWidth);
    const frames = shown.frames;
    if (frames.length > 0) {  // a frame's column: the clock it ended at
      const index = Math.floor(at * SummaryFrames) - (SummaryFrames - frames.length);
      choose(frames[Math.max(0, Math.min(frames.length - 1, index))].to);
      return;
    }
    const { first, last } = window_(history);
    choose(Math.max(first, Math.min(last, first + Math.floor(at * (last - first + 1)))));
  }

  // ---- Run to a line --------------------------------------------------------------

  function runToLine(line) {
    const slot = panel.slotOfLine(line);
    if (slot < 0) {
      panel.note('noStatementLine', line);
      return;
    }
    const limit = Math.max(1, Math.min(1e12, Math.floor(Number(view.limit.value)) || 1000));
    const before = panel.history()?.clocks ?? 0;
    const stop = panel.runToSlot(slot, limit);
    const after = panel.history()?.clocks ?? before;
    const texts = { breakpoint: ['reachedLine', line, after - before], limit: ['limitReached', line, limit], halt: ['haltedBefore', line] };
    if (stop) {
      panel.note(...texts[stop]);
    }
  }

  const runToCursor = () => runToLine(editor.caretLine);

  // The editor's context menu, "Run to here": a right-click offers it for
  // the line under the pointer (Shift+right-click leaves the browser's own
  // menu), the context-menu key or Shift+F10 for the caret's line. The menu
  // takes the focus, and gives it back to the editor when it closes.
  const menu = { line: 0, items: [...view.menu.querySelectorAll('[role="menuitem"]')] };

  function openMenu(line, point) {
    menu.line = line;
    view.menu.hidden = false;
    const box = view.menu.getBoundingClientRect();
    view.menu.style.left = `${Math.max(0, Math.min(point.x, window.innerWidth - box.width))}px`;
    view.menu.style.top = `${Math.max(0, Math.min(point.y, window.innerHeight - box.height))}px`;
    menu.items[0].focus();
  }

  function closeMenu({ toEditor }) {
    if (!view.menu.hidden) {
      view.menu.hidden = true;
      if (toEditor) {
        view.source.focus();
      }
    }
  }

  function onMenuKey(event) {
    const at = menu.items.indexOf(document.activeElement);
    const next = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: menu.items.length - 1 }[event.key];
    if (next !== undefined) {
      event.preventDefault();
      menu.items[(next + menu.items.length) % menu.items.length].focus();
    } else if (event.key === 'Escape' || event.key === 'Tab') {
      event.preventDefault();
      closeMenu({ toEditor: true });
    }
  }

  function onEditorKey(event) {
    if (event.ctrlKey && event.key === 'F10') {
      event.preventDefault();
      runToCursor();
    } else if (event.key === 'ContextMenu' || (event.shiftKey && event.key === 'F10')) {
      event.preventDefault();
      openMenu(editor.caretLine, editor.caretPoint ?? { x: 0, y: 0 });
    }
  }

  function onContextMenu(event) {
    const line = view.menu.hidden ? editor.lineAt(event.clientX, event.clientY) : null;
    if (!view.menu.hidden || (line !== null && !event.shiftKey)) {
      event.preventDefault();
    }
    if (line !== null && !event.shiftKey) {
      openMenu(line, { x: event.clientX, y: event.clientY });
    }
  }

  // ---- The run so far, as rezaro-run writes it ---------------------------------------

  // The switch changes and the states set by hand of the history up to the
  // machine's clock, as writeTrace takes them.
  function runSoFar(history) {
    const schedule = [];
    const edits = [];
    for (const segment of history.segments.filter((kept) => kept.from <= history.clocks)) {
      if (segment.edited) {
        edits.push({ clock: segment.from, state: segment.state });
      }
      const change = { from: segment.from + 1, in: segment.in };
      if (schedule.length > 0 && schedule[schedule.length - 1].from === change.from) {
        schedule.pop();
      }
      if (schedule.length === 0 ? change.in !== 0 || change.from !== 1 : schedule[schedule.length - 1].in !== change.in) {
        schedule.push(change);
      }
    }
    const unique = edits.filter((edit, index) => index + 1 === edits.length || edits[index + 1].clock !== edit.clock);
    return { clocks: history.clocks, schedule, edits: unique };
  }

  // The run so far in `format` ('vcd', 'csv', 'text' or 'json'), as
  // rezaro-run --format prints it for the same image, switches and clocks;
  // null (and a word why) when it cannot be given.
  function exportTrace(format) {
    const history = panel.history();
    if (history === null) {
      say('noHistory');
      return null;
    }
    const trace = window.rezaro.writeTrace(history.program, { format, ...runSoFar(history), limit: ExportLimit });
    if (trace === null) {
      say('traceTooLong');
    }
    return trace;
  }

  function say(key) {
    view.says.textContent = i18n.text(key);
  }

  async function copyTrace() {
    const text = exportTrace('text');
    if (text !== null) {
      await navigator.clipboard.writeText(text).then(() => say('traceCopied'), () => {});
    }
  }

  // ---- Wiring ---------------------------------------------------------------------

  view.timeline.addEventListener('keydown', onKey);
  view.timeline.addEventListener('click', onPointer);
  view.zoomIn.addEventListener('click', () => zoom(-1));
  view.zoomOut.addEventListener('click', () => zoom(1));
  view.earlier.addEventListener('click', () => scroll(-1));
  view.later.addEventListener('click', () => scroll(1));
  view.runToCursor.addEventListener('click', runToCursor);
  view.tableScroll.addEventListener('scroll', () => {
    shown.scrollTop = view.tableScroll.scrollTop;
    drawTable();
  });
  view.copy.addEventListener('click', copyTrace);
  view.source.addEventListener('keydown', onEditorKey);
  view.editor.addEventListener('contextmenu', onContextMenu);
  view.menu.addEventListener('keydown', onMenuKey);
  // The context-menu key, where the browser hears it on its release, opens no
  // second menu over this one.
  view.menu.addEventListener('contextmenu', (event) => event.preventDefault());
  view.menu.addEventListener('focusout', (event) => {
    if (!view.menu.contains(event.relatedTarget)) {
      closeMenu({ toEditor: false });
    }
  });
  byId('run-to-here').addEventListener('click', () => {
    closeMenu({ toEditor: true });
    runToLine(menu.line);
  });
  i18n.onChange(draw);
  panel.onDraw(onPanelDraw);
  new ResizeObserver(([entry]) => {
    shown.width = entry.contentRect.width;
    draw();
  }).observe(view.timeline);
  Object.assign(window.rezaroPage, { goToClock: choose, exportTrace });
  view.table.querySelector('thead tr').replaceChildren(...Columns.map((name) => {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    return th;
  }));
  draw();

  return { exportTrace };
})();
