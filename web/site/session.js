// One program run: a module instance of its own, its folder, and the session
// that carries keys in and screen bytes out of the program, which sleeps
// (Asyncify) whenever it waits for a key.
import createSatkit from './satkit.mjs';
import { Folder, PRINTER_FILE, Store, samples } from './storage.js';

// Started by the page's own script, side by side with the modules.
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
export class Session {
  constructor() {
    this.screen = null;  // the Announcer that carries the bytes to the terminal
    this.onEnded = null;
    this.keys = [];
    this.breakRequested = false;
    this.wakeUp = null;
    this.timer = 0;
    this.waitingForever = false;
    this.writesPending = 0;
    this.status = null;
    this.folder = null;
    this.abandoned = false;
    this.loadingFiles = false;  // the first wait, until the stored files are in
    this.endingShown = false;  // the page has said how the run ended
    this.drawn = null;  // resolved when the program first waits with its screen drawn
    this.whenDrawn = new Promise((resolve) => (this.drawn = resolve));
    this.drawnWaiters = [];
  }

  writeScreen(bytes) {
    if (!this.screen) return;
    ++this.writesPending;
    this.screen.write(bytes, () => {
      if (--this.writesPending === 0) for (const done of this.drawnWaiters.splice(0)) done();
      this.noteDrawn();
    });
  }

  // The program waits (or has ended) and the screen shows all it wrote: what
  // is new is announced.
  noteDrawn() {
    const waiting = this.wakeUp || this.loadingFiles || this.status !== null;
    if (!waiting || this.writesPending) return;
    this.screen?.look();
    this.drawn();
  }

  // Resolves once the screen shows everything written so far.
  written() {
    if (!this.writesPending) return Promise.resolve();
    return new Promise((done) => this.drawnWaiters.push(done));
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
  // The first wait also waits for the stored files, which the program reads
  // only after its first screen.
  waitForInput(timeoutMs, wakeUp) {
    if (this.abandoned) return undefined;
    if (!this.folder.loaded) {
      this.loadingFiles = true;
      this.noteDrawn();
      return this.folder.load().then(() => {
        this.loadingFiles = false;
        this.waitForInput(timeoutMs, wakeUp);
      });
    }
    if (this.keys.length) return wakeUp(0);
    if (this.breakRequested) return wakeUp(2);
    this.wakeUp = wakeUp;
    this.waitingForever = timeoutMs < 0;
    if (timeoutMs >= 0) this.timer = setTimeout(() => this.resume(1), timeoutMs);
    this.noteDrawn();
    return undefined;
  }

  resume(reason) {
    const wakeUp = this.wakeUp;
    if (!wakeUp) return;
    this.wakeUp = null;
    this.waitingForever = false;
    clearTimeout(this.timer);
    wakeUp(reason);
  }

  // A program left for another sleeps for good: no timer wakes it, and it
  // draws nothing more.
  abandon() {
    this.abandoned = true;
    clearTimeout(this.timer);
    this.wakeUp = null;
    this.screen = null;
  }

  typed(text) {
    if (this.status !== null) return;
    this.keys.push(...encoder.encode(text));
    this.screen?.keysTyped(text);
    this.resume(0);
  }

  requestBreak() {
    if (this.status !== null) return;
    this.breakRequested = true;
    this.resume(2);
  }

  fileCommitted(name) {
    this.folder.committed(name);
    if (this.folder.nameIn(name) === PRINTER_FILE) this.screen?.printed();
  }

  programEnded(status) {
    this.status = status;
    this.noteDrawn();
    this.onEnded(status);
  }

  // Nothing left to do until the user types: the program waits for a key
  // with no time limit, or the page has shown its ending, and the screen
  // shows everything it wrote.
  settled() {
    return (this.endingShown || (this.waitingForever && !this.keys.length)) && this.writesPending === 0;
  }
}

let store = null;

// This tab's stored files, opened with the first instance (its samples seed a
// new browser's folder) but never awaited before a program starts.
export function sharedStore() {
  return store;
}

// A module instance with its in-memory folder, ready to run a program.
export async function prepare() {
  const session = new Session();
  const module = instantiate(session);
  store ??= new Store(module.then(samples));
  session.module = await module;
  session.folder = new Folder(session.module, store);
  return session;
}
