// The page: files come by drop or picker and go, with the options, to the
// worker, which runs the check and the run of the chosen program over them;
// their findings, plots, downloads and console come back here.
import {readCsv, spansPlot, valuesPlot, escapeXml} from './plots.js';
import {zipBlob} from './zip.js';

const SHOWN_FINDINGS = 300;  // of one file; the count says how many more
// A larger file is not read: the page would hold it three times over (its
// own copy and each worker's), more than a browser gives one page.
const LARGEST_FILE = 512 * 1024 * 1024;

const $ = (id) => document.getElementById(id);

// The options of a run, each a control of the form and the words it adds
// to a run's command line (run) and to the check's (check). One more option
// is one more line here.
const OPTIONS = [
  {control: 'opt-period', run: () => ['--period', `${$('period-first').value}:${$('period-last').value}`]},
  {control: 'opt-plot', run: () => ['--plot', $('plot-factor').value]},
  {control: 'opt-csv', run: () => ['--csv']},
  {control: 'opt-by-line', run: () => ['--by-line'], check: () => ['--by-line']},
];

const state = {
  files: [],       // {name, bytes: ArrayBuffer}, in the order of the run
  reports: null,   // the check's, by file
  run: null,       // {status, out, err, console, outputs}
  values: {},      // CSV text by file
  urls: [],        // object URLs of the downloads, freed on the next run
  busy: false,
  jobId: 0,
};

// Two workers, started from what the page fetched once at its load, so
// that one started again after an abort or a stop makes no request: one
// checks the files while the other runs the program over them, each on a
// core of its own.
const PARTS = ['check', 'run'];
const program = {loaderUrl: null, workerUrl: null, module: null, workers: {}, ready: null};

// The module is compiled as it streams in, which lets the browser keep the
// compiled code for the next visit; a server that does not call it
// application/wasm gets it compiled from its bytes.
async function compileProgram() {
  try {
    return await WebAssembly.compileStreaming(fetch('colreformat.wasm'));
  } catch (error) {
    return WebAssembly.compile(await (await fetch('colreformat.wasm')).arrayBuffer());
  }
}

async function loadProgram() {
  const [loader, workerText, module] = await Promise.all([
    fetch('colreformat.js').then((r) => r.text()),
    fetch('worker.js').then((r) => r.text()),
    compileProgram(),
  ]);
  program.loaderUrl = URL.createObjectURL(new Blob([loader], {type: 'text/javascript'}));
  program.workerUrl = URL.createObjectURL(new Blob([workerText], {type: 'text/javascript'}));
  program.module = module;
}

function startWorker(part) {
  const worker = new Worker(program.workerUrl);
  program.workers[part] = worker;
  const ready = new Promise((resolve, reject) => {
    worker.onmessage = (event) => {
      if (event.data.type === 'ready') {
        worker.onmessage = onWorkerMessage;
        resolve();
      } else if (event.data.type === 'failed') {
        reject(new Error(event.data.message));
      }
    };
  });
  worker.onerror = (event) => {
    event.preventDefault();
    onWorkerMessage({data: {type: 'failed', id: state.jobId, message: event.message || 'the worker stopped'}});
  };
  worker.postMessage({type: 'start', loader: program.loaderUrl, module: program.module});
  return ready;
}

// Both workers anew, those before ended wherever they were.
function startWorkers() {
  for (const worker of Object.values(program.workers)) {
    worker.terminate();
  }
  program.ready = Promise.all(PARTS.map(startWorker));
  return program.ready;
}

function say(text) {
  $('status').textContent = text;
}

function programName() {
  return document.querySelector('input[name=program]:checked').value;
}

function words(kind) {
  return OPTIONS.filter((option) => $(option.control).checked && option[kind])
    .flatMap((option) => option[kind]());
}

// Runs the check and the run over every file held, with the options as
// they stand; a job still running is given up.
async function runAll() {
  const id = ++state.jobId;
  document.body.dataset.job = String(id);
  freeDownloads();
  state.reports = null;
  state.run = null;
  state.values = {};
  render();
  if (state.files.length === 0) {
    say('No files yet.');
    document.body.dataset.done = String(id);
    return;
  }
  const run = words('run');
  if (state.busy) {
    await startWorkers();
  }
  await program.ready;
  if (id !== state.jobId) {
    return;
  }
  state.busy = true;
  state.pending = new Set(PARTS);
  state.started = performance.now();
  state.command = [programName(), ...run, ...state.files.map((file) => file.name)];
  render();
  say(`Checking and running ${state.files.length} file${state.files.length === 1 ? '' : 's'}…`);
  for (const part of PARTS) {
    program.workers[part].postMessage({
      type: 'job', part, id, mac: programName() === 'colreformat-mac',
      files: state.files.map((file) => ({name: file.name, bytes: file.bytes})),
      check: words('check'), run,
      // The values come from the CSV file of the same run.
      values: run.includes('--csv') ? null : [...run, '--csv'],
      shown: SHOWN_FINDINGS,
    });
  }
}

