// The editor: a textarea for the text (the browser's own editing, undo and
// input methods), with line numbers and a backdrop of marks behind it. Only
// the lines in view are drawn, by a fixed pool of rows, so a keystroke or a
// scroll costs the same in a file of ten lines or of a million.
//
// Other parts of the page decorate lines by kind (setDecorations), hear
// clicks on line numbers (onGutterClick), bring a line into view
// (revealLine), and hear every change of the text (onChange).
import { documents } from './documents.js';
import { i18n } from './i18n.js';
export const editor = (() => {
  const source = document.getElementById('source');
  const gutter = document.getElementById('gutter');
  const backdrop = document.getElementById('backdrop');
  const gutterRows = gutter.firstElementChild;
  const backdropRows = backdrop.firstElementChild;
  const unencodableHint = document.getElementById('unencodable');
  const controlHint = document.getElementById('control-marks');
  const tabHint = document.getElementById('tab-hint');

  i18n.register({
    ja: {
      sourceLabel: 'ソース',
      tabHint: 'Tab でタブを入力します。Esc を押してから Tab で、エディタの外へ移ります (Ctrl+M で Tab の働きを切り替え)。',
      tabHintMoving: 'Tab でフォーカスが移ります (Ctrl+M でタブ入力に戻す)。',
      unencodable: '印の付いた文字は Shift_JIS にないため「?」としてアセンブルされます。',
      controlMarks: '↵ は行を終えない CR です (アセンブラは読み飛ばすので、行は続きます)。∎ は Ctrl-Z で、その後ろはアセンブラに読まれません (斜線の部分)。',
    },
    en: {
      sourceLabel: 'Source',
      tabHint: 'Tab types a tab. Press Esc, then Tab, to leave the editor (Ctrl+M switches what Tab does).',
      tabHintMoving: 'Tab moves the focus (Ctrl+M makes it type a tab again).',
      unencodable: 'Marked characters are not in Shift_JIS: they are assembled as “?”.',
      controlMarks: '↵ is a CR that ends no line (the assembler drops it, so the line goes on). ∎ is Ctrl-Z: the assembler reads nothing after it (the hatched part).',
    },
  });

  const listeners = { change: [], gutterClick: [], history: [] };
  const decorations = new Map();   // kind -> Map(line -> { className, title })
  let shown = { text: '', lines: [''], marks: [], endOfInput: () => null };
  let endOfInput = null;
  let lineHeight = 20;
  let paddingTop = 8;
  let currentLine = 0;
  let setByPage = null;   // the text the page set last, as the textarea holds it
  let tabLeaves = false;  // Escape was pressed: the next Tab leaves
  let tabMoves = false;   // Ctrl+M: Tab always moves the focus

  function measure() {
    const style = getComputedStyle(source);
    lineHeight = parseFloat(style.lineHeight) || lineHeight;
    paddingTop = parseFloat(style.paddingTop) || 0;
  }

  // ---- Drawing the rows in view --------------------------------------------

  function ensureRows(count) {
    while (gutterRows.children.length < count) {
      gutterRows.append(document.createElement('div'));
      backdropRows.append(document.createElement('div'));
    }
    while (gutterRows.children.length > count) {
      gutterRows.lastChild.remove();
      backdropRows.lastChild.remove();
    }
  }

  function decorationOf(line) {
    const classes = [];
    const titles = [];
    for (const marks of decorations.values()) {
      const found = marks.get(line);
      if (found) {
        classes.push(found.className);
        if (found.title) {
          titles.push(found.title);
        }
      }
    }
    if (endOfInput && (line > endOfInput.line + 1)) {
      classes.push('unread');
    }
    if (line === currentLine) {
      classes.push('current');
    }
    return { className: classes.join(' '), title: titles.join('\n') };
  }

  // The line's text with the characters Shift_JIS lacks marked, the marks of
  // a lone CR and Ctrl-Z shown, and what follows Ctrl-Z hatched.
  function fillBackdropRow(row, line, text) {
    const marked = new Set(shown.marks[line - 1] || []);
    const readEnd = endOfInput && endOfInput.line + 1 === line ? endOfInput.column + 1 : text.length;
    row.replaceChildren();
    let plain = '';
    const append = (tag, className, content) => {
      row.append(plain);
      plain = '';
      const element = document.createElement(tag);
      element.className = className;
      element.textContent = content;
      row.append(element);
    };
    for (let i = 0; i < readEnd; ++i) {
      const character = text[i];
      if (marked.has(i)) {
        const width = text.codePointAt(i) > 0xffff ? 2 : 1;
        append('mark', 'unencodable', text.slice(i, i + width));
        i += width - 1;
      } else if (character === documents.LoneCarriageReturn || character === documents.EndOfInput) {
        append('mark', 'control', character);
      } else {
        plain += character;
      }
    }
    if (readEnd < text.length) {
      append('span', 'unread', text.slice(readEnd));
    }
    row.append(`${plain}\n`);
  }

  function draw() {
    const { scrollTop, scrollLeft, clientHeight } = source;
    const first = Math.max(0, Math.floor((scrollTop - paddingTop) / lineHeight));
    const count = Math.min(Math.ceil(clientHeight / lineHeight) + 2, shown.lines.length - first);
    ensureRows(Math.max(count, 0));
    const offset = paddingTop + first * lineHeight;
    gutterRows.style.transform = `translateY(${offset - scrollTop}px)`;
    backdropRows.style.transform = `translate(${-scrollLeft}px, ${offset - scrollTop}px)`;
    for (let index = 0; index < count; ++index) {
      const line = first + index + 1;
      const text = shown.lines[line - 1];
      const { className, title } = decorationOf(line);
      const marks = shown.marks[line - 1];
      const key = `${line}|${marks ? marks.join(',') : ''}|${endOfInput ? endOfInput.line : ''}|${text}`;
      const gutterRow = gutterRows.children[index];
      const backdropRow = backdropRows.children[index];
      if (backdropRow.drawn !== key) {
        backdropRow.drawn = key;
        gutterRow.textContent = String(line);
        gutterRow.dataset.line = String(line);
        fillBackdropRow(backdropRow, line, text);
      }
      // A new decoration alone (the executing line moving on) leaves the
      // text as it is: only colours change, and nothing is laid out again.
      if (gutterRow.className !== className) {
        gutterRow.className = className;
        backdropRow.className = className;
      }
      if (gutterRow.title !== title) {
        gutterRow.title = title;
      }
    }
  }

  // Wide enough for the largest line number. Set before a new text goes in:
  // a change of the textarea's width lays all of its text out again.
  function fitGutter(lineCount) {
    const width = `calc(${Math.max(String(lineCount).length, 2)}ch + 28px)`;
    if (gutter.style.width !== width) {
      gutter.style.width = width;
    }
  }

  // ---- The text ----------------------------------------------------------

  // Shows a document: { text, lines, marks, endOfInput() }. The textarea
  // already holds `text` after an edit; otherwise it is set to it.
  function show(documentLike) {
    shown = documentLike;
    endOfInput = shown.endOfInput();
    unencodableHint.hidden = !shown.marks.some((columns) => columns && columns.length > 0);
    controlHint.hidden = !shown.text.includes(documents.LoneCarriageReturn) &&
      !shown.text.includes(documents.EndOfInput);
    fitGutter(shown.lines.length);
    draw();
  }

  // Replaces the whole text. The browser's undo cannot hold that (replacing
  // through its editing commands takes seconds for a few hundred lines), so
  // Ctrl+Z and Ctrl+Y on a text the page set go to onHistory's listener.
  function setText(text) {
    let lineCount = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
      ++lineCount;
    }
    fitGutter(lineCount);
    source.value = text;
    setByPage = source.value;
    source.setSelectionRange(0, 0);
    source.scrollTop = 0;
    source.scrollLeft = 0;
    currentLine = 1;
  }

  function lineStart(line) {
    let offset = 0;
    for (let index = 0; index < line - 1 && index < shown.lines.length; ++index) {
      offset += shown.lines[index].length + 1;
    }
    return offset;
  }

  // Scrolls `line` (1-based) into view, a few lines from the top, and selects it.
  function revealLine(line, { select = true } = {}) {
    const start = lineStart(line);
    source.focus({ preventScroll: true });
    if (select) {
      source.setSelectionRange(start, start + (shown.lines[line - 1] || '').length);
    }
    source.scrollTop = Math.max(0, (line - 3) * lineHeight);
    followCaret();
    draw();
  }

  // Scrolls `line` into view, leaving the focus and the selection alone: the
  // line the machine executes next, while the user may be elsewhere.
  function keepInView(line) {
    const top = paddingTop + (line - 1) * lineHeight;
    if (top < source.scrollTop || top + lineHeight > source.scrollTop + source.clientHeight) {
      source.scrollTop = Math.max(0, top - 2 * lineHeight);
      draw();
    }
  }

  // The line (1-based) that holds the caret.
  function caretLine() {
    const caret = source.selectionStart;
    let line = 1;
    for (let at = shown.text.indexOf('\n'); at >= 0 && at < caret; at = shown.text.indexOf('\n', at + 1)) {
      ++line;
    }
    return line;
  }

  function followCaret() {
    const line = caretLine();
    if (line !== currentLine) {
      currentLine = line;
      draw();
    }
  }

  // ---- Keys --------------------------------------------------------------

  function showTabHint() {
    tabHint.dataset.i18n = tabMoves ? 'tabHintMoving' : 'tabHint';
    tabHint.textContent = i18n.text(tabHint.dataset.i18n);
  }

  // Tab types a tab, as in a code editor; Escape (then Tab) or Ctrl+M let
  // the focus move on. Shift+Tab always moves back.
  // Ctrl+Z or Ctrl+Y in the editor, or where no other field takes them, on a
  // text the page set: a step in the history of replaced documents.
  function onHistoryKey(event) {
    const command = (event.ctrlKey || event.metaKey) && !event.altKey;
    const key = event.key.toLowerCase();
    const history = command && key === 'z' ? (event.shiftKey ? 'redo' : 'undo')
      : command && key === 'y' ? 'redo' : null;
    const target = event.target;
    const elsewhere = target !== source && (target.isContentEditable ||
      ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));
    if (history && !elsewhere && source.value === setByPage &&
        listeners.history.some((listener) => listener(history))) {
      event.preventDefault();
    }
  }

  function onKeyDown(event) {
    if (event.key === 'Escape') {
      tabLeaves = true;
      return;
    }
    if (event.ctrlKey && !event.altKey && !event.shiftKey && (event.key === 'm' || event.key === 'M')) {
      event.preventDefault();
      tabMoves = !tabMoves;
      showTabHint();
      return;
    }
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      if (!tabLeaves && !tabMoves && !event.shiftKey) {
        event.preventDefault();
        document.execCommand('insertText', false, '\t');
      }
      tabLeaves = false;
      return;
    }
    if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
      tabLeaves = false;
    }
  }

  function wire() {
    source.addEventListener('input', () => {
      const text = source.value;
      listeners.change.forEach((listener) => listener(text));
    });
    source.addEventListener('scroll', draw);
    source.addEventListener('keydown', onKeyDown);
    document.addEventListener('keydown', onHistoryKey);
    source.addEventListener('blur', () => { tabLeaves = false; });
    document.addEventListener('selectionchange', () => {
      if (document.activeElement === source) {
        followCaret();
      }
    });
    gutter.addEventListener('click', (event) => {
      const row = event.target.closest('[data-line]');
      if (row) {
        listeners.gutterClick.forEach((listener) => listener(Number(row.dataset.line)));
      }
    });
    new ResizeObserver(() => {
      measure();
      draw();
    }).observe(source);
    i18n.onChange(showTabHint);
  }

  measure();
  wire();

  return {
    show,
    setText,
    revealLine,
    keepInView,
    // kind: a name of the caller's ('problems', ...); marks: Map(line -> { className, title }).
    setDecorations(kind, marks) {
      decorations.set(kind, marks);
      draw();
    },
    onChange: (listener) => listeners.change.push(listener),
    onGutterClick: (listener) => listeners.gutterClick.push(listener),
    // listener('undo' | 'redo') returns whether it took the step: Ctrl+Z
    // (or Ctrl+Y) pressed on a text the page set, where the browser has
    // nothing of its own to undo.
    onHistory: (listener) => listeners.history.push(listener),
    get text() { return shown.text; },
    get caretLine() { return caretLine(); },
  };
})();
