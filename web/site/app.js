// The page: a launcher of the six programs, the screen (xterm.js at 80 x 25)
// on which they run, and the Files and Printer panels.
import { Terminal } from './xterm.mjs';
import { prepare } from './session.js';
import { FilesPanel } from './files.js';
import { PrinterPanel } from './printer.js';

const FONT = '16px SatkitMono';
const ENDINGS = {
  0: 'The program ended normally.',
  1: 'The program ended with a fatal error.',
  130: 'The program was stopped with the break key.',
};

function element(id) {
  return document.getElementById(id);
}

function showLauncher(programs) {
  const list = element('program-list');
  list.replaceChildren(...programs.map(({ command, summary }) => {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = `#${command}`;
    link.textContent = command;
    const text = document.createElement('span');
    text.textContent = summary;
    item.append(link, ' ', text);
    return item;
  }));
}

class Page {
  constructor(term, prepared) {
    this.term = term;
    this.prepared = prepared;  // the first run's instance, made while the page loads
    this.programs = prepared.programs;
    this.session = prepared;
    this.program = null;
    this.files = new FilesPanel(() => this.folder());
    this.printer = new PrinterPanel(() => this.folder(), prepared.module);
  }

  // The folder of the running program, else that of the last instance, loaded
  // again for what other runs stored since.
  async folder() {
    const { folder } = this.session;
    if (this.session.status !== null || this.session === this.prepared) await folder.load();
    return folder;
  }

  route() {
    const command = location.hash.slice(1);
    if (this.programs.some((program) => program.command === command)) this.run(command);
    else this.showLauncher();
  }

  showLauncher() {
    this.program = null;
    element('console').hidden = true;
    element('launcher').hidden = false;
    document.title = 'satkit';
  }

  async run(command) {
    this.program = command;
    element('launcher').hidden = true;
    element('console').hidden = false;
    element('ending').hidden = true;
    element('break-button').disabled = false;
    document.title = `${command} - satkit`;
    this.session.abandon();
    this.term.reset();
    this.term.focus();
    const ready = this.prepared ? Promise.resolve(this.prepared) : prepare();
    this.prepared = null;
    const session = await ready;
    this.session = session;
    session.term = this.term;
    session.onEnded = (status) => this.ended(session, status);
    if (this.program !== command) return;  // another choice was made meanwhile
    session.module.callMain([command]);
  }

  ended(session, status) {
    if (this.session !== session) return;
    element('ending-text').textContent = ENDINGS[status] ?? `The program ended with status ${status}.`;
    element('ending').hidden = false;
    element('break-button').disabled = true;
    element('run-again').focus();
    this.printer.refresh();
    this.files.refresh();
  }

  typed(text) {
    if (this.session.term) this.session.typed(text);
  }
}

async function start() {
  const prepared = self.satkitPrepared ?? prepare();
  await document.fonts.load(FONT);
  const term = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: 'SatkitMono, monospace',
    fontSize: 16,
    cursorBlink: false,
    scrollback: 0,  // the screen is the 25 rows, as on the machine the programs were made for
    screenReaderMode: true,
    theme: { background: '#101010', foreground: '#c0c0c0', cursor: '#c0c0c0' },
  });
  term.open(element('terminal'));
  const page = new Page(term, await prepared);
  showLauncher(page.programs);
  term.onData((text) => page.typed(text));
  element('break-button').addEventListener('click', () => {
    page.session.requestBreak();
    term.focus();
  });
  element('run-again').addEventListener('click', () => page.run(page.program));
  window.addEventListener('hashchange', () => page.route());
  page.route();
  window.satkit = { term, page };
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');
  // The data files must outlive the browser's clean-ups of storage it may evict.
  navigator.storage?.persist?.();
}

start().catch((error) => {
  element('launcher-title').textContent = `The page could not start the programs: ${error.message}`;
});
