// Texts in Japanese and English. Each part of the page registers its own
// texts in both languages; elements name theirs with data-i18n (the text),
// data-i18n-label (aria-label) or data-i18n-title (title) and follow the
// chosen language. A text may be a function of its arguments.
export const i18n = (() => {
  const StorageKey = 'rezaro.language';
  const texts = { ja: {}, en: {} };
  const listeners = [];
  let language = 'ja';

  function register({ ja, en }) {
    Object.assign(texts.ja, ja);
    Object.assign(texts.en, en);
  }

  function text(key, ...args) {
    const value = texts[language][key];
    return typeof value === 'function' ? value(...args) : value;
  }

  function applyTo(root) {
    for (const element of root.querySelectorAll('[data-i18n]')) {
      element.textContent = text(element.dataset.i18n);
    }
    for (const element of root.querySelectorAll('[data-i18n-label]')) {
      element.setAttribute('aria-label', text(element.dataset.i18nLabel));
    }
    for (const element of root.querySelectorAll('[data-i18n-title]')) {
      element.title = text(element.dataset.i18nTitle);
    }
  }

  function setLanguage(next) {
    language = next === 'en' ? 'en' : 'ja';
    document.documentElement.lang = language;
    applyTo(document);
    listeners.forEach((listener) => listener(language));
  }

  // The choice is kept for the next visit when storage allows it.
  function choose(next) {
    setLanguage(next);
    try {
      localStorage.setItem(StorageKey, language);
    } catch {
      // Not kept, then.
    }
  }

  function stored() {
    try {
      return localStorage.getItem(StorageKey) === 'en' ? 'en' : 'ja';
    } catch {
      return 'ja';
    }
  }

  return {
    register,
    text,
    setLanguage,
    choose,
    stored,
    onChange: (listener) => listeners.push(listener),
    get language() { return language; },
  };
})();
