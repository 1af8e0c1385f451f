// The browser tests: the built site (build-web/site) served on 127.0.0.1 and
// driven in Debian's headless Chromium through playwright-core. The native
// programs (build/bin, or SUITE_BIN) run through the native build's web_rows
// (its tests/ folder) give the screens the page must show.
//
//   node web/tests/run.mjs [--screenshot PATH] [--figures] [NAME-FILTER]
//   node web/tests/run.mjs --bench FILE     the load and size figures alone, into FILE
import { execFile, spawn } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import { keySteps, wholeRun } from './key_scripts.mjs';
import { BREAK_BUTTON, SCREEN_CASES } from './screens.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = join(ROOT, 'build-web/site');
const NATIVE_BIN = process.env.SUITE_BIN ?? join(ROOT, 'build/bin');
const WEB_ROWS = join(dirname(NATIVE_BIN), 'tests/web_rows');
const SAMPLE_EVTCAST = readFileSync(join(ROOT, 'samples/EVTCAST.DAT'), 'latin1');
const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const FRAME_MS = 1000 / 60;
// The page the load times are measured against: one line of text, painted.
const BLANK_PAGES = { '/blank.html': '<!doctype html><title>blank</title><p>blank</p>' };
const ENDINGS = {
  normal: 'The program ended normally.',
  fatal: 'The program ended with a fatal error.',
  break: 'The program was stopped with the break key.',
};

// Takes `name` and the `count` words after it out of the command line.
const args = process.argv.slice(2);
const option = (name, count) => {
  const at = args.indexOf(name);
  return at < 0 ? undefined : args.splice(at, count + 1);
};
const screenshotPath = option('--screenshot', 1)?.[1];
const figuresWanted = option('--figures', 0) !== undefined;
// The benchmark's figures alone, written to a file as lines of "name value".
const benchFile = option('--bench', 1)?.[1];
const LOAD_SETTLE_MS = 1000;
const LOAD_ROUNDS = 10;
const filter = args[0] ?? '';

// ---- The native reference ---------------------------------------------------

function nativeStep(step) {
  return typeof step === 'string' ? step : step.bytes;
}

// The rows the native program shows after `steps`, and the bytes of the
// files named in `keep` after the run. Started before the page's run, so the
// two go on side by side; a failure counts where the result is awaited.
function nativeRun(program, steps, options) {
  const run = runNative(program, steps, options);
  run.catch(() => {});
  return run;
}

async function runNative(program, steps, { files = {}, keep = [] } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'satkit-web-'));
  const options = [
    ...Object.entries(files).flatMap(([name, text]) => ['--file', `${name}=${text}`]),
    ...keep.flatMap((name) => ['--copy', `${name}=${join(scratch, name)}`]),
  ];
  const env = { ...process.env, SUITE_BIN: NATIVE_BIN };
  try {
    const output = await new Promise((done, fail) =>
      execFile(WEB_ROWS, [...options, program, ...steps.map(nativeStep)], { encoding: 'utf8', env },
          (error, stdout) => (error ? fail(error) : done(stdout))));
    const kept = Object.fromEntries(keep.map((name) => [name, readFileSync(join(scratch, name))]));
    return { rows: output.split('\n').slice(0, 25), kept };
  } finally {
    rmSync(scratch, { recursive: true });
  }
}

// The native program's transcript (its output to a pipe: every line it
// writes, in order, each answer echoed after its prompt) for `steps`, all
// typed at once, run in a folder holding the samples.
async function nativeTranscript(program, steps) {
  const scratch = mkdtempSync(join(tmpdir(), 'satkit-web-'));
  for (const name of readdirSync(join(ROOT, 'samples'))) copyFileSync(join(ROOT, 'samples', name), join(scratch, name));
  const bin = process.env.SUITE_BIN ?? join(ROOT, 'build/bin');
  try {
    const child = spawn(join(bin, program), [], { cwd: scratch, stdio: ['pipe', 'pipe', 'ignore'] });
    child.stdin.end(steps.map(nativeStep).join(''), 'latin1');
    let output = '';
    child.stdout.setEncoding('utf8').on('data', (text) => (output += text));
    await new Promise((done) => child.on('close', done));
    return output.replaceAll('\f', '').split('\n').map((line) => line.trimEnd());
  } finally {
    rmSync(scratch, { recursive: true });
  }
}

// ---- The page -------------------------------------------------------------------

let browser;
let origin;
const requests = [];  // every path the server was asked for, in order

async function newPage(options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, serviceWorkers: 'block', ...options });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);  // a failing test fails quickly
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  // The page asks before a reload ends a run; the tests leave all the same.
  page.dialogs = [];
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.type());
    return dialog.type() === 'beforeunload' ? dialog.accept() : dialog.dismiss();
  });
  return page;
}

async function settled(page) {
  await page.waitForFunction(() => window.satkit?.page.settled(), null, { timeout: 5000 });
}

async function open(page, program) {
  await page.goto(`${origin}/index.html#${program}`);
  await settled(page);
}

async function type(page, steps) {
  for (const step of steps) {
    if (step === BREAK_BUTTON) await page.click('#break-button');
    else if (step.press) await page.keyboard.press(step.press);
    else if (step.tap) await page.tap(`#touch-keys [data-key="${step.tap}"]`);
    else await page.evaluate((keys) => window.satkit.term.input(keys, true), step);
    await settled(page);
  }
}

function rows(page) {
  return page.evaluate(() => {
    const buffer = window.satkit.term.buffer.active;
    return Array.from({ length: 25 }, (_, i) => buffer.getLine(buffer.viewportY + i).translateToString(true).replace(/ +$/, ''));
  });
}

async function ending(page) {
  return page.evaluate(() => {
    const ending = document.getElementById('ending');
    return ending.hidden ? null : document.getElementById('ending-text').textContent;
  });
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual, null, 1);
  const e = JSON.stringify(expected, null, 1);
  if (a !== e) throw new Error(`${what} differ:\n  page:   ${a}\n  native: ${e}`);
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

async function expectScreen(page, native, what) {
  expectEqual(await rows(page), (await native).rows, `${what} rows`);
}

async function downloadFile(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return readFileSync(await download.path());
}

function expectSameBytes(actual, expected, what) {
  expect(Buffer.compare(actual, expected) === 0,
      `${what} differs: ${JSON.stringify(actual.toString('latin1'))} against ${JSON.stringify(expected.toString('latin1'))}`);
}

// The printed lines as text: a blank in double width moves on by two columns.
function lpt1Lines(bytes) {
  const text = Buffer.from(bytes).toString('latin1')
      .replace(/\x1bW[\x011]([^\x1b]*)\x1bW[\x000]/g, (_, wide) => wide.replaceAll(' ', '  '));
  const lines = text.split(/\r\n/).map((line) => line.trimEnd());
  while (lines.length && lines.at(-1) === '') lines.pop();
  return lines;
}

async function printerLines(page) {
  const lines = await page.$$eval('#paper .sheet .line', (all) =>
    all.map((line) => (line.querySelector('.strike')?.textContent ?? '').trimEnd()));
  while (lines.length && lines.at(-1) === '') lines.pop();
  return lines;
}

async function performanceMetrics(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  return async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  };
}

// The site's files, less the compressed copies the server sends in their place.
function siteFiles() {
  return readdirSync(SITE).filter((name) => !/\.(br|gz)$/.test(name));
}

// ---- The tests ------------------------------------------------------------------

const tests = [];
const figures = {};
// `options` are those of the test page's browser context (its viewport).
function test(name, body, options = {}) {
  tests.push({ name, body, options });
}

