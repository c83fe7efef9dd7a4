// The page's wiring: the toolbar, its menus, files, links and notices, and
// the start. The editor's text always wins: whatever arrives (a file, a link,
// an example) opens as a new document, and the one it replaces stays in the
// recent list, one Ctrl+Z away.
import './core.js';
import examples from 'rezaro:examples';
import { checks } from './checks.js';
import { classView } from './class_view.js';
import { documents } from './documents.js';
import { editor } from './editor.js';
import { i18n } from './i18n.js';
import { panel } from './machine.js';
import { results } from './results.js';
import { teacherChecks } from './teacher_checks.js';
import { views } from './views.js';
import { timeline } from './timeline.js';

const byId = (id) => document.getElementById(id);
const view = {
  fileName: byId('filename'),
  examples: byId('examples'),
  exampleList: byId('example-list'),
  recent: byId('recent'),
  recentList: byId('recent-list'),
  open: byId('open'),
  shareLink: byId('share-link'),
  notices: byId('notices'),
  encoding: byId('encoding'),
  lang: byId('lang'),
  share: byId('share'),
  shareSays: byId('share-says'),
  sharedForm: byId('shared-form'),
  sharedProgram: byId('shared-program'),
  keeping: byId('keeping'),
  importAll: byId('import-all'),
  printSource: byId('print-source'),
  listingEncoding: byId('listing-encoding'),
  visit: byId('class-visit'),
  visitSays: byId('class-visit-says'),
};

const LargeFile = 1024 * 1024;      // bytes: larger files ask before they open
const LongestLink = 2000000;        // characters: about what browsers accept in an address
const DefaultName = 'prog.asm';
// A page opened from disk makes links that name a file on this computer.
const FromDisk = location.protocol === 'file:';

