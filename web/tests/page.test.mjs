// The page in a real browser: headless Chromium (Debian's) driven by
// playwright-core, against the page served on 127.0.0.1. What the page
// shows and what it lets the user download is set against the native
// programs' own output for the same files and options, byte for byte.
//
//   PAGE_DIR     the built page (web/build.sh PAGE_DIR); default build-web/page
//   PROGRAM_DIR  the native colreformat and colreformat-mac; default
//                build/src/reformat (README's test command builds them)
//   CHROMIUM     the browser; default /usr/bin/chromium
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchChromium, servePage} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const pageDir = path.resolve(repo, process.env.PAGE_DIR || 'build-web/page');
const programDir = path.resolve(repo, process.env.PROGRAM_DIR || 'build/src/reformat');
const fixtures = path.join(here, 'fixtures');
const site1 = path.join(repo, 'examples/site1.dat');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'colreformat-page-'));

let server;
let origin;
let browser;
let page;
const requests = [];

// The native program run in a folder of its own on copies of the files:
// its files, its standard output and its status.
function native(program, args, files) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  for (const file of files) {
    if (file.path) {
      fs.copyFileSync(file.path, path.join(folder, file.name));
    } else {
      fs.writeFileSync(path.join(folder, file.name), file.bytes);
    }
  }
  let out = '';
  let err = '';
  let status = 0;
  try {
    out = execFileSync(path.join(programDir, program), [...args, '--', ...files.map((f) => f.name)],
      {cwd: folder, stdio: ['ignore', 'pipe', 'pipe']}).toString('latin1');
  } catch (error) {
    out = error.stdout.toString('latin1');
    err = error.stderr.toString('latin1');
    status = error.status;
  }
  const written = {};
  for (const name of fs.readdirSync(folder)) {
    if (!files.some((file) => file.name === name)) {
      written[name] = fs.readFileSync(path.join(folder, name));
    }
  }
  return {out, err, status, written};
}

async function jobDone() {
  await page.waitForFunction(() => document.body.dataset.job !== undefined &&
    document.body.dataset.done === document.body.dataset.job, null, {timeout: 120000});
}

// Drops files on the drop zone as a user's drag would: a drop event whose
// data holds the files.
async function dropFiles(files) {
  const payload = files.map((file) => ({name: file.name,
    bytes: [...(file.bytes || fs.readFileSync(file.path))]}));
  await page.evaluate((dropped) => {
    const data = new DataTransfer();
    for (const file of dropped) {
      data.items.add(new File([new Uint8Array(file.bytes)], file.name));
    }
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  }, payload);
  await page.waitForFunction((n) => document.querySelectorAll('#files tbody tr').length >= n,
    files.length);
  await jobDone();
}

async function removeAll() {
  if (await page.isEnabled('#clear')) {
    await page.click('#clear');
  }
}

// Sets the form and runs again.
async function setOptions({program = 'colreformat', period = null, plot = null, csv = false,
  byLine = false}) {
  await page.check(`input[name=program][value="${program}"]`);
  await page.setChecked('#opt-period', period !== null);
  if (period !== null) {
    await page.fill('#period-first', String(period[0]));
    await page.fill('#period-last', String(period[1]));
  }
  await page.setChecked('#opt-plot', plot !== null);
  if (plot !== null) {
    await page.fill('#plot-factor', String(plot));
  }
  await page.setChecked('#opt-csv', csv);
  await page.setChecked('#opt-by-line', byLine);
  await page.click('#run');
  await jobDone();
}

async function download(link) {
  const [saved] = await Promise.all([page.waitForEvent('download', {timeout: 5000}), link.click()]);
  return fs.readFileSync(await saved.path());
}