// One worker's part is done; the job is, when both are.
function partDone(part) {
  state.pending.delete(part);
  if (state.pending.size === 0) {
    state.busy = false;
    document.body.dataset.done = String(state.jobId);
  }
}

function onWorkerMessage(event) {
  const message = event.data;
  if (message.id !== state.jobId) {
    return;
  }
  // How long each part took, in the worker and in all, for the benchmark.
  document.body.dataset[`${message.type}Ms`] =
    `${Math.round(message.ms || 0)}/${Math.round(performance.now() - state.started)}`;
  if (message.type === 'checked') {
    state.reports = message.reports;
    renderFindings();
    renderFiles();
    partDone('check');
  } else if (message.type === 'ran') {
    state.run = message;
    state.readyAfter = performance.now() - state.started;
    say(`Done: ${statusWords(message.status)} (${Math.round(state.readyAfter)} ms).`);
    renderFiles();
    renderDownloads();
    renderConsole();
    document.body.dataset.outputsReady = String(state.jobId);
  } else if (message.type === 'values') {
    state.values = message.csv;
    partDone('run');
  } else if (message.type === 'failed') {
    state.busy = false;
    state.failure = message.message;
    say(`The run stopped unexpectedly (${message.message}). The program is started again: ` +
      'remove the file that stopped it, or try again.');
    document.body.dataset.done = String(state.jobId);
    startWorkers().catch((error) => say(`The program cannot start: ${error.message}`));
    render();
  }
  if (!state.busy) {
    renderPlots();
    renderFiles();
  }
}

function statusWords(status) {
  return {0: 'every file written', 1: 'some files refused, none failed',
    2: 'the options are wrong, nothing was run (see the console)'}[status] || 'some files failed';
}

async function addFiles(fileList) {
  const added = [];
  const refused = [];
  for (const file of fileList) {
    if (file.size > LARGEST_FILE) {
      refused.push(`${file.name} is ${Math.round(file.size / 1048576)} MB, more than the ` +
        `${LARGEST_FILE / 1048576} MB the page takes: run the program itself on it.`);
      continue;
    }
    const bytes = await file.arrayBuffer();
    const at = state.files.findIndex((held) => held.name === file.name);
    if (at >= 0) {
      state.files[at] = {name: file.name, bytes};
    } else {
      state.files.push({name: file.name, bytes});
    }
    added.push(file.name);
  }
  if (added.length > 0) {
    await runAll();
  }
  $('notice').textContent = refused.join(' ');
}

function freeDownloads() {
  for (const url of state.urls) {
    URL.revokeObjectURL(url);
  }
  state.urls = [];
}

function downloadLink(name, blob, label = name) {
  const url = URL.createObjectURL(blob);
  state.urls.push(url);
  return `<a href="${url}" download="${escapeXml(name)}">${escapeXml(label)}</a>`;
}

// Per file: the check's status and the run's line for it (on the standard
// output when written, on the error stream when refused or failed).
function runLineOf(name) {
  if (!state.run) {
    return null;
  }
  const starts = (line) => line.startsWith(name + ': ');
  const written = state.run.out.split(/\r?\n/).find(starts);
  if (written) {
    return {kind: 'ok', text: written.slice(name.length + 2)};
  }
  const problem = state.run.err.split(/\r?\n/).filter(starts);
  if (problem.length > 0) {
    return {kind: 'failed', text: problem.map((line) => line.slice(name.length + 2)).join('; ')};
  }
  return null;
}

function checkBadge(report) {
  const kind = report.status === 0 ? 'ok' : report.status === 1 ? 'warning' : 'error';
  return `<span class="badge ${kind}">${escapeXml(report.summary)}</span>`;
}