i18n.register({
  ja: {
    title: 'REZaro — 「ZIR エミュレータ」用 簡易アセンブラ',
    tagline: '「ZIR エミュレータ」用 簡易アセンブラ',
    offline: 'このページはオフラインで動きます。プログラムはどこにも送信されません。',
    english: 'English',
    toolbar: '操作',
    examples: '例題',
    recent: '最近のプログラム',
    noRecent: '(まだありません)',
    remove: (name) => `${name} を一覧から削除`,
    pin: (name) => `${name} を一覧の先頭に固定`,
    rename: (name) => `${name} の名前を変更`,
    newName: '新しい名前',
    bytes: (size) => `${size.toLocaleString('ja')} バイト`,
    forkedEntry: '別のタブで分かれた版',
    differsAt: (line, text) => `${line} 行目が違う: ${text}`,
    sameText: '同じテキスト',
    keeping: 'すべてのプログラム',
    exportAll: 'すべて書き出す (JSON ファイル 1 つ)',
    importAll: '読み込む…',
    imported: (added, present, failed) => `${added} 個のプログラムを読み込みました` +
      (present > 0 ? ` (${present} 個は同じものがあるため飛ばしました)` : '') +
      (failed > 0 ? `。${failed} 個は読み込めませんでした (保存領域が足りないか、壊れています)` : '') + '。',
    importRefused: (name) => `${name} は「すべて書き出す」で作ったファイルではないため、読み込みませんでした。`,
    storageLow: 'ブラウザの保存領域が残りわずかです。すべてを書き出して控えを取り、不要なプログラムを削除してください。何も自動では削除しません。',
    chooseRemove: '削除するものを選ぶ',
    fileName: 'ファイル名',
    open: '開く…',
    save: 'ソースを保存',
    share: '共有リンク',
    shareFromDisk: 'リンク (このコンピュータ専用)',
    shareLink: '共有リンク',
    shareSaysWeb: 'このページのアドレスにプログラムを付けたリンクです。開いた人のエディタにこのプログラムが開きます。',
    shareSaysDisk: 'このリンクはこのコンピュータ上の rezaro.html を指すため、ほかのコンピュータでは開けません。人に渡すときは「共有プログラムをコピー」を使ってください。',
    copyProgram: '共有プログラムをコピー',
    programCopied: 'プログラムを 1 行のテキストにしました (コピー済み)。どこにある rezaro.html でも「共有プログラムを開く」に貼り付けると開きます。',
    openProgram: '共有プログラムを開く',
    sharedProgram: '共有プログラムかリンク',
    openShared: '開く',
    badShared: '貼り付けたテキストは共有プログラムでもリンクでもありません。',
    assemble: 'アセンブル',
    source: 'ソース',
    hint: 'Ctrl+Enter でもアセンブルします (入力するたびに自動でアセンブルします)。ファイルをここにドロップしても開けます。',
    download: 'イメージを保存',
    image: 'イメージ (ランプの並び)',
    clock: 'クロック',
    beep: 'ビープ',
    listing: 'リスティング (コマンドライン版の出力そのもの)',
    listingEncoding: '文字コード',
    listingShiftJis: 'Shift_JIS・CR LF (コマンドライン版と同じ)',
    listingUtf8: 'UTF-8',
    saveListing: 'リスティングを保存',
    footer: 'REZaro のアセンブラ本体 (C++) を WebAssembly にしてそのまま動かしています。リスティングとイメージファイルはコマンドライン版とバイト単位で同じです。',
    copied: 'リンクをコピーしました',
    close: '閉じる',
    badLink: '共有リンクを読めませんでした。エディタの内容はそのままです。',
    nameRefused: '共有リンクのファイル名に制御文字かパス区切りが含まれていたため、prog.asm としました。',
    linkTooLong: (size) => `共有リンクが長すぎます (${size} 文字)。ブラウザが受け付けるのは約 200 万文字までです。「ソースを保存」でファイルとして渡してください。`,
    binary: (name) => `${name} はバイナリファイルのようなので開きませんでした。`,
    large: (name, size) => `${name} は ${size} MB あります。開くとページが重くなるかもしれません。`,
    largeKept: (name, size) => `${name} (${size} MB) は大きいため開かずに、「最近のプログラム」に残してあります。`,
    openAnyway: 'それでも開く',
    cancel: 'やめる',
    utf8Found: (name) => `${name} は UTF-8 で書かれています。アセンブラは Shift_JIS として読むため、日本語はそのままでは読めません。`,
    convert: 'Shift_JIS に変換',
    keepUtf8: 'UTF-8 のまま (バイトを変えない)',
    storageFull: 'ブラウザの保存領域がいっぱいで、この変更は保存されていません。不要なプログラムを選んで削除するか、すべてを書き出すか、「ソースを保存」でファイルに保存してください。',
    storageOff: 'このブラウザでは保存領域が使えないため、ページを閉じると内容は残りません。',
    forked: '別のタブが同じプログラムを開いて変更しました。このタブの内容は別のプログラムとして保存を続けます (両方とも「最近のプログラム」にあります)。',
    encodingShiftJis: 'Shift_JIS',
    encodingUtf8: 'UTF-8 (変換していません)',
    imageUnreadable: (name, error) => `${name} はイメージファイルとして読めません。${error.ja}`,
    imageSlots: (slots) => `スロット ${slots.join(', ')} のコードは命令では書けないため、ソースでは NOP にしてあります。開いたイメージはそのまま実行します (ソースを変えるまで)。`,
    visitSays: (file, title, clock) => `クラスの ${file} を読み取り専用で表示しています (保存されません)。フロントパネルは「${title}」を判定したクロック ${clock} の状態で、スイッチはチェックのとおりです。あなたのプログラムはそのまま残っています。`,
    visitClass: 'クラスの表に戻る',
    visitMine: '自分のプログラムに戻る',
  },
  en: {
    title: 'REZaro — a simple assembler for the “ZIR emulator”',
    tagline: 'A simple assembler for the “ZIR emulator”',
    offline: 'This page works offline. Your program is never sent anywhere.',
    english: '日本語',
    toolbar: 'Actions',
    examples: 'Examples',
    recent: 'Recent programs',
    noRecent: '(none yet)',
    remove: (name) => `Remove ${name} from the list`,
    pin: (name) => `Pin ${name} to the top of the list`,
    rename: (name) => `Rename ${name}`,
    newName: 'New name',
    bytes: (size) => `${size.toLocaleString('en')} bytes`,
    forkedEntry: 'split off in another tab',
    differsAt: (line, text) => `line ${line} differs: ${text}`,
    sameText: 'the same text',
    keeping: 'All programs',
    exportAll: 'Export all programs (one JSON file)',
    importAll: 'Import programs…',
    imported: (added, present, failed) => `${added} program${added === 1 ? '' : 's'} imported` +
      (present > 0 ? ` (${present} skipped: the same program is here already)` : '') +
      (failed > 0 ? `; ${failed} could not be imported (no room, or damaged)` : '') + '.',
    importRefused: (name) => `${name} was not made by “Export all programs”, so nothing was imported.`,
    storageLow: 'The browser’s storage is nearly full. Export all programs to keep a copy, then remove the ones you no longer need. Nothing is removed without you.',
    chooseRemove: 'Choose what to remove',
    fileName: 'File name',
    open: 'Open…',
    save: 'Save source',
    share: 'Share link',
    shareFromDisk: 'Link (this computer only)',
    shareLink: 'Share link',
    shareSaysWeb: 'A link to this page with the program in it: it opens the program in the editor of whoever follows it.',
    shareSaysDisk: 'This link names rezaro.html on this computer, so it opens nowhere else. To pass the program on, use “Copy shared program”.',
    copyProgram: 'Copy shared program',
    programCopied: 'The program is now one line of text (copied). Paste it into “Open shared program” of any copy of rezaro.html, wherever it is.',
    openProgram: 'Open shared program',
    sharedProgram: 'Shared program or link',
    openShared: 'Open',
    badShared: 'The pasted text is neither a shared program nor a link.',
    assemble: 'Assemble',
    source: 'Source',
    hint: 'Every change assembles at once, and so does Ctrl+Enter. You can also drop a file here.',
    download: 'Save image',
    image: 'Image (the lamps)',
    clock: 'Clock',
    beep: 'Beep',
    listing: 'Listing (exactly what the command-line program prints)',
    listingEncoding: 'Encoding',
    listingShiftJis: 'Shift_JIS, CR LF (as rezaro prints it)',
    listingUtf8: 'UTF-8',
    saveListing: 'Save listing',
    footer: 'The page runs REZaro’s own assembler (C++), compiled to WebAssembly: the listing and the image file are byte for byte those of the command-line program.',
    copied: 'Link copied',
    close: 'Close',
    badLink: 'The share link could not be read. The editor was left as it was.',
    nameRefused: 'The share link’s file name held control characters or path separators, so prog.asm is used instead.',
    linkTooLong: (size) => `The share link would be too long (${size} characters); browsers accept about two million. Use “Save source” to pass it on as a file.`,
    binary: (name) => `${name} looks like a binary file, so it was not opened.`,
    large: (name, size) => `${name} is ${size} MB. Opening it may make the page slow.`,
    largeKept: (name, size) => `${name} (${size} MB) is large, so it was kept in “Recent programs” and not opened.`,
    openAnyway: 'Open it anyway',
    cancel: 'Cancel',
    utf8Found: (name) => `${name} is written in UTF-8. The assembler reads Shift_JIS, so Japanese text in it is not read as such.`,
    convert: 'Convert to Shift_JIS',
    keepUtf8: 'Keep UTF-8 (bytes unchanged)',
    storageFull: 'The browser’s storage is full: this change is not saved. Choose programs to remove, export all programs, or save the source to a file.',
    storageOff: 'This browser offers no storage here: what you type is gone when the page closes.',
    forked: 'Another tab opened this program too and changed it. This tab goes on saving its text as a program of its own (both are in “Recent programs”).',
    encodingShiftJis: 'Shift_JIS',
    encodingUtf8: 'UTF-8 (not converted)',
    imageUnreadable: (name, error) => `${name} cannot be read as an image file: ${error.en}`,
    imageSlots: (slots) => `No statement gives the codes of slots ${slots.join(', ')}, so the source has a NOP there. The opened image runs as it is until the source is changed.`,
    visitSays: (file, title, clock) => `Showing ${file} from the class, read-only and not kept. The front panel is at clock ${clock}, where “${title}” was decided, with the check’s switches. Your own program is kept as it was.`,
    visitClass: 'Back to the class',
    visitMine: 'Back to my program',
  },
});

