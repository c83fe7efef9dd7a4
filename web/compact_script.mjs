// Drops the comments and the indentation of the page's script, which the page
// carries inline and which would otherwise be a third of its size. Tokens are
// kept exactly as written; the space between two tokens becomes one line feed
// when it held one (so that automatic semicolons stay where they were) and
// one blank otherwise. The result is parsed again and must give the same
// syntax tree, so a fault in this step fails the build instead of the page.
import { createRequire } from 'node:module';

// Debian installs acorn, Emscripten's JavaScript parser, where NODE_PATH finds it.
const acorn = createRequire(import.meta.url)('acorn');
const options = { ecmaVersion: 'latest', sourceType: 'script' };

// The syntax tree without positions, as a string to compare.
function shape(text) {
  return JSON.stringify(acorn.parse(text, options), (key, value) => {
    if (key === 'start' || key === 'end' || key === 'raw') {
      return undefined;
    }
    return typeof value === 'bigint' ? `${value}n` : value;
  });
}

function gapBetween(text, from, to) {
  if (from === 0 || to === text.length) {
    return '';
  }
  return /[\n\r\u2028\u2029]/.test(text.slice(from, to)) ? '\n' : ' ';
}

export function compactScript(text) {
  const parts = [];
  let end = 0;
  for (const token of acorn.tokenizer(text, options)) {
    if (token.start > end) {
      parts.push(gapBetween(text, end, token.start));
    }
    parts.push(text.slice(token.start, token.end));
    end = token.end;
  }
  const compact = parts.join('');
  if (shape(compact) !== shape(text)) {
    throw new Error('compacting the script changed what it does');
  }
  return compact;
}