for (const screen of SCREEN_CASES) {
  test(`same screen as the terminal: ${screen.program}, ${screen.name}`, async (page) => {
    const native = nativeRun(screen.program, screen.steps);
    await open(page, screen.program);
    await type(page, screen.steps);
    await expectScreen(page, native, screen.program);
    expectEqual(await ending(page), screen.ending && ENDINGS[screen.ending], 'endings');
  });
}

test('a rewritten data file survives a reload, byte for byte as the native one', async (page) => {
  const change = [' ', '2\r', '5\r', '1999\r'];
  const changed = nativeRun('evtcast', change, { keep: ['EVTCAST.DAT'] });
  await open(page, 'evtcast');
  await type(page, change);
  await page.evaluate(() => window.satkit.page.session.folder.stored());
  await page.reload();
  await settled(page);
  await type(page, [' ']);
  const settings = (await changed).kept['EVTCAST.DAT'];
  await expectScreen(page, nativeRun('evtcast', [' '], { files: { 'EVTCAST.DAT': settings.toString('latin1') } }),
      'evtcast after a reload');
  await page.click('#files-toggle');
  expectSameBytes(await downloadFile(page, '#file-rows tr[data-file="EVTCAST.DAT"] button:text("Download")'),
      settings, 'EVTCAST.DAT');
});

async function uploadFile(page, name, text) {
  await page.click('#files-toggle');
  await page.setInputFiles(`#file-rows tr[data-file="${name}"] input[type=file]`,
      { name, mimeType: 'text/plain', buffer: Buffer.from(text, 'latin1') });
  await page.waitForSelector(`#file-rows tr[data-file="${name}"] td:text("${text.length} bytes")`);
}

test('an uploaded bad file gives the program\'s error; reset brings the sample back', async (page) => {
  const truncated = SAMPLE_EVTCAST.replace(/,OMNIS ON[\r\n]*$/, '\r\n');
  await page.goto(`${origin}/index.html`);
  await uploadFile(page, 'EVTCAST.DAT', truncated);
  const steps = [' ', ' '];
  const native = nativeRun('evtcast', steps, { files: { 'EVTCAST.DAT': truncated } });
  await page.goto(`${origin}/index.html#evtcast`);
  await settled(page);
  await type(page, steps);
  await expectScreen(page, native, 'evtcast');
  expectEqual(await ending(page), ENDINGS.fatal, 'endings');
  await page.click('#file-rows tr[data-file="EVTCAST.DAT"] button:text("Reset to sample")');
  await page.waitForSelector(`#file-rows tr[data-file="EVTCAST.DAT"] td:text("${SAMPLE_EVTCAST.length} bytes")`);
});

test('the printer panel shows the print-out, Download gives LPT1 byte for byte, Tear off empties it', async (page) => {
  const steps = [' ', '1\r', '2000\r'];
  const native = nativeRun('evtcast', steps, { keep: ['LPT1'] });
  await open(page, 'evtcast');
  await type(page, steps);
  const printed = (await native).kept.LPT1;
  await page.click('#printer-toggle');
  await page.waitForSelector('#paper .sheet');
  expectEqual(await printerLines(page), lpt1Lines(printed), 'printer lines');
  expectSameBytes(await downloadFile(page, '#printer-download'), printed, 'LPT1');
  const doubleWidth = await page.$$eval('#paper .dw', (cells) => cells.map((cell) => cell.textContent).join(''));
  expect(doubleWidth.includes('JON'), `double-width event names missing: ${doubleWidth}`);
  await page.click('#printer-tear-off');
  await page.waitForFunction(() => !document.querySelector('#paper .sheet'));
  expectEqual((await downloadFile(page, '#printer-download')).length, 0, 'LPT1 size after Tear off');
});

test('printing gives one sheet of paper per printed page', async (page) => {
  // 70 lines fill a page and 4 lines of the next; a form feed starts a third.
  const stream = `${'LINE\r\n'.repeat(70)}\fLAST\r\n`;
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => window.satkit);
  await page.evaluate((bytes) => window.satkit.store.appendPrintOut(new TextEncoder().encode(bytes)), stream);
  await page.click('#printer-toggle');
  await page.waitForSelector('#paper .sheet');
  const lines = await page.$$eval('#paper .sheet', (sheets) => sheets.map((sheet) => sheet.querySelectorAll('.line').length));
  expectEqual(lines, [66, 4, 1], 'lines of each sheet');
  const pdf = (await page.pdf({ preferCSSPageSize: true })).toString('latin1');
  expectEqual(pdf.match(/\/Type\s*\/Page\b/g).length, 3, 'printed pages');
});

// Chromium's Performance metrics have no task count any more; script time,
// layouts and style recalculations together show that nothing runs.
test('a program waiting at a prompt runs no script', async (page) => {
  // 5 s for the figures; the routine run watches 500 ms, which still takes in
  // any timer or animation that would keep running, and stays under 2 s.
  const idleMs = figuresWanted ? 5000 : 500;
  await open(page, 'driftfix');
  const metrics = await performanceMetrics(page);
  // xterm.js ends its deferred work after output (the scroll bar's fade, the
  // screen reader's rows) within about 700 ms; from then on nothing may run.
  await page.waitForTimeout(1000);
  const before = await metrics();
  await page.waitForTimeout(idleMs);
  const after = await metrics();
  const work = (m) => ({ script: m.ScriptDuration, layouts: m.LayoutCount, styles: m.RecalcStyleCount });
  figures.idleScriptMs = (after.ScriptDuration - before.ScriptDuration) * 1000;
  figures.idleMs = idleMs;
  expectEqual(work(after), work(before), 'script time, layouts and style recalculations while idle');
});

// From the keydown of each key to the first change of the answer's row that
// shows it, in the DOM the renderer draws.
test('a typed key is echoed within one animation frame (median of 50 keys)', async (page) => {
  const digits = Array.from({ length: 50 }, (_, i) => String(i % 10)).join('');
  await open(page, 'driftfix');
  await page.evaluate(() => {
    window.echo = { typed: [], rows: [] };
    const rows = document.querySelector('.xterm-rows');
    document.addEventListener('keydown', () => window.echo.typed.push(performance.now()), true);
    new MutationObserver(() => window.echo.rows.push([performance.now(), rows.children[2].textContent.trimEnd()]))
        .observe(rows, { childList: true, subtree: true, characterData: true });
  });
  for (let i = 0; i < digits.length; ++i) {
    await page.keyboard.press(digits[i]);
    await page.waitForFunction((shown) => window.echo.rows.some(([, row]) => row.endsWith(shown)), digits.slice(0, i + 1));
  }
  const { typed, rows: changes } = await page.evaluate(() => window.echo);
  const latencies = typed.map((time, i) => {
    const [shownAt] = changes.find(([at, row]) => at >= time && row.endsWith(digits.slice(0, i + 1)));
    return shownAt - time;
  }).sort((a, b) => a - b);
  figures.echoMedianMs = latencies[25];
  figures.echoMaxMs = latencies.at(-1);
  expect(figures.echoMedianMs <= FRAME_MS, `median key-to-echo ${figures.echoMedianMs.toFixed(1)} ms`);
  expectEqual((await rows(page))[2], `STARTING MEAN MOTION:  ${digits}`, 'the answer row');
});

test('the launcher lists the six programs with their summaries', async (page) => {
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector('#program-list li');
  const programs = await page.$$eval('#program-list li a', (links) => links.map((link) => link.textContent));
  expectEqual(programs, ['evtcast', 'solocast', 'timekit', 'stampcnv', 'feedz', 'driftfix'], 'programs');
  const summaries = await page.$$eval('#program-list li span', (spans) => spans.map((span) => span.textContent));
  expect(summaries.every((summary) => summary.length > 10), `summaries: ${summaries}`);
  await page.click('#program-list a:text("driftfix")');
  await settled(page);
  expectEqual((await rows(page))[2], 'STARTING MEAN MOTION:', 'the chosen program');
});