// ---- Notices: what the page has to say about files, links and storage ----

const notices = (() => {
  const shown = new Map();  // key -> { kind, text: [key, ...args], actions }

  function render() {
    const items = [...shown.entries()].map(([key, { kind, text, actions }]) => {
      const item = document.createElement('div');
      item.className = `notice ${kind}`;
      item.dataset.notice = key;
      item.setAttribute('role', kind === 'error' ? 'alert' : 'status');
      const words = document.createElement('span');
      words.textContent = i18n.text(...text);
      item.append(words);
      for (const action of [...actions, { label: 'close', run: () => {} }]) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = i18n.text(action.label);
        button.dataset.action = action.label;
        button.addEventListener('click', () => {
          clear(key);
          action.run();
        });
        item.append(button);
      }
      return item;
    });
    view.notices.replaceChildren(...items);
  }

  function show(key, kind, text, actions = []) {
    shown.set(key, { kind, text, actions });
    render();
  }

  function clear(key) {
    if (shown.delete(key)) {
      render();
    }
  }

  i18n.onChange(render);
  return { show, clear };
})();

// ---- Running it ----------------------------------------------------------

// A learner's file from the class, shown read-only in place of the tab's
// document, which stays as it was and alone is kept: null, or { source (a
// document never stored), editorState (the editor as the user left it),
// said (the banner's text: [key, ...args]) }.
let visit = null;
const shownDocument = () => (visit === null ? documents.current : visit.source);
// What acts on the tab's own document: off while a learner's file is shown.
const OwnDocumentControls = ['filename', 'save', 'share', 'copy-program', 'teacher-checks-open', 'teacher-checks-remove'];

