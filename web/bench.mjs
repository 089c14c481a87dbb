// The page's benchmark: ten big1 files (1000 series of 500 years, as
// bench/run_bench.sh makes them) handed to the page at once, timed until
// every output is ready (the check and the run of colreformat over all ten),
// against a native run of colreformat over the same ten files; and how soon
// after its load the page takes a file and its program is ready.
//
//   node web/bench.mjs [ROUNDS]    (default 5; PAGE_DIR, PROGRAM_DIR as for
//                                   the tests)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchChromium, servePage} from './tests/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..');
const pageDir = path.resolve(repo, process.env.PAGE_DIR || 'build-web/page');
const programDir = path.resolve(repo, process.env.PROGRAM_DIR || 'build/src/reformat');
const rounds = Number(process.argv[2] || 5);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'colreformat-web-bench-'));

// big1.dat as bench/run_bench.sh writes it.
execFileSync('python3', ['-', work], {input: `
import random, sys
random.seed(1)
with open(f"{sys.argv[1]}/big1.dat", "w") as out:
    for k in range(1000):
        ident = f"S{k:07d}"
        year = 1001 + k
        values = [v if v != 999 else 998 for v in (random.randint(0, 99999) for _ in range(500))]
        values.append(999)
        line_year = year
        take = 10 - ((year % 10) + 10) % 10
        i = 0
        while i < len(values):
            fields = values[i:i + take]
            out.write(f"{ident:8s}{line_year:4d}" + "".join(f"{v:6d}" for v in fields) + "\\n")
            i += take
            line_year += take
            take = 10
`});
const big1 = fs.readFileSync(path.join(work, 'big1.dat'));
const names = Array.from({length: 10}, (_, k) => `big1_${k}.dat`);
for (const name of names) {
  fs.writeFileSync(path.join(work, name), big1);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeSeconds(args) {
  const started = process.hrtime.bigint();
  try {
    execFileSync(path.join(programDir, 'colreformat'), [...args, ...names], {cwd: work, stdio: 'ignore'});
  } catch (error) {
    // --check ends with 1 for the values too wide for the column file.
    if (error.status !== 1) {
      throw error;
    }
  }
  return Number(process.hrtime.bigint() - started) / 1e9;
}

const {server, origin} = await servePage(pageDir);
const browser = await launchChromium(fs.mkdtempSync(path.join(work, 'profile-')));
const page = browser.pages()[0] || await browser.newPage();
page.on('console', (m) => console.log('page:', m.text()));
const pageTimes = [];
const takes = [];
const ready = [];
const parts = [];
for (let round = 0; round < rounds; ++round) {
  await page.goto(origin);
  await page.waitForSelector('body[data-ready=true]');
  takes.push(Number(await page.getAttribute('body', 'data-takes-files-ms')));
  ready.push(Number(await page.getAttribute('body', 'data-ready-ms')));
  // The files are made in the page first; the time runs from their drop.
  await page.evaluate(({bytes, names}) => {
    const data = new Uint8Array(bytes);
    window.benchFiles = names.map((name) => new File([data], name));
  }, {bytes: [...big1], names});
    pageTimes.push(await page.evaluate(() => new Promise((resolve) => {
    const body = document.body;
    const started = performance.now();
    new MutationObserver((_, observer) => {
      if (body.dataset.outputsReady !== undefined && body.dataset.outputsReady === body.dataset.job) {
        observer.disconnect();
        resolve((performance.now() - started) / 1000);
      }
    }).observe(body, {attributes: true});
    const transfer = new DataTransfer();
    window.benchFiles.forEach((file) => transfer.items.add(file));
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  })));
  await page.waitForFunction(() => document.body.dataset.done === document.body.dataset.job);
  parts.push(await page.evaluate(() => ({checked: document.body.dataset.checkedMs,
    ran: document.body.dataset.ranMs})));
}
await browser.close();
server.close();

const runs = [];
const checks = [];
for (let round = 0; round < rounds; ++round) {
  for (const name of fs.readdirSync(work).filter((n) => n.endsWith('_col'))) {
    fs.rmSync(path.join(work, name));
  }
  runs.push(nativeSeconds([]));
  checks.push(nativeSeconds(['--check']));
}
fs.rmSync(work, {recursive: true, force: true});

const wasm = fs.statSync(path.join(pageDir, 'colreformat.wasm')).size;
const page_ = median(pageTimes);
const native = median(runs);
console.log(`ten big1 files (${big1.length.toLocaleString('en')} bytes each), medians of ${rounds}:`);
console.log(`  page, drop to every output ready (check and run): ${page_.toFixed(3)} s`);
console.log(`  native colreformat over the ten files:            ${native.toFixed(3)} s` +
  ` (its --check: ${median(checks).toFixed(3)} s)`);
console.log(`  the parts, ms in the worker / ms from the drop: ${parts.map((p) => `check ${p.checked}, run ${p.ran}`).join('; ')}`);
console.log(`  ratio page / native run:                          ${(page_ / native).toFixed(2)}`);
console.log(`  page takes files ${median(takes)} ms after its load began; program ready at ${median(ready)} ms`);
console.log(`  colreformat.wasm: ${wasm.toLocaleString('en')} bytes; colreformat.js: ` +
  `${fs.statSync(path.join(pageDir, 'colreformat.js')).size.toLocaleString('en')} bytes`);
