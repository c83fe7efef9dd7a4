// The page: an editor, the listing, the image as lamps. Every assembler result
// comes from window.rezaro.assemble; every text from the user or the listing
// goes into the page as text, never as markup.

const api = window.rezaro;
const byId = (id) => document.getElementById(id);
const view = {
  source: byId('source'),
  gutter: byId('gutter'),
  backdrop: byId('backdrop'),
  fileName: byId('filename'),
  example: byId('example'),
  listing: byId('listing'),
  status: byId('status'),
  bits: byId('bits'),
  clock: byId('clock'),
  beep: byId('beep'),
  download: byId('download'),
  imageName: byId('image-name'),
  open: byId('open'),
  shareLink: byId('share-link'),
  unencodable: byId('unencodable'),
  problems: byId('problems'),
  lang: byId('lang'),
};

const LiveDelay = 200;  // ms of quiet typing before the source is assembled again
const AutosaveKey = 'rezaro.autosave';
const LanguageKey = 'rezaro.language';
const SlotCount = 16;

const state = {
  bytes: null,        // the source's bytes; null when the editor text must be encoded again
  unencodable: [],    // UTF-16 offsets of characters Shift_JIS lacks
  result: null,
  timer: 0,
  language: 'ja',
};

// ---- Texts in both languages -------------------------------------------

const texts = {
  ja: {
    exitStatus: '終了コード',
    usage: '使い方を表示しました。ファイル名を確認してください。',
    noImage: 'イメージは書き出されていません',
    clockValues: ['CLOCK=1', 'CLOCK=10', '指定なし'],
    beepOn: 'オン',
    beepOff: 'オフ',
    copied: 'リンクをコピーしました',
    badLink: '共有リンクを読めませんでした',
    where: (line, slot) => `${line} 行目 (スロット ${slot})`,
    code: 'コード',
    statement: '命令',
    english: 'English',
  },
  en: {
    tagline: 'A simple assembler for the “ZIR emulator”',
    offline: 'This page works offline. Your program is never sent anywhere.',
    example: 'Example',
    examplePick: 'Choose…',
    fileName: 'File name',
    assemble: 'Assemble',
    open: 'Open…',
    save: 'Save source',
    share: 'Share link',
    source: 'Source',
    hint: 'Ctrl+Enter assembles, and so does typing. You can also drop a file here.',
    unencodable: 'Marked characters are not in Shift_JIS: they are assembled as “?”.',
    download: 'Save image',
    image: 'Image (the lamps)',
    clock: 'Clock',
    beep: 'Beep',
    listing: 'Listing (exactly what the command-line program prints)',
    footer: 'The page runs REZaro’s own assembler (C++), compiled to WebAssembly: the listing and the image file are byte for byte those of the command-line program.',
    exitStatus: 'Exit status',
    usage: 'The usage text was shown: check the file name.',
    noImage: 'No image was written',
    clockValues: ['CLOCK=1', 'CLOCK=10', 'not set'],
    beepOn: 'on',
    beepOff: 'off',
    copied: 'Link copied',
    badLink: 'The share link could not be read',
    where: (line, slot) => `line ${line} (slot ${slot})`,
    code: 'Code',
    statement: 'Statement',
    english: '日本語',
  },
};

// The Japanese labels are the markup's own.
for (const element of document.querySelectorAll('[data-i18n]')) {
  texts.ja[element.dataset.i18n] = element.textContent;
}

const text = (key) => texts[state.language][key];

function applyLanguage(language) {
  state.language = language;
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-i18n]')) {
    element.textContent = text(element.dataset.i18n);
  }
  view.lang.textContent = text('english');
  view.lang.lang = language === 'ja' ? 'en' : 'ja';
  if (state.result) {
    showResult(state.result);
  }
}

// ---- Bytes and links ---------------------------------------------------

