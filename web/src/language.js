// The colours of a REZaro source: mnemonics, operands, immediates, comments,
// the directive of the first line and the clauses of check lines. The
// instruction forms come from the core itself: the disassembly of the
// sixteen opcodes gives each one as it is written, and assembling that
// source again tells which of them are non-regular. Colours never say what is
// wrong: the assembler's messages do (see the editor's lint marks).
import { autocompletion, snippetCompletion } from '@codemirror/autocomplete';
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { hoverTooltip } from '@codemirror/view';
import { Tag, tags } from '@lezer/highlight';
import { i18n } from './i18n.js';
import { reference } from './reference.js';

const SlotCount = window.rezaro.slotCount;

// { opcode, statement, words, irregular, joined } of each opcode's written
// form, such as { opcode: 12, statement: 'JNC B', words: ['JNC', 'B'],
// irregular: true, joined: 'JNCB' }; `statement` is null for the two codes no
// statement gives.
function instructionForms() {
  const program = {
    codes: Array.from({ length: SlotCount }, (_, opcode) => opcode << 4),
    settings: { clock: 'manual', beep: false },
  };
  const { source, unwritableSlots } = window.rezaro.disassemble(program);
  const run = window.rezaro.assemble(source, 'forms.asm');
  const lines = source.split('\n');
  return run.slots.map((slot, opcode) => {
    const statement = lines[slot.line - 1].split(';')[0].trim();
    const words = statement.match(/[A-Za-z]+/g) || [];
    const unwritable = unwritableSlots.includes(opcode);
    const irregular = !unwritable && slot.diagnostics.some((diagnostic) => diagnostic.kind === 'warning');
    return {
      opcode, statement: unwritable ? null : statement, irregular,
      words: words.map((word) => word.toUpperCase()), joined: words.join('').toUpperCase(),
    };
  });
}

const forms = instructionForms();
const mnemonics = new Set(forms.map(({ words }) => words[0]));
const operands = new Set(forms.flatMap(({ words }) => words.slice(1)));
const joinedForms = new Map(forms.map((form) => [form.joined, form]));

// A statement's letters in front of its comment, joined as the assembler reads them.
const lettersOf = (text) => (text.split(';')[0].match(/[A-Za-z]+/g) || []).join('').toUpperCase();

function isIrregular(line) {
  const form = joinedForms.get(lettersOf(line));
  return form !== undefined && form.irregular;
}

const irregularTag = Tag.define();
const checkTag = Tag.define(tags.keyword);

// The comment of the first line from its '@' on: CLOCK= and BEEP= settings.
function directiveToken(stream) {
  if (stream.match(/^(CLOCK|BEEP)=\d*/i) || stream.eat('@')) {
    return 'directive';
  }
  stream.next();
  return 'comment';
}

// A check line's comment: the word check, its title, its clauses.
function checkToken(stream, state) {
  if (stream.eatSpace()) {
    return null;
  }
  if (state.afterCheckWord === false) {
    stream.match(/^check/i);
    state.afterCheckWord = true;
    return 'check';
  }
  if (stream.match(/^"[^"]*"?/)) {
    return 'string';
  }
  if (stream.match(/^\d+/)) {
    return 'number';
  }
  if (stream.match(/^[A-Za-z]+(?=\s*=)/)) {
    return 'propertyName';
  }
  if (stream.match(/^[A-Za-z]+/)) {
    return 'controlKeyword';
  }
  stream.next();
  return 'punctuation';
}

const parser = {
  name: 'rezaro',
  startState: () => ({ line: 0, in: 'statement', words: 0, irregular: false, afterCheckWord: null }),
  token(stream, state) {
    if (stream.sol()) {
      state.line += 1;
      state.in = 'statement';
      state.words = 0;
      state.irregular = isIrregular(stream.string);
      state.afterCheckWord = null;
    }
    if (state.in === 'directive') {
      return directiveToken(stream);
    }
    if (state.in === 'check') {
      return checkToken(stream, state);
    }
    if (state.in === 'comment') {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.eatSpace()) {
      return null;
    }
    if (stream.peek() === ';') {
      return commentStart(stream, state);
    }
    if (stream.match(/^[A-Za-z]+/)) {
      return wordToken(stream.current().toUpperCase(), state);
    }
    if (stream.match(/^[0-9]+/)) {
      state.words += 1;
      return 'number';
    }
    stream.next();
    return 'punctuation';
  },
  tokenTable: { irregular: irregularTag, check: checkTag, directive: tags.meta },
};

function commentStart(stream, state) {
  const comment = stream.string.slice(stream.pos);
  const alone = stream.string.slice(0, stream.pos).trim() === '';
  if (state.line === 1 && comment.includes('@')) {
    stream.next();
    while (!stream.eol() && stream.peek() !== '@') {
      stream.next();
    }
    state.in = 'directive';
    return 'comment';
  }
  if (alone && /^;\s*check\s*"/i.test(comment)) {
    stream.next();
    state.in = 'check';
    state.afterCheckWord = false;
    return 'comment';
  }
  stream.skipToEnd();
  return 'comment';
}

// A mnemonic written apart (MOV) or joined with its operand (MOVA), or an operand.
function wordToken(word, state) {
  state.words += 1;
  if (state.words === 1 && (mnemonics.has(word) || joinedForms.has(word))) {
    return state.irregular ? 'irregular' : 'keyword';
  }
  if (state.words > 1 && operands.has(word)) {
    return state.irregular ? 'irregular' : 'variableName';
  }
  return null;
}

