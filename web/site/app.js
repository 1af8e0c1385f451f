// The page: a launcher of the six programs, the screen (xterm.js at 80 x 25)
// and the session that carries keys in and screen bytes out of the program,
// which runs in a module instance of its own and sleeps (Asyncify) whenever it
// waits for a key.
import { Terminal } from './xterm.mjs';
import createSatkit from './satkit.mjs';
import { Folder } from './storage.js';
import { FilesPanel } from './files.js';
import { PrinterPanel } from './printer.js';

const FONT = '16px SatkitMono';
const ENDINGS = {
  0: 'The program ended normally.',
  1: 'The program ended with a fatal error.',
  130: 'The program was stopped with the break key.',
};

const compiled = WebAssembly.compileStreaming(fetch('satkit.wasm'));
const encoder = new TextEncoder();

function instantiate(host) {
  return createSatkit({
    satkitHost: host,
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance));
      return {};
    },
  });
}

// What the program's host calls (browser_host.js), for one run.
class Session {
  constructor(term, onEnded) {
    this.term = term;
    this.onEnded = onEnded;
    this.keys = [];
    this.breakRequested = false;
    this.wakeUp = null;
    this.timer = 0;
    this.waitingForever = false;
    this.writesPending = 0;
    this.status = null;
    this.folder = null;
  }

  writeScreen(bytes) {
    ++this.writesPending;
    this.term.write(bytes, () => --this.writesPending);
  }

  takeKeys(capacity) {
    return Uint8Array.from(this.keys.splice(0, capacity));
  }

  takeBreak() {
    const requested = this.breakRequested;
    this.breakRequested = false;
    return requested;
  }

  // The program sleeps here until a key, the Break button or the timeout
  // (0 keys, 1 timeout, 2 an event).
  waitForInput(timeoutMs, wakeUp) {
    if (this.keys.length) return wakeUp(0);
    if (this.breakRequested) return wakeUp(2);
    this.wakeUp = wakeUp;
    this.waitingForever = timeoutMs < 0;
    if (timeoutMs >= 0) this.timer = setTimeout(() => this.resume(1), timeoutMs);
  }

  resume(reason) {
    const wakeUp = this.wakeUp;
    if (!wakeUp) return;
    this.wakeUp = null;
    this.waitingForever = false;
    clearTimeout(this.timer);
    wakeUp(reason);
  }

  typed(text) {
    if (this.status !== null) return;
    this.keys.push(...encoder.encode(text));
    this.resume(0);
  }

  requestBreak() {
    if (this.status !== null) return;
    this.breakRequested = true;
    this.resume(2);
  }

  fileCommitted() {
    this.folder.store();
  }

  programEnded(status) {
    this.status = status;
    this.onEnded(status);
  }

  describe() {}

  // Nothing left to do until the user types: the program waits for a key
  // with no time limit, and the screen shows everything it wrote.
  settled() {
    return (this.status !== null || (this.waitingForever && !this.keys.length)) &&
        this.writesPending === 0;
  }
}

// The launcher's lines, from the programs themselves.
async function describePrograms() {
  const programs = [];
  const module = await instantiate({ describe: (command, summary) => programs.push({ command, summary }) });
  module._satkit_describe_programs();
  return { module, programs };
}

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
  constructor(term, programs, pageModule) {
    this.term = term;
    this.programs = programs;
    this.pageModule = pageModule;
    this.session = null;
    this.program = null;
    this.files = new FilesPanel(() => this.folder());
    this.printer = new PrinterPanel(() => this.folder(), pageModule);
    this.pageFolder = null;
  }

  // The folder of the running (or last) program, else the page's own.
  async folder() {
    if (this.session && this.session.folder) {
      if (this.session.status !== null) await this.session.folder.load();
      return this.session.folder;
    }
    if (!this.pageFolder) this.pageFolder = await Folder.open(this.pageModule);
    else await this.pageFolder.load();
    return this.pageFolder;
  }

  route() {
    const command = location.hash.slice(1);
    if (this.programs.some((program) => program.command === command)) this.run(command);
    else this.showLauncher();
  }

  showLauncher() {
    this.session = null;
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
    this.term.reset();
    this.term.focus();
    const session = new Session(this.term, (status) => this.ended(session, status));
    this.session = session;
    const module = await instantiate(session);
    session.folder = await Folder.open(module);
    if (this.session !== session) return;  // another program was chosen meanwhile
    module.callMain([command]);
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
    if (this.session) this.session.typed(text);
  }
}

async function start() {
  await document.fonts.load(FONT);
  const term = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: 'SatkitMono, monospace',
    fontSize: 16,
    cursorBlink: false,
    scrollback: 200,
    screenReaderMode: true,
    theme: { background: '#101010', foreground: '#c0c0c0', cursor: '#c0c0c0' },
  });
  term.open(element('terminal'));
  const { module, programs } = await describePrograms();
  showLauncher(programs);
  const page = new Page(term, programs, module);
  term.onData((text) => page.typed(text));
  element('break-button').addEventListener('click', () => {
    if (page.session) page.session.requestBreak();
    term.focus();
  });
  element('run-again').addEventListener('click', () => page.run(page.program));
  window.addEventListener('hashchange', () => page.route());
  page.route();
  window.satkit = { term, page };
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');
}

start();
