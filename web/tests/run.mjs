// The browser tests: the built site (build-web/site) served on 127.0.0.1 and
// driven in Debian's headless Chromium through playwright-core. The native
// programs (build/bin, or SUITE_BIN) run through build-web/native/web_rows
// give the screens the page must show.
//
//   node web/tests/run.mjs [--screenshot PATH] [--figures] [NAME-FILTER]
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import { BREAK_BUTTON, SCREEN_CASES } from './screens.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = join(ROOT, 'build-web/site');
const WEB_ROWS = join(ROOT, 'build-web/native/web_rows');
const SAMPLE_EVTCAST = readFileSync(join(ROOT, 'samples/EVTCAST.DAT'), 'latin1');
const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const FRAME_MS = 1000 / 60;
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
  const env = { ...process.env, SUITE_BIN: process.env.SUITE_BIN ?? join(ROOT, 'build/bin') };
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

// ---- The page -------------------------------------------------------------------

let browser;
let origin;

async function newPage() {
  const context = await browser.newContext({ acceptDownloads: true, serviceWorkers: 'block' });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  return page;
}

async function settled(page) {
  await page.waitForFunction(() => window.satkit?.page.session?.settled(), null, { timeout: 5000 });
}

async function open(page, program) {
  await page.goto(`${origin}/index.html#${program}`);
  await settled(page);
}

async function type(page, steps) {
  for (const step of steps) {
    if (step === BREAK_BUTTON) await page.click('#break-button');
    else if (step.press) await page.keyboard.press(step.press);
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

// ---- The tests ------------------------------------------------------------------

const tests = [];
const figures = {};
function test(name, body) {
  tests.push({ name, body });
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
  await page.waitForSelector('#program-list li');
  await page.evaluate((bytes) => window.satkit.store.write('LPT1', new TextEncoder().encode(bytes)), stream);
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
  // 5 s for the figures; the routine run watches 2 s to stay quick.
  const idleMs = figuresWanted ? 5000 : 2000;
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
  const files = readdirSync(SITE).map((name) => readFileSync(join(SITE, name)));
  return {
    totalKB: files.reduce((sum, bytes) => sum + bytes.length, 0) / 1024,
    gzipKB: files.reduce((sum, bytes) => sum + gzipSync(bytes, { level: 9 }).length, 0) / 1024,
  };
}

function median(values) {
  return values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

// Cold: a new browser profile (nothing cached, the folder seeded); again: the
// same profile loading the page a second time.
async function loadTimes() {
  const times = { firstPromptMs: [], firstPromptAgainMs: [], blankPageMs: [] };
  const promptAt = async (page) => {
    await page.goto(`${origin}/index.html#driftfix`);
    await settled(page);
    return page.evaluate(() => performance.now());
  };
  for (let i = 0; i < 10; ++i) {
    const page = await newPage();
    await page.goto(`${origin}/blank.html`);
    times.blankPageMs.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    times.firstPromptMs.push(await promptAt(page));
    await page.goto(`${origin}/blank.html`);
    times.firstPromptAgainMs.push(await promptAt(page));
    await page.context().close();
  }
  return Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
}

// ---- Running ------------------------------------------------------------------

async function main() {
  if (!existsSync(WEB_ROWS) || !existsSync(join(SITE, 'index.html'))) {
    console.error('build the site and web_rows first: scripts/web --test');
    process.exit(2);
  }
  const server = await serve(SITE, 0, { '/blank.html': '<!doctype html><title>blank</title>' });
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true });
  let failed = 0;
  const chosen = tests.filter((t) => t.name.includes(filter));
  for (const { name, body } of chosen) {
    const page = await newPage();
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
  if (figuresWanted) {
    Object.assign(figures, siteSize(), await loadTimes());
    console.log(JSON.stringify(figures, (key, value) => (typeof value === 'number' ? Math.round(value * 10) / 10 : value), 1));
  }
  await browser.close();
  server.close();
  console.log(`browser: ${chosen.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

await main();
