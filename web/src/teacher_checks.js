// A teacher's checks beside a learner's program: a checks file opened here
// applies to the current document as rezaro-run --checks applies it, listed
// apart from the source's own checks, read-only, and kept with the document.
import { checks } from './checks.js';
import { documents } from './documents.js';
import { i18n } from './i18n.js';

export const teacherChecks = (() => {
  const byId = (id) => document.getElementById(id);
  const view = {
    open: byId('teacher-checks-open'),
    name: byId('teacher-checks-name'),
    remove: byId('teacher-checks-remove'),
    list: byId('teacher-checks'),
  };

  i18n.register({
    ja: {
      teacherHeading: '先生のチェック (読み取り専用)',
      teacherOpen: 'チェックファイルを開く…',
      teacherRemove: '外す',
      teacherNone: 'チェックファイルはありません',
      teacherWhere: (name, line) => `${name} の ${line} 行目`,
    },
    en: {
      teacherHeading: 'A teacher’s checks (read-only)',
      teacherOpen: 'Open a checks file…',
      teacherRemove: 'Remove',
      teacherNone: 'no checks file',
      teacherWhere: (name, line) => `${name}, line ${line}`,
    },
  });

  let last = null;  // the latest run shown

  function item(className, where, text) {
    const entry = document.createElement('li');
    entry.className = className;
    const place = document.createElement('span');
    place.className = 'where';
    place.textContent = where;
    const what = document.createElement('span');
    what.textContent = text;
    entry.append(place, ' ', what);
    return entry;
  }

  // The checks file's checks judged on the program of `result`, a run of the
  // document's bytes; its malformed lines, which judge nothing, said as such.
  function show(source, result) {
    last = { source, result };
    const file = source.teacherChecks;
    view.name.textContent = file ? file.name : i18n.text('teacherNone');
    view.remove.hidden = !file;
    if (!file) {
      view.list.replaceChildren();
      return;
    }
    const { program = null, errors = 0 } = checks.programOf(source, result);
    const found = window.rezaro.runChecks(file.bytes, program, { checksFile: true });
    const entries = found.errors.length > 0
      ? found.errors.map((error) => item('error', i18n.text('teacherWhere', file.name, error.line), error[i18n.language]))
      : found.checks.map((check) => item(check.result !== null && check.result.passed ? 'pass' : 'fail',
        i18n.text('teacherWhere', file.name, check.line), checks.describeCheck({ ...check, errors })));
    view.list.replaceChildren(...entries);
  }

  function keep(file) {
    documents.current.teacherChecks = file;
    documents.save();
    show(documents.current, last.result);
  }

  view.open.addEventListener('change', async () => {
    const [file] = view.open.files;
    if (file) {
      keep({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    view.open.value = '';
  });
  view.remove.addEventListener('click', () => keep(null));
  i18n.onChange(() => last && show(last.source, last.result));

  return { show };
})();