function assembleNow() {
  const current = shownDocument();
  // The core reads no further than it needs: the whole text is handed over.
  const result = window.rezaro.assemble(current.bytes, current.name);
  results.show(result, current.name);
  panel.take(result, current);
  checks.show(current, result);
  teacherChecks.show(current, result);
}

function showEncoding(current) {
  const lineEnd = current.lineEnd === '\r\n' ? 'CRLF' : 'LF';
  view.encoding.textContent = `${i18n.text(current.encoding === 'utf-8' ? 'encodingUtf8' : 'encodingShiftJis')} · ${lineEnd}`;
  if (current.encoding === 'utf-8' && current.utf8Choice === 'pending') {
    notices.show('encoding', 'warning', ['utf8Found', current.name], [
      { label: 'convert', run: () => chooseEncoding((source) => source.convertToShiftJis()) },
      { label: 'keepUtf8', run: () => chooseEncoding((source) => { source.utf8Choice = 'kept'; }) },
    ]);
  } else {
    notices.clear('encoding');
  }
}

function chooseEncoding(change) {
  change(documents.current);
  showDocument();
  documents.save();
}

// Shows the tab's document (or the learner's file shown from the class) as
// it is: its name, its text's marks, its run.
function showDocument() {
  const current = shownDocument();
  view.fileName.value = current.name;
  view.shareLink.hidden = true;
  view.shareSays.hidden = true;
  editor.show(current);
  showEncoding(current);
  assembleNow();
  showVisit();
}

// Opens `source` as the tab's new document; Ctrl+Z goes back to the one before.
function openDocument(source) {
  visit = null;
  documents.replace(source);
  editor.setText(source.content);
  showDocument();
}

function stepHistory(direction) {
  if (visit !== null) {
    return false;
  }
  const found = direction === 'undo' ? documents.undo() : documents.redo();
  if (found) {
    editor.setText(found.content);
    showDocument();
  }
  return found !== null;
}

// `content` (the editor's text) differs from `change.previous` in the lines
// that `change` names; the document takes only those when it holds that text.
// An edit heard after the page put another text in is that text's no more.
function onEdit(content, change) {
  const current = documents.current;
  if (current.content === change.previous) {
    current.edit(content, change.first, change.last, change.nextLast);
  } else if (content === editor.content) {
    current.edit(content);
  } else {
    return;
  }
  editor.show(current);
  assembleNow();
  documents.save();
}

// ---- Files, examples, links ---------------------------------------------

// Bytes from a file or a link: refused when binary; a UTF-8 file waits for
// the user's choice (until then its bytes are assembled as they are).
function receive(bytes, name) {
  const kind = documents.classify(bytes);
  if (kind === 'binary') {
    notices.show('incoming', 'error', ['binary', name]);
    return false;
  }
  notices.clear('incoming');
  openDocument(new documents.SourceDocument({ name, bytes, encoding: kind, utf8Choice: 'pending' }));
  return true;
}

// An image file: its disassembly opens as a new document, and the image
// itself runs at once. One the reader refuses changes nothing.
function openImage(bytes, name) {
  const { program, error } = window.rezaro.readImage(bytes);
  if (error) {
    notices.show('incoming', 'error', ['imageUnreadable', name, error]);
    return;
  }
  notices.clear('incoming');
  const { source, unwritableSlots } = window.rezaro.disassemble(program);
  const sourceName = `${name.replace(/\.zir$/i, '')}.asm`;
  openDocument(new documents.SourceDocument({ name: sourceName, bytes: window.rezaro.encodeShiftJis(source).bytes }));
  if (unwritableSlots.length > 0) {
    notices.show('image', 'warning', ['imageSlots', unwritableSlots]);
  }
  panel.open(program);
}

async function openFile(file, confirmed = false) {
  if (!file) {
    return;
  }
  if (/\.zir$/i.test(file.name)) {
    openImage(new Uint8Array(await file.arrayBuffer()), file.name);
    return;
  }
  if (/\.json$/i.test(file.name)) {
    await importAll(file);
    return;
  }
  if (file.size > LargeFile && !confirmed) {
    notices.show('incoming', 'warning', ['large', file.name, (file.size / 1048576).toFixed(1)], [
      { label: 'openAnyway', run: () => openFile(file, true) },
      { label: 'cancel', run: () => {} },
    ]);
    return;
  }
  receive(new Uint8Array(await file.arrayBuffer()), file.name);
}

function exampleBytes(example) {
  return documents.fromBase64(example.bytes.replace(/=+$/, ''));
}