test('an ended run offers to run again or choose another', async (page) => {
  await open(page, 'driftfix');
  await type(page, ['0\r', ' ']);
  expectEqual(await ending(page), ENDINGS.fatal, 'endings');
  await page.click('#run-again');
  await settled(page);
  expectEqual((await rows(page))[2], 'STARTING MEAN MOTION:', 'a fresh run after Run again');
  await type(page, ['14.2963\r10\r0\r30\r']);
  expectEqual(await ending(page), ENDINGS.normal, 'endings');
  await page.click('#choose-another');
  await page.waitForSelector('#launcher:not([hidden])');
});

test('the page works offline once loaded', async () => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`${origin}/index.html`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    await context.setOffline(true);
    await page.goto(`${origin}/index.html#driftfix`);
    await settled(page);
    expect((await rows(page))[2] === 'STARTING MEAN MOTION:', 'the program offline');
  } finally {
    await context.close();
  }
});

// The site's next build, made from this one in `folder`: another worker, and
// a page and a script that say they are the next.
function nextBuild(folder) {
  const change = (name, edit) => {
    writeFileSync(join(folder, name), edit(readFileSync(join(folder, name), 'utf8')));
    for (const copy of [`${name}.br`, `${name}.gz`]) rmSync(join(folder, copy), { force: true });
  };
  change('sw.js', (text) => text.replace(/const BUILD = '([^']*)'/, "const BUILD = '$1-next'"));
  change('index.html', (text) => text.replace('<title>', '<meta name="build" content="next"><title>'));
  change('keys.js', (text) => `${text}\nself.satkitNext = true;\n`);
}

test('a new version is offered with a Reload control, and until then a page gets its own version\'s files alone', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'satkit-site-'));
  cpSync(SITE, folder, { recursive: true });
  const server = await serve(folder, 0);
  const site = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`${site}/index.html`);
    await page.waitForFunction(() => navigator.serviceWorker.controller && window.satkit);
    nextBuild(folder);
    // The browser looks for a new version (it does so a while after each
    // page's load): its worker is installed, and this page offers it.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForSelector('#update:not([hidden])');
    const version = (tab) => tab.evaluate(() => ({
      page: document.querySelector('meta[name=build]')?.content ?? 'this',
      script: self.satkitNext ? 'next' : 'this',
    }));
    // A page loaded now is still the version before, whole.
    const other = await context.newPage();
    await other.goto(`${site}/index.html`);
    await other.click('#files-toggle');
    await other.waitForFunction(() => window.satkit);
    expectEqual(await version(other), { page: 'this', script: 'this' }, 'a page loaded before Reload');
    await page.click('#update-reload');
    await page.waitForFunction(() => document.querySelector('meta[name=build]'));
    await page.click('#files-toggle');
    await page.waitForFunction(() => window.satkit);
    expectEqual(await version(page), { page: 'next', script: 'next' }, 'the page after Reload');
  } finally {
    await context.close();
    server.close();
    rmSync(folder, { recursive: true });
  }
});

// ---- Many tabs ------------------------------------------------------------------

async function downloadedFile(page, name) {
  if (name === 'LPT1') {
    await page.click('#printer-toggle');
    return downloadFile(page, '#printer-download');
  }
  await page.click('#files-toggle');
  return downloadFile(page, `#file-rows tr[data-file="${name}"] button:text("Download")`);
}

test('two tabs keep each other\'s files: a run stores only what it wrote, print-outs add up', async (page) => {
  const context = page.context();
  const solocastSteps = [' ', 'N\r', '165\r2000\r', 'P'];
  const evtcastSteps = [' ', '2\r', '5\r', '1999\r'];
  const solocast = nativeRun('solocast', solocastSteps, { keep: ['LPT1'] });
  const evtcast = nativeRun('evtcast', evtcastSteps, { keep: ['EVTCAST.DAT', 'LPT1'] });
  const launcher = await context.newPage();
  await launcher.goto(`${origin}/index.html`);
  await launcher.click('#files-toggle');
  await open(page, 'solocast');
  await type(page, solocastSteps.slice(0, -1));
  const other = await context.newPage();
  await open(other, 'evtcast');
  await type(other, evtcastSteps);
  await other.evaluate(() => window.satkit.page.session.folder.stored());
  await type(page, solocastSteps.slice(-1));
  await page.evaluate(() => window.satkit.page.session.folder.stored());
  const { kept: evtcastFiles } = await evtcast;
  const settings = evtcastFiles['EVTCAST.DAT'];
  await launcher.waitForSelector(`#file-rows tr[data-file="EVTCAST.DAT"] td:text("${settings.length} bytes")`);
  const fresh = await context.newPage();
  await fresh.goto(`${origin}/index.html`);
  expectSameBytes(await downloadedFile(fresh, 'EVTCAST.DAT'), settings, 'EVTCAST.DAT');
  expectSameBytes(await downloadedFile(fresh, 'LPT1'),
      Buffer.concat([evtcastFiles.LPT1, (await solocast).kept.LPT1]), 'LPT1');
});

test('the files the page\'s first version stored are taken over', async (page) => {
  const steps = [' '];
  const native = nativeRun('solocast', steps, { files: { 'PHASE.DAT': '12\r\n' } });
  await page.goto(`${origin}/blank.html`);
  await page.evaluate(() => new Promise((done, fail) => {
    const opening = indexedDB.open('/satkit', 21);
    opening.onupgradeneeded = () => opening.result.createObjectStore('FILE_DATA');
    opening.onsuccess = () => {
      const tx = opening.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206,
        contents: new TextEncoder().encode('12\r\n') }, '/satkit/PHASE.DAT');
      tx.oncomplete = () => done(opening.result.close());
      tx.onerror = () => fail(tx.error);
    };
  }));
  await open(page, 'solocast');
  await type(page, steps);
  await expectScreen(page, native, 'solocast');
});

// ---- Print-outs ------------------------------------------------------------------

const MEGABYTE = 1 << 20;

const EARLIER_LINE = 'AN EARLIER PRINT-OUT, ONE LINE OF MANY\r\n';

// LPT1 as the page's earlier versions stored it, one record of the whole
// file, at least `size` bytes of printed lines; the page must be at the
// site's origin.
function seedPrinter(page, size) {
  return page.evaluate(([line, length]) => new Promise((done, fail) => {
    const bytes = new TextEncoder().encode(line.repeat(Math.ceil(length / line.length)));
    const opening = indexedDB.open('satkit-files', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('files');
    opening.onsuccess = () => {
      const tx = opening.result.transaction('files', 'readwrite');
      tx.objectStore('files').put(bytes, 'LPT1');
      tx.oncomplete = () => done(opening.result.close());
      tx.onerror = () => fail(tx.error);
    };
  }), [EARLIER_LINE, size]);
}

function seededBytes(size) {
  return Buffer.from(EARLIER_LINE.repeat(Math.ceil(size / EARLIER_LINE.length)), 'latin1');
}

// Puts every write to the stored files on record (its size in bytes), from
// the page's start on.
function recordStores() {
  window.stored = [];
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, ...key) {
    window.stored.push(value?.byteLength ?? 0);
    return put.call(this, value, ...key);
  };
}