function toBase64Url(bytes) {
  let binary = '';
  for (const byte of bytes) {
    binary += String.fromCharCode(byte);
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

function saveFile(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// Changing a text, even to itself, lays it out again: leave equal ones alone.
function setText(element, value) {
  if (element.textContent !== value) {
    element.textContent = value;
  }
}

function sourceBytes() {
  if (state.bytes === null) {
    const encoded = api.encodeShiftJis(view.source.value);
    state.bytes = encoded.bytes;
    state.unencodable = encoded.unencodable;
  }
  return state.bytes;
}

// ---- The editor ----------------------------------------------------------

// Keeps `container` at one child per item, making the missing ones and
// updating only those whose item changed: a keystroke redraws a line, not all.
function syncChildren(container, items, make) {
  const children = container.children;
  items.forEach((item, index) => {
    const child = children[index];
    if (child === undefined || child.drawn !== item.key) {
      const fresh = make(item);
      fresh.drawn = item.key;
      if (child === undefined) {
        container.append(fresh);
      } else {
        child.replaceWith(fresh);
      }
    }
  });
  while (children.length > items.length) {
    container.lastChild.remove();
  }
}

// Gutter numbers and the backdrop behind the textarea: one element per line,
// the characters Shift_JIS lacks marked, the lines that drew a message tinted.
function drawEditor() {
  const lines = view.source.value.split('\n');
  const marks = new Set(state.unencodable);
  let offset = 0;
  const items = lines.map((line, index) => {
    const lineMarks = [];
    for (let i = 0; i < line.length; ++i) {
      if (marks.has(offset + i)) {
        lineMarks.push(i);
      }
    }
    offset += line.length + 1;
    return { key: `${lineMarks.join(',')}|${line}`, line, lineMarks, number: index + 1 };
  });
  syncChildren(view.gutter, items.map(({ number }) => ({ key: String(number) })), ({ key }) => {
    const element = document.createElement('div');
    element.textContent = key;
    return element;
  });
  syncChildren(view.backdrop, items, ({ line, lineMarks }) => backdropLine(line, lineMarks));
  view.unencodable.hidden = marks.size === 0;
}

function backdropLine(line, lineMarks) {
  const marks = new Set(lineMarks);
  const element = document.createElement('div');
  let plain = '';
  for (let i = 0; i < line.length; ++i) {
    if (marks.has(i)) {
      const width = line.codePointAt(i) > 0xffff ? 2 : 1;
      element.append(plain);
      plain = '';
      const mark = document.createElement('mark');
      mark.textContent = line.slice(i, i + width);
      element.append(mark);
      i += width - 1;
    } else {
      plain += line[i];
    }
  }
  element.append(plain + '\n');
  return element;
}

// Reading the scroll position lays the page out: only on scroll events.
function followScroll() {
  const { scrollTop, scrollLeft } = view.source;
  view.gutter.style.transform = `translateY(${-scrollTop}px)`;
  view.backdrop.style.transform = `translate(${-scrollLeft}px, ${-scrollTop}px)`;
}

// Markers on the lines whose statements drew an error or a warning; the
// marker's hover text is what the listing says about that slot.
function markLines(result, entries) {
  const marked = new Map();
  const problems = [];
  const mark = (line, kind, message, slot) => {
    if (line < 1) {
      return;
    }
    problems.push({ line, kind, message, slot });
    const previous = marked.get(line);
    marked.set(line, {
      kind: previous && previous.kind === 'error' ? 'error' : kind,
      message: previous ? `${previous.message}\n${message}` : message,
    });
  };
  result.slots.forEach((slot, index) => {
    if (slot.error || slot.warning) {
      mark(slot.line, slot.error ? 'error' : 'warning', entries[index].join('\n'), index);
    }
  });
  if (result.extraStatementLine > 0) {
    const last = entries[SlotCount - 1].join(' ');
    mark(result.extraStatementLine, 'error', last.slice(Math.max(0, last.lastIndexOf('エラー：'))),
      SlotCount);
  }
  const gutterLines = view.gutter.children;
  const backdropLines = view.backdrop.children;
  for (let index = 0; index < gutterLines.length; ++index) {
    const found = marked.get(index + 1);
    for (const element of [gutterLines[index], backdropLines[index]]) {
      element.classList.toggle('error', found !== undefined && found.kind === 'error');
      element.classList.toggle('warning', found !== undefined && found.kind === 'warning');
    }
    gutterLines[index].title = found ? found.message : '';
  }
  drawProblems(problems);
}

// The messages under the editor, each leading to its line.
function drawProblems(problems) {
  const items = problems.map(({ line, kind, message, slot }) => {
    const item = document.createElement('li');
    item.className = kind;
    const where = document.createElement('button');
    where.type = 'button';
    where.textContent = text('where')(line, slot);
    where.addEventListener('click', () => selectLine(line));
    const what = document.createElement('span');
    what.textContent = message;
    item.append(where, what);
    return item;
  });
  view.problems.replaceChildren(...items);
}

function selectLine(line) {
  const lines = view.source.value.split('\n');
  const start = lines.slice(0, line - 1).reduce((sum, text) => sum + text.length + 1, 0);
  view.source.focus();
  view.source.setSelectionRange(start, start + (lines[line - 1] || '').length);
  const lineHeight = parseFloat(getComputedStyle(view.source).lineHeight);
  view.source.scrollTop = Math.max(0, (line - 3) * lineHeight);
}

// ---- The result ----------------------------------------------------------

// The listing's lines, as they were printed, grouped by the slot whose entry
// they belong to (an entry starts with the slot number and "行目... ").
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

function drawListing(lines) {
  const items = lines.map((line, index) => ({
    key: index < lines.length - 1 ? `${line}\r\n` : line,
    kind: line.includes('エラー：') ? 'error' : line.includes('警告：') ? 'warning' : '',
  }));
  syncChildren(view.listing, items, ({ key, kind }) => {
    const span = document.createElement('span');
    span.textContent = key;
    span.className = kind;
    return span;
  });
}

function drawStatus(result, lines) {
  const summary = result.status === 255
    ? (lines.find((line) => line.includes('エラー：')) || '').trim() || text('usage')
    : lines.filter((line) => line.trim() !== '').pop() || '';
  const warned = result.slots.some((slot) => slot.warning);
  const kind = result.status !== 0 ? 'error' : warned ? 'warning' : 'ok';
  view.status.className = `status ${kind}`;
  if (view.status.children.length !== 2) {
    const code = document.createElement('span');
    code.className = 'code';
    const words = document.createElement('span');
    words.className = 'summary';
    view.status.replaceChildren(code, words);
  }
  setText(view.status.children[0], `${text('exitStatus')} ${result.status}`);
  setText(view.status.children[1], summary);
}

// The image's own lines when it was written; otherwise the slots' codes, dimmed.
function imageSettings(image) {
  if (!image) {
    return null;
  }
  const lines = api.decodeShiftJis(image).split('\r\n');
  return {
    bits: (slot, bit) => lines[slot * 8 + bit] === '1',
    clock: [128, 129, 130].findIndex((line) => lines[line] === '#TRUE#'),
    beep: lines[131] === '1',
  };
}

function buildBits() {
  const fragment = document.createDocumentFragment();
  const head = (value) => {
    const cell = document.createElement('span');
    cell.className = 'head';
    cell.textContent = value;
    fragment.append(cell);
  };
  head('');
  for (let bit = 7; bit >= 0; --bit) {
    head(String(bit));
  }
  head('');
  head('');
  for (let slot = 0; slot < SlotCount; ++slot) {
    const number = document.createElement('span');
    number.className = 'slot';
    number.textContent = String(slot);
    fragment.append(number);
    for (let bit = 7; bit >= 0; --bit) {
      const lamp = document.createElement('span');
      lamp.className = 'lamp';
      fragment.append(lamp);
    }
    const hex = document.createElement('span');
    hex.className = 'hex';
    const statement = document.createElement('span');
    statement.className = 'statement';
    fragment.append(hex, statement);
  }
  view.bits.replaceChildren(fragment);
  view.lamps = view.bits.querySelectorAll('.lamp');
  view.hexes = view.bits.querySelectorAll('.hex');
  view.statements = view.bits.querySelectorAll('.statement');
}

function drawBits(result, entries) {
  const settings = imageSettings(result.image);
  const { lamps, hexes, statements } = view;
  view.bits.classList.toggle('stale', settings === null);
  for (let slot = 0; slot < SlotCount; ++slot) {
    const code = result.slots[slot].code;
    for (let bit = 0; bit < 8; ++bit) {
      const on = settings ? settings.bits(slot, bit) : ((code >> bit) & 1) === 1;
      lamps[slot * 8 + (7 - bit)].classList.toggle('on', on);
    }
    setText(hexes[slot], code.toString(16).padStart(2, '0'));
    const lastLine = entries[slot][entries[slot].length - 1] || '';
    const entry = /（(.*)）$/.exec(lastLine);
    setText(statements[slot], result.slots[slot].error ? lastLine : entry ? entry[1] : '');
    statements[slot].classList.toggle('error', result.slots[slot].error);
    statements[slot].classList.toggle('warning', result.slots[slot].warning);
  }
  setText(view.clock, settings ? text('clockValues')[settings.clock] || '—' : text('noImage'));
  setText(view.beep, settings ? text(settings.beep ? 'beepOn' : 'beepOff') : '—');
}

function showResult(result) {
  const lines = api.decodeShiftJis(result.console).split('\r\n');
  const entries = slotEntries(lines);
  drawListing(lines);
  drawStatus(result, lines);
  drawBits(result, entries);
  markLines(result, entries);
  view.download.disabled = result.image === null;
  setText(view.imageName, result.image === null ? '' : result.imageName);
}

// ---- Running it ----------------------------------------------------------

function autosave() {
  try {
    localStorage.setItem(AutosaveKey, JSON.stringify({
      name: view.fileName.value,
      bytes: toBase64Url(sourceBytes()),
    }));
  } catch {
    // Storage may be off or full: the page works without it.
  }
}

function assembleNow() {
  clearTimeout(state.timer);
  const hadBytes = state.bytes !== null;
  const bytes = sourceBytes();
  if (!hadBytes) {
    drawEditor();
  }
  state.result = api.assemble(bytes, view.fileName.value);
  showResult(state.result);
  autosave();
}

function assembleSoon() {
  clearTimeout(state.timer);
  state.timer = setTimeout(assembleNow, LiveDelay);
}

// Shows `bytes` as they are: assembling, saving and sharing use them
// unchanged until the text is edited.
function loadSource(bytes, name) {
  state.bytes = bytes;
  state.unencodable = [];
  view.source.value = api.decodeShiftJis(bytes);
  if (name !== undefined) {
    view.fileName.value = name;
  }
  view.shareLink.hidden = true;
  drawEditor();
  assembleNow();
}

async function openFile(file) {
  if (file) {
    loadSource(new Uint8Array(await file.arrayBuffer()), file.name);
    view.example.value = '';
  }
}

// A share link holds `src` (the source's bytes, base64url) and `name`.
function loadShareLink() {
  const match = /^#src=([^&]*)(?:&name=(.*))?$/.exec(location.hash);
  if (!match) {
    return false;
  }
  try {
    const name = match[2] === undefined ? 'prog.asm' : decodeURIComponent(match[2]);
    loadSource(fromBase64Url(match[1]), name.slice(0, 255));
  } catch {
    view.status.className = 'status error';
    view.status.textContent = text('badLink');
    return false;
  }
  return true;
}

function loadAutosave() {
  try {
    const saved = JSON.parse(localStorage.getItem(AutosaveKey) || 'null');
    if (saved && typeof saved.bytes === 'string' && typeof saved.name === 'string') {
      loadSource(fromBase64Url(saved.bytes), saved.name);
      return true;
    }
  } catch {
    // Nothing usable was saved.
  }
  return false;
}

function loadExample(index) {
  const example = REZARO_EXAMPLES[index];
  loadSource(fromBase64Url(example.bytes.replace(/=+$/, '')), example.name);
}

function share() {
  const link = `${location.href.split('#')[0]}#src=${toBase64Url(sourceBytes())}` +
    `&name=${encodeURIComponent(view.fileName.value)}`;
  view.shareLink.value = link;
  view.shareLink.hidden = false;
  view.shareLink.select();
  if (navigator.clipboard) {
    navigator.clipboard.writeText(link).then(() => {
      view.shareLink.title = text('copied');
    }, () => {});
  }
}

// ---- Wiring ----------------------------------------------------------------

function insertTab(event) {
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
    event.preventDefault();
    document.execCommand('insertText', false, '\t');
  }
}

function wire() {
  view.source.addEventListener('input', () => {
    state.bytes = null;
    sourceBytes();
    drawEditor();
    assembleSoon();
  });
  view.source.addEventListener('scroll', followScroll);
  view.source.addEventListener('keydown', insertTab);
  view.fileName.addEventListener('input', assembleSoon);
  byId('assemble').addEventListener('click', assembleNow);
  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key === 'Enter') {
      event.preventDefault();
      assembleNow();
    }
  });
  view.example.addEventListener('change', () => {
    if (view.example.value !== '') {
      loadExample(Number(view.example.value));
    }
  });
  view.open.addEventListener('change', () => {
    openFile(view.open.files[0]).finally(() => { view.open.value = ''; });
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    openFile(event.dataTransfer.files[0]);
  });
  view.download.addEventListener('click', () => {
    if (state.result && state.result.image) {
      saveFile(state.result.image, state.result.imageName, 'application/octet-stream');
    }
  });
  byId('save').addEventListener('click', () => {
    saveFile(sourceBytes(), view.fileName.value || 'prog.asm', 'text/plain; charset=shift_jis');
  });
  byId('share').addEventListener('click', share);
  view.lang.addEventListener('click', () => {
    const language = state.language === 'ja' ? 'en' : 'ja';
    applyLanguage(language);
    try {
      localStorage.setItem(LanguageKey, language);
    } catch {
      // The choice is then not kept.
    }
  });
  window.addEventListener('hashchange', loadShareLink);
}

function start() {
  REZARO_EXAMPLES.forEach((example, index) => {
    const option = document.createElement('option');
    option.value = String(index);
    option.textContent = example.name;
    view.example.append(option);
  });
  buildBits();
  wire();
  let language = 'ja';
  try {
    language = localStorage.getItem(LanguageKey) === 'en' ? 'en' : 'ja';
  } catch {
    // Japanese, then.
  }
  applyLanguage(language);
  if (!loadShareLink() && !loadAutosave()) {
    const example = REZARO_EXAMPLES[0];
    loadSource(fromBase64Url(example.bytes.replace(/=+$/, '')), 'prog.asm');
  }
}

start();
