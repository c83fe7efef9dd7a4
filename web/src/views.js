// The page's jobs as views behind tabs: writing and running a program, and
// checking a class. Arrow keys, Home and End move between the tabs (the ARIA
// tabs pattern); Alt+1 and Alt+2 choose a view from anywhere.
export const views = (() => {
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  const listeners = [];

  function choose(tab, focus = false) {
    for (const other of tabs) {
      const chosen = other === tab;
      other.setAttribute('aria-selected', String(chosen));
      other.tabIndex = chosen ? 0 : -1;
      document.getElementById(other.getAttribute('aria-controls')).hidden = !chosen;
    }
    document.body.dataset.view = tab.id.replace(/^tab-/, '');
    if (focus) {
      tab.focus();
    }
    listeners.forEach((listener) => listener(document.body.dataset.view));
  }

  tabs.forEach((tab, index) => {
    tab.addEventListener('click', () => choose(tab));
    tab.addEventListener('keydown', (event) => {
      const next = { ArrowRight: index + 1, ArrowLeft: index - 1, Home: 0, End: tabs.length - 1 }[event.key];
      if (next !== undefined) {
        event.preventDefault();
        choose(tabs[(next + tabs.length) % tabs.length], true);
      }
    });
  });
  document.addEventListener('keydown', (event) => {
    const number = Number(event.key);
    if (event.altKey && !event.ctrlKey && !event.metaKey && number >= 1 && number <= tabs.length) {
      event.preventDefault();
      choose(tabs[number - 1], true);
    }
  });
  choose(tabs[0]);

  return {
    // 'write' or 'class'
    show: (name) => choose(document.getElementById(`tab-${name}`)),
    onChange: (listener) => listeners.push(listener),
    get current() { return document.body.dataset.view; },
  };
})();
