// The core: the assembler's WebAssembly module, which the page carries
// deflated, inflated and handed to the API's script (run before this one),
// so that window.rezaro exists before any other part of the page starts.
import { inflateSync } from 'fflate';
import deflated from 'rezaro:wasm';
import { documents } from './documents.js';

window.rezaro = window.loadRezaro(inflateSync(documents.fromBase64(deflated)));
