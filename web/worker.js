// The page's worker: the programs, compiled to WebAssembly, run here, so
// that a large file never holds up the page. The page starts it with the
// loader's text and the compiled module, which it fetched once: a worker
// started again after an abort makes no request.
//
// From the page:
//   {type: 'start', loader, module}
//   {type: 'job', part: 'check' or 'run', id, mac, files: [{name, bytes}],
//    check: [words], run: [words], values: [words] or null, shown}
// To the page:
//   {type: 'ready'}
//   check: {type: 'checked', id, reports: [{name, status, summary, count,
//    findings: [{line, severity, message, id, text, context}]}]}
//   run: {type: 'ran', id, status, out, err, console,
//    outputs: [{input, name, blob}]}, then {type: 'values', id, csv: {input: text}}
//   {type: 'failed', id, message}
'use strict';

let program = null;
let jobId = null;

const decoder = new TextDecoder('windows-1252');
const utf8 = new TextDecoder('utf-8');

function fail(message) {
  postMessage({type: 'failed', id: jobId, message: String(message)});
}

self.onerror = (event) => {
  fail(event.message || 'the worker stopped');
};

function withString(text, use) {
  const size = program.lengthBytesUTF8(text) + 1;
  const at = program._malloc(size);
  program.stringToUTF8(text, at, size);
  try {
    return use(at);
  } finally {
    program._free(at);
  }
}

// What a call that gives a pointer and a size names, as a view of the
// program's memory (good until the next call into the program), or null
// for no pointer.
function sized(call) {
  const sizeAt = program._malloc(4);
  try {
    const at = call(sizeAt);
    return at === 0 ? null : program.HEAPU8.subarray(at, at + (program.getValue(sizeAt, 'i32') >>> 0));
  } finally {
    program._free(sizeAt);
  }
}

function putFiles(files) {
  program._web_clear();
  for (const file of files) {
    const bytes = new Uint8Array(file.bytes);
    const at = program._malloc(Math.max(bytes.length, 1));
    if (at === 0) {
      throw new Error(`no memory for ${file.name} (${bytes.length} bytes)`);
    }
    program.HEAPU8.set(bytes, at);
    withString(file.name, (name) => program._web_put(name, at, bytes.length));
    program._free(at);
  }
}

// One command line of either program over the files put.
function main(mac, words) {
  for (const word of words) {
    withString(word, (at) => program._web_argument(at));
  }
  const status = program._web_main(mac ? 1 : 0);
  const stream = (which) => sized((size) => program._web_stream(which, size)).slice();
  return {status, out: stream(0), err: stream(1), console: stream(2)};
}

function fileView(name) {
  return withString(name, (at) => sized((size) => program._web_file(at, size)));
}

// The check's lines of one file, split into its findings and its summary.
// A line is 'NAME:LINE: SEVERITY: MESSAGE [ID]', or without ':LINE' for the
// file as a whole; the last line is the summary.
function readReport(name, text) {
  const lines = text.split(/\r?\n/).filter((line) => line.length > 0);
  const summary = lines.length > 0 ? lines.pop().slice(name.length + 2) : '';
  const findings = [];
  for (const line of lines) {
    const rest = line.slice(name.length);
    const match = /^(?::(\d+))?: (note|warning|error): (.*) \[([a-z-]+)\]$/.exec(rest);
    if (match) {
      findings.push({line: match[1] ? Number(match[1]) : 0, severity: match[2],
                     message: match[3], id: match[4], text: line});
    } else {
      findings.push({line: 0, severity: 'error', message: rest, id: '', text: line});
    }
  }
  return {summary, findings};
}

// The starts of the lines of a file, for the few lines around a finding.
function lineStarts(bytes) {
  const starts = [0];
  for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, i + 1)) {
    starts.push(i + 1);
  }
  return starts;
}

function lineText(bytes, starts, number) {
  const start = starts[number - 1];
  let end = number < starts.length ? starts[number] - 1 : bytes.length;
  if (end > start && bytes[end - 1] === 13) {
    end -= 1;
  }
  const cut = Math.min(end, start + 200);
  return decoder.decode(bytes.subarray(start, cut)) + (cut < end ? ' …' : '');
}