// A file name from a link: a plain name, or refused.
function plainName(name) {
  return name !== '' && name.length <= 255 && !/[\u0000-\u001f\u007f-\u009f/\\:]/.test(name) &&
    name !== '.' && name !== '..';
}

// `#src=BYTES&name=NAME&in=BITS&speed=SPEED` (base64url and URI-encoded;
// the front panel's switches and speed may be left out): { bytes, name,
// nameRefused, switches, speed }, { error }, or null when the address holds
// no link.
function readShareLink(hash) {
  const fields = new Map(hash.replace(/^#/, '').split('&').map((field) => {
    const at = field.indexOf('=');
    return at < 0 ? [field, ''] : [field.slice(0, at), field.slice(at + 1)];
  }));
  if (!fields.has('src')) {
    return null;
  }
  try {
    if (!/^[A-Za-z0-9_-]*$/.test(fields.get('src'))) {
      throw new Error('not base64url');
    }
    const bytes = documents.fromBase64(fields.get('src'));
    const name = fields.has('name') ? decodeURIComponent(fields.get('name')) : DefaultName;
    const panelFields = { switches: fields.get('in'), speed: fields.get('speed') };
    return plainName(name) ? { bytes, name, nameRefused: false, ...panelFields }
      : { bytes, name: DefaultName, nameRefused: true, ...panelFields };
  } catch {
    return { error: true };
  }
}

// Opens the link in the address, if any, and takes it out of the address, so
// that a reload, back or forward shows the user's text and not the link's.
// Returns whether it opened a document.
function openShareLink() {
  const link = readShareLink(location.hash);
  if (link === null) {
    return false;
  }
  history.replaceState(history.state, '', location.href.split('#')[0]);
  return openLink(link);
}

// A read link (see readShareLink) opens as a new document, with the switches
// and the speed it carries.
function openLink(link) {
  if (link.error) {
    notices.show('incoming', 'error', ['badLink']);
    return false;
  }
  if (link.nameRefused) {
    notices.show('name', 'warning', ['nameRefused']);
  }
  if (!receive(link.bytes, link.name)) {
    return false;
  }
  if (/^[01]{4}$/.test(link.switches || '')) {
    panel.setSwitches(parseInt(link.switches, 2));
  }
  panel.setSpeed(link.speed);
  return true;
}

// The program as the fragment of a link: what any copy of the page opens.
function sharedProgram() {
  const current = documents.current;
  return `#src=${documents.toBase64Url(current.bytes)}&name=${encodeURIComponent(current.name)}` +
    `&in=${panel.switches.toString(2).padStart(4, '0')}&speed=${panel.speed}`;
}

// Shows `text` (a link, or a shared program alone) selected and copies it;
// `says` is the key of what it is good for.
function giveOut(text, says) {
  view.shareSays.hidden = true;
  if (text.length > LongestLink) {
    view.shareLink.hidden = true;
    notices.show('share', 'error', ['linkTooLong', text.length]);
    return;
  }
  notices.clear('share');
  view.shareLink.value = text;
  view.shareLink.hidden = false;
  view.shareLink.select();
  view.shareSays.dataset.says = says;
  view.shareSays.textContent = i18n.text(says);
  view.shareSays.hidden = false;
  if (navigator.clipboard) {
    navigator.clipboard.writeText(text).then(() => {
      view.shareLink.title = i18n.text('copied');
    }, () => {});
  }
}

function share() {
  giveOut(`${location.href.split('#')[0]}${sharedProgram()}`, FromDisk ? 'shareSaysDisk' : 'shareSaysWeb');
}

// A pasted shared program, or a whole link (to any copy of the page).
function openPasted(text) {
  const trimmed = text.trim();
  const at = trimmed.indexOf('#');
  const link = readShareLink(at >= 0 ? trimmed.slice(at) : trimmed);
  if (link === null || link.error) {
    notices.show('incoming', 'error', ['badShared']);
    return false;
  }
  view.sharedForm.hidden = true;
  return openLink(link);
}

// ---- Keeping every program ------------------------------------------------

function exportAll() {
  const day = new Date().toISOString().slice(0, 10);
  saveFile(new TextEncoder().encode(documents.exportAll()), `rezaro-programs-${day}.json`, 'application/json');
}

async function importAll(file) {
  if (!file) {
    return;
  }
  const counts = documents.importAll(await file.text());
  if (counts === null) {
    notices.show('import', 'error', ['importRefused', file.name]);
  } else {
    notices.show('import', counts.failed > 0 ? 'warning' : 'info', ['imported', counts.added, counts.present, counts.failed]);
  }
}

