// The editor: CodeMirror, which draws only the lines in view (a keystroke
// costs the same in a file of ten lines or of a million) and brings the
// input methods, screen reader support, undo and search. Around it, the
// page's own parts: line numbers that carry the marks of the other parts,
// the marks of characters the assembler reads otherwise than they look, the
// Tab key, the history of replaced documents, the colours of the language
// and the assembler's messages as lint marks.
//
// Other parts of the page decorate lines by kind (setDecorations), mark the
// line the machine executes (showExecuting), hear clicks on line numbers
// (onGutterClick), bring a line into view (revealLine), and hear every
// change of the text (onChange).
import { completionStatus } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, insertNewline, isolateHistory, redo, redoDepth, undo, undoDepth } from '@codemirror/commands';
import { setDiagnostics } from '@codemirror/lint';
import { search, searchKeymap } from '@codemirror/search';
import { Compartment, EditorState, Prec, RangeSetBuilder, StateEffect } from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, ViewPlugin, gutter, highlightActiveLine, keymap } from '@codemirror/view';
import { documents } from './documents.js';
import { setProperty } from './redraw.js';
import { i18n } from './i18n.js';
import { rezaroLanguage } from './language.js';

export const editor = (() => {
  const host = document.getElementById('editor');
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

  // CodeMirror's own words (find and replace, go to line, the lint panel) in
  // Japanese; in English it speaks its own.
  const japanesePhrases = {
    'Find': '検索',
    'Replace': '置換',
    'next': '次へ',
    'previous': '前へ',
    'all': 'すべて',
    'match case': '大文字と小文字を区別',
    'regexp': '正規表現',
    'by word': '単語単位',
    'replace': '置換',
    'replace all': 'すべて置換',
    'close': '閉じる',
    'current match': '現在の一致',
    'on line': '行',
    'replaced match on line $': '$ 行目の一致を置換しました',
    'replaced $ matches': '$ 個の一致を置換しました',
    'Go to line': '行へ移動',
    'go': '移動',
    'Diagnostics': 'メッセージ',
    'No diagnostics': 'メッセージはありません',
    'Control character': '制御文字',
    'Selection deleted': '選択範囲を削除しました',
  };
  const phrases = new Compartment();
  // One extension per language, so that the editor can tell it already speaks one.
  const phraseSets = { ja: EditorState.phrases.of(japanesePhrases), en: EditorState.phrases.of({}) };
  const phrasesOf = (language) => phraseSets[language === 'ja' ? 'ja' : 'en'];

  const listeners = { change: [], gutterClick: [], history: [] };
  const decorations = new Map();   // kind -> Map(line -> { className, title })
  let shown = { marks: [], endOfInput: () => null };
  let endOfInput = null;           // { line, column } of Ctrl-Z (0-based), or null
  let tabLeaves = false;  // Escape was pressed: the next Tab leaves
  let tabMoves = false;   // Ctrl+M: Tab always moves the focus

  // Marks and decorations are read when drawn; this effect says they changed.
  // The parts that change them after a run (the document, the messages, the
  // checks, the panel) are drawn in one update, after the last of them, since
  // each update of the editor has the browser lay the page out again.
  const redraw = StateEffect.define();
  let redrawAsked = false;
  function askRedraw() {
    if (!redrawAsked) {
      redrawAsked = true;
      queueMicrotask(() => {
        redrawAsked = false;
        if (firstState === null) {
          view.dispatch({ effects: redraw.of(null) });
        } else {
          view.setState(firstState);
          firstState = null;
        }
      });
    }
  }
  const redrawn = (update) => update.transactions.some((transaction) =>
    transaction.effects.some((effect) => effect.is(redraw)));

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
    if (endOfInput && line > endOfInput.line + 1) {
      classes.push('unread');
    }
    return { className: classes.join(' '), title: titles.join('\n') };
  }

  // ---- Line numbers ----------------------------------------------------------

  class LineNumber extends GutterMarker {
    constructor(line, className, title) {
      super();
      this.line = line;
      this.className = className;
      this.title = title;
    }

    eq(other) {
      return other.line === this.line && other.className === this.className && other.title === this.title;
    }

    toDOM() {
      const element = document.createElement('div');
      element.textContent = String(this.line);
      element.className = this.className;
      if (this.title) {
        element.title = this.title;
        element.lang = 'ja';  // the hover holds the program's Japanese message
      }
      return element;
    }
  }

  // A line's number, which the other parts mark; the spacer that sizes the
  // gutter has none.
  class NumberedLine extends LineNumber {
    toDOM() {
      const element = super.toDOM();
      element.dataset.line = String(this.line);
      return element;
    }
  }

  const lineNumbers = gutter({
    class: 'line-numbers',
    lineMarker(view, block) {
      const line = view.state.doc.lineAt(block.from).number;
      const { className, title } = decorationOf(line);
      const current = view.state.doc.lineAt(view.state.selection.main.head).number === line;
      return new NumberedLine(line, current ? `${className} current`.trim() : className, title);
    },
    lineMarkerChange: (update) => update.docChanged || update.selectionSet || redrawn(update),
    initialSpacer: (view) => new LineNumber(view.state.doc.lines, '', ''),
    updateSpacer: (spacer, update) => new LineNumber(update.state.doc.lines, '', ''),
    domEventHandlers: {
      click(view, block) {
        const line = view.state.doc.lineAt(block.from).number;
        listeners.gutterClick.forEach((listener) => listener(line));
        return true;
      },
    },
  });

  // ---- Marks in the text -----------------------------------------------------

  const unencodableMark = Decoration.mark({ tagName: 'mark', class: 'unencodable' });
  const controlMark = Decoration.mark({ tagName: 'mark', class: 'control' });
  const unreadMark = Decoration.mark({ class: 'unread' });
  const lineClasses = new Map();
  const lineDecoration = (className) => {
    if (!lineClasses.has(className)) {
      lineClasses.set(className, Decoration.line({ class: className }));
    }
    return lineClasses.get(className);
  };

  // The marks of one line: characters Shift_JIS lacks, a lone CR, Ctrl-Z,
  // and the hatching of what follows Ctrl-Z.
  function markLine(builder, line) {
    const { className } = decorationOf(line.number);
    if (className) {
      builder.add(line.from, line.from, lineDecoration(className));
    }
    const text = line.text;
    const marked = new Set(shown.marks[line.number - 1] || []);
    const readEnd = endOfInput === null || line.number <= endOfInput.line ? text.length
      : line.number === endOfInput.line + 1 ? Math.min(endOfInput.column + 1, text.length) : 0;
    for (let index = 0; index < readEnd; ++index) {
      const character = text[index];
      if (marked.has(index)) {
        const width = text.codePointAt(index) > 0xffff ? 2 : 1;
        builder.add(line.from + index, line.from + index + width, unencodableMark);
        index += width - 1;
      } else if (character === documents.LoneCarriageReturn || character === documents.EndOfInput) {
        builder.add(line.from + index, line.from + index + 1, controlMark);
      }
    }
    if (readEnd < text.length) {
      builder.add(line.from + readEnd, line.to, unreadMark);
    }
  }

  function markVisible(view) {
    const builder = new RangeSetBuilder();
    let last = 0;
    for (const { from, to } of view.visibleRanges) {
      for (let position = Math.max(from, last); position <= to;) {
        const line = view.state.doc.lineAt(position);
        if (line.from >= last || line.number === 1) {
          markLine(builder, line);
        }
        last = line.to + 1;
        position = line.to + 1;
      }
    }
    return builder.finish();
  }

  const textMarks = ViewPlugin.fromClass(class {
    constructor(view) {
      this.decorations = markVisible(view);
    }

    update(update) {
      if (update.docChanged || update.viewportChanged || redrawn(update)) {
        this.decorations = markVisible(update.view);
      }
    }
  }, { decorations: (plugin) => plugin.decorations });

  // ---- The executing line ------------------------------------------------

  // The machine marks a line at every clock it draws, up to ten times a
  // second while it runs. The mark is a band over the line and its number,
  // beside the editor's text and placed from the line heights the editor
  // keeps: a clock moves it without an update of the editor, which would
  // redraw lines, measure them and read the selection (a layout of all it
  // just changed). Edits and new measures place it again.
  let executing = 0;  // the line (1-based) the machine executes next, or 0
  const executingBand = document.createElement('div');
  executingBand.className = 'executing-line';
  executingBand.setAttribute('aria-hidden', 'true');

  function placeExecuting(target) {
    const shown = executing >= 1 && executing <= target.state.doc.lines;
    if (shown) {
      const block = target.lineBlockAt(target.state.doc.line(executing).from);
      // Moved, not placed: a transform asks for no layout.
      setProperty(executingBand.style, 'transform', `translateY(${target.documentPadding.top + block.top}px)`);
      setProperty(executingBand.style, 'height', `${block.height}px`);
    }
    if (executingBand.hidden === shown) {
      executingBand.hidden = !shown;
    }
  }

  const executingPlace = ViewPlugin.define((target) => {
    placeExecuting(target);
    return {
      update(update) {
        if (update.docChanged || update.heightChanged || update.geometryChanged) {
          placeExecuting(update.view);
        }
      },
    };
  });

  // Marks `line` (0: none) as the one the machine executes next, and with
  // `follow` scrolls it into view, leaving the focus and the selection alone
  // (the user may be elsewhere): no update of the editor but that scroll.
  function showExecuting(line, { follow = false } = {}) {
    if (line === executing) {
      return;
    }
    executing = line;
    placeExecuting(view);
    if (follow && line >= 1 && line <= state().doc.lines) {
      dispatch({ effects: EditorView.scrollIntoView(state().doc.line(line).from,
        { y: 'nearest', yMargin: 2 * view.defaultLineHeight }) });
    }
  }

  // ---- Keys --------------------------------------------------------------

  function showTabHint() {
    tabHint.dataset.i18n = tabMoves ? 'tabHintMoving' : 'tabHint';
    tabHint.textContent = i18n.text(tabHint.dataset.i18n);
  }

  // Ctrl+Z or Ctrl+Y where the editor's own history has nothing to step
  // back (or forward) to: a step in the history of replaced documents.
  function stepDocuments(state, direction) {
    const untouched = undoDepth(state) === 0 && (direction === 'undo' || redoDepth(state) === 0);
    return untouched && listeners.history.some((listener) => listener(direction));
  }

  const stepOrUndo = (view) => stepDocuments(view.state, 'undo') || undo(view);
  const stepOrRedo = (view) => stepDocuments(view.state, 'redo') || redo(view);

  // Tab types a tab, as in a code editor; Escape (then Tab) or Ctrl+M let
  // the focus move on. Shift+Tab always moves back. Ctrl+Enter assembles
  // (the page hears it) and Enter starts a line as typed, with no indent (or
  // takes the completion chosen in an open list).
  const pageKeys = [
    { key: 'Tab', run: (view) => {
      const typed = !tabLeaves && !tabMoves;
      tabLeaves = false;
      if (typed) {
        view.dispatch(view.state.replaceSelection('\t'), { scrollIntoView: true, userEvent: 'input.type' });
      }
      return typed;
    } },
    { key: 'Escape', run: () => { tabLeaves = true; return false; } },
    { key: 'Ctrl-m', run: () => {
      tabMoves = !tabMoves;
      showTabHint();
      return true;
    } },
    { key: 'Mod-Enter', run: () => true },
    { key: 'Enter', run: (view) => completionStatus(view.state) === null && insertNewline(view) },
    { key: 'Mod-z', run: stepOrUndo, preventDefault: true },
    { key: 'Mod-y', run: stepOrRedo, preventDefault: true },
    { key: 'Mod-Shift-z', run: stepOrRedo, preventDefault: true },
  ];

  // The change as the lines it touched, `first` to `last` of the text before
  // it (`previous`), now `first` to `nextLast`: what documents.edit takes,
  // so that a keystroke costs the same at any length.
  function changedLines(update) {
    let from = Infinity;
    let to = 0;
    let nextTo = 0;
    update.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      from = Math.min(from, fromA);
      to = Math.max(to, toA);
      nextTo = Math.max(nextTo, toB);
    });
    return {
      previous: update.startState.doc,
      first: update.startState.doc.lineAt(from).number,
      last: update.startState.doc.lineAt(to).number,
      nextLast: update.state.doc.lineAt(nextTo).number,
    };
  }

  function onChangeOf(update) {
    if (update.docChanged) {
      const change = changedLines(update);
      const content = update.state.doc;
      // After this update: the listeners show marks, which is a new update.
      queueMicrotask(() => {
        listeners.change.forEach((listener) => listener(content, change));
      });
    }
  }

  // Text typed over a selection goes in as our edit: the browser's own would
  // give the new text the replaced text's look as an inline style, which the
  // page's Content-Security-Policy refuses (and the console reports).
  function typeOverSelection(event, target) {
    const { state } = target;
    if (event.inputType !== 'insertText' || event.data === null || target.composing || state.readOnly ||
        state.selection.ranges.every((range) => range.empty)) {
      return false;
    }
    event.preventDefault();
    target.dispatch(state.replaceSelection(event.data), { scrollIntoView: true, userEvent: 'input.type' });
    return true;
  }

  const extensions = () => [
    Prec.highest(keymap.of(pageKeys)),
    history(),
    search({ top: true }),
    keymap.of([...historyKeymap, ...searchKeymap, ...defaultKeymap]),
    rezaroLanguage,
    phrases.of(phrasesOf(i18n.language)),
    lineNumbers,
    highlightActiveLine(),
    textMarks,
    executingPlace,
    EditorState.tabSize.of(8),
    ...viewBasics(),
    EditorView.domEventHandlers({
      // A dropped file opens as a document (the page hears the drop), never as text typed in.
      drop: (event) => event.dataTransfer !== null && event.dataTransfer.files.length > 0,
      keydown: (event) => {
        if (!['Escape', 'Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
          tabLeaves = false;
        }
        return false;
      },
      blur: () => { tabLeaves = false; return false; },
      beforeinput: typeOverSelection,
    }),
    EditorView.updateListener.of(onChangeOf),
  ];

  // The view exists from the start (other parts find its #source), with no
  // more than its content's attributes and its style's nonce until the
  // first text comes.
  const viewBasics = () => [
    // eslint-disable-next-line no-undef -- set by the page build
    EditorView.cspNonce.of(REZARO_STYLE_NONCE),
    EditorView.contentAttributes.of({
      id: 'source',
      spellcheck: 'false',
      autocorrect: 'off',
      autocapitalize: 'off',
      'data-i18n-label': 'sourceLabel',
      'aria-label': i18n.text('sourceLabel') || 'ソース',
      'aria-describedby': 'tab-hint',
      tabindex: '0',
    }),
  ];
  const view = new EditorView({ parent: host, state: EditorState.create({ extensions: viewBasics() }) });
  view.scrollDOM.append(executingBand);
  // The first text's state takes every mark and message of the page's start
  // and reaches the view in one update, at the first redraw: each update
  // has the browser lay the whole page out.
  let firstState = null;
  const state = () => firstState ?? view.state;
  function dispatch(change) {
    if (firstState === null) {
      view.dispatch(change);
    } else {
      firstState = firstState.update(change).state;
    }
  }
  let textShown = false;

  // ---- The text ----------------------------------------------------------

  // Shows a document: { marks, hasUnencodable, hasControlMarks,
  // endOfInput(), textRange() }. The editor already holds its text after an
  // edit; otherwise setText put it there.
  function show(documentLike) {
    shown = documentLike;
    endOfInput = shown.endOfInput();
    unencodableHint.hidden = !shown.hasUnencodable;
    controlHint.hidden = !shown.hasControlMarks;
    askRedraw();
  }

  // Replaces the whole text (a string, or a document's content) with a new
  // history: Ctrl+Z on a text the page set goes to onHistory's listener,
  // which steps back to the document the text replaced. A text shown
  // `readOnly` takes no change at all, neither typed nor through setSource.
  function setText(text, { readOnly = false } = {}) {
    const locked = readOnly ? [EditorState.readOnly.of(true), EditorState.changeFilter.of(() => false)] : [];
    const next = EditorState.create({ doc: text, extensions: [...extensions(), ...locked] });
    if (!textShown) {
      textShown = true;
      firstState = next;
      askRedraw();
      return;
    }
    view.setState(next);
    view.scrollDOM.scrollTop = 0;
    view.scrollDOM.scrollLeft = 0;
  }

  // Puts back a state that `state` gave (its text, selection and undo
  // history), in the page's language of now, its caret in view.
  function restore(state) {
    view.setState(state);
    view.dispatch({
      effects: [phrases.reconfigure(phrasesOf(i18n.language)),
        EditorView.scrollIntoView(state.selection.main.head, { y: 'center' })],
    });
  }

  // Replaces the whole text as one edit the editor's undo takes back.
  function setSource(text) {
    dispatch({
      changes: { from: 0, to: state().doc.length, insert: text },
      annotations: isolateHistory.of('full'),
      userEvent: 'input.replace',
    });
  }

  // The assembler's messages as lint marks: [{ line, begin, end, severity
  // ('error' or 'warning'), message, render }], `begin` and `end` the bytes of
  // the line that its subject covers, as the assembler counts them; `render()`
  // makes what its hover shows, whose text is `message`.
  function setProblems(problems) {
    const diagnostics = problems.filter(({ line }) => line >= 1 && line <= state().doc.lines)
      .map(({ line, begin, end, severity, message, render }) => {
        const start = state().doc.line(line).from;
        const { from, to } = shown.textRange(line, begin, end);
        return { from: start + from, to: start + to, severity, message, renderMessage: render };
      });
    dispatch(setDiagnostics(state(), diagnostics));
  }

  // Scrolls `line` (1-based) into view, a few lines from the top, and selects it.
  function revealLine(line, { select = true } = {}) {
    const target = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
    view.focus();
    view.dispatch({
      selection: select ? { anchor: target.from, head: target.to } : undefined,
      effects: EditorView.scrollIntoView(target.from, { y: 'start', yMargin: 2 * view.defaultLineHeight }),
    });
  }

  // Ctrl+Z or Ctrl+Y pressed where no field takes them, on a text the page set.
  function onHistoryKey(event) {
    const command = (event.ctrlKey || event.metaKey) && !event.altKey;
    const key = event.key.toLowerCase();
    const direction = command && key === 'z' ? (event.shiftKey ? 'redo' : 'undo')
      : command && key === 'y' ? 'redo' : null;
    const target = event.target;
    const elsewhere = host.contains(target) || target.isContentEditable ||
      ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
    if (direction && !elsewhere && stepDocuments(view.state, direction)) {
      event.preventDefault();
    }
  }

  document.addEventListener('keydown', onHistoryKey);
  i18n.onChange((language) => {
    showTabHint();
    // An update lays out the page first (the editor reads the selection):
    // none when the language stays, as at the page's start.
    if (textShown && phrases.get(state()) !== phrasesOf(language)) {
      dispatch({ effects: phrases.reconfigure(phrasesOf(language)) });
    }
  });

  // The contract for tests and tools outside the page.
  window.rezaroPage = { source: () => state().doc.toString(), setSource };

  return {
    show,
    setText,
    restore,
    revealLine,
    showExecuting,
    // kind: a name of the caller's ('problems', ...); marks: Map(line -> { className, title }).
    setDecorations(kind, marks) {
      decorations.set(kind, marks);
      askRedraw();
    },
    setProblems,
    onChange: (listener) => listeners.change.push(listener),
    onGutterClick: (listener) => listeners.gutterClick.push(listener),
    // listener('undo' | 'redo') returns whether it took the step: Ctrl+Z
    // (or Ctrl+Y) pressed on a text the page set, where the editor has
    // nothing of its own to undo.
    onHistory: (listener) => listeners.history.push(listener),
    get text() { return state().doc.toString(); },
    get content() { return state().doc; },
    // The whole state, for restore.
    get state() { return state(); },
    get caretLine() { return state().doc.lineAt(state().selection.main.head).number; },
    // For a context menu: the line at a point of the window (null off the
    // text), and where the caret shows.
    lineAt: (x, y) => {
      const position = view.posAtCoords({ x, y });
      return position === null ? null : view.state.doc.lineAt(position).number;
    },
    get caretPoint() {
      const box = view.coordsAtPos(view.state.selection.main.head);
      return box === null ? null : { x: box.left, y: box.bottom };
    },
  };
})();
