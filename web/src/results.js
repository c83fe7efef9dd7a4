// The result of a run: the listing, the status, the image as lamps (with a
// table of the same for screen readers), the messages under the editor and
// their marks on the editor's lines.
const results = (() => {
  const SlotCount = 16;
  const byId = (id) => document.getElementById(id);
  const view = {
    listing: byId('listing'),
    status: byId('status'),
    bits: byId('bits'),
    table: byId('image-table').tBodies[0],
    clock: byId('clock'),
    beep: byId('beep'),
    download: byId('download'),
    imageName: byId('image-name'),
    problems: byId('problems'),
  };

  i18n.register({
    ja: {
      exitStatus: '終了コード',
      usage: '使い方を表示しました。ファイル名を確認してください。',
      noImage: 'イメージは書き出されていません',
      clock_manual: '指定なし',
      clock_1: 'CLOCK=1',
      clock_10: 'CLOCK=10',
      beepOn: 'オン',
      beepOff: 'オフ',
      where: (line, slot) => `${line} 行目 (スロット ${slot})`,
      extraWhere: (line) => `${line} 行目 (17 個目の命令)`,
      imageTable: 'イメージの各スロット',
      slot: 'スロット',
      code: 'コード',
      statement: '命令',
      noStatement: '(なし)',
    },
    en: {
      exitStatus: 'Exit status',
      usage: 'The usage text was shown: check the file name.',
      noImage: 'No image was written',
      clock_manual: 'not set',
      clock_1: 'CLOCK=1',
      clock_10: 'CLOCK=10',
      beepOn: 'on',
      beepOff: 'off',
      where: (line, slot) => `line ${line} (slot ${slot})`,
      extraWhere: (line) => `line ${line} (17th statement)`,
      imageTable: 'The image, slot by slot',
      slot: 'Slot',
      code: 'Code',
      statement: 'Statement',
      noStatement: '(none)',
    },
  });

  let last = null;

  // Changing a text, even to itself, lays it out again: leave equal ones alone.
  function setText(element, value) {
    if (element.textContent !== value) {
      element.textContent = value;
    }
  }

  // ---- What the run said -------------------------------------------------

  // The listing's lines grouped by the slot whose entry they belong to (an
  // entry starts with the slot number and "行目... ").
  function slotEntries(lines) {
    const entries = Array.from({ length: SlotCount }, () => []);
    let current = null;
    for (const line of lines) {
      const start = /^([ \d]\d)行目\.\.\. (.*)$/.exec(line);
      if (start) {
        current = entries[Number(start[1])] || null;
        if (current) {
          current.push(start[2].trim());
        }
      } else if (current && /^ {10}\S/.test(line)) {
        current.push(line.trim());
      } else {
        current = null;
      }
    }
    return entries;
  }

  // One slot's entry: its messages in the order printed, and its statement.
  function readEntry(entry) {
    const messages = [];
    let statement = '';
    for (const line of entry) {
      if (line.startsWith('警告：')) {
        messages.push({ kind: 'warning', text: line });
        continue;
      }
      const [before, ...errors] = line.split('エラー：');
      const code = /^[0-9a-f]{2}（(.*)）$/.exec(before.trim());
      if (code) {
        statement = code[1];
      }
      errors.forEach((error) => messages.push({ kind: 'error', text: `エラー：${error.trim()}` }));
    }
    return { statement, messages };
  }

  // Everything the page shows about a run besides the listing itself:
  //   slots[i]: { statement, messages: [{ kind: 'error' | 'warning', text }] }
  //   extra:    { line, message } for a seventeenth statement, or null
  //   summary:  { kind: 'ok' | 'warning' | 'error', text }
  //   settings: { clock: 'manual' | '1' | '10', beep } of the image, or null
  // Read from the listing and the image text for now; the API's diagnostics,
  // failure and settings will give the same directly.
  function describeRun(result, lines) {
    const slots = slotEntries(lines).map(readEntry);
    let extra = null;
    if (result.extraStatementLine > 0) {
      extra = { line: result.extraStatementLine, message: slots[SlotCount - 1].messages.pop() };
    }
    const summaryText = result.status === 255
      ? (lines.find((line) => line.includes('エラー：')) || '').trim() || i18n.text('usage')
      : lines.filter((line) => line.trim() !== '').pop() || '';
    const warned = result.slots.some((slot) => slot.warning);
    const kind = result.status !== 0 ? 'error' : warned ? 'warning' : 'ok';
    let settings = null;
    if (result.image) {
      const imageLines = window.rezaro.decodeShiftJis(result.image).split('\r\n');
      const clock = ['1', '10', 'manual'][[128, 129, 130].findIndex((line) => imageLines[line] === '#TRUE#')];
      settings = { clock: clock || 'manual', beep: imageLines[131] === '1' };
    }
    return { slots, extra, summary: { kind, text: summaryText }, settings };
  }

  // ---- Drawing -----------------------------------------------------------

  function drawListing(lines) {
    const children = view.listing.children;
    lines.forEach((line, index) => {
      const text = index < lines.length - 1 ? `${line}\r\n` : line;
      const kind = line.includes('エラー：') ? 'error' : line.includes('警告：') ? 'warning' : '';
      let span = children[index];
      if (span === undefined) {
        span = document.createElement('span');
        view.listing.append(span);
      }
      setText(span, text);
      if (span.className !== kind) {
        span.className = kind;
      }
    });
    while (children.length > lines.length) {
      view.listing.lastChild.remove();
    }
  }

  function drawStatus(status, summary) {
    view.status.className = `status ${summary.kind}`;
    if (view.status.children.length !== 2) {
      const code = document.createElement('span');
      code.className = 'code';
      const words = document.createElement('span');
      words.className = 'summary';
      words.lang = 'ja';
      view.status.replaceChildren(code, words);
    }
    setText(view.status.children[0], `${i18n.text('exitStatus')} ${status}`);
    setText(view.status.children[1], summary.text);
  }

  function buildBits() {
    const fragment = document.createDocumentFragment();
    const cell = (className, value = '') => {
      const element = document.createElement('span');
      element.className = className;
      element.textContent = value;
      fragment.append(element);
      return element;
    };
    cell('head');
    for (let bit = 7; bit >= 0; --bit) {
      cell('head', String(bit));
    }
    cell('head');
    cell('head');
    for (let slot = 0; slot < SlotCount; ++slot) {
      cell('slot', String(slot));
      for (let bit = 7; bit >= 0; --bit) {
        cell('lamp');
      }
      cell('hex');
      cell('statement').lang = 'ja';
    }
    view.bits.replaceChildren(fragment);
    view.lamps = view.bits.querySelectorAll('.lamp');
    view.hexes = view.bits.querySelectorAll('.hex');
    view.statements = view.bits.querySelectorAll('.statement');
    for (let slot = 0; slot < SlotCount; ++slot) {
      const row = view.table.insertRow();
      const number = document.createElement('th');
      number.scope = 'row';
      number.textContent = String(slot);
      row.append(number);
      row.insertCell();
      row.insertCell().lang = 'ja';
    }
  }

  // The slot's lamps show its code, dimmed when no image was written; the
  // statement column shows the statement, or the message of a failed one.
  function drawBits(result, run) {
    const { lamps, hexes, statements } = view;
    view.bits.classList.toggle('stale', result.image === null);
    for (let slot = 0; slot < SlotCount; ++slot) {
      const { code, error, warning } = result.slots[slot];
      for (let bit = 0; bit < 8; ++bit) {
        lamps[slot * 8 + (7 - bit)].classList.toggle('on', ((code >> bit) & 1) === 1);
      }
      const hex = code.toString(16).padStart(2, '0');
      const messages = run.slots[slot].messages;
      const statement = error ? messages[messages.length - 1].text : run.slots[slot].statement;
      setText(hexes[slot], hex);
      setText(statements[slot], statement);
      statements[slot].classList.toggle('error', error);
      statements[slot].classList.toggle('warning', warning);
      const row = view.table.rows[slot];
      setText(row.cells[1], `${code.toString(2).padStart(8, '0')} (${hex})`);
      setText(row.cells[2], statement || i18n.text('noStatement'));
    }
    setText(view.clock, run.settings ? i18n.text(`clock_${run.settings.clock}`) : i18n.text('noImage'));
    setText(view.beep, run.settings ? i18n.text(run.settings.beep ? 'beepOn' : 'beepOff') : '—');
  }

  // The messages under the editor, each leading to its line, and the marks
  // on those lines (at most seventeen: one per slot and the extra statement).
  function drawProblems(result, run) {
    const problems = [];
    run.slots.forEach((slot, index) => {
      for (const message of slot.messages) {
        problems.push({ line: result.slots[index].line, where: i18n.text('where', result.slots[index].line, index), message });
      }
    });
    if (run.extra) {
      problems.push({ line: run.extra.line, where: i18n.text('extraWhere', run.extra.line), message: run.extra.message });
    }
    const marks = new Map();
    const items = problems.filter(({ line }) => line > 0).map(({ line, where, message }) => {
      const previous = marks.get(line);
      marks.set(line, {
        className: previous && previous.className === 'error' ? 'error' : message.kind,
        title: previous ? `${previous.title}\n${message.text}` : message.text,
      });
      const item = document.createElement('li');
      item.className = message.kind;
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = where;
      button.addEventListener('click', () => editor.revealLine(line));
      const what = document.createElement('span');
      what.lang = 'ja';
      what.textContent = message.text;
      item.append(button, what);
      return item;
    });
    view.problems.replaceChildren(...items);
    editor.setDecorations('problems', marks);
  }

  // Shows a run of `window.rezaro.assemble`.
  function show(result) {
    last = result;
    const lines = window.rezaro.decodeShiftJis(result.console).split('\r\n');
    const run = describeRun(result, lines);
    drawListing(lines);
    drawStatus(result.status, run.summary);
    drawBits(result, run);
    drawProblems(result, run);
    view.download.disabled = result.image === null;
    setText(view.imageName, result.image === null ? '' : result.imageName);
  }

  buildBits();
  i18n.onChange(() => {
    if (last) {
      show(last);
    }
  });

  return {
    show,
    get last() { return last; },
  };
})();
