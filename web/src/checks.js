// The checks written beside the program (`; check "title": after 1 out=0001`),
// judged after every assembly as rezaro-run --check judges them: a mark on
// each check's line, and a list under the editor whose items lead to their
// lines. A source that does not assemble fails each of its checks.
import { documents } from './documents.js';
import { editor } from './editor.js';
import { i18n } from './i18n.js';
import { results } from './results.js';
export const checks = (() => {
  const byId = (id) => document.getElementById(id);
  const view = {
    section: byId('checks-section'),
    list: byId('checks'),
    summary: byId('checks-summary'),
    help: byId('help'),
  };

  // The page's own words; those of rezaro-run --check's report come from the
  // core (see reportText).
  i18n.register({
    ja: {
      check: 'チェック',
      checksHeading: 'チェック結果',
      checkHelp: 'チェックの書き方',
      checkWhere: (line) => `${line} 行目`,
      checkColumn: (line, column) => `${line} 行目 ${column} 桁`,
      checkSummary: (count, passed) => `${count} チェック: 合格 ${passed}、不合格 ${count - passed}`,
      malformedSummary: (count) => `、誤ったチェック行 ${count}`,
    },
    en: {
      check: 'Check',
      checksHeading: 'Checks',
      checkHelp: 'How to write checks',
      checkWhere: (line) => `line ${line}`,
      checkColumn: (line, column) => `line ${line}, column ${column}`,
      checkSummary: (count, passed) => `${count} checks: ${passed} passed, ${count - passed} failed`,
      malformedSummary: (count) => `, malformed check lines: ${count}`,
    },
  });

  const { texts, formatText } = window.rezaro;
  // A text of rezaro-run --check in the page's language, filled with `values`.
  const reportText = (name, ...values) => formatText(texts.checks[name], ...values)[i18n.language];
  // The first word of a report line: pass or fail.
  const verdict = (name) => reportText(name).split(' ')[0];
  // "no checks", behind the file's name in the report.
  const noChecks = () => reportText('noChecks', '').split(': ')[1];

  let judged = { checks: [], errors: [] };

  function errorCount(result) {
    return result.slots.filter((slot) => slot.error).length + (result.extraStatement ? 1 : 0);
  }

  // The program to judge, or the number of errors that keep the source from
  // assembling. A run refused for its file name alone is assembled again
  // under a name that derives an image's.
  function programOf(source, result) {
    const errors = errorCount(result);
    if (errors > 0) {
      return { errors };
    }
    const run = result.image === null ? window.rezaro.assemble(source.bytes, 'prog.asm') : result;
    return { program: { codes: run.slots.map((slot) => slot.code), settings: run.settings } };
  }

  // Each check of `source` (a document: bytes, encoding) judged on the
  // program of `result`, a run of `window.rezaro.assemble` on its bytes.
  function judge(source, result) {
    const { program = null, errors = 0 } = programOf(source, result);
    const found = window.rezaro.runChecks(source.bytes, program);
    const titleOf = (check) => (source.encoding === 'utf-8'
      ? check.title : window.rezaro.decodeShiftJis(check.titleBytes));
    return {
      checks: found.checks.map((check) => ({ ...check, title: titleOf(check), errors })),
      errors: found.errors,
    };
  }

  // A check's line in the words of rezaro-run's report: pass or fail, the
  // title, and where it was met or what came instead of what was expected.
  function describeCheck({ title, expectation, result, errors }) {
    if (result === null) {
      return `${verdict('checkFailed')} "${title}": ${reportText('notAssembled', errors)}`;
    }
    if (!result.passed) {
      return `${verdict('checkFailed')} "${title}": ${result[i18n.language]}`;
    }
    const met = expectation === 'neverHalts'
      ? reportText('metByRepeat', result.period, result.clock) : reportText('metAtClock', result.clock);
    return `${verdict('checkPassed')} "${title}" ${met}`;
  }

  function item(className, line, where, text) {
    const entry = document.createElement('li');
    entry.className = className;
    entry.dataset.line = String(line);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = where;
    button.addEventListener('click', () => editor.revealLine(line));
    const what = document.createElement('span');
    what.textContent = text;
    entry.append(button, what);
    return entry;
  }

  function draw() {
    const marks = new Map();
    const entries = [];
    for (const check of judged.checks) {
      const passed = check.result !== null && check.result.passed;
      const text = describeCheck(check);
      marks.set(check.line, { className: passed ? 'check-pass' : 'check-fail', title: text });
      entries.push([check.line, item(passed ? 'pass' : 'fail', check.line, i18n.text('checkWhere', check.line), text)]);
    }
    for (const error of judged.errors) {
      const text = error[i18n.language];
      marks.set(error.line, { className: 'check-malformed', title: text });
      entries.push([error.line, item('error', error.line, i18n.text('checkColumn', error.line, error.column), text)]);
    }
    entries.sort(([one], [other]) => one - other);
    view.list.replaceChildren(...entries.map(([, entry]) => entry));
    editor.setDecorations('checks', marks);
    const passed = judged.checks.filter((check) => check.result !== null && check.result.passed).length;
    const malformed = judged.errors.length;
    view.summary.textContent = entries.length === 0 ? noChecks()
      : i18n.text('checkSummary', judged.checks.length, passed) +
        (malformed > 0 ? i18n.text('malformedSummary', malformed) : '');
  }

  // Shows the checks of `source` judged on `result`; called after every assembly.
  function show(source, result) {
    judged = judge(source, result);
    draw();
  }

  // "Check": the results come into view; a source without checks opens the help.
  byId('check').addEventListener('click', () => {
    show(documents.current, results.last);
    if (judged.checks.length === 0 && judged.errors.length === 0) {
      view.help.open = true;
    }
    view.section.scrollIntoView({ block: 'nearest' });
  });
  i18n.onChange(draw);

  return { show, programOf, describeCheck };
})();
