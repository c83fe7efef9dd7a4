// The result of a run: the listing, the status, the image as lamps (with a
// table of the same for screen readers), the messages under the editor and
// their marks on the editor's lines.
import { editor } from './editor.js';
import { i18n } from './i18n.js';
export const results = (() => {
  const { slotCount: SlotCount, texts, formatText } = window.rezaro;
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
  let lastName = '';

  // Changing a text, even to itself, lays it out again: leave equal ones alone.
  function setText(element, value) {
    if (element.textContent !== value) {
      element.textContent = value;
    }
  }

  // ---- What the run said: the core's texts ------------------------------

  // A diagnostic as the listing prints it, and its meaning in English.
  function messageOf({ kind, ja, en }) {
    return { kind, ...formatText(texts.assembler[kind === 'error' ? 'errorFormat' : 'warningFormat'], { ja, en }) };
  }

  // Why a run ended with the usage text, as the listing says it; the usage
  // text alone, which names no file, in the page's words.
  function failureOf(result) {
    return result.failureText || {
      ja: '使い方を表示しました。ファイル名を確認してください。',
      en: 'The usage text was shown: check the file name.',
    };
  }

  // The closing summary: the error count (the status), then the warnings.
  function summaryOf(status, warnings) {
    const total = status === 0 ? formatText(texts.assembler.assemblySucceeded) : formatText(texts.assembler.errorTotal, status);
    if (warnings === 0) {
      return total;
    }
    const counted = formatText(texts.assembler.warningTotal, warnings);
    return { ja: `${total.ja}${counted.ja}`, en: `${total.en} ${counted.en}` };
  }

  // Everything the page shows about a run besides the listing itself, from
  // the run's own fields:
  //   slots[i]: { statement, messages: [{ kind: 'error' | 'warning', ja, en }] }
  //   extra:    { line, message } for a seventeenth statement, or null
  //   summary:  { kind: 'ok' | 'warning' | 'error', ja, en }
  //   settings: { clock: 'manual' | '1' | '10', beep } of the image, or null
  function describeRun(result, sourceName) {
    const slots = result.slots.map((slot) => ({ statement: slot.statement, messages: slot.diagnostics.map(messageOf) }));
    const extra = result.extraStatement === null
      ? null
      : { line: result.extraStatement.line, message: messageOf(result.extraStatement.diagnostic) };
    const warnings = result.slots.filter((slot) => slot.warning).length;
    const kind = result.status !== 0 ? 'error' : warnings > 0 ? 'warning' : 'ok';
    const texts = result.failure === 'none' ? summaryOf(result.status, warnings) : failureOf(result);
    return { slots, extra, summary: { kind, ...texts }, settings: result.image === null ? null : result.settings };
  }

  // A text of the run in the page's language: in English, its English first
  // and the program's Japanese on a line of its own (`lang=ja`, as the
  // listing). A text with no English (a statement) is the Japanese alone.
  function fillTexts(element, { ja, en }) {
    const both = i18n.language === 'en' && en !== undefined;
    if (element.dataset.both !== String(both)) {
      element.dataset.both = String(both);
      const original = document.createElement('span');
      original.lang = 'ja';
      if (both) {
        original.className = 'original';
        element.replaceChildren(document.createElement('span'), '\n', original);
      } else {
        element.replaceChildren(original);
      }
    }
    if (both) {
      setText(element.firstChild, en);
    }
    setText(element.lastChild, ja);
  }

  // A message's hover text: English first in English.
  const hoverOf = (message) => (i18n.language === 'en' ? `${message.en}\n${message.ja}` : message.ja);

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
      view.status.replaceChildren(code, words);
    }
    setText(view.status.children[0], `${i18n.text('exitStatus')} ${status}`);
    fillTexts(view.status.children[1], summary);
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
    // Each cell of a slot's row names its slot, for the front panel: the row
    // of the slot at pc lights up, and a click on a row sets a breakpoint.
    for (let slot = 0; slot < SlotCount; ++slot) {
      cell('slot', String(slot));
      for (let bit = 7; bit >= 0; --bit) {
        cell('lamp');
      }
      cell('hex');
      cell('statement');  // its text says its own language
      for (let index = fragment.children.length - 11; index < fragment.children.length; ++index) {
        fragment.children[index].dataset.slot = String(slot);
      }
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
      row.insertCell();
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
      const statement = error ? messages[messages.length - 1] : { ja: run.slots[slot].statement };
      setText(hexes[slot], hex);
      fillTexts(statements[slot], statement);
      statements[slot].classList.toggle('error', error);
      statements[slot].classList.toggle('warning', warning);
      const row = view.table.rows[slot];
      setText(row.cells[1], `${code.toString(2).padStart(8, '0')} (${hex})`);
      fillTexts(row.cells[2], statement.ja ? statement : { ja: i18n.text('noStatement') });
      row.cells[2].lastChild.lang = statement.ja ? 'ja' : i18n.language;  // "(none)" is the page's own
    }
    setText(view.clock, run.settings ? i18n.text(`clock_${run.settings.clock}`) : i18n.text('noImage'));
    setText(view.beep, run.settings ? i18n.text(run.settings.beep ? 'beepOn' : 'beepOff') : '—');
  }

  // The messages under the editor, each leading to its line, and the marks
  // on those lines (at most seventeen: one per slot and the extra statement).
  function drawProblems(result, run) {
    const problems = [];
    run.slots.forEach((slot, index) => {
      slot.messages.forEach((message, order) => {
        const { line, begin, end } = result.slots[index].diagnostics[order];
        problems.push({ line, begin, end, where: i18n.text('where', line, index), message });
      });
    });
    if (run.extra) {
      const { line, begin, end } = result.extraStatement.diagnostic;
      problems.push({ line, begin, end, where: i18n.text('extraWhere', line), message: run.extra.message });
    }
    const marks = new Map();
    const items = problems.filter(({ line }) => line > 0).map(({ line, where, message }) => {
      const previous = marks.get(line);
      marks.set(line, {
        className: previous && previous.className === 'error' ? 'error' : message.kind,
        title: previous ? `${previous.title}\n${hoverOf(message)}` : hoverOf(message),
      });
      const item = document.createElement('li');
      item.className = message.kind;
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = where;
      button.addEventListener('click', () => editor.revealLine(line));
      const what = document.createElement('span');
      fillTexts(what, message);
      item.append(button, what);
      return item;
    });
    view.problems.replaceChildren(...items);
    editor.setDecorations('problems', marks);
    editor.setProblems(problems.filter(({ line }) => line > 0).map(({ line, begin, end, message }) => ({
      line, begin, end, severity: message.kind, message: hoverOf(message),
      render: () => {
        const element = document.createElement('div');
        fillTexts(element, message);
        return element;
      },
    })));
  }

  // Shows a run of `window.rezaro.assemble` of the source `sourceName`.
  function show(result, sourceName) {
    last = result;
    lastName = sourceName;
    const lines = window.rezaro.decodeShiftJis(result.console).split('\r\n');
    const run = describeRun(result, sourceName);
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
      show(last, lastName);
    }
  });

  return {
    show,
    get last() { return last; },
  };
})();
