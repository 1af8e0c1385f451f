// One program run: a module instance of its own, its folder, and the session
// that carries keys in and screen bytes out of the program, which sleeps
// (Asyncify) whenever it waits for a key.
import createSatkit from './satkit.mjs';
import { Folder } from './storage.js';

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
    if (!this.term) return;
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

  // A program left for another sleeps for good: no timer wakes it, and it
  // draws nothing more.
  abandon() {
    clearTimeout(this.timer);
    this.wakeUp = null;
    this.term = null;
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
export async function prepare() {
  const session = new Session();
  session.module = await instantiate(session);
  session.module._satkit_describe_programs();
  session.folder = await Folder.open(session.module);
  return session;
}