// LPT1 as stored for `page`'s origin: the earlier versions' whole file, then
// the print-outs in order.
async function storedPrinter(page) {
  const bytes = await page.evaluate(() => new Promise((done, fail) => {
    const opening = indexedDB.open('satkit-files');
    opening.onsuccess = () => {
      const files = opening.result.transaction('files').objectStore('files');
      const parts = [];
      files.get('LPT1').onsuccess = ({ target }) => target.result && parts.unshift(target.result);
      files.getAll(IDBKeyRange.bound(['LPT1'], ['LPT1', []])).onsuccess = ({ target }) => parts.push(...target.result);
      files.transaction.oncomplete = () => {
        opening.result.close();
        const reader = new FileReader();
        reader.onload = () => done(reader.result.slice(reader.result.indexOf(',') + 1));
        reader.readAsDataURL(new Blob(parts));
      };
      files.transaction.onerror = () => fail(files.transaction.error);
    };
  }));
  return Buffer.from(bytes, 'base64');
}

test('a print-out is stored in one write of its own bytes, and the panel draws only the sheet it ends on', async (page) => {
  const steps = wholeRun('evtcast', 'worked example');
  const native = nativeRun('evtcast', steps, { keep: ['LPT1'] });
  await page.goto(`${origin}/blank.html`);
  await seedPrinter(page, MEGABYTE);
  await page.addInitScript(recordStores);
  await open(page, 'evtcast');
  await page.click('#printer-toggle');
  await page.waitForSelector('#paper .sheet');
  await page.evaluate(() => {
    window.stored = [];
    window.sheets = [...document.querySelectorAll('#paper .sheet')];
    const layout = window.satkit.page.printer.layoutModule;
    const feed = layout._satkit_printer_feed;
    window.fed = [];
    layout._satkit_printer_feed = (bytes, length) => (window.fed.push(length), feed(bytes, length));
  });
  await type(page, steps);
  const printOut = (await native).kept.LPT1;
  await page.waitForFunction(() => window.fed.length);
  const { stored, fed, kept } = await page.evaluate(() => ({
    stored: window.stored,
    fed: window.fed,
    kept: window.sheets.slice(0, -1).every((sheet) => sheet.isConnected),
  }));
  expectEqual(stored, [printOut.length], 'the bytes of each write to the stored files');
  expectEqual(fed, [printOut.length], 'the bytes laid out for the panel');
  expect(kept, 'the sheets before the last are left as they were');
  expectEqual((await printerLines(page)).slice(-lpt1Lines(printOut).length), lpt1Lines(printOut), 'the printed lines');
  expectSameBytes(await downloadFile(page, '#printer-download'), Buffer.concat([seededBytes(MEGABYTE), printOut]), 'LPT1');
});

test('a tab closed as soon as its run is shown ended keeps the whole print-out', async (page) => {
  const steps = wholeRun('evtcast', 'worked example');
  const printOut = (await nativeRun('evtcast', steps, { keep: ['LPT1'] })).kept.LPT1;
  await page.goto(`${origin}/blank.html`);
  await seedPrinter(page, MEGABYTE);
  const tab = await page.context().newPage();
  await open(tab, 'evtcast');
  await type(tab, steps.slice(0, -1));
  await tab.keyboard.type(steps.at(-1));
  await tab.waitForSelector('#ending:not([hidden])', { state: 'attached' });
  await tab.close();
  expectSameBytes(await storedPrinter(page), Buffer.concat([seededBytes(MEGABYTE), printOut]), 'LPT1');
});

test('a tab closed at any moment of its print-out leaves it stored whole or not at all', async (page) => {
  const steps = wholeRun('evtcast', 'worked example');
  const printOut = (await nativeRun('evtcast', steps, { keep: ['LPT1'] })).kept.LPT1;
  await page.goto(`${origin}/blank.html`);
  await seedPrinter(page, MEGABYTE);
  let expected = seededBytes(MEGABYTE);
  for (const delay of [0, 10, 40]) {
    const tab = await page.context().newPage();
    await open(tab, 'evtcast');
    await type(tab, steps.slice(0, -1));
    await tab.keyboard.type(steps.at(-1));
    await tab.waitForTimeout(delay);
    await tab.close();
    const stored = await storedPrinter(page);
    const whole = Buffer.concat([expected, printOut]);
    expect(Buffer.compare(stored, expected) === 0 || Buffer.compare(stored, whole) === 0,
        `closed ${delay} ms after the last key: ${stored.length - expected.length} of ${printOut.length} bytes stored`);
    expected = stored;
  }
});

test('print-outs from two tabs at the same moment follow one another whole', async (page) => {
  const answers = (count) => [' ', 'N\r', `${count}\r`, '2000\r'];
  const [first, second] = await Promise.all([165, 190].map(async (count) =>
    (await nativeRun('solocast', [...answers(count), 'P'], { keep: ['LPT1'] })).kept.LPT1));
  const other = await page.context().newPage();
  await Promise.all([[page, 165], [other, 190]].map(async ([tab, count]) => {
    await open(tab, 'solocast');
    await type(tab, answers(count));
  }));
  const rounds = 5;
  for (let i = 0; i < rounds; ++i) {
    await Promise.all([page, other].map((tab) => tab.keyboard.press('P')));
    await Promise.all([page, other].map(async (tab) => {
      await settled(tab);
      await tab.evaluate(() => window.satkit.page.session.folder.stored());
    }));
  }
  let rest = await storedPrinter(page);
  const counts = [0, 0];
  while (rest.length) {
    const which = [first, second].findIndex((printOut) => rest.subarray(0, printOut.length).equals(printOut));
    expect(which >= 0, `LPT1 holds a mixed print-out at ${JSON.stringify(rest.subarray(0, 80).toString('latin1'))}`);
    ++counts[which];
    rest = rest.subarray([first, second][which].length);
  }
  expectEqual(counts, [rounds, rounds], 'whole print-outs of each tab');
});

// ---- The first screen ------------------------------------------------------------

const PROGRAMS = ['evtcast', 'solocast', 'timekit', 'stampcnv', 'feedz', 'driftfix'];

test('every program\'s first screen and the launcher are in the page, shown before any script', async (page) => {
  const natives = PROGRAMS.map((program) => nativeRun(program, []));
  // No module ever loads: what shows is the HTML alone.
  await page.route(/\.m?js$/, (route) => route.abort());
  await page.goto(`${origin}/index.html`);
  const programs = await page.$$eval('#program-list li a', (links) => links.map((link) => link.textContent));
  expectEqual(programs, PROGRAMS, 'the launcher\'s programs');
  for (const [i, program] of PROGRAMS.entries()) {
    await page.goto(`${origin}/index.html#${program}`);
    await page.reload();
    const shown = await page.$eval('.first-screen:not([hidden])', (screen) =>
      [screen.dataset.program, screen.textContent.split('\n').map((row) => row.trimEnd())]);
    expectEqual(shown, [program, (await natives[i]).rows], `${program}'s first screen`);
  }
});

test('keys typed while the page loads reach the program in order', async (page) => {
  const steps = ['14.29\x7f963\r10\r'];
  const native = nativeRun('driftfix', steps);
  // xterm.js comes late, so the keys are typed on the page's first screen.
  await page.route('**/xterm.mjs', async (route) => {
    await new Promise((done) => setTimeout(done, 400));
    await route.continue();
  });
  await page.goto(`${origin}/index.html#driftfix`, { waitUntil: 'commit' });
  await page.waitForSelector('.first-screen[data-program="driftfix"]:not([hidden])');
  await page.keyboard.type('14.29');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('963');
  await page.keyboard.press('Enter');
  await page.keyboard.type('10');
  await page.keyboard.press('Enter');
  expect(await page.evaluate(() => !window.satkit), 'the keys were typed after the program was live');
  await settled(page);
  await expectScreen(page, native, 'driftfix');
});

