// The page in Firefox (Debian's firefox-esr), driven by puppeteer-core over
// WebDriver BiDi: it loads, takes a file, checks it, plots it, and its
// downloads hold the native programs' bytes. Skipped where firefox-esr is
// not installed.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';
import {servePage} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const pageDir = path.resolve(repo, process.env.PAGE_DIR || 'build-web/page');
const programDir = path.resolve(repo, process.env.PROGRAM_DIR || 'build/src/reformat');
const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';
const site1 = path.join(repo, 'examples/site1.dat');
const site2 = path.join(here, 'fixtures/site2.dat');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'colreformat-firefox-'));
const skip = !fs.existsSync(firefox) && `no ${firefox}`;

let server;
let browser;
let page;

before(async () => {
  if (skip) {
    return;
  }
  let origin;
  ({server, origin} = await servePage(pageDir));
  browser = await puppeteer.launch({browser: 'firefox', executablePath: firefox, headless: true,
    protocol: 'webDriverBiDi', userDataDir: fs.mkdtempSync(path.join(work, 'profile-'))});
  page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  await page.goto(origin);
  await page.waitForSelector('body[data-ready=true]', {timeout: 30000});
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

// The native program's files for these inputs, run in a folder of its own.
function nativeFiles(program, args, inputs) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  for (const input of inputs) {
    fs.copyFileSync(input, path.join(folder, path.basename(input)));
  }
  execFileSync(path.join(programDir, program), [...args, ...inputs.map((i) => path.basename(i))],
    {cwd: folder, stdio: 'ignore'});
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    if (!inputs.some((input) => path.basename(input) === name)) {
      files[name] = fs.readFileSync(path.join(folder, name));
    }
  }
  return files;
}

for (const [program, args] of [['colreformat', []], ['colreformat-mac', ['--plot', '1', '--csv']]]) {
  test(`Firefox: ${program} ${args.join(' ')}`, {skip}, async () => {
    await page.click(`input[name=program][value="${program}"]`);
    const plotting = args.includes('--plot');
    if (plotting !== await page.$eval('#opt-plot', (box) => box.checked)) {
      await page.click('#opt-plot');
    }
    if (args.includes('--csv') !== await page.$eval('#opt-csv', (box) => box.checked)) {
      await page.click('#opt-csv');
    }
    if (await page.$$eval('#files tbody tr', (rows) => rows.length) === 0) {
      await (await page.$('#picker')).uploadFile(site1, site2);
      await page.waitForFunction(() => document.querySelectorAll('#files tbody tr').length === 2);
    } else {
      await page.click('#run');
    }
    await page.waitForFunction(() => document.body.dataset.done === document.body.dataset.job,
      {timeout: 30000});
    const expected = nativeFiles(program, args, [site1, site2]);
    const links = await page.$$eval('#downloads li a', (all) => all.map((a) => a.textContent));
    assert.deepEqual([...links].sort(), Object.keys(expected).sort());
    for (const [k, name] of links.entries()) {
      const bytes = await page.$$eval('#downloads li a', async (all, at) =>
        [...new Uint8Array(await (await fetch(all[at].href)).arrayBuffer())], k);
      assert.ok(Buffer.from(bytes).equals(expected[name]), name);
    }
    const findings = await page.$$eval('.finding-line', (lines) => lines.length);
    assert.equal(findings, 5);  // site1's note and site2's four warnings
    assert.equal(await page.$$eval('#spans svg g.series', (g) => g.length), 4);
    assert.equal(await page.$$eval('#values svg line.level', (l) => l.length), plotting ? 4 : 0);
  });
}