// Opens the recent list, where each program shows its size and can be removed.
function chooseWhatToRemove() {
  setTimeout(() => {
    view.recent.open = true;
    view.recent.querySelector('summary').focus();
  });
}

// ---- Printing and the listing as a file -------------------------------------

// The whole source with its line numbers, for the printed page (the editor
// draws only the lines in view).
function fillPrintSource() {
  const lines = shownDocument().lines;
  const width = String(lines.length).length;
  view.printSource.textContent = lines.map((line, index) => `${String(index + 1).padStart(width)}  ${line}`).join('\n');
}

// The listing as the program prints it (Shift_JIS, CR LF), or in UTF-8.
function saveListing() {
  const last = results.last;
  if (!last) {
    return;
  }
  const utf8 = view.listingEncoding.value === 'utf-8';
  const bytes = utf8 ? new TextEncoder().encode(window.rezaro.decodeShiftJis(last.console)) : last.console;
  const stem = saveName(shownDocument().name).replace(/\.(asm|txt)$/i, '');
  saveFile(bytes, `${stem}-listing${utf8 ? '-utf8' : ''}.txt`, `text/plain;charset=${utf8 ? 'utf-8' : 'shift_jis'}`);
}

// "Save source" offers a plain .asm or .txt name, whatever the name field holds.
function saveName(name) {
  const plain = name.replace(/[\u0000-\u001f\u007f-\u009f/\\:*?"<>|]/g, '_').trim();
  if (/\.(asm|txt)$/i.test(plain)) {
    return plain;
  }
  const stem = plain.replace(/\.[^.]*$/, '');
  return `${stem === '' ? 'prog' : stem}.asm`;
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

// ---- Menus ---------------------------------------------------------------

function menuButton(label, run) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.addEventListener('click', run);
  return button;
}

// Closes a menu and gives the focus back to its button.
function closeMenu(menu) {
  menu.open = false;
  menu.querySelector('summary').focus();
}

function buildExamples() {
  examples.forEach((example, index) => {
    const button = menuButton(example.name, () => {
      closeMenu(view.examples);
      openDocument(new documents.SourceDocument({ name: example.name, bytes: exampleBytes(example) }));
    });
    button.dataset.example = String(index);
    view.exampleList.append(button);
  });
}

// What tells an entry apart from another version of its program (another
// entry or this tab's document under the same name): the first line that
// differs from the newest such version, or that their texts are the same.
function differenceOf(entry, entries) {
  const current = documents.current;
  const other = current && current.name === entry.name ? current
    : entries.find((candidate) => candidate !== entry && candidate.name === entry.name);
  if (!other) {
    return null;
  }
  const mine = documents.load(entry.id);
  const theirs = other === current ? current : documents.load(other.id);
  if (!mine || !theirs) {
    return null;
  }
  const line = mine.lines.findIndex((text, index) => text !== theirs.lines[index]);
  return line < 0 ? (mine.lines.length === theirs.lines.length ? i18n.text('sameText') : null)
    : i18n.text('differsAt', line + 1, mine.lines[line].trim().slice(0, 60));
}

// When it was saved, its length and whether it split off in another tab.
function recentFacts(entry) {
  const parts = [new Date(entry.savedAt).toLocaleString(i18n.language), i18n.text('bytes', entry.size)];
  if (entry.forkOf) {
    parts.push(i18n.text('forkedEntry'));
  }
  return parts.join(' · ');
}

// An entry's name becomes a field; Enter keeps the new name, Escape does not.
function renameRecent(row, entry) {
  const field = document.createElement('input');
  field.type = 'text';
  field.value = entry.name;
  field.className = 'rename-recent';
  field.setAttribute('aria-label', i18n.text('newName'));
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      const name = field.value.trim();
      if (event.key === 'Enter' && name !== entry.name) {
        documents.rename(entry.id, name);
      }
      drawRecent();
      view.recentList.querySelector(`[data-entry="${entry.id}"] .open-recent`)?.focus();
    }
  });
  row.replaceChildren(field);
  field.focus();
  field.select();
}