test('a first visit fetches each file of the site once', async () => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    requests.length = 0;
    await page.goto(`${origin}/index.html#driftfix`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    const counts = {};
    for (const path of requests) counts[path] = (counts[path] ?? 0) + 1;
    const twice = Object.entries(counts).filter(([, count]) => count > 1);
    expectEqual(twice, [], 'files fetched more than once');
    expectEqual(Object.keys(counts).sort(), ['/index.html', ...siteFiles().map((name) => `/${name}`)]
        .filter((path, i, all) => all.indexOf(path) === i).sort(), 'files fetched');
  } finally {
    await context.close();
  }
});

// ---- Loading ------------------------------------------------------------------

// What the page fetched, and when its first contentful paint was.
function fetchedAndPainted(page) {
  return page.evaluate(() => ({
    painted: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
    fetched: [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')].map((entry) => ({
      name: new URL(entry.name).pathname.slice(1) || 'index.html',
      start: entry.startTime,
      encoded: entry.encodedBodySize,
      decoded: entry.decodedBodySize,
    })),
  }));
}

test('the page, its scripts and the programs\' module come compressed, as static hosts send them', async (page) => {
  await open(page, 'driftfix');
  const { fetched } = await fetchedAndPainted(page);
  const big = fetched.filter(({ name, decoded }) => /\.(html|m?js|css|wasm)$/.test(name) && decoded > 1000);
  expect(big.length >= 5, `files fetched: ${JSON.stringify(fetched)}`);
  const plain = big.filter(({ encoded, decoded }) => encoded >= decoded).map(({ name }) => name);
  expectEqual(plain, [], 'files sent uncompressed');
});

async function fetchedBeforeFirstPaint(page) {
  const { painted, fetched } = await fetchedAndPainted(page);
  const early = fetched.filter(({ name, start }) => /^(xterm|satkit|session|app)\./.test(name) && start < painted);
  expectEqual(early.map(({ name }) => name), [], `files fetched before the first paint at ${painted.toFixed(1)} ms`);
}

for (const [where, hash] of [['the launcher', ''], ['a program\'s address', '#evtcast']]) {
  test(`on ${where} the programs' files are fetched only after the first paint`, async (page) => {
    await page.goto(`${origin}/index.html${hash}`);
    await page.waitForFunction(() => window.satkit);
    await fetchedBeforeFirstPaint(page);
  });
}

test('on a repeat visit, served by the worker, the programs\' files too come only after the first paint', async () => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`${origin}/index.html#evtcast`);
    await page.waitForFunction(() => navigator.serviceWorker.controller && window.satkit);
    await page.reload();
    await page.waitForFunction(() => window.satkit);
    await fetchedBeforeFirstPaint(page);
  } finally {
    await context.close();
  }
});

test('the page has a description, and no file names a source map the site lacks', async (page) => {
  await page.goto(`${origin}/index.html`);
  const description = await page.$eval('meta[name=description]', (meta) => meta.content).catch(() => '');
  expect(description.length > 50, `the description: ${description}`);
  const missing = siteFiles().flatMap((name) => [...readFileSync(join(SITE, name), 'latin1')
    .matchAll(/[#@] sourceMappingURL=(\S+)/g)].map((m) => m[1]).filter((map) => !existsSync(join(SITE, map))));
  expectEqual(missing, [], 'source maps named but not in the site');
});

// ---- Phones, tablets, narrow windows ----------------------------------------------

const VIEWPORTS = [
  { name: 'a 600 px window', options: { viewport: { width: 600, height: 700 } } },
  { name: 'a phone in portrait', portrait: true, touch: true,
    options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } },
  { name: 'a phone in landscape', touch: true,
    options: { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } },
];

// `fits`: the 80 columns fit the width; `fitsHeight`: the screen in its
// frame, and the touch keys under it, fit the height together.
function layout(page) {
  return page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const frame = document.getElementById('frame').getBoundingClientRect();
    const shown = (id) => (document.getElementById(id)?.getClientRects().length ?? 0) > 0;
    const bottom = shown('touch-keys') ? document.getElementById('touch-keys').getBoundingClientRect().bottom : frame.bottom;
    return {
      fits: screen.left >= 0 && screen.right <= innerWidth && document.documentElement.scrollWidth <= innerWidth,
      fitsHeight: screen.bottom <= frame.bottom && bottom - frame.top <= innerHeight,
      turnHint: shown('turn-hint'),
      touchKeys: shown('touch-keys'),
      zoomable: !/user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0*)?\b/.test(document.querySelector('meta[name=viewport]').content),
    };
  });
}

const tap = (key, bytes) => ({ tap: key, bytes });
const TOUCH_CASES = [
  { name: 'edit an answer', ending: null, steps: ['14.29', tap('Escape', '\x1b'), '7', tap('ArrowLeft', '\x1b[D'),
    tap('Home', '\x1b[H'), '1', tap('Insert', '\x1b[2~'), '2', tap('End', '\x1b[F'), tap('Delete', '\x1b[3~'),
    tap('ArrowRight', '\x1b[C')] },
  { name: 'beep, give the answer and break', ending: ENDINGS.break, steps: ['1', tap('ArrowUp', '\x1b[A'),
    tap('ArrowDown', '\x1b[B'), tap('Enter', '\r'), BREAK_BUTTON, ' '] },
];

for (const { name, options, portrait = false, touch = false } of VIEWPORTS) {
  test(`on ${name} the 80 columns fit, pinch zoom is allowed, the hint and the touch keys as fit`, async (page) => {
    await open(page, 'driftfix');
    expectEqual(await layout(page), { fits: true, fitsHeight: true, turnHint: portrait, touchKeys: touch, zoomable: true },
        'the layout');
  }, options);
  for (const touchCase of touch ? TOUCH_CASES : []) {
    test(`on ${name} a tap gives the screen the keys, and the touch keys ${touchCase.name}`, async (page) => {
      const native = nativeRun('driftfix', touchCase.steps);
      await open(page, 'driftfix');
      await page.tap('#frame');
      expect(await page.evaluate(() => document.activeElement === window.satkit.term.textarea),
          'a tap on the screen gives it the keys');
      await type(page, touchCase.steps);
      await expectScreen(page, native, 'driftfix');
      expectEqual(await ending(page), touchCase.ending, 'endings');
    }, options);
  }
  if (touch) {
    test(`on ${name} the help speaks of taps, one Break button, and each key is named as it is labelled`, async (page) => {
      await open(page, 'driftfix');
      const help = await page.$eval('#help', (line) => line.innerText);
      expect(!/Shift-Tab|click/.test(help) && /tap/i.test(help), `the help: ${help}`);
      const breaks = await page.$$eval('button', (all) =>
        all.filter((button) => button.getClientRects().length && /break/i.test(button.textContent)).length);
      expectEqual(breaks, 1, 'Break buttons shown');
      const keys = await page.locator('#touch-keys').ariaSnapshot();
      const names = [...keys.matchAll(/button "([^"]*)"/g)].map((m) => m[1]);
      const labels = await page.$$eval('#touch-keys button', (all) => all.map((button) => button.textContent));
      expectEqual(names, labels, 'the keys\' names');
    }, options);
  }
  // Each program's first key script again at this size.
  for (const screen of PROGRAMS.map((program) => SCREEN_CASES.find((c) => c.program === program))) {
    test(`same screen as the terminal on ${name}: ${screen.program}, ${screen.name}`, async (page) => {
      const native = nativeRun(screen.program, screen.steps);
      await open(page, screen.program);
      await type(page, screen.steps);
      await expectScreen(page, native, screen.program);
      expect((await layout(page)).fits, 'the screen fits');
    }, options);
  }
}

