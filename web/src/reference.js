// The instruction-set reference: the sixteen opcodes as the core's guide
// explains them, in a dialog that the toolbar's button, F1 and the editor's
// hover open, in the page's language.
import { i18n } from './i18n.js';

export const reference = (() => {
  const dialog = document.getElementById('instruction-reference');
  const list = document.getElementById('reference-list');

  i18n.register({
    ja: {
      reference: '命令表 (F1)',
      referenceTitle: '命令表',
      referenceClose: '閉じる',
      referenceNoStatement: '(文なし)',
      referenceExample: '例',
    },
    en: {
      reference: 'Instructions (F1)',
      referenceTitle: 'Instruction set',
      referenceClose: 'Close',
      referenceNoStatement: '(no statement)',
      referenceExample: 'Example',
    },
  });

  function entryElement({ opcode, encoding, form, example, ja, en }) {
    const item = document.createElement('li');
    item.dataset.opcode = String(opcode);
    item.tabIndex = -1;
    const heading = document.createElement('h3');
    heading.textContent = `${encoding}  ${form || i18n.text('referenceNoStatement')}`;
    const meaning = document.createElement('p');
    meaning.textContent = i18n.language === 'ja' ? ja : en;
    item.append(heading, meaning);
    if (example) {
      const sample = document.createElement('p');
      sample.textContent = `${i18n.text('referenceExample')}: ${example}`;
      item.append(sample);
    }
    return item;
  }

  function fill() {
    list.replaceChildren(...window.rezaro.instructionGuide.map(entryElement));
  }

  // Opens the reference at `opcode`'s entry, or at its top.
  function open(opcode = 0) {
    fill();
    if (!dialog.open) {
      dialog.showModal();
    }
    const entry = list.querySelector(`[data-opcode="${opcode}"]`);
    entry.scrollIntoView({ block: 'nearest' });
    entry.focus();
  }

  document.getElementById('reference-open').addEventListener('click', () => open());
  document.getElementById('reference-close').addEventListener('click', () => dialog.close());
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F1') {
      event.preventDefault();
      open();
    }
  });
  i18n.onChange(() => {
    if (dialog.open) {
      fill();
    }
  });

  return { open };
})();