function recentRow(entry, entries) {
  const row = document.createElement('div');
  row.className = 'recent-entry';
  row.dataset.entry = entry.id;
  const open = menuButton('', () => {
    const found = documents.load(entry.id);
    closeMenu(view.recent);
    if (found) {
      openDocument(found);
    } else {
      drawRecent();
    }
  });
  open.className = 'open-recent';
  const name = document.createElement('strong');
  name.textContent = entry.name;
  const facts = document.createElement('span');
  facts.className = 'facts';
  facts.textContent = recentFacts(entry);
  const apart = document.createElement('span');
  apart.className = 'apart';
  apart.textContent = differenceOf(entry, entries) || entry.preview;
  open.append(name, facts, apart);
  const pin = menuButton(entry.pinned ? '★' : '☆', () => {
    documents.pin(entry.id, !entry.pinned);
    view.recentList.querySelector(`[data-entry="${entry.id}"] .pin-recent`)?.focus();
  });
  pin.className = 'pin-recent';
  pin.setAttribute('aria-pressed', String(Boolean(entry.pinned)));
  pin.setAttribute('aria-label', i18n.text('pin', entry.name));
  const rename = menuButton('✎', () => renameRecent(row, entry));
  rename.className = 'rename-entry';
  rename.setAttribute('aria-label', i18n.text('rename', entry.name));
  const remove = menuButton('✕', () => {
    view.recent.querySelector('summary').focus();
    documents.remove(entry.id);
  });
  remove.className = 'remove-recent';
  remove.setAttribute('aria-label', i18n.text('remove', entry.name));
  row.append(open, pin, rename, remove);
  return row;
}

function drawRecent() {
  const entries = documents.recent();
  if (entries.length === 0) {
    const empty = document.createElement('p');
    empty.textContent = i18n.text('noRecent');
    view.recentList.replaceChildren(empty);
    return;
  }
  view.recentList.replaceChildren(...entries.map((entry) => recentRow(entry, entries)));
}

// A menu closes on Escape (giving the focus back to its button) and when a
// click lands outside it.
function wireMenu(menu) {
  menu.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && menu.open) {
      closeMenu(menu);
    }
  });
  // A click on an entry that the click itself redrew is no click outside.
  document.addEventListener('click', (event) => {
    if (menu.open && event.target.isConnected && !menu.contains(event.target)) {
      menu.open = false;
    }
  });
}

// ---- Wiring ----------------------------------------------------------------

function wire() {
  editor.onChange(onEdit);
  editor.onHistory(stepHistory);
  view.fileName.addEventListener('input', () => {
    documents.current.name = view.fileName.value;
    assembleNow();
    documents.save();
  });
  byId('assemble').addEventListener('click', assembleNow);
  byId('source').addEventListener('keydown', (event) => {
    if (event.key === 'F9') {
      event.preventDefault();
      panel.toggleBreakpoint(editor.caretLine);
    }
  });
  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key === 'Enter') {
      event.preventDefault();
      assembleNow();
    }
  });
  wireMenu(view.examples);
  wireMenu(view.recent);
  wireMenu(view.keeping);
  view.recent.addEventListener('toggle', () => {
    if (view.recent.open) {
      drawRecent();
    }
  });
  documents.on('listChanged', () => {
    if (view.recent.open) {
      drawRecent();
    }
  });
  documents.on('problem', (kind) => {
    if (kind === null) {
      notices.clear('storage');
    } else {
      const room = [{ label: 'chooseRemove', run: chooseWhatToRemove }, { label: 'exportAll', run: exportAll }];
      const said = { quota: ['error', 'storageFull', room], low: ['warning', 'storageLow', room], unavailable: ['warning', 'storageOff', []] };
      const [severity, text, actions] = said[kind];
      notices.show('storage', severity, [text], actions);
    }
  });
  documents.on('forked', () => notices.show('forked', 'warning', ['forked']));
  view.open.addEventListener('change', () => {
    openFile(view.open.files[0]).finally(() => { view.open.value = ''; });
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    // The class view takes its own drops; a stray one there opens nothing.
    if (views.current !== 'write') {
      return;
    }
    openFile(event.dataTransfer.files[0]);
  });
  byId('download').addEventListener('click', () => {
    const last = results.last;
    if (last && last.image) {
      saveFile(last.image, last.imageName, 'application/octet-stream');
    }
  });
  ['vcd', 'csv'].forEach((format) => byId(`export-${format}`).addEventListener('click', () => {
    const trace = timeline.exportTrace(format);
    const last = results.last;
    if (trace !== null && last && last.imageName) {
      saveFile(trace, `${last.imageName.replace(/\.[^.]*$/, '')}.${format}`, format === 'vcd' ? 'text/plain' : 'text/csv');
    }
  }));
  byId('save').addEventListener('click', () => {
    saveFile(documents.current.bytes, saveName(documents.current.name), 'text/plain');
  });
  view.share.addEventListener('click', share);
  byId('copy-program').addEventListener('click', () => giveOut(sharedProgram(), 'programCopied'));
  byId('open-program').addEventListener('click', () => {
    view.sharedForm.hidden = false;
    view.sharedProgram.value = '';
    view.sharedProgram.focus();
  });
  view.sharedForm.addEventListener('submit', (event) => {
    event.preventDefault();
    openPasted(view.sharedProgram.value);
  });
  byId('shared-cancel').addEventListener('click', () => {
    view.sharedForm.hidden = true;
    byId('open-program').focus();
  });
  byId('export-all').addEventListener('click', () => {
    closeMenu(view.keeping);
    exportAll();
  });
  view.importAll.addEventListener('change', () => {
    closeMenu(view.keeping);
    importAll(view.importAll.files[0]).finally(() => { view.importAll.value = ''; });
  });
  byId('save-listing').addEventListener('click', saveListing);
  window.addEventListener('beforeprint', fillPrintSource);
  matchMedia('print').addEventListener('change', (event) => {
    if (event.matches) {
      fillPrintSource();
    }
  });
  view.lang.addEventListener('click', () => i18n.choose(i18n.language === 'ja' ? 'en' : 'ja'));
  byId('class-visit-mine').addEventListener('click', () => {
    leaveVisit();
    byId('source').focus();
  });
  byId('class-visit-class').addEventListener('click', () => {
    leaveVisit();
    views.show('class');
    byId('class-details-panel')?.focus();
  });
  i18n.onChange((language) => {
    view.lang.lang = language === 'ja' ? 'en' : 'ja';
    view.share.textContent = i18n.text(FromDisk ? 'shareFromDisk' : 'share');
    if (!view.shareSays.hidden) {
      view.shareSays.textContent = i18n.text(view.shareSays.dataset.says);
    }
    document.title = i18n.text('title');
    showVisit();
    if (shownDocument()) {
      showEncoding(shownDocument());
    }
  });
  window.addEventListener('hashchange', openShareLink);
  window.addEventListener('pagehide', () => documents.saveNow());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      documents.saveNow();
    }
  });
}