test('on a small phone turned sideways the screen and the touch keys fit the height together', async (page) => {
  await open(page, 'driftfix');
  expect((await layout(page)).fitsHeight, `the layout: ${JSON.stringify(await layout(page))}`);
}, { viewport: { width: 667, height: 375 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });

// ---- Keyboard, copy, signals ------------------------------------------------------

// The copy keys as a US layout and a Russian one send them (the Russian
// layout puts "с" on the C key).
const COPY_LAYOUTS = [
  { layout: 'a US', copy: (page, shift) => page.keyboard.press(shift ? 'Control+Shift+C' : 'Control+C') },
  { layout: 'a Cyrillic', copy: (page, shift) => pressOnLayout(page, { key: shift ? 'С' : 'с', code: 'KeyC', keyCode: 67, shift }) },
];

for (const { layout, copy } of COPY_LAYOUTS) {
  test(`on ${layout} layout Ctrl-C copies the selected text and clears the selection; Ctrl-Shift-C copies too`, async (page) => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
    const native = nativeRun('driftfix', ['14.2963']);
    await open(page, 'driftfix');
    await type(page, ['14.2963']);
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    const selected = async (row, from, to) => {
      await page.evaluate(([r, f, t]) => window.satkit.term.select(f, r, t - f), [row, from, to]);
    };
    await selected(0, 0, 13);
    await copy(page, false);
    expectEqual(await clipboard(), 'MEAN MOTION C', 'copied with Ctrl-C');
    expect(!(await page.evaluate(() => window.satkit.term.hasSelection())), 'the selection is cleared');
    await selected(2, 0, 8);
    await copy(page, true);
    expectEqual(await clipboard(), 'STARTING', 'copied with Ctrl-Shift-C');
    await settled(page);
    expectEqual(await ending(page), null, 'endings');
    await expectScreen(page, native, 'driftfix');
  });
}

async function focused(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    if (active === window.satkit.term.textarea) return 'screen';
    return active.id || `${active.closest('[id]')?.id ?? active.tagName} ${active.textContent}`;
  });
}

test('Shift-Tab leaves the screen, Tab reaches every control, a click gives the screen the keys', async (page) => {
  await open(page, 'driftfix');
  for (const toggle of ['#files-toggle', '#printer-toggle']) {
    await page.click(toggle);
    expectEqual(await focused(page), 'screen', `focus after a click on ${toggle}`);
  }
  await page.waitForSelector('#file-rows tr');
  await page.keyboard.press('Shift+Tab');
  const order = [await focused(page)];
  for (let i = 0; i < 30 && order.at(-1) !== 'screen'; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focused(page));
  }
  const controls = await page.$$eval('button:not([disabled]), input:not([hidden])', (all) =>
    all.filter((control) => control.getClientRects().length)
        .map((control) => control.id || `${control.closest('[id]').id} ${control.textContent}`));
  const missed = controls.filter((control) => !order.includes(control));
  expectEqual(missed, [], `controls Tab does not reach (order: ${order.join(', ')})`);
  expectEqual(order[0], 'break-button', 'the control Shift-Tab goes to');
  await page.focus('#sound');
  await page.mouse.click(...await page.$eval('#frame', (frame) => {
    const box = frame.getBoundingClientRect();
    return [box.left + 2, box.top + 2];
  }));
  expectEqual(await focused(page), 'screen', 'focus after a click on the screen\'s frame');
  await page.keyboard.press('Shift+Tab');
  await type(page, [{ press: 'Enter' }, ' ']);
  expectEqual(await ending(page), ENDINGS.break, 'endings after Enter on the Break button');
});

// A key as a keyboard of another layout sends it: `key` the character the
// layout puts on the place `code`.
async function pressOnLayout(page, { key, code, keyCode, shift = false }) {
  const session = await page.context().newCDPSession(page);
  const modifiers = 2 | (shift ? 8 : 0);  // Ctrl, and Shift
  const event = { modifiers, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
  await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await session.detach();
}

test('Ctrl-V pastes into the answer, on any layout, and never types a control character', async (page) => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  const native = nativeRun('driftfix', ['14.2963\r', '10']);
  await open(page, 'driftfix');
  await page.evaluate(() => navigator.clipboard.writeText('14.2963'));
  await page.keyboard.press('Control+V');
  await settled(page);
  expectEqual((await rows(page))[2], 'STARTING MEAN MOTION:  14.2963', 'the answer after Ctrl-V');
  await page.keyboard.press('Enter');
  await settled(page);
  await page.evaluate(() => navigator.clipboard.writeText('10'));
  await pressOnLayout(page, { key: 'м', code: 'KeyV', keyCode: 86 });  // a Russian layout's V
  await settled(page);
  await expectScreen(page, native, 'driftfix');
});

test('keys typed at once after choosing a program or Run again all reach it', async (page) => {
  const steps = ['14.2963\r10\r0\r30\r'];
  const native = nativeRun('driftfix', steps);
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => window.satkit);
  await page.click('#program-list a:text("driftfix")');
  await page.keyboard.type(steps[0]);
  await settled(page);
  await expectScreen(page, native, 'driftfix chosen');
  await page.click('#run-again');
  await page.keyboard.type(steps[0]);
  await settled(page);
  await expectScreen(page, native, 'driftfix after Run again');
});

test('Back shows the launcher and Forward the run where it was; the heading and a link do too', async (page) => {
  const steps = ['14.2963\r', '10\r0\r30\r'];
  const native = nativeRun('driftfix', steps);
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => window.satkit);
  await page.click('#program-list a:text("driftfix")');
  await settled(page);
  await type(page, steps.slice(0, 1));
  const shown = await rows(page);
  const launcherShown = () => page.waitForSelector('#launcher:not([hidden])');
  await page.goBack();
  await launcherShown();
  await page.goForward();
  await page.waitForSelector('#console:not([hidden])');
  expectEqual(await rows(page), shown, 'the screen after Forward');
  await page.click('h1 a');
  await launcherShown();
  await page.click('#program-list a:text("driftfix")');
  await page.waitForSelector('#console:not([hidden])');
  expectEqual(await rows(page), shown, 'the screen after the launcher\'s link');
  await page.keyboard.type(steps[1]);
  await settled(page);
  await expectScreen(page, native, 'driftfix');
  expectEqual(page.dialogs, [], 'dialogs');
  // An ended run's link starts it again.
  await page.click('#choose-another');
  await launcherShown();
  await page.click('#program-list a:text("driftfix")');
  await settled(page);
  expectEqual((await rows(page))[2], 'STARTING MEAN MOTION:', 'a fresh run');
});

test('leaving the site while a program runs asks first, and only then', async (page) => {
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => window.satkit);
  await page.click('#files-toggle');
  await page.reload();
  expectEqual(page.dialogs, [], 'dialogs on the launcher');
  await open(page, 'driftfix');
  await page.keyboard.type('1');
  await page.reload();
  await settled(page);
  expectEqual(page.dialogs, ['beforeunload'], 'dialogs while a run goes on');
  await type(page, ['0\r', ' ']);
  await page.reload();
  expectEqual(page.dialogs, ['beforeunload'], 'dialogs after the run ended');
});

// The contrast ratio of two colours given as CSS rgb().
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, bl] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