function withContext(findings, bytes) {
  let starts = null;
  for (const finding of findings) {
    if (finding.line <= 0) {
      continue;
    }
    starts = starts || lineStarts(bytes);
    finding.context = [];
    for (let n = Math.max(1, finding.line - 2);
      n <= Math.min(starts.length, finding.line + 2); ++n) {
      if (n === starts.length && starts[n - 1] === bytes.length) {
        break;  // past the last line end there is no line
      }
      finding.context.push({number: n, text: lineText(bytes, starts, n)});
    }
  }
}

// Which outputs each input got: a run's line for a file ends with
// '; wrote A, B'.
function outputsByInput(out, names) {
  const byInput = {};
  for (const line of out.split(/\r?\n/)) {
    const name = names.filter((n) => line.startsWith(n + ': '))
      .sort((a, b) => b.length - a.length)[0];
    const wrote = line.lastIndexOf('; wrote ');
    if (name !== undefined && wrote !== -1) {
      byInput[name] = line.slice(wrote + 8).split(', ');
    }
  }
  return byInput;
}

function check(message) {
  const started = performance.now();
  const reports = [];
  for (const file of message.files) {
    const checked = main(message.mac, [...message.check, '--check', '--', file.name]);
    const report = readReport(file.name, utf8.decode(checked.out));
    const count = report.findings.length;
    report.findings = report.findings.slice(0, message.shown);
    withContext(report.findings, new Uint8Array(file.bytes));
    reports.push({name: file.name, status: checked.status, summary: report.summary,
                  count, findings: report.findings});
  }
  postMessage({type: 'checked', id: jobId, reports, ms: performance.now() - started});
}

function run(message) {
  const started = performance.now();
  const names = message.files.map((file) => file.name);
  const ran = main(message.mac, [...message.run, '--', ...names]);
  const out = utf8.decode(ran.out);
  const written = outputsByInput(out, names);
  // Each output as a Blob, made here, off the page's thread.
  const outputs = [];
  for (const name of names) {
    for (const output of written[name] || []) {
      const bytes = fileView(output);
      if (bytes !== null) {
        outputs.push({input: name, name: output, blob: new Blob([bytes])});
      }
    }
  }
  postMessage({type: 'ran', id: jobId, status: ran.status, out, err: utf8.decode(ran.err),
               console: decoder.decode(ran.console), outputs, ms: performance.now() - started});

  // The values as read, from the CSV files: those of the run, or of a run
  // of their own when the run wrote none.
  const csv = {};
  let csvRun = written;
  if (message.values !== null) {
    putFiles(message.files);
    csvRun = outputsByInput(utf8.decode(main(message.mac, [...message.values, '--', ...names]).out), names);
  }
  for (const name of names) {
    const csvName = (csvRun[name] || []).find((output) => output.endsWith('.csv'));
    const bytes = csvName === undefined ? null : fileView(csvName);
    if (bytes !== null) {
      csv[name] = utf8.decode(bytes);
    }
  }
  postMessage({type: 'values', id: jobId, csv});
}

// One part of a job: the check of each file, or the run over them all.
function job(message) {
  jobId = message.id;
  putFiles(message.files);
  if (message.part === 'check') {
    check(message);
  } else {
    run(message);
  }
  program._web_clear();
}

self.onmessage = async (event) => {
  const message = event.data;
  try {
    if (message.type === 'start') {
      importScripts(message.loader);
      program = await self.createColreformat({
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(message.module, imports)
            .then((instance) => done(instance, message.module));
          return {};
        },
        onAbort(what) {
          fail(`the program stopped: ${what}`);
        },
        print() {},
        printErr() {},
      });
      postMessage({type: 'ready'});
    } else if (message.type === 'job') {
      job(message);
    }
  } catch (error) {
    fail(error && error.message ? error.message : error);
  }
};