// The entries of a zip archive of stored files.
function unzip(bytes) {
  const entries = {};
  let at = 0;
  while (bytes.readUInt32LE(at) === 0x04034b50) {
    const method = bytes.readUInt16LE(at + 8);
    const size = bytes.readUInt32LE(at + 18);
    const nameLength = bytes.readUInt16LE(at + 26);
    const extra = bytes.readUInt16LE(at + 28);
    assert.equal(method, 0);
    const name = bytes.subarray(at + 30, at + 30 + nameLength).toString('utf8');
    const start = at + 30 + nameLength + extra;
    entries[name] = bytes.subarray(start, start + size);
    at = start + size;
  }
  return entries;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}: web/build.sh ${pageDir}`);
  assert.ok(fs.existsSync(path.join(programDir, 'colreformat-mac')), `no programs in ${programDir}`);
  ({server, origin} = await servePage(pageDir));
  browser = await launchChromium(fs.mkdtempSync(path.join(work, 'profile-')));
  page = browser.pages()[0] || await browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  // The page's workers, kept where a test can make one fail.
  await page.addInitScript(() => {
    const PageWorker = window.Worker;
    window.pageWorkers = [];
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        window.pageWorkers.push(this);
      }
    };
  });
  await page.goto(origin);
  await page.waitForSelector('body[data-ready=true]');
  page.on('request', (request) => requests.push(request.url()));
});

async function freshPage() {
  await page.reload();
  await page.waitForSelector('body[data-ready=true]');
  requests.length = 0;
}

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

describe('findings', () => {
  test('are the lines that --check prints, with the line marked', async () => {
    await removeAll();
    const files = ['site2.dat', 'troubled.dat'].map((name) => ({name, path: path.join(fixtures, name)}))
      .concat([{name: 'site1.dat', path: site1}]);
    await dropFiles(files);
    for (const file of files) {
      const checked = native('colreformat-mac', ['--check'], [file]).out.trimEnd().split('\n');
      const summary = checked.pop().slice(file.name.length + 2);
      const section = page.locator(`section[aria-label="Findings of ${file.name}"]`);
      assert.deepEqual(await section.locator('.finding-line').allTextContents(), checked);
      assert.equal((await section.locator('.badge').first().textContent()), summary);
      // Each finding's marked line is its own line of the file.
      const lines = fs.readFileSync(file.path, 'latin1').split(/\r?\n/);
      for (const finding of await section.locator('.finding').all()) {
        const number = Number(/:(\d+):/.exec(await finding.locator('.finding-line').textContent())[1]);
        const marked = await finding.locator('mark').textContent();
        assert.equal(marked, `▶${String(number).padStart(6)} │ ${lines[number - 1]}`);
      }
    }
  });
});

describe('downloads', () => {
  const optionSets = [
    {},
    {csv: true},
    {period: [1950, 1952], csv: true},
    {plot: 1},
    {period: [1955, 1965], plot: 2, csv: true},
    {csv: true, byLine: true},
  ];
  const files = [{name: 'site1.dat', path: site1},
    {name: 'site2.dat', path: path.join(fixtures, 'site2.dat')},
    {name: 'troubled.dat', path: path.join(fixtures, 'troubled.dat')}];
  for (const program of ['colreformat', 'colreformat-mac']) {
    for (const options of optionSets) {
      test(`${program} ${JSON.stringify(options)}: each file and the zip equal the program's`, async () => {
        await freshPage();
        await dropFiles(files);
        await setOptions({program, ...options});
        const args = [];
        if (options.period) {
          args.push('--period', options.period.join(':'));
        }
        if (options.plot !== undefined) {
          args.push('--plot', String(options.plot));
        }
        if (options.csv) {
          args.push('--csv');
        }
        if (options.byLine) {
          args.push('--by-line');
        }
        const expected = native(program, args, files);
        const links = page.locator('#downloads li a');
        const names = await links.allTextContents();
        assert.deepEqual([...names].sort(), Object.keys(expected.written).sort());
        // The first file is downloaded as a user would; every file's bytes
        // are those its link holds (the browser lets a page start only so
        // many downloads).
        assert.ok((await download(links.first())).equals(expected.written[names[0]]), names[0]);
        for (const [k, name] of names.entries()) {
          const held = Buffer.from(await links.nth(k).evaluate(async (link) =>
            [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())]));
          assert.ok(held.equals(expected.written[name]), name);
        }
        const zipped = unzip(await download(page.locator('#downloads a[download$=".zip"]')));
        assert.deepEqual(Object.keys(zipped).sort(), Object.keys(expected.written).sort());
        for (const [name, bytes] of Object.entries(zipped)) {
          assert.ok(bytes.equals(expected.written[name]), `${name} in the zip`);
        }
        // The console holds the run's lines.
        const shown = await page.textContent('#console');
        assert.ok(shown.includes(expected.out), `${JSON.stringify(shown)} lacks ${JSON.stringify(expected.out)}`);
      });
    }
  }
});