for (const colorScheme of ['light', 'dark']) {
  test(`in ${colorScheme} mode the page has a background of its own and the screen's frame stands out from it`, async (page) => {
    await open(page, 'driftfix');
    const colours = await page.evaluate(() => {
      const frame = getComputedStyle(document.getElementById('frame'));
      return {
        page: getComputedStyle(document.documentElement).backgroundColor,
        edge: frame.outlineStyle !== 'none' ? frame.outlineColor : frame.backgroundColor,
      };
    });
    expect(!/rgba\(.*, 0\)$/.test(colours.page), `the page's background: ${colours.page}`);
    const ratio = contrast(colours.page, colours.edge);
    expect(ratio >= 3, `the frame's edge against the page: ${ratio.toFixed(2)} (${JSON.stringify(colours)})`);
  }, { colorScheme });
}

test('text entered without key events reaches the program', async (page) => {
  const native = nativeRun('driftfix', ['1é', '2']);
  await open(page, 'driftfix');
  await page.keyboard.insertText('1é');
  await settled(page);
  await page.keyboard.press('2');
  await settled(page);
  await expectScreen(page, native, 'driftfix');
});

test('the beep is a tone and a flash of the frame; the sound can be turned off for good', async (page) => {
  await open(page, 'driftfix');
  const beeps = () => page.evaluate(() => {
    const { tones, flashes } = window.satkit.page.beeper;
    return { tones, flashes, flashing: document.getElementById('frame').classList.contains('beep') };
  });
  await page.keyboard.press('ArrowUp');
  await settled(page);
  expectEqual(await beeps(), { tones: 1, flashes: 1, flashing: true }, 'beeps after Up');
  await page.click('#sound');
  await page.click('#frame');
  await page.keyboard.press('Control+G');
  await settled(page);
  expectEqual(await beeps(), { tones: 1, flashes: 2, flashing: true }, 'beeps after Ctrl-G without sound');
  await page.reload();
  await settled(page);
  expectEqual(await page.isChecked('#sound'), false, 'the sound setting after a reload');
});

test('the printer panel follows LPT1 while it is open', async (page) => {
  const steps = ['1\r', '1,0,1\r', 'y'];
  const native = nativeRun('stampcnv', steps, { keep: ['LPT1'] });
  await open(page, 'stampcnv');
  await page.click('#printer-toggle');
  await type(page, steps);
  await page.waitForSelector('#paper .sheet');
  expectEqual(await printerLines(page), lpt1Lines((await native).kept.LPT1), 'printer lines');
});

test('a line of help beside the screen says which keys do what', async (page) => {
  await open(page, 'driftfix');
  const help = await page.$eval('#help', (line) => (line.getClientRects().length ? line.textContent : ''));
  for (const key of ['Ctrl-C', 'break', 'cop', 'Ctrl-V', 'Shift-Insert', 'paste', 'Enter', 'Backspace', 'Esc', 'Home', 'End',
    'Ins', 'Del', 'Shift-Tab']) {
    expect(help.includes(key), `the help says nothing of ${key}: ${help}`);
  }
});

// ---- Screen readers ----------------------------------------------------------------