// A learner's file asked to be seen on the front panel: read-only in the
// editor (an image file as its disassembly), never stored, the machine at
// the clock that decided the check with the check's switches, and the
// class's checks file beside it.
function showFromClass({ name, bytes, line, title, clock, inputs, checks: checksFile }) {
  const image = /\.zir$/i.test(name) ? window.rezaro.readImage(bytes).program : null;
  const sourceBytes = image ? window.rezaro.encodeShiftJis(window.rezaro.disassemble(image).source).bytes : bytes;
  const source = new documents.SourceDocument({
    name: image ? `${name.replace(/\.zir$/i, '')}.asm` : name,
    bytes: sourceBytes,
    encoding: documents.classify(sourceBytes) === 'utf-8' ? 'utf-8' : 'shift_jis',
    teacherChecks: checksFile,
  });
  views.show('write');
  visit = { source, editorState: visit === null ? editor.state : visit.editorState, said: ['visitSays', name, title, clock] };
  editor.setText(source.content, { readOnly: true });
  showDocument();
  const run = results.last;
  panel.replay(image || { codes: run.slots.map((slot) => slot.code), settings: run.settings }, clock, inputs);
  if (line > 0) {
    editor.revealLine(line);
  } else {
    view.visitSays.focus();
  }
}

// Back to the tab's own document, with its editor as the user left it.
function leaveVisit() {
  const { editorState } = visit;
  visit = null;
  editor.restore(editorState);
  showDocument();
}

// The banner of a visit, and the controls of the tab's own document off.
function showVisit() {
  view.visit.hidden = visit === null;
  view.visitSays.textContent = visit === null ? '' : i18n.text(...visit.said);
  for (const id of OwnDocumentControls) {
    byId(id).disabled = visit !== null;
  }
}

// The tab's document comes back, unless a link brings another; one over
// LargeFile waits in the recent list, so that no saved text makes the page
// slow to open.
// A learner's file asked for from the class view opens as a new document
// (an image file as its disassembly), at the check's line.
function openFromClass({ name, bytes, line }) {
  views.show('write');
  if (/\.zir$/i.test(name)) {
    openImage(bytes, name);
  } else if (receive(bytes, name) && line > 0) {
    editor.revealLine(line);
  }
}

function start() {
  buildExamples();
  classView.draw();
  classView.onOpen(openFromClass);
  classView.onShow(showFromClass);
  wire();
  i18n.setLanguage(i18n.stored());
  const restored = documents.restore();
  if (openShareLink()) {
    return;
  }
  if (!restored || restored.bytes.length > LargeFile) {
    const first = examples[0];
    documents.replace(new documents.SourceDocument({ name: DefaultName, bytes: exampleBytes(first) }));
  }
  if (restored && documents.current !== restored) {
    notices.show('incoming', 'warning', ['largeKept', restored.name, (restored.bytes.length / 1048576).toFixed(1)],
      [{ label: 'openAnyway', run: () => stepHistory('undo') }]);
  }
  editor.setText(documents.current.content);
  showDocument();
}

start();
