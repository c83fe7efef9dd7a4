// The JavaScript API of the web build: the C++ core's embedding API with
// JavaScript types, plus the Shift_JIS conversions the page needs. Every byte
// of a result, and every state of the machine, comes from the core; nothing
// here knows an assembler rule or what a clock does.
//
// makeRezaro(createRezaroModule, wasmBinary) is called once the Emscripten
// module factory is defined (see build_page.mjs), with the WebAssembly
// module's bytes, and returns the API object.

// eslint-disable-next-line no-unused-vars
function makeRezaro(createRezaroModule, wasmBinary) {
  'use strict';

  const decoder = new TextDecoder('shift_jis');
  const utf8 = new TextDecoder('utf-8');

  // The WebAssembly is compiled synchronously, so the module object is ready
  // as soon as the factory returns.
  const module = { wasmBinary };
  createRezaroModule(module);

  const readString = (text) =>
    utf8.decode(module.HEAPU8.slice(module._rezaro_string_data(text),
      module._rezaro_string_data(text) + module._rezaro_string_size(text)));

  // Everything named or worded is the core's, read once: the names of each
  // enum's values by their numbers, the version, the slot count, and every
  // text of rezaro and of rezaro-run --check in both languages.
  const deepFreeze = (value) => {
    Object.values(value).filter((part) => typeof part === 'object').forEach(deepFreeze);
    return Object.freeze(value);
  };
  const tables = deepFreeze(JSON.parse(readString(module._rezaro_tables())));
  const { enums, slotCount: SlotCount } = tables;
  const TraceFormats = enums.traceFormat;
  const texts = Object.freeze({ assembler: tables.assemblerTexts, checks: tables.checkTexts });

  // Unicode code point -> Shift_JIS bytes (a number: one byte, or lead * 256 +
  // trail), built by inverting the decoder.
  let encodingTable = null;

  function pairCodes(lead) {
    const codes = [];
    for (let trail = 0x40; trail <= 0xfc; ++trail) {
      if (trail !== 0x7f) {
        codes.push(lead * 256 + trail);
      }
    }
    return codes;
  }

  // Every code that may stand for a character, in byte order. The rows
  // 0xED..0xEF repeat characters of 0xFA..0xFC; a Japanese system writes the
  // latter, so they are left out.
  function candidateCodes() {
    const codes = [];
    for (let byte = 0; byte <= 0xdf; ++byte) {
      if (byte <= 0x80 || byte >= 0xa1) {
        codes.push(byte);
      }
    }
    for (let lead = 0x81; lead <= 0xfc; ++lead) {
      if ((lead <= 0x9f || lead >= 0xe0) && (lead < 0xed || lead > 0xef)) {
        codes.push(...pairCodes(lead));
      }
    }
    return codes;
  }

  // One decode of all candidates, each followed by a line feed: a code that
  // decodes to exactly one character maps to it; the first code wins.
  function buildEncodingTable() {
    const codes = candidateCodes().filter((code) => code !== 0x0a);
    const bytes = [];
    for (const code of codes) {
      if (code > 0xff) {
        bytes.push(code >> 8);
      }
      bytes.push(code & 0xff, 0x0a);
    }
    const texts = decoder.decode(new Uint8Array(bytes)).split('\n');
    const table = new Map([[0x0a, 0x0a], [0xa5, 0x5c], [0x203e, 0x7e]]);
    codes.forEach((code, index) => {
      const text = texts[index];
      if (text.length === 1 && text !== '\ufffd' && !table.has(text.codePointAt(0))) {
        table.set(text.codePointAt(0), code);
      }
    });
    return table;
  }

  // The Shift_JIS bytes of `text` as a Japanese system saves it: each line
  // feed as CR LF when `crlf`, and '?' for a character Shift_JIS lacks.
  // `unencodable` lists the UTF-16 offsets of those characters.
  function encodeShiftJis(text, crlf = true) {
    if (/^[\x00-\x7f]*$/.test(text)) {
      // ASCII is its own Shift_JIS: no need to build the table for a name or
      // a program in plain letters (the page's start assembles one).
      const ascii = crlf ? text.replace(/\n/g, '\r\n') : text;
      return { bytes: Uint8Array.from(ascii, (character) => character.charCodeAt(0)), unencodable: [] };
    }
    encodingTable = encodingTable || buildEncodingTable();
    const bytes = new Uint8Array(text.length * 2 + 1);
    const unencodable = [];
    let size = 0;
    let offset = 0;
    for (const character of text) {
      const point = character.codePointAt(0);
      const code = encodingTable.get(point);
      if (point === 0x0a && crlf) {
        bytes[size++] = 0x0d;
      }
      if (code === undefined) {
        unencodable.push(offset);
        bytes[size++] = 0x3f;
      } else if (code > 0xff) {
        bytes[size++] = code >> 8;
        bytes[size++] = code & 0xff;
      } else {
        bytes[size++] = code;
      }
      offset += character.length;
    }
    return { bytes: bytes.slice(0, size), unencodable };
  }

  function decodeShiftJis(bytes) {
    return decoder.decode(bytes);
  }

  function asBytes(value, what, caller = 'assemble') {
    if (value instanceof Uint8Array) {
      return value;
    }
    if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) {
      return new Uint8Array(value.buffer || value, value.byteOffset || 0, value.byteLength);
    }
    if (typeof value === 'string') {
      return encodeShiftJis(value, false).bytes;
    }
    throw new TypeError(`rezaro.${caller}: ${what} must be a Uint8Array or a string`);
  }

  // Copies `bytes` into the module's memory; the caller frees the pointer.
  function copyIn(bytes) {
    const pointer = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  function copyOut(pointer, size) {
    return module.HEAPU8.slice(pointer, pointer + size);
  }

  function readText(pointer, size) {
    return utf8.decode(copyOut(pointer, size));
  }

  // A text of `texts` with its "%s" and "%d" filled by `values` in order, in
  // each language, without the line feeds and blanks that lay it out on the
  // console. A value is the same in both languages, or { ja, en }. In English
  // a count of 1 takes its noun in the singular: "1 error", "1 check".
  function formatText({ ja, en }, ...values) {
    const fill = (template, language) => {
      let index = 0;
      return template.replace(/%[0-9]*[sdx]( [a-z]+?s\b)?/g, (placeholder, noun) => {
        const value = values[index++];
        const given = typeof value === 'object' ? value[language] : String(value);
        const singular = noun !== undefined && language === 'en' && value === 1;
        return given + (noun === undefined ? '' : singular ? noun.slice(0, -1) : noun);
      }).trim();
    };
    return { ja: fill(ja, 'ja'), en: fill(en, 'en') };
  }

  // Each diagnostic's kind and texts come from the core's catalogue, once.
  const warnings = module._rezaro_diagnostic_warnings();
  const diagnostics = enums.diagnostic.map((id, number) => Object.freeze({
    id,
    kind: (warnings >> number & 1) !== 0 ? 'warning' : 'error',
    ...texts.assembler[id],
  }));

  // A diagnostic as drawn: its catalogue entry and where its subject stands,
  // { line, begin, end }: bytes [begin, end) of the line as the assembler
  // reads it (every CR dropped, a Shift_JIS character two bytes), from 0.
  // Slot 16 is the statement behind slot 15.
  function drawn(result, number, slot, index) {
    const [line, begin, end] = [0, 1, 2].map((field) => module._rezaro_diagnostic_subject(result, slot, index, field));
    return Object.freeze({ ...diagnostics[number], line, begin, end });
  }

  function readSlot(result, slot) {
    const found = [];
    const count = module._rezaro_slot_diagnostic_count(result, slot);
    for (let index = 0; index < count; ++index) {
      found.push(drawn(result, module._rezaro_slot_diagnostic(result, slot, index), slot, index));
    }
    return {
      code: module._rezaro_slot_code(result, slot),
      line: module._rezaro_slot_line(result, slot),
      statement: readText(module._rezaro_slot_statement_data(result, slot),
        module._rezaro_slot_statement_size(result, slot)),
      error: found.some((diagnostic) => diagnostic.kind === 'error'),
      warning: found.some((diagnostic) => diagnostic.kind === 'warning'),
      diagnostics: found,
    };
  }

  function readSlots(result) {
    const slots = [];
    for (let slot = 0; slot < SlotCount; ++slot) {
      slots.push(readSlot(result, slot));
    }
    return slots;
  }

  function readExtraStatement(result) {
    const diagnostic = module._rezaro_extra_statement_diagnostic(result);
    return diagnostic < 0
      ? null
      : { line: module._rezaro_extra_statement_line(result), diagnostic: drawn(result, diagnostic, SlotCount, 0) };
  }

  function readResult(result) {
    const imagePointer = module._rezaro_image_data(result);
    const image = imagePointer === 0
      ? null
      : copyOut(imagePointer, module._rezaro_image_size(result));
    const imageNameBytes = image === null
      ? null
      : copyOut(module._rezaro_image_name_data(result), module._rezaro_image_name_size(result));
    const extraStatement = readExtraStatement(result);
    const failure = enums.failure[module._rezaro_failure(result)];
    const subject = module._rezaro_failure_subject(result);
    return {
      console: copyOut(module._rezaro_console_data(result), module._rezaro_console_size(result)),
      image,
      imageName: imageNameBytes === null ? null : decodeShiftJis(imageNameBytes),
      imageNameBytes,
      status: module._rezaro_status(result),
      failure,
      // Why the run failed, as the listing says it; null for 'none' and 'usage'.
      failureText: tables.failureTexts[failure] === undefined ? null
        : formatText(texts.assembler[tables.failureTexts[failure]], decodeShiftJis(copyOut(
          module._rezaro_string_data(subject), module._rezaro_string_size(subject)))),
      settings: { clock: enums.clock[module._rezaro_clock(result)], beep: module._rezaro_beep(result) !== 0 },
      slots: readSlots(result),
      extraStatement,
      // The page's older name for extraStatement.line.
      extraStatementLine: extraStatement === null ? 0 : extraStatement.line,
    };
  }

  // `rezaro sourceName [imageName]` in a folder that holds only the file
  // `sourceName` with `sourceBytes`. Names given as strings reach the core as
  // their Shift_JIS bytes; a Uint8Array name is used as it is.
  function assemble(sourceBytes, sourceName, imageName) {
    const given = imageName !== undefined && imageName !== null;
    const parts = [
      asBytes(sourceBytes, 'sourceBytes'),
      asBytes(sourceName, 'sourceName'),
      given ? asBytes(imageName, 'imageName') : new Uint8Array(0),
    ];
    const pointers = parts.map(copyIn);
    try {
      const result = module._rezaro_assemble(
        pointers[0], parts[0].length, pointers[1], parts[1].length,
        pointers[2], parts[2].length, given ? 1 : 0);
      try {
        return readResult(result);
      } finally {
        module._rezaro_free(result);
      }
    } finally {
      pointers.forEach((pointer) => module._free(pointer));
    }
  }

  // --- programs: image files, disassembly and the machine

  const isInteger = (value, least, most) => Number.isInteger(value) && value >= least && value <= most;

  // The program in an image file's bytes, or what the reader expected where.
  function readImage(bytes) {
    const data = asBytes(bytes, 'bytes', 'readImage');
    const pointer = copyIn(data);
    const reading = module._rezaro_read_image(pointer, data.length);
    try {
      const program = module._rezaro_reading_program(reading);
      if (program !== 0) {
        const codes = Array.from(copyOut(module._rezaro_program_codes(program), SlotCount));
        const settings = { clock: enums.clock[module._rezaro_program_clock(program)], beep: module._rezaro_program_beep(program) !== 0 };
        return { program: { codes, settings }, error: null };
      }
      const error = module._rezaro_reading_error(reading);
      return {
        program: null,
        error: {
          problem: enums.imageProblem[module._rezaro_image_error_problem(error)],
          line: module._rezaro_image_error_line(error),
          en: readString(module._rezaro_image_error_english(error)),
          ja: readString(module._rezaro_image_error_japanese(error)),
        },
      };
    } finally {
      module._rezaro_reading_free(reading);
      module._free(pointer);
    }
  }

  // A checked, frozen copy of a program: sixteen code bytes and the settings.
  function programCopy(program, caller) {
    const { codes, settings } = program || {};
    if (!codes || codes.length !== SlotCount || !Array.from(codes).every((code) => isInteger(code, 0, 255))
      || !settings || !enums.clock.includes(settings.clock) || typeof settings.beep !== 'boolean') {
      throw new TypeError(`rezaro.${caller}: a program is { codes: 16 bytes, settings: { clock, beep } }`);
    }
    return Object.freeze({ codes: Object.freeze(Array.from(codes)), settings: Object.freeze({ ...settings }) });
  }

  // Calls `use` with the program as the core takes it: its codes in the
  // module's memory, its clock's number and its beep.
  function withProgram(program, use) {
    const codes = copyIn(Uint8Array.from(program.codes));
    try {
      return use(codes, enums.clock.indexOf(program.settings.clock), program.settings.beep ? 1 : 0);
    } finally {
      module._free(codes);
    }
  }

  // A source that assembles back to the program, whether it does, and the
  // slots that no statement can fill.
  function disassemble(program) {
    return withProgram(programCopy(program, 'disassemble'), (...parts) => {
      const disassembly = module._rezaro_disassemble(...parts);
      const unwritable = module._rezaro_disassembly_unwritable(disassembly);
      const unwritableSlots = [...Array(SlotCount).keys()].filter((slot) => (unwritable >> slot & 1) !== 0);
      const source = readString(module._rezaro_disassembly_source(disassembly));
      module._rezaro_disassembly_free(disassembly);
      return { source, roundTrip: unwritable === 0, unwritableSlots };
    });
  }

  // A state as the bindings pack it: a, b, out and pc in four bits each, the
  // carry in bit 16; a clock adds the slot executed and the switches.
  const stateOf = (packed) =>
    ({ a: packed & 15, b: packed >> 4 & 15, carry: packed >> 16 & 1, out: packed >> 8 & 15, pc: packed >> 12 & 15 });

  function check(valid, caller, what) {
    if (!valid) {
      throw new RangeError(`rezaro machine.${caller}: ${what}`);
    }
  }

  // Copies numbers into the module's memory as `View` elements.
  function copyInArray(View, values) {
    const pointer = module._malloc(Math.max(values.length, 1) * View.BYTES_PER_ELEMENT);
    new View(module.HEAPU8.buffer, pointer, values.length).set(values);
    return pointer;
  }

  // The processor with `program` in it, after reset. It lives in the
  // module's memory until dispose().
  function createMachine(program) {
    const copy = programCopy(program, 'createMachine');
    const handle = withProgram(copy, (...parts) => module._rezaro_machine_new(...parts));
    let disposed = false;
    const live = () => {
      if (disposed) {
        throw new Error('rezaro machine: used after dispose()');
      }
      return handle;
    };
    // A clock as rezaro-run --format json prints it.
    const rowOf = (packed, step) => {
      const address = packed >> 17 & 15;
      return { step, address, code: copy.codes[address], ...stateOf(packed), in: packed >> 21 & 15 };
    };
    const machine = {
      program: copy,
      get state() { return stateOf(module._rezaro_machine_state(live())); },
      get clocks() { return module._rezaro_machine_clocks(live()); },
      get halted() { return module._rezaro_machine_halted(live()) !== 0; },
      reset() { module._rezaro_machine_reset(live()); },
      restore(state, clocks) {
        const fields = [state.a, state.b, state.out, state.pc];
        check(fields.every((field) => isInteger(field, 0, 15)) && isInteger(Number(state.carry), 0, 1)
          && Number.isSafeInteger(clocks) && clocks >= 0, 'restore', 'a state of four-bit fields, a carry and a clock count');
        module._rezaro_machine_restore(live(),
          state.a | state.b << 4 | state.out << 8 | state.pc << 12 | Number(state.carry) << 16, clocks);
      },
      step(switches = 0) {
        // The core refuses switches past 15 (-1) and runs no clock.
        const packed = Number.isInteger(switches) ? module._rezaro_machine_step(live(), switches) : -1;
        check(packed >= 0, 'step', 'switches from 0 to 15');
        return rowOf(packed, machine.clocks);
      },
      run(clocks, { in: switches = 0, schedule = [], stopBefore = [], record = false } = {}) {
        const changes = Array.from(schedule, (change) => [change.from, change.in]);
        const slots = Array.from(stopBefore);
        check(Number.isSafeInteger(clocks) && clocks >= 0 && isInteger(switches, 0, 15)
          && changes.every(([from, value]) => isInteger(from, 1, Number.MAX_SAFE_INTEGER) && isInteger(value, 0, 15))
          && slots.every((slot) => isInteger(slot, 0, 15)), 'run', 'clocks, switches from 0 to 15, { from, in } changes, slots');
        const first = machine.clocks + 1;
        const changeClocks = copyInArray(Float64Array, changes.map(([from]) => from));
        const changeValues = copyInArray(Uint8Array, changes.map(([, value]) => value));
        const run = module._rezaro_machine_run(live(), clocks, switches, changeClocks, changeValues,
          changes.length, slots.reduce((mask, slot) => mask | 1 << slot, 0), record ? 1 : 0);
        module._free(changeClocks);
        module._free(changeValues);
        // The core refuses a schedule out of order (null) and runs no clock.
        check(run !== 0, 'run', 'the schedule\'s clocks must increase');
        const stop = enums.runStop[module._rezaro_run_stop(run)];
        const start = module._rezaro_run_steps(run) / 4;
        const packed = module.HEAPU32.slice(start, start + module._rezaro_run_step_count(run));
        module._rezaro_run_free(run);
        return {
          stop,
          trace: Array.from(packed, (step, index) => rowOf(step, first + index)),
          final: { halted: machine.halted, steps: machine.clocks, ...machine.state },
        };
      },
      dispose() {
        if (!disposed) {
          disposed = true;
          module._rezaro_machine_free(handle);
        }
      },
    };
    return Object.freeze(machine);
  }

  // --- traces, as rezaro-run writes them

  // The trace of `program` run for `clocks` clocks with the switches as
  // machine.run takes them, as `rezaro-run --format F --steps N --in ...`
  // prints it; `edits` are states set by hand, { clock, state }, each the
  // state after its clock, in clock order. Null when the trace would pass
  // `limit` bytes.
  function writeTrace(program, { format, clocks, in: switches = 0, schedule = [], edits = [], limit = 64 << 20 }) {
    const copy = programCopy(program, 'writeTrace');
    const changes = Array.from(schedule, (change) => [change.from, change.in]);
    const states = Array.from(edits, ({ clock, state }) => [clock,
      state.a | state.b << 4 | state.out << 8 | state.pc << 12 | Number(state.carry) << 16]);
    if (!TraceFormats.includes(format) || !Number.isSafeInteger(clocks) || clocks < 0 || !isInteger(switches, 0, 15)
      || !changes.every(([from, value]) => isInteger(from, 1, Number.MAX_SAFE_INTEGER) && isInteger(value, 0, 15))
      || !states.every(([clock]) => isInteger(clock, 0, Number.MAX_SAFE_INTEGER)) || !Number.isSafeInteger(limit)) {
      throw new RangeError('rezaro.writeTrace: a format, clocks, switches from 0 to 15, { from, in } changes, { clock, state } edits');
    }
    const pointers = [
      copyInArray(Float64Array, changes.map(([from]) => from)),
      copyInArray(Uint8Array, changes.map(([, value]) => value)),
      copyInArray(Float64Array, states.map(([clock]) => clock)),
      copyInArray(Int32Array, states.map(([, state]) => state)),
    ];
    try {
      const trace = withProgram(copy, (...parts) => module._rezaro_write_trace(...parts, TraceFormats.indexOf(format),
        clocks, switches, pointers[0], pointers[1], changes.length, pointers[2], pointers[3], states.length, limit));
      if (trace === 0) {
        return null;
      }
      const text = readString(trace);
      module._rezaro_string_free(trace);
      return text;
    } finally {
      pointers.forEach((pointer) => module._free(pointer));
    }
  }

  // --- checks written beside a program

  function readCheckResult(list, index, program) {
    const result = withProgram(program, (...parts) => module._rezaro_evaluate_check(list, index, ...parts));
    if (result === 0) {
      return null;
    }
    try {
      const shortfall = enums.checkShortfall[module._rezaro_check_result_shortfall(result)];
      return {
        passed: shortfall === 'none',
        shortfall,
        clock: module._rezaro_check_result_clock(result),
        state: stateOf(module._rezaro_check_result_state(result)),
        halted: module._rezaro_check_result_halted(result) !== 0,
        lampsShown: module._rezaro_check_result_lamps_shown(result),
        period: module._rezaro_check_result_period(result),
        en: readString(module._rezaro_check_result_english(result)),
        ja: readString(module._rezaro_check_result_japanese(result)),
      };
    } finally {
      module._rezaro_check_result_free(result);
    }
  }

  function readCheckError(list, index) {
    return {
      line: module._rezaro_check_error_line(list, index),
      column: module._rezaro_check_error_column(list, index),
      problem: enums.checkProblem[module._rezaro_check_error_problem(list, index)],
      found: readString(module._rezaro_check_error_found(list, index)),
      en: readString(module._rezaro_check_error_english(list, index)),
      ja: readString(module._rezaro_check_error_japanese(list, index)),
    };
  }

  // The checks written in a source's comment lines (or, with checksFile, in
  // the lines of a checks file), each judged on `program` when one is given,
  // and the malformed check lines.
  function runChecks(bytes, program = null, { checksFile = false } = {}) {
    const data = asBytes(bytes, 'bytes', 'runChecks');
    const copy = program === null ? null : programCopy(program, 'runChecks');
    const pointer = copyIn(data);
    try {
      const list = module._rezaro_read_checks(pointer, data.length, checksFile ? 1 : 0);
      try {
        const checks = [];
        for (let index = 0; index < module._rezaro_check_count(list); ++index) {
          const clocks = module._rezaro_check_clocks(list, index);
          const title = module._rezaro_check_title(list, index);
          checks.push({
            line: module._rezaro_check_line(list, index),
            // As UTF-8, and as the bytes written, for a source in Shift_JIS.
            title: readString(title),
            titleBytes: copyOut(module._rezaro_string_data(title), module._rezaro_string_size(title)),
            expectation: enums.expectation[module._rezaro_check_expectation(list, index)],
            clocks: clocks < 0 ? null : clocks,
            // What it expects, in words.
            description: {
              en: readString(module._rezaro_check_description(list, index, 0)),
              ja: readString(module._rezaro_check_description(list, index, 1)),
            },
            result: copy === null ? null : readCheckResult(list, index, copy),
          });
        }
        const errors = [];
        for (let index = 0; index < module._rezaro_check_error_count(list); ++index) {
          errors.push(readCheckError(list, index));
        }
        return { checks, errors };
      } finally {
        module._rezaro_check_list_free(list);
      }
    } finally {
      module._free(pointer);
    }
  }

  // A class judged by rezaro-run --check itself: `files` ({ name, bytes },
  // bytes null for a file that could not be read) in the order given, with
  // the checks file `checks` ({ name, bytes }) if any. Returns { status,
  // report }: rezaro-run's exit status and what it writes, as a UTF-8 string,
  // for `--report format` ('json', 'csv' or 'junit') by a user of `language`
  // ('en' or 'ja'). Names reach the core as their UTF-8 bytes.
  const ReportFormats = ['json', 'csv', 'junit'];
  const encoder = new TextEncoder();
  function checkClass(files, { checks = null, format = 'json', language = 'en' } = {}) {
    if (!ReportFormats.includes(format)) {
      throw new RangeError(`checkClass: format is json, csv or junit, not ${format}`);
    }
    const record = module._rezaro_class_new();
    try {
      const add = ({ name, bytes }, isChecks) => {
        const nameBytes = typeof name === 'string' ? encoder.encode(name) : asBytes(name, 'name', 'checkClass');
        const data = bytes === null ? new Uint8Array(0) : asBytes(bytes, 'bytes', 'checkClass');
        const namePointer = copyIn(nameBytes);
        const pointer = copyIn(data);
        module._rezaro_class_add(record, namePointer, nameBytes.length, pointer, data.length,
          bytes === null ? 0 : 1, isChecks ? 1 : 0);
        module._free(namePointer);
        module._free(pointer);
      };
      files.forEach((file) => add(file, false));
      if (checks !== null) {
        add(checks, true);
      }
      const status = module._rezaro_class_check(record, ReportFormats.indexOf(format), language === 'ja' ? 1 : 0);
      return { status, report: readString(module._rezaro_class_report(record)) };
    } finally {
      module._rezaro_class_free(record);
    }
  }

  // The sixteen opcodes as the core explains them: { opcode, encoding
  // ('0011 iiii'), form ('MOV A, iiii'; '' for the two unassigned codes),
  // mnemonic ('MOVA'), example, takesImmediate, regular, ja, en }.
  const GuideFields = ['encoding', 'form', 'mnemonic', 'example', 'ja', 'en'];
  const instructionGuide = Object.freeze(Array.from({ length: SlotCount }, (_, opcode) => {
    const flags = module._rezaro_guide_flags(opcode);
    const entry = { opcode, takesImmediate: (flags & 1) !== 0, regular: (flags & 2) !== 0 };
    GuideFields.forEach((field, number) => {
      entry[field] = readString(module._rezaro_guide_text(opcode, number));
    });
    return Object.freeze(entry);
  }));

  return Object.freeze({
    version: tables.version, slotCount: SlotCount, enums, texts, formatText,
    instructionGuide,
    assemble, encodeShiftJis, decodeShiftJis, readImage, disassemble, createMachine, runChecks, writeTrace,
    checkClass,
  });
}