// What a screen reader would hear: the text added to the page's live regions
// (those not hidden from it), in order, each with the time and whether it
// waits its turn (polite) or interrupts. Put in the page before its scripts.
function listenToLiveRegions() {
  const heard = [];
  window.heard = heard;
  const before = new Map();
  const regionOf = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement)
      ?.closest('[aria-live]:not([aria-live=off]), [role=log], [role=status], [role=alert]');
  new MutationObserver((records) => {
    const byRegion = new Map();
    for (const record of records) {
      const region = regionOf(record.target);
      if (region && !region.closest('[aria-hidden=true]')) byRegion.set(region, [...(byRegion.get(region) ?? []), record]);
    }
    for (const [region, changes] of byRegion) {
      const now = region.textContent;
      const old = before.get(region) ?? '';
      before.set(region, now);
      const texts = changes.flatMap((change) => [...change.addedNodes]).map((node) => node.textContent).filter(Boolean);
      const grown = now.startsWith(old) ? now.slice(old.length) : null;
      const added = grown !== null && texts.join('') !== grown ? [grown] : texts;
      const polite = (region.getAttribute('aria-live') ?? (region.getAttribute('role') === 'alert' ? 'assertive' : 'polite')) === 'polite';
      for (const text of added.filter((t) => t.trim())) heard.push({ text, at: performance.now(), polite });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const spoken = (text) => text.replace(/\s+/g, ' ').trim();

// Types `keys` on the page's keyboard, as a screen reader's user would.
async function pressKeys(page, keys) {
  for (const [, text, key] of keys.matchAll(/([^\r\x03]+)|([\r\x03])/g)) {
    if (text) await page.keyboard.type(text);
    else await page.keyboard.press(key === '\r' ? 'Enter' : 'Control+C');
  }
  await settled(page);
}

async function heardSoFar(page) {
  return page.evaluate(() => window.heard);
}

// The row the cursor is on, up to the cursor, or the nearest row above with
// any text: the prompt the program waits at.
function promptRow(page) {
  return page.evaluate(() => {
    const buffer = window.satkit.term.buffer.active;
    const row = (i, end) => buffer.getLine(buffer.viewportY + i).translateToString(true, 0, end).trim();
    let i = buffer.cursorY;
    let text = row(i, buffer.cursorX);
    while (!text && i > 0) text = row(--i);
    return text;
  });
}

// Each line of `expected` found in order in `heard`; a line that ends with
// one of `answers` may be heard without it (the prompt, said before the
// answer was typed). Returns the lines not heard.
function unheard(expected, heard, answers) {
  const text = spoken(heard.map((entry) => entry.text).join('\n'));
  let from = 0;
  const missing = [];
  for (const line of expected.map(spoken).filter(Boolean)) {
    const answer = answers.find((a) => a && line.endsWith(` ${a}`));
    const forms = [line, ...(answer ? [spoken(line.slice(0, -answer.length))] : [])];
    const at = forms.map((form) => text.indexOf(form, from)).find((i) => i >= 0);
    if (at === undefined) missing.push(line);
    else from = at + 1;
  }
  return missing;
}

for (const program of PROGRAMS) {
  test(`a screen reader hears every line of a whole run, and each prompt before it is answered: ${program}`, async (page) => {
    const steps = wholeRun(program, 'worked example');
    const transcript = nativeTranscript(program, steps);
    await page.addInitScript(listenToLiveRegions);
    await open(page, program);
    const late = [];
    let prompts = 0;
    let shown = null;
    let heardBefore = 0;
    for (const step of [null, ...steps]) {
      if (step !== null) await pressKeys(page, step);
      const now = await rows(page);
      const heard = await heardSoFar(page);
      const prompt = spoken(await promptRow(page));
      const fresh = spoken(heard.slice(heardBefore).map((entry) => entry.text).join('\n'));
      if ((await ending(page)) === null && JSON.stringify(now) !== JSON.stringify(shown)) {
        ++prompts;
        if (!fresh.includes(prompt)) late.push(prompt);
      }
      shown = now;
      heardBefore = heard.length;
    }
    const heard = await heardSoFar(page);
    const answers = steps.flatMap((step) => nativeStep(step).split('\r').slice(0, -1));
    const lines = (await transcript).filter((line) => line.trim());
    const missing = unheard(lines, heard, answers);
    const add = (name, count) => (figures[name] = (figures[name] ?? 0) + count);
    add('screenReaderPrompts', prompts);
    add('screenReaderPromptsLate', late.length);
    add('screenReaderLines', lines.length);
    add('screenReaderLinesUnheard', missing.length);
    expectEqual(late, [], 'prompts not heard by the time the program waits at them');
    expectEqual(missing, [], 'lines never heard');
    expect(heard.every((entry) => entry.polite), 'everything is said politely, in turn');
  });
}

test('the screen\'s input is named after the program and the prompt it waits at', async (page) => {
  const name = () => page.evaluate(() => document.activeElement === window.satkit.term.textarea &&
      document.activeElement.getAttribute('aria-label'));
  await open(page, 'evtcast');
  await type(page, [' ']);
  expectEqual(await name(), 'evtcast: MAKE SELECTION:', 'the name at the menu');
  await type(page, ['1']);
  expectEqual(await name(), 'evtcast: MAKE SELECTION:', 'the name while an answer is typed');
  await type(page, ['\r']);
  expectEqual(await name(), 'evtcast: ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ?', 'the name at the orbit');
});

test('a print-out is announced politely, after what the screen shows', async (page) => {
  await page.addInitScript(listenToLiveRegions);
  await open(page, 'solocast');
  await type(page, keySteps('solocast', 'worked example'));
  const before = (await heardSoFar(page)).length;
  await type(page, ['P']);
  await page.evaluate(() => window.satkit.page.session.folder.stored());
  await page.waitForFunction((count) => window.heard.length > count, before);
  const said = (await heardSoFar(page)).slice(before).map(({ text, polite }) => [text, polite]);
  expectEqual(said.at(-1), ['The print-out went to LPT1.', true], 'what was said last');
});

test('the ending and the focus on Run again are announced after the last lines, which stay', async (page) => {
  const steps = wholeRun('driftfix', 'worked example');
  const last = (await nativeTranscript('driftfix', steps)).filter((line) => line.trim()).slice(-3).map(spoken);
  await page.addInitScript(listenToLiveRegions);
  await page.addInitScript(() => document.addEventListener('focusin', (event) =>
    window.heard.push({ focus: event.target.id || event.target.tagName, at: performance.now() })));
  await open(page, 'driftfix');
  await type(page, steps);
  await page.waitForFunction(() => document.activeElement.id === 'run-again');
  const heard = await heardSoFar(page);
  const when = (found) => heard.findIndex(found);
  const lastLine = Math.max(...last.map((line) => when((entry) => entry.text && spoken(entry.text).includes(line))));
  const endingSaid = when((entry) => entry.text?.includes(ENDINGS.normal));
  const focused = when((entry) => entry.focus === 'run-again');
  expect(last.every((line) => heard.some((entry) => entry.text && spoken(entry.text).includes(line))),
      `the last lines were heard: ${JSON.stringify(heard)}`);
  expect(lastLine < endingSaid && endingSaid < focused, `the order heard: ${JSON.stringify(heard)}`);
  const log = spoken(await page.evaluate(() => document.querySelector('[role=log]')?.textContent ?? ''));
  expect(last.every((line) => log.includes(line)), 'the last lines are still in the log');
});

if (screenshotPath) {
  test('screenshot for the README', async (page) => {
    await page.setViewportSize({ width: 960, height: 660 });
    await open(page, 'evtcast');
    await type(page, [' ']);
    await page.screenshot({ path: screenshotPath });
  });
}

// ---- Figures ------------------------------------------------------------------

function siteSize() {
  const files = siteFiles().map((name) => readFileSync(join(SITE, name)));
  return {
    totalKB: files.reduce((sum, bytes) => sum + bytes.length, 0) / 1024,
    gzipKB: files.reduce((sum, bytes) => sum + gzipSync(bytes, { level: 9 }).length, 0) / 1024,
  };
}

function median(values) {
  return values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

// The times a page is painted, read after it has loaded (nothing is injected
// while it loads): its first contentful paint, the paint of the program's
// first screen (the prompt; its element timing) and the time the live
// program took over (a takeover never seen is one infinitely late).
function paintTimes(page) {
  return page.evaluate(() => new Promise((done) => {
    const times = {
      painted: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
      live: performance.getEntriesByName('satkit-live')[0]?.startTime ?? Infinity,
    };
    // Chrome may drop the first screen's entry when the live screen takes
    // over within a frame or two; the takeover then stands for its paint.
    const timeout = setTimeout(() => done({ ...times, prompt: times.live }), 500);
    new PerformanceObserver((list) => {
      clearTimeout(timeout);
      done({ ...times, prompt: list.getEntries()[0].renderTime });
    }).observe({ type: 'element', buffered: true });
  }));
}

async function loaded(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForTimeout(LOAD_SETTLE_MS);
  return paintTimes(page);
}

// Each round is a new browser with a fresh on-disk profile: the blank page
// and then the page are loaded cold (nothing cached, the folder seeded), then
// both again. The prompt's paint is set against the blank page's paint.
async function loadTimes(rounds) {
  const times = { blankMs: [], promptMs: [], liveMs: [], blankAgainMs: [], promptAgainMs: [], liveAgainMs: [],
    coldRatio: [], againRatio: [] };
  let fetchedTwice = 0;
  for (let i = 0; i < rounds; ++i) {
    const profile = mkdtempSync(join(tmpdir(), 'satkit-profile-'));
    const context = await chromium.launchPersistentContext(profile, { executablePath: CHROMIUM, headless: true });
    try {
      const page = context.pages()[0] ?? await context.newPage();
      await page.goto('about:blank');
      const blank = await loaded(page, `${origin}/blank.html`);
      requests.length = 0;
      const cold = await loaded(page, `${origin}/index.html#driftfix`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const counts = {};
      for (const path of requests) counts[path] = (counts[path] ?? 0) + 1;
      fetchedTwice = Math.max(fetchedTwice, Object.values(counts).filter((count) => count > 1).length);
      const blankAgain = await loaded(page, `${origin}/blank.html`);
      const again = await loaded(page, `${origin}/index.html#driftfix`);
      times.blankMs.push(blank.painted);
      times.promptMs.push(cold.prompt);
      times.liveMs.push(cold.live);
      times.blankAgainMs.push(blankAgain.painted);
      times.promptAgainMs.push(again.prompt);
      times.liveAgainMs.push(again.live);
      times.coldRatio.push(cold.prompt / blank.painted);
      times.againRatio.push(again.prompt / blankAgain.painted);
    } finally {
      await context.close();
      rmSync(profile, { recursive: true });
    }
  }
  return {
    ...Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)])),
    coldRatioMax: Math.max(...times.coldRatio),
    againRatioMax: Math.max(...times.againRatio),
    fetchedTwice,
  };
}

// ---- Running ------------------------------------------------------------------

async function main() {
  if (!existsSync(WEB_ROWS) || !existsSync(join(SITE, 'index.html'))) {
    console.error('build the site and web_rows first: scripts/web --test');
    process.exit(2);
  }
  const server = await serve(SITE, 0, BLANK_PAGES, (path) => requests.push(path));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true });
  let failed = 0;
  const chosen = benchFile ? [] : tests.filter((t) => t.name.includes(filter));
  for (const { name, body, options } of chosen) {
    const page = await newPage(options);
    const start = Date.now();
    try {
      await body(page);
      expect(page.errors.length === 0, `page errors: ${page.errors.join('; ')}`);
      console.log(`ok   ${name} (${Date.now() - start} ms)`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name} (${Date.now() - start} ms)\n${error.message}`);
    } finally {
      await page.context().close();
    }
  }
  if (figuresWanted || benchFile) {
    Object.assign(figures, siteSize(), await loadTimes(LOAD_ROUNDS));
    const rounded = Object.entries(figures).map(([name, value]) => [name, Math.round(value * 100) / 100]);
    console.log(JSON.stringify(Object.fromEntries(rounded), null, 1));
    if (benchFile) writeFileSync(benchFile, rounded.map((entry) => entry.join(' ')).join('\n') + '\n');
  }
  await browser.close();
  server.close();
  if (!benchFile) console.log(`browser: ${chosen.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

await main();
