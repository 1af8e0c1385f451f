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

const compiled = self.satkitWasm ?? WebAssembly.compileStreaming(fetch('satkit.wasm'));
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
  constructor() {
    this.term = null;
    this.onEnded = null;
    this.programs = [];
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

  describe(command, summary) {
    this.programs.push({ command, summary });
  }

  // Nothing left to do until the user types: the program waits for a key
  // with no time limit, and the screen shows everything it wrote.
  settled() {
    return (this.status !== null || (this.waitingForever && !this.keys.length)) &&
        this.writesPending === 0;
  }
}

// A module instance with its folder loaded, ready to run a program; it also
// gives the launcher's lines, from the programs themselves.
async function prepare() {
  const session = new Session();
  session.module = await instantiate(session);
  session.module._satkit_describe_programs();
  session.folder = await Folder.open(session.module);
  return session;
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
  const prepared = prepare();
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
}

start();