describe('bad input', () => {
  test('an empty file, a binary file, a refused file and a failed one', async () => {
    await removeAll();
    await setOptions({});
    let binary = Buffer.alloc(65536);
    let seed = 24;
    for (let i = 0; i < binary.length; ++i) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      binary[i] = seed >>> 24;
    }
    let many = '';
    for (let i = 0; i < 1001; ++i) {
      many += `S${String(i).padStart(7, '0')}1950     1   999\n`;
    }
    const files = [{name: 'empty.dat', bytes: Buffer.alloc(0)},
      {name: 'binary.dat', bytes: binary},
      {name: 'many.dat', bytes: Buffer.from(many)},
      // A name whose last blank the program drops as it opens the file:
      // no such file, so the run of it fails.
      {name: 'blank.dat ', bytes: Buffer.from('x\n')}];
    await dropFiles(files);
    // Each file's line is the program's: written, refused or failed.
    const expected = native('colreformat', [], files);
    const lines = (expected.out + expected.err).split(/\r?\n/);
    const rows = page.locator('#files tbody tr');
    for (const [k, file] of files.entries()) {
      const line = lines.filter((l) => l.startsWith(`${file.name}: `))
        .map((l) => l.slice(file.name.length + 2)).join('; ');
      assert.equal(await rows.nth(k).locator('td').nth(2).textContent(), line);
    }
    assert.match(lines.join('\n'), /^binary.dat: sbr trrw:  over 25 text lines$/m);
    assert.match(lines.join('\n'), /^blank.dat : The system cannot find the file specified\.$/m);
    assert.equal(expected.status, 255);
    assert.match(await page.textContent('#status'), /some files failed/);
    // The page goes on: the next file is run as ever.
    await removeAll();
    await dropFiles([{name: 'site1.dat', path: site1}]);
    assert.equal(await rows.nth(0).locator('td').nth(2).textContent(),
      '4 series, 1948 to 1954; wrote site1_col');
  });

  test('wrong options: the program\'s words in the console, and nothing run', async () => {
    await removeAll();
    await dropFiles([{name: 'site1.dat', path: site1}]);
    await setOptions({period: [1990, 1950]});
    const expected = native('colreformat', ['--period', '1990:1950'], [{name: 'site1.dat', path: site1}]);
    assert.equal(expected.status, 2);
    assert.ok((await page.textContent('#console')).includes(expected.err));
    assert.match(await page.textContent('#status'), /the options are wrong/);
    assert.equal(await page.locator('#downloads li').count(), 0);
    await setOptions({});
  });

  test('a worker that dies mid-run is started again, and the next run is whole', async () => {
    await freshPage();
    await page.setInputFiles('#picker', bigFile());
    await page.waitForSelector('#stop:enabled');
    await page.evaluate(() => window.pageWorkers.at(-1).dispatchEvent(
      new ErrorEvent('error', {message: 'out of memory'})));
    await jobDone();
    assert.match(await page.textContent('#status'), /stopped unexpectedly \(out of memory\)/);
    assert.match(await page.textContent('#console'), /The run stopped unexpectedly: out of memory/);
    await page.click('#files button[aria-label="Remove big.dat"]');
    await jobDone();
    await dropFiles([{name: 'site1.dat', path: site1}]);
    assert.equal(await page.locator('#files tbody tr td').nth(2).textContent(),
      '4 series, 1948 to 1954; wrote site1_col');
    assert.equal(requests.filter((url) => !url.startsWith('blob:') && !url.startsWith('data:')).length, 0);
  });

  test('at most 300 findings of a file are shown, with their count', async () => {
    await removeAll();
    let same = '';
    for (let i = 0; i < 400; ++i) {
      same += 'SAME0001195012345   999\n';
    }
    await dropFiles([{name: 'same.dat', bytes: Buffer.from(same)}]);
    const count = native('colreformat-mac', ['--check'], [{name: 'same.dat', path: writeTemp('same.dat', same)}])
      .out.trimEnd().split('\n').length - 1;
    assert.ok(count > 300);
    assert.equal(await page.locator('.finding').count(), 300);
    assert.match(await page.textContent('#findings'), new RegExp(`${count} findings; the first 300 are shown`));
  });

  test('a file of 100 MB does not hold up the page, and a stop leaves it usable', async () => {
    await removeAll();
    await page.setInputFiles('#picker', bigFile());
    await page.waitForSelector('#files tbody tr');
    // While the worker reads, the page answers at once.
    const started = Date.now();
    await page.evaluate(() => document.title);
    assert.ok(Date.now() - started < 1000);
    await jobDone();
    assert.match(await page.locator('#files tbody tr td').nth(2).textContent(), /wrote big_col/);
    // A stop during a run starts the program again; the next file runs.
    await page.click('#run');
    await page.click('#stop');
    await jobDone();
    await removeAll();
    await dropFiles([{name: 'site1.dat', path: site1}]);
    assert.equal(await page.locator('#files tbody tr td').nth(2).textContent(),
      '4 series, 1948 to 1954; wrote site1_col');
  });
});

