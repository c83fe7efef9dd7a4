// The class view: a teacher opens a checks file and a class's files (files,
// a folder, a drop or a .zip) and sees every check of every file judged by
// rezaro-run's own engine (rezaro.checkClass), as a table with totals, the
// details of a cell, and the reports that rezaro-run --report gives. The
// files stay in this tab's memory: nothing is sent or stored.
import { unzipSync } from 'fflate';
// editor.js makes window.rezaroPage, which this part extends.
import './editor.js';
import { i18n } from './i18n.js';

// A file that cannot be read, in rezaro-run's own English words.
const unreadable = () => window.rezaro.formatText(window.rezaro.texts.checks.notRead).en;

export const classView = (() => {
  const byId = (id) => document.getElementById(id);
  const view = {
    section: byId('class-view'),
    checks: byId('class-checks'),
    checksName: byId('class-checks-name'),
    open: byId('class-open'),
    folder: byId('class-folder'),
    clear: byId('class-clear'),
    progress: byId('class-progress'),
    progressBar: byId('class-progress-bar'),
    summary: byId('class-summary'),
    malformed: byId('class-malformed'),
    sort: byId('class-sort'),
    table: byId('class-table'),
    details: byId('class-details'),
    exports: byId('class-exports'),
  };
  const Batch = 20;         // files judged between two redraws of the progress
  // ms: work that may take over half a second, drawing included, shows its
  // progress by then; quicker work shows none.
  const ProgressAfter = 250;

  i18n.register({
    ja: {
      viewWrite: '書く・動かす',
      viewClass: 'クラスをチェック',
      views: '表示',
      classHeading: 'クラスのチェック',
      classPrivacy: '開いたファイルはこのタブのメモリの中だけにあり、どこにも送信されず、ブラウザにも保存されません。',
      classChecks: 'チェックファイルを開く…',
      classOpen: '生徒のファイルを開く (複数・.zip も可)…',
      classFolder: 'フォルダを開く…',
      classClear: 'クラスを閉じる',
      classDrop: 'ファイル・フォルダ・.zip をここにドロップしても開けます。',
      classNoChecks: 'チェックファイルなし (各ファイルのチェックだけ)',
      classChecksUnread: (name) => `チェックファイル ${name} を読めないため、何も判定していません。`,
      classOrder: '行はファイル名の順 (Unicode のコードポイント順) で、rezaro-run に同じ順で渡したときと同じ結果です。',
      classProgress: (done, all) => `判定中: ${done} / ${all} ファイル`,
      classSummary: (files, checks, passed, failed) => `${files} ファイル、${checks} チェック: 合格 ${passed}、不合格 ${failed}`,
      classEmpty: 'ファイルを開くと、ここにファイルごと・チェックごとの結果が表示されます。',
      classTable: 'クラスの結果',
      classFile: 'ファイル',
      classPassed: '合格',
      classTotal: '合計',
      classLines: 'チェック行',
      classSort: '並べ方',
      sortName: '名前順',
      sortPassed: '合格数の多い順',
      exportJson: 'JSON を保存',
      exportCsv: 'CSV を保存',
      exportJunit: 'JUnit XML を保存',
      printClass: '印刷',
      classVerdict: (kind) => ({ pass: '合格', fail: '不合格', 'not-assembled': 'アセンブルできない',
        'not-opened': '読めない', 'not-read': '読めない', 'not-an-image': 'イメージでない' })[kind],
      classMalformed: (count) => `不正な行 ${count}`,
      cell: (file, title, verdict) => `${file}「${title}」: ${verdict}`,
      detailsHeading: (file) => `${file} の詳細`,
      detailsWritten: (file, line) => `${file} の ${line} 行目`,
      detailsExpected: '期待',
      detailsActual: '実際',
      detailsClock: 'クロック',
      detailsSays: '結果',
      detailsSource: 'ファイル (読み取り専用)',
      detailsClose: '閉じる',
      detailsEdit: 'エディタで開く (プログラムとして保存されます)',
      detailsPanel: (clock) => `フロントパネルでクロック ${clock} を見る (読み取り専用・保存されません)`,
      classKeys: '表の中では矢印キーでセルを移り、Enter で詳細を開きます。Alt+1 / Alt+2 で表示を切り替えます。',
    },
    en: {
      viewWrite: 'Write and run',
      viewClass: 'Check a class',
      views: 'Views',
      classHeading: 'Checking a class',
      classPrivacy: 'The files you open stay in this tab’s memory: they are never sent anywhere nor kept in the browser.',
      classChecks: 'Open a checks file…',
      classOpen: 'Open learners’ files (several, or a .zip)…',
      classFolder: 'Open a folder…',
      classClear: 'Close the class',
      classDrop: 'You can also drop files, a folder or a .zip here.',
      classNoChecks: 'no checks file (each file’s own checks only)',
      classChecksUnread: (name) => `The checks file ${name} cannot be read, so nothing was judged.`,
      classOrder: 'Rows are in the order of the file names (Unicode code points), which gives the same results as rezaro-run given the files in that order.',
      classProgress: (done, all) => `Judging: ${done} of ${all} files`,
      classSummary: (files, checks, passed, failed) => `${files} file${files === 1 ? '' : 's'}, ${checks} check${checks === 1 ? '' : 's'}: ${passed} passed, ${failed} failed`,
      classEmpty: 'Open files to see each file’s result for each check here.',
      classTable: 'The class’s results',
      classFile: 'File',
      classPassed: 'Passed',
      classTotal: 'Total',
      classLines: 'Check lines',
      classSort: 'Order',
      sortName: 'By name',
      sortPassed: 'Most passed first',
      exportJson: 'Save JSON',
      exportCsv: 'Save CSV',
      exportJunit: 'Save JUnit XML',
      printClass: 'Print',
      classVerdict: (kind) => ({ pass: 'pass', fail: 'fail', 'not-assembled': 'does not assemble',
        'not-opened': unreadable(), 'not-read': unreadable(), 'not-an-image': 'not an image' })[kind],
      classMalformed: (count) => `${count} malformed`,
      cell: (file, title, verdict) => `${file}, “${title}”: ${verdict}`,
      detailsHeading: (file) => `Details of ${file}`,
      detailsWritten: (file, line) => `${file}, line ${line}`,
      detailsExpected: 'Expected',
      detailsActual: 'Actual',
      detailsClock: 'Clock',
      detailsSays: 'Result',
      detailsSource: 'The file (read-only)',
      detailsClose: 'Close',
      detailsEdit: 'Open in the editor (kept as a program)',
      detailsPanel: (clock) => `Show on the front panel at clock ${clock} (read-only, not kept)`,
      classKeys: 'In the table the arrow keys move between cells and Enter opens a cell’s details. Alt+1 and Alt+2 switch the views.',
    },
  });

  // The class: the checks file and the files by name, never stored.
  const files = new Map();   // name -> bytes (Uint8Array) or null when unreadable
  let checks = null;         // { name, bytes } or null
  let judged = null;         // { files: [file entry of the JSON report], malformed, columns }
  let order = 'name';
  let judging = 0;           // the number of the latest judging, so that an older one stops
  const listeners = { open: [], show: [] };   // hear a learner's file asked for in the editor

  // Code point order, as the names' UTF-8 bytes compare.
  function byCodePoints(left, right) {
    const a = [...left];
    const b = [...right];
    for (let index = 0; index < Math.min(a.length, b.length); ++index) {
      const difference = a[index].codePointAt(0) - b[index].codePointAt(0);
      if (difference !== 0) {
        return difference;
      }
    }
    return a.length - b.length;
  }

  const sortedNames = () => [...files.keys()].sort(byCodePoints);
  const classFiles = () => sortedNames().map((name) => ({ name, bytes: files.get(name) }));

  // ---- Reading what is opened --------------------------------------------

  async function bytesOf(file) {
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch {
      return null;
    }
  }

  // A .zip's files under their names in it; folders and a Mac's resource
  // forks are left out.
  function addZip(bytes) {
    const entries = unzipSync(bytes, { filter: (entry) => !entry.name.endsWith('/') && !entry.name.startsWith('__MACOSX/') });
    for (const [name, content] of Object.entries(entries)) {
      files.set(name, content);
    }
  }

  async function addFile(file, name) {
    const bytes = await bytesOf(file);
    if (bytes !== null && /\.zip$/i.test(name)) {
      try {
        addZip(bytes);
        return;
      } catch {
        // Not a zip after all: judged as the file it is.
      }
    }
    files.set(name, bytes);
  }

  async function addFiles(list) {
    const shown = progressAfterAWhile();
    await Promise.all(list.map((file) => addFile(file, file.webkitRelativePath || file.name)));
    await judge(shown);
  }

  // The files of a dropped folder, each under its path from the folder.
  async function entriesOf(entry) {
    if (entry.isFile) {
      const file = await new Promise((resolve) => entry.file(resolve, () => resolve(null)));
      return [{ file, name: entry.fullPath.replace(/^\//, '') }];
    }
    const reader = entry.createReader();
    const found = [];
    for (;;) {
      const batch = await new Promise((resolve) => reader.readEntries(resolve, () => resolve([])));
      if (batch.length === 0) {
        break;
      }
      for (const child of batch) {
        found.push(...await entriesOf(child));
      }
    }
    return found;
  }

  async function addDropped(transfer) {
    const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    if (entries.length === 0) {
      await addFiles([...transfer.files]);
      return;
    }
    const shown = progressAfterAWhile();
    const found = (await Promise.all(entries.map(entriesOf))).flat();
    await Promise.all(found.map(({ file, name }) => (file === null ? files.set(name, null) : addFile(file, name))));
    await judge(shown);
  }

  async function openChecks(file) {
    checks = { name: file.name, bytes: await bytesOf(file) };
    view.checksName.textContent = file.name;
    await judge();
  }

  // ---- Judging -----------------------------------------------------------

  // A check's column: its title and which of the file's checks of that title
  // it is, as the CSV report's columns are.
  function columnKeys(entry) {
    const seen = new Map();
    return entry.checks.map((check) => {
      const count = seen.get(check.title) || 0;
      seen.set(check.title, count + 1);
      return JSON.stringify([check.title, count]);
    });
  }

  function columnsOf(entries) {
    const columns = new Map();   // key -> { key, title }
    for (const entry of entries) {
      columnKeys(entry).forEach((key, index) => {
        if (!columns.has(key)) {
          const check = entry.checks[index];
          columns.set(key, { key, title: check.title });
        }
      });
    }
    return [...columns.values()];
  }

  const pause = () => new Promise((resolve) => setTimeout(resolve));

  // The progress, shown once work has taken a quarter of a second: call the
  // returned function when it is done.
  function progressAfterAWhile() {
    const timer = setTimeout(() => showProgress(0, files.size), ProgressAfter);
    return () => {
      clearTimeout(timer);
      view.progress.hidden = true;
    };
  }

  // Every file judged in batches, between which the page answers and shows
  // how far it got; the reports of the batches make one.
  async function judge(done = progressAfterAWhile()) {
    const number = ++judging;
    const all = classFiles();
    if (all.length === 0) {
      done();
      judged = null;
      draw();
      return;
    }
    const entries = [];
    const malformed = [];
    for (let start = 0; start < all.length; start += Batch) {
      const batch = all.slice(start, start + Batch);
      const { report: text } = window.rezaro.checkClass(batch, { checks: checksFile(), language: i18n.language });
      // rezaro-run reports nothing when it cannot read the checks file.
      if (text === '') {
        done();
        judged = null;
        draw();
        view.summary.textContent = i18n.text('classChecksUnread', checks.name);
        return;
      }
      const report = JSON.parse(text);
      // A checks file's malformed lines are found again in every batch.
      malformed.push(...report.malformed.filter((line) => start === 0 || checks === null || line.file !== checks.name));
      entries.push(...report.files);
      if (!view.progress.hidden) {
        showProgress(start + batch.length, all.length);
      }
      await pause();
      if (number !== judging) {
        done();
        return;
      }
    }
    judged = { files: entries, malformed, columns: columnsOf(entries) };
    draw();
    done();
  }

  function showProgress(done, all) {
    view.progress.hidden = false;
    view.progressBar.max = all;
    view.progressBar.value = done;
    view.progress.querySelector('span').textContent = i18n.text('classProgress', done, all);
  }

  const checksFile = () => (checks === null ? null : { name: checks.name, bytes: checks.bytes });

  // ---- The table -----------------------------------------------------------

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) {
      made.className = className;
    }
    if (text !== undefined) {
      made.textContent = text;
    }
    return made;
  }

  const verdictOf = (entry, check) => (entry.problem ? entry.problem.kind : (check.passed ? 'pass' : 'fail'));
  const passedOf = (entry) => entry.checks.filter((check) => check.passed).length;
  const malformedOf = (entry) => judged.malformed.filter((line) => line.file === entry.file);
  const Marks = { pass: '✓', fail: '✗', 'not-assembled': '⚠', 'not-opened': '?', 'not-read': '?', 'not-an-image': '⚠' };

  function rowsInOrder() {
    const rows = [...judged.files];
    if (order === 'passed') {
      rows.sort((left, right) => passedOf(right) - passedOf(left) || byCodePoints(left.file, right.file));
    }
    return rows;
  }

  function headRow() {
    const row = element('tr');
    const file = element('th', '', i18n.text('classFile'));
    file.scope = 'col';
    file.setAttribute('aria-sort', order === 'name' ? 'ascending' : 'none');
    row.append(file);
    for (const column of judged.columns) {
      const head = element('th', 'check-column', column.title);
      head.scope = 'col';
      row.append(head);
    }
    for (const key of ['classLines', 'classPassed']) {
      const head = element('th', '', i18n.text(key));
      head.scope = 'col';
      if (key === 'classPassed') {
        head.setAttribute('aria-sort', order === 'passed' ? 'descending' : 'none');
      }
      row.append(head);
    }
    return row;
  }

  function cell(entry, check, title) {
    const verdict = verdictOf(entry, check);
    const button = element('button', `cell ${verdict}`, Marks[verdict]);
    button.type = 'button';
    button.tabIndex = -1;
    button.dataset.verdict = verdict;
    button.setAttribute('aria-label', i18n.text('cell', entry.file, title, i18n.text('classVerdict', verdict)));
    button.title = i18n.text('classVerdict', verdict);
    button.dataset.check = String(entry.checks.indexOf(check));
    return button;
  }

  function fileRow(entry) {
    const row = element('tr');
    row.dataset.file = entry.file;
    const name = element('th', 'file', entry.file);
    name.scope = 'row';
    row.append(name);
    const keys = columnKeys(entry);
    for (const column of judged.columns) {
      const at = keys.indexOf(column.key);
      const place = element('td');
      if (at >= 0) {
        place.append(cell(entry, entry.checks[at], column.title));
      }
      row.append(place);
    }
    const lines = malformedOf(entry);
    const linesCell = element('td', lines.length > 0 ? 'malformed' : '', lines.length > 0 ? i18n.text('classMalformed', lines.length) : '');
    if (lines.length > 0) {
      linesCell.dataset.verdict = 'malformed';
      linesCell.title = lines.map((line) => line.message).join('\n');
    }
    row.append(linesCell, element('td', 'total', `${passedOf(entry)} / ${entry.checks.length}`));
    return row;
  }

  function totalsRow() {
    const row = element('tr');
    const head = element('th', '', i18n.text('classPassed'));
    head.scope = 'row';
    row.append(head);
    for (const column of judged.columns) {
      let passed = 0;
      let all = 0;
      for (const entry of judged.files) {
        const at = columnKeys(entry).indexOf(column.key);
        if (at >= 0) {
          all += 1;
          passed += entry.checks[at].passed ? 1 : 0;
        }
      }
      row.append(element('td', 'total', `${passed} / ${all}`));
    }
    const counted = judged.files.flatMap((entry) => entry.checks);
    row.append(element('td', '', String(judged.malformed.length)),
      element('td', 'total', `${counted.filter((check) => check.passed).length} / ${counted.length}`));
    return row;
  }

  function draw() {
    const counted = judged === null ? [] : judged.files.flatMap((entry) => entry.checks);
    const passed = counted.filter((check) => check.passed).length;
    view.table.dataset.files = String(judged === null ? 0 : judged.files.length);
    view.table.dataset.passed = String(passed);
    view.table.dataset.failed = String(counted.length - passed);
    view.exports.hidden = judged === null;
    if (judged === null) {
      view.table.replaceChildren(element('caption', '', i18n.text('classEmpty')));
      view.summary.textContent = '';
      view.malformed.replaceChildren();
      return;
    }
    view.summary.textContent = i18n.text('classSummary', judged.files.length, counted.length, passed, counted.length - passed);
    view.malformed.replaceChildren(...judged.malformed.map((line) => element('li', '', line.message)));
    const head = element('thead');
    head.append(headRow());
    const body = element('tbody');
    body.append(...rowsInOrder().map(fileRow));
    const foot = element('tfoot');
    foot.append(totalsRow());
    view.table.replaceChildren(element('caption', 'visually-hidden', i18n.text('classTable')), head, body, foot);
    const first = view.table.querySelector('.cell');
    if (first) {
      first.tabIndex = 0;
    }
  }

  // Arrow keys move between the cells of the table: one stop for Tab.
  function moveInTable(event) {
    const current = event.target.closest('.cell');
    const moves = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0] };
    if (!current || !moves[event.key]) {
      return;
    }
    event.preventDefault();
    const rows = [...view.table.tBodies[0].rows];
    const place = current.closest('td');
    let row = rows.indexOf(place.closest('tr'));
    let column = place.cellIndex;
    const [down, right] = moves[event.key];
    for (;;) {
      row += down;
      column += right;
      const target = rows[row] && rows[row].cells[column];
      if (!target) {
        return;
      }
      const found = target.querySelector('.cell');
      if (found) {
        current.tabIndex = -1;
        found.tabIndex = 0;
        found.focus();
        return;
      }
    }
  }

  // ---- Details of a cell ------------------------------------------------------

  function stateText(state) {
    return ['out', 'a', 'b', 'carry', 'pc'].filter((key) => state && key in state)
      .map((key) => `${key}=${key === 'pc' ? state[key] : state[key].toString(2).padStart(key === 'carry' ? 1 : 4, '0')}`)
      .join(' ');
  }

  function expectedText(check) {
    const clocks = check.clocks === null ? '' : ` ${check.clocks}`;
    const what = check.expect === 'shows' ? check.lamps.map((lamp) => lamp.toString(2).padStart(4, '0')).join(', ') : stateText(check.state);
    return `${check.expect}${clocks} ${what}`.trim();
  }

  // What rezaro-run says of the check, from the core, in the page's language.
  function verdictWords(entry, check) {
    if (entry.problem) {
      return entry.problem.message;
    }
    if (check.passed) {
      return i18n.text('classVerdict', 'pass');
    }
    const bytes = files.get(entry.file);
    const program = programOf(entry.file, bytes);
    const fromChecks = checks !== null && check.written === checks.name && check.written !== entry.file;
    const list = window.rezaro.runChecks(fromChecks ? checks.bytes : bytes, program, { checksFile: fromChecks });
    const found = list.checks.find((candidate) => candidate.line === check.line);
    return found && found.result ? found.result[i18n.language] : i18n.text('classVerdict', 'fail');
  }

  function programOf(name, bytes) {
    if (/\.zir$/i.test(name)) {
      return window.rezaro.readImage(bytes).program;
    }
    const run = window.rezaro.assemble(bytes, 'class.asm');
    return { codes: run.slots.map((slot) => slot.code), settings: run.settings };
  }

  // The file as text, with line numbers, the check's line marked.
  function sourceLines(entry, line) {
    const bytes = files.get(entry.file);
    let text = '';
    if (bytes !== null && /\.zir$/i.test(entry.file)) {
      const { program } = window.rezaro.readImage(bytes);
      text = program ? window.rezaro.disassemble(program).source : '';
    } else if (bytes !== null) {
      text = window.rezaro.decodeShiftJis(bytes);
    }
    const list = element('ol', 'class-source');
    list.setAttribute('tabindex', '0');
    list.setAttribute('aria-label', i18n.text('detailsSource'));
    text.split(/\r\n|\n/).forEach((content, index) => {
      const item = element('li', index + 1 === line ? 'marked' : '', content);
      list.append(item);
    });
    return list;
  }

  function showDetails(entry, check) {
    const facts = element('dl');
    const add = (key, value) => facts.append(element('dt', '', i18n.text(key)), element('dd', '', value));
    add('detailsSays', verdictWords(entry, check));
    add('detailsExpected', expectedText(check));
    if (check.actual) {
      add('detailsActual', stateText(check.actual));
    }
    if (check.clock !== null) {
      add('detailsClock', String(check.clock));
    }
    const heading = element('h3', '', i18n.text('detailsHeading', entry.file));
    heading.id = 'class-details-heading';
    const where = element('p', '', `“${check.title}” — ${i18n.text('detailsWritten', check.written, check.line)}`);
    const close = element('button', '', i18n.text('detailsClose'));
    close.type = 'button';
    close.addEventListener('click', () => {
      view.details.hidden = true;
      view.table.querySelector('.cell[tabindex="0"]')?.focus();
    });
    const ownLine = check.written === entry.file ? check.line : 0;
    const edit = element('button', '', i18n.text('detailsEdit'));
    edit.type = 'button';
    edit.id = 'class-details-edit';
    edit.disabled = files.get(entry.file) === null;
    edit.addEventListener('click', () => listeners.open.forEach((listener) =>
      listener({ name: entry.file, bytes: files.get(entry.file), line: ownLine })));
    view.details.replaceChildren(heading, where, facts, sourceLines(entry, ownLine), edit, close);
    if (!entry.problem && check.clock !== null) {
      close.before(panelButton(entry, check, ownLine));
    }
    view.details.dataset.file = entry.file;
    view.details.dataset.verdict = verdictOf(entry, check);
    view.details.hidden = false;
    view.details.querySelector('.marked')?.scrollIntoView({ block: 'center' });
    close.focus();
  }

  // The machine of the file at the clock that decided the check, with the
  // check's switches, beside the file read-only in the editor.
  function panelButton(entry, check, line) {
    const button = element('button', '', i18n.text('detailsPanel', check.clock));
    button.type = 'button';
    button.id = 'class-details-panel';
    button.addEventListener('click', () => listeners.show.forEach((listener) => listener({
      name: entry.file, bytes: files.get(entry.file), line, title: check.title, clock: check.clock, inputs: check.inputs,
      checks: checksFile(),
    })));
    return button;
  }

  // ---- Reports ----------------------------------------------------------------

  // What the export buttons save: rezaro-run's own report of the class, its
  // files in the table's name order.
  function classReport(format, language = i18n.language) {
    return window.rezaro.checkClass(classFiles(), { checks: checksFile(), format, language }).report;
  }

  function save(format) {
    const types = { json: ['json', 'application/json'], csv: ['csv', 'text/csv'], junit: ['xml', 'application/xml'] };
    const [suffix, type] = types[format];
    const url = URL.createObjectURL(new Blob([classReport(format)], { type: `${type};charset=utf-8` }));
    const link = element('a');
    link.href = url;
    link.download = `class-report.${suffix}`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // ---- Wiring ---------------------------------------------------------------------

  view.checks.addEventListener('change', () => {
    const [file] = view.checks.files;
    if (file) {
      openChecks(file).finally(() => { view.checks.value = ''; });
    }
  });
  for (const input of [view.open, view.folder]) {
    input.addEventListener('change', () => {
      addFiles([...input.files]).finally(() => { input.value = ''; });
    });
  }
  view.clear.addEventListener('click', () => {
    files.clear();
    checks = null;
    judged = null;
    view.checksName.textContent = i18n.text('classNoChecks');
    view.details.hidden = true;
    draw();
  });
  // A drop here is for the class, never for the editor.
  view.section.addEventListener('dragover', (event) => event.preventDefault());
  view.section.addEventListener('drop', (event) => {
    event.preventDefault();
    event.stopPropagation();
    addDropped(event.dataTransfer);
  });
  view.sort.addEventListener('change', () => {
    order = view.sort.value;
    draw();
  });
  view.table.addEventListener('keydown', moveInTable);
  view.table.addEventListener('click', (event) => {
    const clicked = event.target.closest('.cell');
    if (clicked) {
      const entry = judged.files.find((file) => file.file === clicked.closest('tr').dataset.file);
      showDetails(entry, entry.checks[Number(clicked.dataset.check)]);
    }
  });
  view.table.addEventListener('focusin', (event) => {
    const focused = event.target.closest('.cell');
    if (focused) {
      view.table.querySelectorAll('.cell[tabindex="0"]').forEach((other) => { other.tabIndex = -1; });
      focused.tabIndex = 0;
    }
  });
  for (const format of ['json', 'csv', 'junit']) {
    byId(`class-export-${format}`).addEventListener('click', () => save(format));
  }
  byId('class-print').addEventListener('click', () => window.print());
  i18n.onChange(() => {
    if (checks === null) {
      view.checksName.textContent = i18n.text('classNoChecks');
    }
    if (judged !== null) {
      judge();
    } else {
      draw();
    }
  });

  Object.assign(window.rezaroPage, {
    classReport,
  });

  // onOpen(({ name, bytes, line }) => ...): the user asked to open a
  // learner's file in the editor, at the check's line (0: none of its own).
  // onShow(({ name, bytes, line, title, clock, inputs, checks }) => ...): to
  // see it read-only with the front panel at `clock`, where the check
  // `title` was decided, the switches as `inputs` ({ from, in }) set them,
  // and the class's checks file `checks` (or null) beside it.
  return {
    draw,
    onOpen: (listener) => listeners.open.push(listener),
    onShow: (listener) => listeners.show.push(listener),
  };
})();
