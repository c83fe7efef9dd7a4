// Builds the web files from the Emscripten module:
//   rezaro.cjs  - the JavaScript API for Node (require it, call assemble)
//   rezaro.html - the page, with the same API, the examples, the script and
//                 the style inlined; its Content-Security-Policy allows just
//                 these inline blocks, by their hashes.
// The page's parts are ES modules (src/page.js imports the rest), bundled and
// minified by esbuild from web/node_modules (npm ci in web/).
// Usage: node build_page.mjs MODULE_JS OUTPUT_DIR EXAMPLE.asm...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, transform } from 'esbuild';

const [moduleFile, outputDir, ...exampleFiles] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const read = (name) => readFileSync(join(here, 'src', name), 'utf8');

// The C functions that the module exports and those that api.js calls must
// be the same: one renamed or dropped on either side fails the build here,
// not in a page at run time.
const moduleText = readFileSync(moduleFile, 'utf8');
const exported = new Set(moduleText.match(/\b_rezaro_\w+/g));
const called = new Set(read('api.js').match(/\bmodule\._rezaro_\w+/g).map((call) => call.slice('module.'.length)));
const unknown = [...called].filter((name) => !exported.has(name));
const unused = [...exported].filter((name) => !called.has(name));
if (unknown.length > 0 || unused.length > 0) {
  throw new Error(`api.js and the bindings disagree: called but not exported: ${unknown.join(' ') || 'none'}; `
    + `exported but not called: ${unused.join(' ') || 'none'}`);
}

// The module and the API in one function, exported the CommonJS way in Node
// and returned to the page's script in the browser.
const bundle = `function loadRezaro() {
${moduleText}
${read('api.js')}
return makeRezaro(createRezaroModule);
}
if (typeof module === 'object' && module.exports) {
  module.exports = loadRezaro();
}
`;
writeFileSync(join(outputDir, 'rezaro.cjs'), bundle);

const examples = exampleFiles.sort().map((file) => ({
  name: basename(file),
  bytes: readFileSync(file).toString('base64'),
}));
// The examples reach the page as the module `rezaro:examples`.
const examplesModule = {
  name: 'examples',
  setup(plugin) {
    plugin.onResolve({ filter: /^rezaro:examples$/ }, (args) => ({ path: args.path, namespace: 'examples' }));
    plugin.onLoad({ filter: /.*/, namespace: 'examples' }, () => ({ contents: JSON.stringify(examples), loader: 'json' }));
  },
};
// The editor adds its own style element as it draws; the policy lets in the
// style elements that carry this build's nonce, a digest of the page's parts
// (so that the same sources give the same page).
const styleNonce = createHash('sha256').update(read('page.css')).update(read('editor.js')).digest('base64');
const pageScript = (await build({
  entryPoints: [join(here, 'src', 'page.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: 'es2020',
  legalComments: 'none',
  plugins: [examplesModule],
  define: { REZARO_STYLE_NONCE: JSON.stringify(styleNonce) },
  write: false,
})).outputFiles[0].text;
// The API is a classic script (the Node build requires it): minified on its
// own and run first, so that window.rezaro exists when the page's modules start.
const api = (await transform(`${bundle}\nwindow.rezaro = loadRezaro();`, { minify: true, legalComments: 'none' })).code;
const script = `${api}${pageScript}`;
const style = read('page.css');
for (const [what, text, closing] of [['script', script, '</script'], ['style', style, '</style']]) {
  if (text.toLowerCase().includes(closing) || text.includes('<!--')) {
    throw new Error(`the inline ${what} would end early`);
  }
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const page = read('page.html')
  .replace('%SCRIPT_HASH%', () => hash(script))
  .replace('%STYLE_HASH%', () => hash(style))
  .replace('%STYLE_NONCE%', () => styleNonce)
  .replace('/*%STYLE%*/', () => style)
  .replace('/*%SCRIPT%*/', () => script);
writeFileSync(join(outputDir, 'rezaro.html'), page);
