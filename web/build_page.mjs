// Builds the page from its template: the launcher's list and every program's
// first screen, as the native programs show them, and the style sheet go into
// the HTML, so that they are painted at once, before any script has run and
// with no other file to wait for.
//   node web/build_page.mjs TEMPLATE STYLE OUTPUT WEB_ROWS NATIVE_BIN PROGRAM...
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { promisify } from 'node:util';

const run = promisify(execFile);
const STYLE_LINK = '<link rel="stylesheet" href="style.css">';
const [template, style, output, webRows, nativeBin, ...programs] = process.argv.slice(2);

function escape(text) {
  return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

// The summary is the second line of the program's --help.
async function summary(program) {
  const { stdout } = await run(`${nativeBin}/${program}`, ['--help']);
  return stdout.split('\n')[1];
}

async function firstScreen(program) {
  const env = { ...process.env, SUITE_BIN: nativeBin };
  const { stdout } = await run(webRows, [program], { encoding: 'utf8', env });
  return stdout.split('\n').slice(0, 25).join('\n');
}

const [summaries, screens] = await Promise.all([
  Promise.all(programs.map(summary)), Promise.all(programs.map(firstScreen))]);
const launcher = programs.map((program, i) =>
  `<li><a href="#${program}">${program}</a> <span>${escape(summaries[i])}</span></li>`);
const firstScreens = programs.map((program, i) =>
  // The parser drops a line end right after <pre>, so one goes before the rows.
  `<pre class="first-screen" data-program="${program}" elementtiming="first-screen" hidden>\n${escape(screens[i])}</pre>`);
const page = readFileSync(template, 'utf8');
if (!page.includes(STYLE_LINK)) throw new Error(`${template} has no ${STYLE_LINK}`);
writeFileSync(output, page
    .replace(STYLE_LINK, `<style>\n${readFileSync(style, 'utf8')}</style>`)
    .replace('<!-- @LAUNCHER@ -->', launcher.join('\n        '))
    .replace('<!-- @SCREENS@ -->', firstScreens.join('')));