function renderFiles() {
  const table = $('files');
  table.hidden = state.files.length === 0;
  $('clear').disabled = state.files.length === 0;
  $('stop').disabled = !state.busy;
  const rows = state.files.map((file, k) => {
    const report = state.reports && state.reports.find((r) => r.name === file.name);
    const line = runLineOf(file.name);
    return `<tr><th scope="row" class="mono">${escapeXml(file.name)}</th>` +
      `<td>${file.bytes.byteLength.toLocaleString('en')}</td>` +
      `<td>${report ? checkBadge(report) : state.busy ? '…' : ''}</td>` +
      `<td>${line ? `<span class="badge ${line.kind}">${escapeXml(line.text)}</span>` : state.busy ? '…' : ''}</td>` +
      `<td><button type="button" data-remove="${k}" aria-label="Remove ${escapeXml(file.name)}">Remove</button></td></tr>`;
  });
  table.tBodies[0].innerHTML = rows.join('');
}

function renderFindings() {
  const parts = [];
  (state.reports || []).forEach((report, index) => {
    const shown = report.findings.length;
    parts.push(`<section class="file-findings" aria-label="Findings of ${escapeXml(report.name)}">` +
      `<h3 class="mono">${escapeXml(report.name)}</h3><p>${checkBadge(report)}` +
      (report.count > shown ? ` <strong>${report.count.toLocaleString('en')} findings; the first ${shown} are shown.</strong>` : '') +
      '</p>' + (shown === 0 ? '' : `<details data-report="${index}"${open(index, report) ? ' open' : ''}>` +
      `<summary>${shown} finding${shown === 1 ? '' : 's'}</summary>` +
      (open(index, report) ? findingsHtml(report) : '') + '</details>') + '</section>');
  });
  $('findings').innerHTML = parts.join('') ||
    (state.busy ? '<p>Checking…</p>' : '<p class="help">No files checked yet.</p>');
}

// A file's findings are drawn at once when they are few or the file is the
// first; the others when their list is opened.
function open(index, report) {
  return index === 0 || report.findings.length <= 50;
}

function findingsHtml(report) {
  let html = '';
  for (const finding of report.findings) {
    html += `<div class="finding ${finding.severity}"><p class="finding-line">${escapeXml(finding.text)}</p>`;
    if (finding.context && finding.context.length > 0) {
      html += `<pre class="context" aria-label="Lines ${finding.context[0].number} to ` +
        `${finding.context[finding.context.length - 1].number} of ${escapeXml(report.name)}">`;
      for (const line of finding.context) {
        const here = line.number === finding.line;
        const text = `${here ? '▶' : ' '}${String(line.number).padStart(6)} │ ${line.text}`;
        html += here ? `<mark class="here" aria-label="line ${line.number}, the finding's">${escapeXml(text)}</mark>` :
          `${escapeXml(text)}\n`;
      }
      html += '</pre>';
    }
    html += '</div>';
  }
  return html;
}

function renderDownloads() {
  const run = state.run;
  if (!run) {
    $('downloads').innerHTML = state.busy ? '<p>Running…</p>' : '';
    return;
  }
  let html = '';
  for (const file of state.files) {
    const outputs = run.outputs.filter((output) => output.input === file.name);
    if (outputs.length === 0) {
      continue;
    }
    html += `<h3 class="mono">${escapeXml(file.name)}</h3><ul>` + outputs.map((output) =>
      `<li>${downloadLink(output.name, output.blob)} ` +
      `<span class="help">(${output.blob.size.toLocaleString('en')} bytes)</span></li>`).join('') + '</ul>';
  }
  if (run.outputs.length > 0) {
    // The archive is made when it is asked for.
    html = `<p><a href="#" id="zip" download="colreformat-files.zip">All ${run.outputs.length} files as one zip</a></p>` + html;
  } else {
    html = '<p>No file was written.</p>';
  }
  $('downloads').innerHTML = html;
}

function renderConsole() {
  const run = state.run;
  let text = '';
  if (state.command) {
    text += `$ ${state.command.join(' ')}\n`;
  }
  if (run) {
    text += run.out + run.err;
    text += `(exit status ${run.status})\n`;
    if (run.console.length > 0) {
      text += '\nThe text lines read, as a dialogue run shows them:\n' + run.console;
    }
  }
  if (state.failure) {
    text += `\nThe run stopped unexpectedly: ${state.failure}\n`;
  }
  $('console').textContent = text;
}

function plotWidth() {
  return Math.max(480, $('spans').clientWidth - 20);
}

