// Documents: a source's bytes with the text the editor shows for them, and
// where they are kept. The bytes are what is assembled, saved and shared: an
// edit re-encodes only the lines it changed, so every other line keeps the
// bytes it came with (its encoding, its line end, even bytes no decoder
// understands). Each tab edits a document of its own (its id lives in
// sessionStorage); the documents and the list of recent ones live in
// localStorage. Nothing a tab saves overwrites another tab's document.
import { Text } from '@codemirror/state';

export const documents = (() => {
  const IndexKey = 'rezaro.documents';
  const TabKey = 'rezaro.tab-document';
  const documentKey = (id) => `rezaro.document.${id}`;
  // Browsers give a page about five million characters of localStorage (keys
  // and values); past this share of it the page says that room runs low.
  const StorageBudget = 5 * 1024 * 1024;
  const LowShare = 0.9;
  const UsageRecheck = 64 * 1024;  // characters written between two measurements
  const ExportFormat = 'rezaro-programs';
  const SavedAtOnce = 64 * 1024;  // bytes: larger documents are saved when typing pauses
  const SavePause = 1000;         // ms without a change before a large document is saved
  // Marks that stand for bytes a textarea cannot show; neither is in Shift_JIS,
  // so neither can stand for itself, and common fonts draw both.
  const LoneCarriageReturn = '\u21b5';  // ↵, a CR that ends no line: the assembler drops it
  const EndOfInput = '\u220e';          // ∎, Ctrl-Z: the assembler reads nothing after it
  const ByteOrderMark = [0xef, 0xbb, 0xbf];

  const utf8Decoder = new TextDecoder('utf-8');
  const utf8Encoder = new TextEncoder();

  // ---- Bytes ------------------------------------------------------------

  function binaryString(bytes) {
    let binary = '';
    for (let start = 0; start < bytes.length; start += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(start, start + 0x8000));
    }
    return binary;
  }

  function toBase64Url(bytes) {
    return btoa(binaryString(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Throws on anything that is not base64 or base64url. The browser's own
  // decoder where there is one: the page's module is decoded at start, where
  // a loop over atob's text runs cold.
  function fromBase64(text) {
    const standard = text.replace(/-/g, '+').replace(/_/g, '/');
    if (typeof Uint8Array.fromBase64 === 'function') {
      return Uint8Array.fromBase64(standard);
    }
    const binary = atob(standard);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
      bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) {
      return false;
    }
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  function hasByteOrderMark(bytes) {
    return ByteOrderMark.every((byte, index) => bytes[index] === byte);
  }

  // Where the assembler stops reading: the first Ctrl-Z, or the end.
  function readEnd(bytes) {
    const end = bytes.indexOf(0x1a);
    return end < 0 ? bytes.length : end;
  }

  // NUL, or many other control bytes, in what the assembler reads: no source.
  function looksBinary(bytes) {
    const end = readEnd(bytes);
    if (bytes.subarray(0, end).includes(0)) {
      return true;
    }
    const sample = bytes.subarray(0, Math.min(end, 4096));
    let controls = 0;
    for (const byte of sample) {
      if ((byte < 0x20 && byte !== 0x09 && byte !== 0x0a && byte !== 0x0c && byte !== 0x0d) ||
          byte === 0x7f) {
        ++controls;
      }
    }
    return controls * 8 > sample.length;
  }

  // A plain loop: some() with a function costs ten times as much on a long file.
  function hasHighBytes(bytes) {
    for (let index = 0; index < bytes.length; ++index) {
      if (bytes[index] >= 0x80) {
        return true;
      }
    }
    return false;
  }

  // UTF-8 when it says so (a byte order mark), or when it has bytes above
  // ASCII and all of them form valid UTF-8: Shift_JIS text almost never does.
  function looksUtf8(bytes) {
    if (hasByteOrderMark(bytes)) {
      return true;
    }
    if (!hasHighBytes(bytes)) {
      return false;
    }
    try {
      new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      return true;
    } catch {
      return false;
    }
  }

  // What an incoming file or link holds: 'binary', 'utf-8' or 'shift_jis'.
  function classify(bytes) {
    return looksBinary(bytes) ? 'binary' : looksUtf8(bytes) ? 'utf-8' : 'shift_jis';
  }

  // ---- Text shown for bytes, and bytes for text ----------------------------

  // The text of decoded bytes as the editor shows it: CR LF and LF end a
  // line; a lone CR and Ctrl-Z become visible marks.
  function shownText(decoded) {
    return decoded.replace(/\r(?!\n)/g, LoneCarriageReturn).replace(/\r\n/g, '\n')
      .replace(/\x1a/g, EndOfInput);
  }

  function sourceText(shown) {
    return shown.replaceAll(LoneCarriageReturn, '\r').replaceAll(EndOfInput, '\x1a');
  }

  // `text` (lines joined by \n) in the document's encoding and line ends:
  // { bytes, marks }, marks listing per line the columns of characters that
  // Shift_JIS lacks (encoded as '?').
  function encodeLines(text, encoding, lineEnd) {
    const lineCount = text.split('\n').length;
    const marks = new Array(lineCount);
    const source = sourceText(text);
    if (encoding === 'utf-8') {
      const bytes = utf8Encoder.encode(lineEnd === '\n' ? source : source.replace(/\n/g, '\r\n'));
      return { bytes, marks };
    }
    const encoded = window.rezaro.encodeShiftJis(source, lineEnd === '\r\n');
    let line = 0;
    let lineStart = 0;
    for (const offset of encoded.unencodable) {
      let next = text.indexOf('\n', lineStart);
      while (next >= 0 && next < offset) {
        ++line;
        lineStart = next + 1;
        next = text.indexOf('\n', lineStart);
      }
      (marks[line] = marks[line] || []).push(offset - lineStart);
    }
    return { bytes: encoded.bytes, marks };
  }

  // The byte offset where each line starts (a line ends with its line feed).
  function lineStarts(bytes, bodyStart) {
    const starts = [bodyStart];
    let at = bytes.indexOf(0x0a, bodyStart);
    while (at >= 0) {
      starts.push(at + 1);
      at = bytes.indexOf(0x0a, at + 1);
    }
    return starts;
  }

  // ---- A document ------------------------------------------------------

  // `array` with `count` items from `start` replaced by `items`: in place
  // for the few lines of a keystroke, as a new array for many (which no
  // call's arguments could hold).
  function replaced(array, start, count, items) {
    if (items.length > 1000) {
      return array.slice(0, start).concat(items, array.slice(start + count));
    }
    array.splice(start, count, ...items);
    return array;
  }

  // What a line shows that the page points out: a character Shift_JIS lacks
  // (a line with marks), a lone CR or a Ctrl-Z. Kept as counts, so that an
  // edit looks only at the lines it changed.
  function tally(counts, lineText, columns, sign) {
    counts.markedLines += columns && columns.length > 0 ? sign : 0;
    for (const [mark, kind] of [[LoneCarriageReturn, 'returns'], [EndOfInput, 'ends']]) {
      for (let at = lineText.indexOf(mark); at >= 0; at = lineText.indexOf(mark, at + 1)) {
        counts[kind] += sign;
      }
    }
  }

  class SourceDocument {
    // `encoding` is how the bytes are shown and how edited lines are written:
    // 'shift_jis' (what the assembler reads) or 'utf-8'. `utf8Choice` is
    // 'pending' until the user chose to keep or convert a UTF-8 file.
    // `teacherChecks` is a checks file ({ name, bytes }) judged beside the
    // source's own checks, or null.
    constructor({ id, name, bytes, encoding = 'shift_jis', utf8Choice = 'kept', lineEnd, marks = [], teacherChecks = null }) {
      this.id = id || newId();
      this.name = name;
      this.teacherChecks = teacherChecks;
      this.encoding = encoding;
      this.utf8Choice = encoding === 'utf-8' ? utf8Choice : 'kept';
      this.lineEnd = lineEnd || lineEndOf(bytes);
      this.setBytes(bytes, marks);
    }

    // The bytes, a view of a buffer with room to grow that edits change in
    // place; bytes given are copied before the first edit changes them.
    get bytes() {
      return this.buffer.subarray(0, this.size);
    }

    set bytes(bytes) {
      this.buffer = bytes;
      this.size = bytes.length;
      this.owned = false;
    }

    // Puts `middle` in place of bytes [begin, end): a keystroke moves the
    // bytes behind it instead of copying the whole source.
    replaceBytes(begin, end, middle) {
      const size = this.size - (end - begin) + middle.length;
      if (!this.owned || size > this.buffer.length) {
        const buffer = new Uint8Array(size + (size >> 3) + 4096);
        buffer.set(this.buffer.subarray(0, begin));
        buffer.set(this.buffer.subarray(end, this.size), begin + middle.length);
        this.buffer = buffer;
        this.owned = true;
      } else {
        this.buffer.copyWithin(begin + middle.length, end, this.size);
      }
      this.buffer.set(middle, begin);
      this.size = size;
    }

    // `marks` lists, per line, the columns of characters that Shift_JIS lacks.
    setBytes(bytes, marks) {
      this.bytes = bytes;
      this.bodyStart = this.encoding === 'utf-8' && hasByteOrderMark(bytes) ? ByteOrderMark.length : 0;
      this.starts = lineStarts(bytes, this.bodyStart);
      const decoded = this.encoding === 'utf-8'
        ? utf8Decoder.decode(bytes)
        : window.rezaro.decodeShiftJis(bytes);
      const lines = shownText(decoded).split('\n');
      this.setContent(Text.of(lines), lines);
      this.marks = new Array(lines.length);
      marks.forEach((columns, line) => { this.marks[line] = columns; });
      this.counts = { markedLines: 0, returns: 0, ends: 0 };
      lines.forEach((line, index) => tally(this.counts, line, this.marks[index], 1));
    }

    // The text as the editor's immutable document (CodeMirror's Text), from
    // which the whole string and the array of lines are made only when asked for.
    setContent(content, lines = null) {
      this.content = content;
      this.wholeText = null;
      this.lineArray = lines;
    }

    get text() {
      this.wholeText = this.wholeText === null ? this.content.toString() : this.wholeText;
      return this.wholeText;
    }

    get lines() {
      this.lineArray = this.lineArray || this.content.toJSON();
      return this.lineArray;
    }

    // The text of line `index` (from 0).
    line(index) {
      return this.content.line(index + 1).text;
    }

    get lineCount() {
      return this.content.lines;
    }

    // Whether characters that Shift_JIS lacks are marked, and whether a lone
    // CR or a Ctrl-Z is shown as a mark.
    get hasUnencodable() { return this.counts.markedLines > 0; }
    get hasControlMarks() { return this.counts.returns + this.counts.ends > 0; }

    // Takes the editor's new text `content`, which differs from the old one
    // only in lines `first` to `last` (from 1), now `first` to `nextLast`
    // (the editor's change, or the whole text when not given): the lines
    // before and after the change keep their bytes; the changed lines are
    // encoded. Within the change, lines that came back as they were are
    // kept too. The last line of the old text is never part of the unchanged
    // start, since it has no line end.
    edit(content, first = 1, last = this.lineCount, nextLast = content.lines) {
      const oldCount = this.lineCount;
      const newCount = content.lines;
      const oldLine = (index) => this.content.line(index + 1).text;
      const newLine = (index) => content.line(index + 1).text;
      const shortest = Math.min(oldCount, newCount);
      let prefix = first - 1;
      while (prefix < shortest - 1 && oldLine(prefix) === newLine(prefix)) {
        ++prefix;
      }
      let suffix = Math.min(oldCount - last, shortest - prefix);
      while (suffix < shortest - prefix && oldLine(oldCount - 1 - suffix) === newLine(newCount - 1 - suffix)) {
        ++suffix;
      }
      const changed = [];
      for (let index = prefix; index < newCount - suffix; ++index) {
        changed.push(newLine(index));
      }
      const middle = changed.length === 0
        ? { bytes: new Uint8Array(0), marks: [] }
        : encodeLines(changed.join('\n') + (suffix > 0 ? '\n' : ''), this.encoding, this.lineEnd);
      const begin = this.starts[prefix];
      const end = suffix > 0 ? this.starts[oldCount - suffix] : this.size;
      this.replaceBytes(begin, end, middle.bytes);
      const middleStarts = lineStarts(middle.bytes, 0).slice(0, changed.length).map((start) => begin + start);
      const shift = middle.bytes.length - (end - begin);
      this.starts = replaced(this.starts, prefix, oldCount - suffix - prefix, middleStarts);
      for (let index = prefix + middleStarts.length; index < this.starts.length; ++index) {
        this.starts[index] += shift;
      }
      for (let index = prefix; index < oldCount - suffix; ++index) {
        tally(this.counts, oldLine(index), this.marks[index], -1);
      }
      const middleMarks = Array.from(changed, (_, index) => middle.marks[index]);
      changed.forEach((line, index) => tally(this.counts, line, middleMarks[index], 1));
      this.marks = replaced(this.marks, prefix, oldCount - suffix - prefix, middleMarks);
      this.setContent(content);
    }

    // The user chose to have the assembler read Shift_JIS: every line is
    // written again, without the byte order mark.
    // The text stays as it is shown; characters that Shift_JIS lacks are marked.
    convertToShiftJis() {
      const encoded = encodeLines(this.text, 'shift_jis', this.lineEnd);
      this.encoding = 'shift_jis';
      this.utf8Choice = 'kept';
      this.bytes = encoded.bytes;
      this.bodyStart = 0;
      this.starts = lineStarts(this.bytes, 0);
      this.marks = encoded.marks;
      this.counts.markedLines = encoded.marks.filter((columns) => columns && columns.length > 0).length;
    }

    // Where the assembler's bytes [begin, end) of line `line` (from 1; bytes
    // from 0, CRs uncounted, as it reads them) stand in the line's text:
    // { from, to }, UTF-16 offsets from the start of the character that holds
    // `begin` to the end of the one that holds `end - 1`, so that a character
    // refused at its lead byte is covered whole.
    textRange(line, begin, end) {
      const first = line === 1 ? 0 : this.starts[line - 1];
      const bytes = this.bytes;
      let last = line < this.starts.length ? this.starts[line] - 1 : bytes.length;
      if (last < bytes.length && bytes[last - 1] === 0x0d) {
        --last;  // CR LF ends the line
      }
      const text = this.line(line - 1);
      const marked = new Set(this.marks[line - 1] || []);
      let column = 0;
      let offset = 0;
      let from = null;
      for (let at = first; at < last && column < end;) {
        const size = at < this.bodyStart ? this.bodyStart : this.characterSize(bytes, at, last);
        const astral = marked.has(offset) ? text.codePointAt(offset) > 0xffff : size === 4;
        const width = at < this.bodyStart ? 0 : astral ? 2 : 1;
        const counted = bytes[at] === 0x0d ? 0 : size;
        if (from === null && column + counted > begin) {
          from = offset;
        }
        column += counted;
        offset += width;
        at += size;
      }
      return { from: from === null ? offset : from, to: offset };
    }

    // The size of the character at `at` of `bytes`, as the decoder takes it, not
    // looking at `last` and beyond. A character Shift_JIS lacks was written
    // as '?'.
    characterSize(bytes, at, last) {
      const byte = bytes[at];
      if (this.encoding === 'utf-8') {
        return byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
      }
      const lead = (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
      return lead && at + 1 < last && window.rezaro.decodeShiftJis(bytes.subarray(at, at + 2)).length === 1 ? 2 : 1;
    }

    // The line (0-based) and column of the first Ctrl-Z, or null. Its byte
    // is one of its own in either encoding, and shown as EndOfInput.
    endOfInput() {
      const at = this.counts.ends === 0 ? -1 : this.bytes.indexOf(0x1a, this.bodyStart);
      if (at < 0) {
        return null;
      }
      let low = 0;
      let high = this.starts.length - 1;
      while (low < high) {
        const middle = Math.ceil((low + high) / 2);
        if (this.starts[middle] <= at) {
          low = middle;
        } else {
          high = middle - 1;
        }
      }
      return { line: low, column: this.line(low).indexOf(EndOfInput) };
    }
  }

  function lineEndOf(bytes) {
    const feed = bytes.indexOf(0x0a);
    return feed > 0 && bytes[feed - 1] === 0x0d ? '\r\n' : feed >= 0 ? '\n' : '\r\n';
  }

  function newId() {
    return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
  }

  // ---- Storage -----------------------------------------------------------

  const listeners = { problem: [], forked: [], listChanged: [] };
  const emit = (what, ...args) => listeners[what].forEach((listener) => listener(...args));
  let current = null;
  let saveFailed = false;
  let pendingSave = null;  // a large document's save to come: { timer, idle }
  let lastSavedSize = 0;
  // Safari has no idle callbacks: a short delay does there.
  const whenIdle = window.requestIdleCallback
    ? (run) => requestIdleCallback(run, { timeout: 1000 })
    : (run) => setTimeout(run, 200);
  const cancelIdle = window.cancelIdleCallback ? cancelIdleCallback : clearTimeout;
  const back = [];     // documents this tab replaced, newest last, for undo
  const forward = [];  // and those undone, for redo

  function readIndex() {
    try {
      const index = JSON.parse(localStorage.getItem(IndexKey) || '[]');
      return Array.isArray(index) ? index.filter((entry) => entry && typeof entry.id === 'string') : [];
    } catch {
      return [];
    }
  }

  // A teacher's checks file as stored, and back.
  const storedChecks = (checks) => (checks ? { name: checks.name, bytes: toBase64Url(checks.bytes) } : null);
  const readChecks = (stored) => (stored && typeof stored.name === 'string' && typeof stored.bytes === 'string'
    ? { name: stored.name, bytes: fromBase64(stored.bytes) } : null);

  function serialise(source) {
    return JSON.stringify({
      name: source.name,
      bytes: toBase64Url(source.bytes),
      encoding: source.encoding,
      utf8Choice: source.utf8Choice,
      lineEnd: source.lineEnd,
      forkOf: source.forkOf || null,
      teacherChecks: storedChecks(source.teacherChecks),
    });
  }

  // A list entry; what the user set on the entry before (a pin) stays.
  function entryFor(source, earlier, savedAt = Date.now()) {
    let preview = '';
    for (let index = 0; index < source.lineCount && preview === ''; ++index) {
      preview = source.line(index).trim();
    }
    return {
      id: source.id,
      name: source.name,
      savedAt,
      size: source.bytes.length,
      preview: preview.slice(0, 60),
      pinned: Boolean(earlier && earlier.pinned),
      forkOf: source.forkOf || (earlier && earlier.forkOf) || null,
    };
  }

  // Saves `source` and puts it first in the list. Nothing else is dropped:
  // when room runs out the user chooses what goes. Returns whether it was saved.
  function store(source, savedAt) {
    try {
      localStorage.setItem(documentKey(source.id), serialise(source));
      const others = readIndex();
      const earlier = others.find((entry) => entry.id === source.id);
      const index = [entryFor(source, earlier, savedAt), ...others.filter((entry) => entry !== earlier)];
      localStorage.setItem(IndexKey, JSON.stringify(index));
      return true;
    } catch (error) {
      emit('problem', error && error.name === 'QuotaExceededError' ? 'quota' : 'unavailable');
      return false;
    }
  }

  function writeIndex(index) {
    try {
      localStorage.setItem(IndexKey, JSON.stringify(index));
    } catch {
      // The list stays as it was.
    }
    emit('listChanged');
  }

  // ---- Room left -----------------------------------------------------------

  // The characters localStorage holds, keys and values, as browsers count them.
  function storageUsed() {
    let used = 0;
    try {
      for (let index = 0; index < localStorage.length; ++index) {
        const key = localStorage.key(index);
        used += key.length + (localStorage.getItem(key) || '').length;
      }
    } catch {
      return 0;
    }
    return used;
  }

  let unmeasured = Infinity;  // characters written since the last measurement
  let low = false;
  let pendingMeasure = 0;

  // Measuring reads everything stored, so it is done only after a new
  // document or enough new text, not after every keystroke.
  function measure(written) {
    unmeasured += written;
    if (unmeasured < UsageRecheck) {
      return;
    }
    unmeasured = 0;
    const share = storageUsed() / StorageBudget;
    if ((share >= LowShare) !== low) {
      low = !low;
      emit('problem', low ? 'low' : null);
    }
  }

  function rememberTab() {
    try {
      sessionStorage.setItem(TabKey, current.id);
    } catch {
      // Without it a reload opens the most recent document, likely this one.
    }
  }

  // Saves the current document on every change: at once when it is small; a
  // large one (whose saving takes longer than a keystroke should) once typing
  // pauses and the browser is idle, or when the page is hidden, whichever
  // comes first, so that a burst of keys encodes and stores it once.
  function save() {
    if (current.bytes.length <= SavedAtOnce) {
      return saveNow();
    }
    cancelSave();
    const pending = { timer: 0, idle: 0 };
    pending.timer = setTimeout(() => { pending.idle = whenIdle(saveNow); }, SavePause);
    pendingSave = pending;
    return true;
  }

  function cancelSave() {
    if (pendingSave !== null) {
      clearTimeout(pendingSave.timer);
      cancelIdle(pendingSave.idle);
      pendingSave = null;
    }
  }

  function saveNow() {
    cancelSave();
    const saved = store(current);
    if (saved && saveFailed) {
      emit('problem', null);
      unmeasured = Infinity;  // and said again if room is still low
      low = false;
    }
    saveFailed = !saved;
    if (saved) {
      measure(Math.abs(current.bytes.length - lastSavedSize) * 4 / 3);
      lastSavedSize = current.bytes.length;
    }
    return saved;
  }

  function load(id) {
    try {
      const saved = JSON.parse(localStorage.getItem(documentKey(id)) || 'null');
      if (!saved || typeof saved.bytes !== 'string' || typeof saved.name !== 'string') {
        return null;
      }
      const found = new SourceDocument({ ...saved, id, bytes: fromBase64(saved.bytes), teacherChecks: readChecks(saved.teacherChecks) });
      found.forkOf = typeof saved.forkOf === 'string' ? saved.forkOf : null;
      return found;
    } catch {
      return null;
    }
  }

  // The document this tab had before a reload, else the most recent one.
  function restore() {
    let id = null;
    try {
      id = sessionStorage.getItem(TabKey);
    } catch {
      // No tab of its own, then.
    }
    const candidates = [id, ...readIndex().map((entry) => entry.id)].filter(Boolean);
    for (const candidate of candidates) {
      const found = load(candidate);
      if (found) {
        current = found;
        rememberTab();
        return current;
      }
    }
    return null;
  }

  // An opened file, link or example becomes the tab's document; the one it
  // replaces stays in the recent list, and in memory for Ctrl+Z.
  function replace(next) {
    if (current) {
      if (pendingSave !== null) {
        saveNow();
      }
      back.push(current);
      dropDuplicates(current);
    }
    forward.length = 0;
    return become(next);
  }

  function become(next) {
    current = next;
    unmeasured = Infinity;
    rememberTab();
    save();
    return current;
  }

  // Undo or redo of a replacement: the document before (or after) it again.
  function step(from, to) {
    if (from.length === 0) {
      return null;
    }
    if (pendingSave !== null) {
      saveNow();
    }
    to.push(current);
    return become(from.pop());
  }

  // A program opened and left again unchanged need not be listed twice.
  function dropDuplicates(source) {
    for (const entry of readIndex()) {
      if (entry.id !== source.id && entry.name === source.name && entry.size === source.bytes.length) {
        const other = load(entry.id);
        if (other && sameBytes(other.bytes, source.bytes)) {
          remove(entry.id);
        }
      }
    }
  }

  function remove(id) {
    try {
      localStorage.removeItem(documentKey(id));
      localStorage.setItem(IndexKey, JSON.stringify(readIndex().filter((entry) => entry.id !== id)));
    } catch {
      // Nothing was removed; the list stays as it was.
    }
    emit('listChanged');
    unmeasured = Infinity;
    if (saveFailed) {
      save();  // the room may now be there
    } else {
      measure(0);
    }
  }

  // ---- What the user does with the list ------------------------------------

  function updateEntry(id, change) {
    writeIndex(readIndex().map((entry) => (entry.id === id ? { ...entry, ...change } : entry)));
  }

  // A new name, for the stored document and its entry (the tab's own
  // document is renamed through its file name field).
  function rename(id, name) {
    const found = load(id);
    if (!found || name === '') {
      return false;
    }
    found.name = name;
    try {
      localStorage.setItem(documentKey(id), serialise(found));
    } catch {
      return false;
    }
    updateEntry(id, { name });
    return true;
  }

  // A pinned entry stays at the top of the list and is never offered for removal.
  const pin = (id, pinned) => updateEntry(id, { pinned });

  // Every document, this tab's too, as one JSON text that `importAll` reads.
  function exportAll() {
    saveNow();
    const documents = readIndex().map((entry) => {
      const found = load(entry.id);
      return found && {
        name: found.name,
        bytes: toBase64Url(found.bytes),
        encoding: found.encoding,
        utf8Choice: found.utf8Choice,
        lineEnd: found.lineEnd,
        teacherChecks: storedChecks(found.teacherChecks),
        savedAt: entry.savedAt,
        pinned: Boolean(entry.pinned),
      };
    }).filter(Boolean);
    return JSON.stringify({ format: ExportFormat, version: 1, documents });
  }

  // The documents of an export, merged into the list: one already here with
  // the same name and bytes is skipped; everything else is added beside what
  // is here, so nothing is overwritten. Returns { added, present, failed }
  // counts, or null when the text is no export.
  function importAll(text) {
    let parsed;
    try {
      parsed = JSON.parse(text);
    } catch {
      return null;
    }
    if (!parsed || parsed.format !== ExportFormat || !Array.isArray(parsed.documents)) {
      return null;
    }
    const counts = { added: 0, present: 0, failed: 0 };
    const here = [current, ...readIndex().map((entry) => load(entry.id))].filter(Boolean);
    for (const saved of parsed.documents) {
      const incoming = importedDocument(saved);
      if (incoming === null) {
        ++counts.failed;
      } else if (here.some((other) => other.name === incoming.name && sameBytes(other.bytes, incoming.bytes))) {
        ++counts.present;
      } else if (store(incoming, Number(saved.savedAt) || Date.now())) {
        if (saved.pinned === true) {
          updateEntry(incoming.id, { pinned: true });
        }
        here.push(incoming);
        ++counts.added;
      } else {
        ++counts.failed;
      }
    }
    // Imported entries keep their own times: the list is newest first again.
    writeIndex(readIndex().sort((one, other) => other.savedAt - one.savedAt));
    unmeasured = Infinity;
    measure(0);
    return counts;
  }

  function importedDocument(saved) {
    try {
      if (!saved || typeof saved.name !== 'string' || typeof saved.bytes !== 'string' || saved.name === '') {
        return null;
      }
      const encoding = saved.encoding === 'utf-8' ? 'utf-8' : 'shift_jis';
      const lineEnd = ['\r\n', '\n'].includes(saved.lineEnd) ? saved.lineEnd : undefined;
      return new SourceDocument({ name: saved.name, bytes: fromBase64(saved.bytes), encoding, lineEnd,
        utf8Choice: saved.utf8Choice === 'pending' ? 'pending' : 'kept', teacherChecks: readChecks(saved.teacherChecks) });
    } catch {
      return null;
    }
  }

  // Another tab wrote or removed this tab's document (a duplicated tab, or
  // one opened on the same most recent document): this tab keeps its text
  // under a new id, so that both survive.
  function onStorage(event) {
    if (event.storageArea !== localStorage) {
      return;
    }
    if (current && event.key === documentKey(current.id)) {
      if (event.newValue !== null) {
        current.forkOf = current.id;
        current.id = newId();
        rememberTab();
        emit('forked');
      }
      save();
    }
    if (event.key === IndexKey) {
      emit('listChanged');
    }
    // Another tab used or freed room: measured when the browser is next idle.
    if (pendingMeasure === 0) {
      pendingMeasure = whenIdle(() => {
        pendingMeasure = 0;
        unmeasured = Infinity;
        measure(0);
      });
    }
  }
  window.addEventListener('storage', onStorage);

  return {
    SourceDocument,
    LoneCarriageReturn,
    EndOfInput,
    classify,
    toBase64Url,
    fromBase64,
    restore,
    replace,
    undo: () => step(back, forward),
    redo: () => step(forward, back),
    save,
    saveNow,
    load,
    remove,
    rename,
    pin,
    exportAll,
    importAll,
    // Pinned entries first, then the newest.
    recent() {
      const entries = readIndex().filter((entry) => !current || entry.id !== current.id);
      return [...entries.filter((entry) => entry.pinned), ...entries.filter((entry) => !entry.pinned)];
    },
    on: (what, listener) => listeners[what].push(listener),
    get current() { return current; },
  };
})();