// 100 MB of data lines of one series that never ends.
function bigFile() {
  const big = path.join(work, 'big.dat');
  if (!fs.existsSync(big)) {
    const line = 'SITE00011950' + '   100'.repeat(10) + '\n';
    fs.writeFileSync(big, line.repeat(Math.ceil(100 * 1024 * 1024 / line.length)));
  }
  return big;
}

function writeTemp(name, text) {
  const folder = fs.mkdtempSync(path.join(work, 'input-'));
  fs.writeFileSync(path.join(folder, name), text);
  return path.join(folder, name);
}

describe('the page', () => {
  test('makes no request after it has loaded', async () => {
    await freshPage();
    await dropFiles([{name: 'site1.dat', path: site1}, {name: 'site2.dat', path: path.join(fixtures, 'site2.dat')}]);
    await setOptions({period: [1950, 1952], plot: 1, csv: true});
    // A stop during a long run starts the program again, from what the page
    // holds.
    await page.setInputFiles('#picker', bigFile());
    await page.waitForSelector('#stop:enabled');
    await page.click('#stop');
    await page.click('#files button[aria-label="Remove big.dat"]');
    await jobDone();
    await setOptions({program: 'colreformat-mac'});
    await download(page.locator('#downloads a[download$=".zip"]'));
    assert.deepEqual(requests.filter((url) => !url.startsWith('blob:') && !url.startsWith('data:')), []);
  });

  test('takes files from the keyboard and names its controls for screen readers', async () => {
    await freshPage();
    // The first stop of the Tab key is the file picker.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picker');
    for (const [role, name] of [['checkbox', 'Reformat only a common period'],
      ['checkbox', 'Prepare data for plotting'], ['checkbox', 'CSV file as well'],
      ['checkbox', 'Read by line'], ['spinbutton', 'scaling factor'], ['spinbutton', 'first year'],
      ['radio', 'colreformat-mac'], ['button', 'Run again with these options'],
      ['combobox', 'Series'], ['log', 'Console']]) {
      assert.equal(await page.getByRole(role, {name}).count() >= 1, true, `${role} ${name}`);
    }
  });

  test('plots the spans and the values; a screenshot is kept', async () => {
    await removeAll();
    // Two files through the file picker at once.
    await page.setInputFiles('#picker', [site1, path.join(fixtures, 'site2.dat')]);
    await page.waitForFunction(() => document.querySelectorAll('#files tbody tr').length === 2);
    await jobDone();
    await setOptions({program: 'colreformat-mac', plot: 1, csv: true});
    await page.selectOption('#plot-file', 'site2.dat');
    const spans = page.locator('#spans svg');
    // One bar per run of years with values; the series named in findings marked.
    assert.equal(await spans.locator('g.series').count(), 3);
    assert.equal(await spans.locator('g.series.flagged').count(), 3);
    await page.selectOption('#plot-file', 'site1.dat');
    assert.equal(await spans.locator('g.series').count(), 4);
    assert.equal(await spans.locator('g.series.flagged').count(), 1);
    // SITE0101 has values from 1948 to 1952 without a gap: one bar.
    assert.equal(await spans.locator('g.series').nth(0).locator('rect').count(), 1);
    assert.equal(await page.locator('#values svg g.series path').count(), 4);
    assert.equal(await page.locator('#values svg line.level').count(), 4);
    await page.selectOption('#plot-series', {label: 'SITE0103'});
    assert.equal(await page.locator('#values svg g.series').count(), 1);
    await page.selectOption('#plot-series', '-1');
    await page.screenshot({path: path.join(pageDir, '..', 'page-screenshot.png'), fullPage: true});
  });
});