function renderPlots() {
  const select = $('plot-file');
  const names = state.files.map((file) => file.name).filter((name) => state.values[name] !== undefined);
  const chosen = names.includes(select.value) ? select.value : names[0];
  select.innerHTML = names.map((name) =>
    `<option${name === chosen ? ' selected' : ''}>${escapeXml(name)}</option>`).join('');
  if (chosen === undefined) {
    $('spans').innerHTML = $('values').innerHTML = `<p class="help">${state.busy ? 'Reading…' : 'No values to plot yet.'}</p>`;
    $('plot-series').innerHTML = '<option value="-1">all series</option>';
    return;
  }
  state.parsed = state.parsed && state.parsed.text === state.values[chosen] ? state.parsed :
    {text: state.values[chosen], data: readCsv(state.values[chosen])};
  const data = state.parsed.data;
  const seriesSelect = $('plot-series');
  const pick = Number(seriesSelect.dataset.file === chosen ? seriesSelect.value : -1);
  seriesSelect.dataset.file = chosen;
  seriesSelect.innerHTML = '<option value="-1">all series</option>' + data.series.map((series, k) =>
    `<option value="${k}"${k === pick ? ' selected' : ''}>${escapeXml(series.id)}</option>`).join('');
  const report = state.reports && state.reports.find((r) => r.name === chosen);
  const flagged = new Set();
  for (const finding of report ? report.findings : []) {
    for (const match of finding.message.matchAll(/series '([^']*)'/g)) {
      flagged.add(match[1].trimEnd());
    }
  }
  const width = plotWidth();
  $('spans').innerHTML = spansPlot(data, flagged, width);
  const factor = $('opt-plot').checked ? Number($('plot-factor').value) : null;
  $('values').innerHTML = valuesPlot(data, {factor, pick, width});
}

function render() {
  renderFiles();
  renderFindings();
  renderDownloads();
  renderConsole();
  renderPlots();
}

function wire() {
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    // The list is copied while the event lasts: it is emptied after it.
    addFiles([...event.dataTransfer.files]);
  });
  // A file dropped beside the zone is not opened by the browser instead.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  $('picker').addEventListener('change', (event) => {
    addFiles([...event.target.files]);
    event.target.value = '';
  });
  $('options').addEventListener('submit', (event) => {
    event.preventDefault();
    runAll();
  });
  // The archive is made when it is first asked for, then downloaded.
  $('downloads').addEventListener('click', async (event) => {
    const link = event.target.closest('#zip');
    if (!link || link.getAttribute('href') !== '#') {
      return;
    }
    event.preventDefault();
    const run = state.run;
    const files = await Promise.all(run.outputs.map(async (output) =>
      ({name: output.name, bytes: new Uint8Array(await output.blob.arrayBuffer())})));
    if (state.run !== run) {
      return;
    }
    link.href = URL.createObjectURL(zipBlob(files));
    state.urls.push(link.href);
    link.click();
  });
  $('stop').addEventListener('click', () => {
    state.jobId += 1;
    document.body.dataset.job = String(state.jobId);
    state.busy = false;
    say('Stopped. The program is started again.');
    document.body.dataset.done = String(state.jobId);
    startWorkers();
    render();
  });
  $('clear').addEventListener('click', () => {
    state.files = [];
    runAll();
  });
  $('files').addEventListener('click', (event) => {
    const remove = event.target.closest('button[data-remove]');
    if (remove) {
      state.files.splice(Number(remove.dataset.remove), 1);
      runAll();
    }
  });
  $('findings').addEventListener('toggle', (event) => {
    const details = event.target;
    if (details.open && details.dataset.report !== undefined && !details.querySelector('.finding')) {
      details.insertAdjacentHTML('beforeend', findingsHtml(state.reports[Number(details.dataset.report)]));
    }
  }, true);
  $('plot-file').addEventListener('change', renderPlots);
  $('plot-series').addEventListener('change', renderPlots);
  $('opt-plot').addEventListener('change', renderPlots);
  let resized = null;
  window.addEventListener('resize', () => {
    clearTimeout(resized);
    resized = setTimeout(renderPlots, 200);
  });
}

wire();
render();
// From here on a file dropped is taken; it runs once the program is ready.
document.body.dataset.takesFilesMs = String(Math.round(performance.now()));
say('Loading the program…');
loadProgram()
  .then(startWorkers)
  .then(() => {
    say(state.files.length > 0 ? $('status').textContent : 'Ready: drop files or choose them.');
    document.body.dataset.ready = 'true';
    document.body.dataset.readyMs = String(Math.round(performance.now()));
  })
  .catch((error) => say(`The program cannot start: ${error.message}`));
