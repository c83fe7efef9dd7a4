// Builds the web files from the Emscripten module:
//   rezaro.cjs  - the JavaScript API for Node (require it, call assemble)
//   rezaro.html - the page, with the same API, the examples, the script and
//                 the style inlined; its Content-Security-Policy allows just
//                 these inline blocks, by their hashes.
// The page's parts are ES modules (src/page.js imports the rest), bundled and
// minified by esbuild from web/node_modules (npm ci in web/).
// Usage: node build_page.mjs MODULE_JS OUTPUT_DIR EXAMPLE.asm...
import { createHash } from 'node:crypto';
import { deflateRawSync } from 'node:zlib';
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

// The module and the API in one function, given the WebAssembly module's
// bytes: exported the CommonJS way for Node, and handed to the page's script
// in the browser.
const wasm = readFileSync(moduleFile.replace(/\.js$/, '.wasm'));
const bundle = `function loadRezaro(wasmBinary) {
${moduleText}
${read('api.js')}
return makeRezaro(createRezaroModule, wasmBinary);
}
`;
writeFileSync(join(outputDir, 'rezaro.cjs'),
  `${bundle}module.exports = loadRezaro(Buffer.from('${wasm.toString('base64')}', 'base64'));\n`);

const examples = exampleFiles.sort().map((file) => ({
  name: basename(file),
  bytes: readFileSync(file).toString('base64'),
}));
// The examples reach the page as the module `rezaro:examples`, and the
// WebAssembly module, deflated (to less than half its size) and in base64,
// as `rezaro:wasm`.
const builtModules = {
  name: 'built',
  setup(plugin) {
    const contents = {
      examples: JSON.stringify(examples),
      wasm: JSON.stringify(deflateRawSync(wasm, { level: 9 }).toString('base64')),
    };
    plugin.onResolve({ filter: /^rezaro:(examples|wasm)$/ }, (args) => ({ path: args.path.slice('rezaro:'.length), namespace: 'built' }));
    plugin.onLoad({ filter: /.*/, namespace: 'built' }, (args) => ({ contents: contents[args.path], loader: 'json' }));
  },
};
// @codemirror/commands makes a word segmenter (Intl.Segmenter) as its module
// starts, for moving by subwords through Chinese and Japanese text; making
// one loads the browser's word-break data (25 to 30 ms of the page's start).
// The bundle makes it on its first use instead. The line is found word for
// word, or the build fails, so that a new version of the package cannot
// quietly slow the start down again.
const eagerSegmenter = 'const segmenter = typeof Intl != "undefined" && Intl.Segmenter ?\n'
  + '    /*@__PURE__*/new (Intl.Segmenter)(undefined, { granularity: "word" }) : null;';
const lazySegmenter = 'let wordSegmenter = null;\n'
  + 'const segmenter = typeof Intl != "undefined" && Intl.Segmenter ? { segment: (text) =>\n'
  + '    (wordSegmenter ??= new Intl.Segmenter(undefined, { granularity: "word" })).segment(text) } : null;';
const lateSegmenter = {
  name: 'late-segmenter',
  setup(plugin) {
    plugin.onLoad({ filter: /[\\/]@codemirror[\\/]commands[\\/]dist[\\/]index\.js$/ }, (args) => {
      const text = readFileSync(args.path, 'utf8');
      if (!text.includes(eagerSegmenter)) {
        throw new Error(`${args.path} no longer makes its word segmenter as this build expects`);
      }
      return { contents: text.replace(eagerSegmenter, lazySegmenter), loader: 'js' };
    });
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
  plugins: [builtModules, lateSegmenter],
  define: { REZARO_STYLE_NONCE: JSON.stringify(styleNonce) },
  write: false,
})).outputFiles[0].text;
// The API is a classic script (the Node build requires it): minified on its
// own and run first; the page's first module (core.js) calls it.
const api = (await transform(`${bundle}\nwindow.loadRezaro = loadRezaro;`, { minify: true, legalComments: 'none' })).code;
const script = `${api}${pageScript}`;
// Every character beyond ASCII in the page's markup and style is written as
// a reference (&#x..; in the markup, \.. in the style; the script is ASCII
// already): the browser then decodes the file as 8-bit text, in under 2 ms a
// chunk where it took over 20, and the first listing comes about 20 ms sooner.
const asciiMarkup = (text) => text.replace(/[^\0-\x7f]/gu, (c) => `&#x${c.codePointAt(0).toString(16)};`);
const asciiStyle = (text) => text.replace(/[^\0-\x7f]/gu, (c) => `\\${c.codePointAt(0).toString(16)} `);
const style = asciiStyle(read('page.css'));
for (const [what, text, closing] of [['script', script, '</script'], ['style', style, '</style']]) {
  if (text.toLowerCase().includes(closing) || text.includes('<!--')) {
    throw new Error(`the inline ${what} would end early`);
  }
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const page = asciiMarkup(read('page.html'))
  .replace('%SCRIPT_HASH%', () => hash(script))
  .replace('%STYLE_HASH%', () => hash(style))
  .replace('%STYLE_NONCE%', () => styleNonce)
  .replace('/*%STYLE%*/', () => style)
  .replace('/*%SCRIPT%*/', () => script);
if (/[^\0-\x7f]/u.test(page)) {
  throw new Error('the page holds a character beyond ASCII');
}
writeFileSync(join(outputDir, 'rezaro.html'), page);