const style = HighlightStyle.define([
  { tag: tags.keyword, color: '#1a4fa0', fontWeight: '600' },
  { tag: irregularTag, color: '#8a4b00', fontWeight: '600', fontStyle: 'italic' },
  { tag: tags.variableName, color: '#6b2f8f' },
  { tag: tags.number, color: '#0b6b3a' },
  { tag: tags.comment, color: '#5e6770' },
  { tag: tags.meta, color: '#7a2f00', fontWeight: '600' },
  { tag: checkTag, color: '#0f5f5f', fontWeight: '700' },
  { tag: tags.controlKeyword, color: '#0f5f5f' },
  { tag: tags.string, color: '#8a1c3b' },
  { tag: tags.propertyName, color: '#6b2f8f' },
]);

// Completion, asked for with Ctrl+Space at a statement's start: each
// instruction as the disassembly writes it, its immediate a field to type
// over, and its code's bits beside it. Nothing is offered while typing.
const statementOptions = forms.filter(({ statement }) => statement !== null).map(({ opcode, statement, irregular }) => {
  const bits = opcode.toString(2).padStart(4, '0');
  const immediate = /[01]{4}$/.test(statement);
  return snippetCompletion(immediate ? statement.replace(/[01]{4}$/, '${iiii}') : statement, {
    label: statement,
    detail: `${bits} ${immediate ? 'iiii' : '0000'}`,
    type: irregular ? 'irregular' : 'keyword',
    boost: irregular ? -1 : 0,
    info: () => helpElement(instructionHelp(guide[opcode])),
  });
});

// The help on an instruction, an immediate, the directive and a check: the
// core's instruction guide, settings and check reading, in the page's language.
const guide = window.rezaro.instructionGuide;
const japanese = () => i18n.language === 'ja';

function instructionHelp({ encoding, form, ja, en, example }) {
  return `${encoding}  ${form}\n${japanese() ? ja : en}\n${japanese() ? '例' : 'Example'}: ${example}`;
}

function immediateHelp(digits) {
  const value = parseInt(digits, 2);
  return japanese() ? `${digits} = 10 進数の ${value}` : `${digits} = ${value} in decimal`;
}

function directiveHelp(line) {
  const { clock, beep } = window.rezaro.assemble(line, 'directive.asm').settings;
  if (japanese()) {
    return `クロック: ${clock === 'manual' ? '手動' : `${clock} Hz`}、ビープ: ${beep ? 'あり' : 'なし'}`;
  }
  return `Clock: ${clock === 'manual' ? 'manual' : `${clock} Hz`}, beep: ${beep ? 'on' : 'off'}`;
}

// The help's text, and for an instruction a button that opens the reference at it.
function helpElement(text, opcode) {
  const element = document.createElement('div');
  element.className = 'rezaro-help';
  element.textContent = text;
  if (opcode !== undefined) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'reference-link';
    button.textContent = i18n.text('reference');
    button.addEventListener('click', () => reference.open(opcode));
    element.append('\n', button);
  }
  return element;
}

// The run of letters, or of digits, around `offset` in `text`.
function wordAround(text, offset) {
  const kind = /[0-9]/.test(text[offset]) ? /[0-9]/ : /[A-Za-z]/;
  if (!kind.test(text[offset] || '')) {
    return null;
  }
  let from = offset;
  let to = offset;
  while (from > 0 && kind.test(text[from - 1])) {
    --from;
  }
  while (to < text.length && kind.test(text[to])) {
    ++to;
  }
  return { from, to, word: text.slice(from, to) };
}

// What the check written on `line` expects, as the core reads it, or what is
// wrong with it; null for a comment that is no check.
function checkHelp(line) {
  const { checks: [check], errors: [error] } = window.rezaro.runChecks(line);
  if (check) {
    // The line reaches the core as Shift_JIS, so its title comes back so.
    const title = window.rezaro.decodeShiftJis(check.titleBytes);
    return `"${title}"\n${japanese() ? check.description.ja : check.description.en}`;
  }
  return error ? (japanese() ? error.ja : error.en) : null;
}

function commentHelp(line, comment, offset) {
  const at = line.text.indexOf('@', comment);
  if (line.number === 1 && at >= 0 && offset >= at) {
    return { from: at, to: line.text.length, text: directiveHelp(line.text) };
  }
  const text = checkHelp(line.text);
  return text === null ? null : { from: comment, to: line.text.length, text };
}

function helpAt(line, offset) {
  const comment = line.text.indexOf(';');
  if (comment >= 0 && offset > comment) {
    return commentHelp(line, comment, offset);
  }
  const found = wordAround(line.text, offset);
  if (found === null) {
    return null;
  }
  if (/^[01]{4}$/.test(found.word)) {
    return { ...found, text: immediateHelp(found.word) };
  }
  const entry = guide.find(({ mnemonic }) => mnemonic !== '' && mnemonic === lettersOf(line.text));
  return entry && /^[A-Za-z]/.test(found.word) ? { ...found, text: instructionHelp(entry), opcode: entry.opcode } : null;
}

const help = hoverTooltip((view, pos) => {
  const line = view.state.doc.lineAt(pos);
  const found = helpAt(line, pos - line.from);
  if (found === null) {
    return null;
  }
  return {
    pos: line.from + found.from,
    end: line.from + found.to,
    create: () => ({ dom: helpElement(found.text, found.opcode) }),
  };
});

function completeStatement(context) {
  const word = context.matchBefore(/^\s*[A-Za-z]*/);
  if (word === null) {
    return null;
  }
  const start = word.from + word.text.length - word.text.trimStart().length;
  return { from: start, options: statementOptions, validFor: /^[A-Za-z]*$/ };
}

export const rezaroLanguage = [
  StreamLanguage.define(parser),
  syntaxHighlighting(style),
  autocompletion({ override: [completeStatement], activateOnTyping: false }),
  help,
];
