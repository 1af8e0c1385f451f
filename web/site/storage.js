// The programs' files in the browser, shared by every tab of the page.
//
// IndexedDB holds each data file under its name, and the printer file as its
// print-outs, each under [LPT1, n] in the order they were printed (after the
// whole LPT1 that the page's earlier versions kept under its name, if any).
// Each tab keeps the newest content it knows (Store) and hears of every
// change another tab makes through a BroadcastChannel. A program run has a
// module instance of its own with an in-memory folder at /satkit: a data file
// is copied in from the Store each time the program opens it, and only the
// files the run writes go back: a data file once the console reports it
// complete, and each print-out once it is whole, in one transaction of its
// own bytes alone, so that storing it costs the same whatever LPT1 holds,
// and a tab closed meanwhile leaves it stored whole or not at all. So no run
// ever rewrites a file it did not write, as on the native host, and
// print-outs from several tabs follow one another whole.

export const FOLDER = '/satkit';
export const DATA_FILES = ['EVTCAST.DAT', 'PHASE.DAT'];
export const PRINTER_FILE = 'LPT1';
const SAMPLES = '/samples';
const DATABASE = 'satkit-files';
const FILES = 'files';
// The print-outs' keys, [LPT1, 1], [LPT1, 2] ...: arrays of LPT1 and a number
// lie between [LPT1] and [LPT1, []].
const PRINT_OUTS = IDBKeyRange.bound([PRINTER_FILE], [PRINTER_FILE, []]);
const printOutsAfter = (number) => IDBKeyRange.bound([PRINTER_FILE, number], [PRINTER_FILE, []], true);

function request(operation) {
  return new Promise((resolve, reject) => {
    operation.onsuccess = () => resolve(operation.result);
    operation.onerror = () => reject(operation.error);
  });
}

// The page's first version kept the folder through Emscripten's IDBFS: a
// database named after the folder, each file's content under its path.
const OLD_DATABASE = FOLDER;
const OLD_FILES = 'FILE_DATA';

async function oldFiles() {
  const known = (await indexedDB.databases?.()) ?? [];
  if (!known.some(({ name }) => name === OLD_DATABASE)) return [];
  const database = await request(indexedDB.open(OLD_DATABASE));
  try {
    if (!database.objectStoreNames.contains(OLD_FILES)) return [];
    const store = database.transaction(OLD_FILES).objectStore(OLD_FILES);
    const [paths, entries] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    return paths.map((path, i) => [path.split('/').pop(), entries[i].contents])
        .filter(([, contents]) => contents instanceof Uint8Array);
  } finally {
    database.close();
  }
}

function openDatabase() {
  const opening = indexedDB.open(DATABASE, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore(FILES);
  return request(opening);
}

// Runs `change(files)` in one read-write transaction and resolves when it is
// stored with what `change` returned; IndexedDB runs such transactions one at
// a time across tabs.
function transaction(database, change) {
  return new Promise((resolve, reject) => {
    const tx = database.transaction(FILES, 'readwrite');
    const result = change(tx.objectStore(FILES));
    tx.oncomplete = () => resolve(result);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
  });
}

// Reads the print-outs numbered after `last` in `files` (a transaction's
// store), with what tells whether paper was torn off meanwhile: the first
// print-out's number and whether the earlier versions' LPT1 is still there.
// The result is filled in as the requests succeed.
function readPrintOuts(files, last) {
  const found = { first: null, legacy: null, numbers: [], parts: [] };
  files.getKey(PRINTER_FILE).onsuccess = ({ target }) => (found.legacy = target.result !== undefined);
  files.openKeyCursor(PRINT_OUTS).onsuccess = ({ target }) => (found.first = target.result?.key[1] ?? null);
  files.getAllKeys(printOutsAfter(last)).onsuccess = ({ target }) => (found.numbers = target.result.map((key) => key[1]));
  files.getAll(printOutsAfter(last)).onsuccess = ({ target }) => (found.parts = target.result);
  return found;
}

// The number of the last print-out in `files`, to `then(number)`.
function lastPrintOut(files, then) {
  files.openKeyCursor(PRINT_OUTS, 'prev').onsuccess = ({ target }) => then(target.result?.key[1] ?? 0);
}

// This tab's view of the stored files: the data files loaded at once, the
// print-outs on first need; then kept newest by its own writes and the other
// tabs' messages. `ready` resolves once the data files are loaded.
export class Store {
  constructor(samples) {
    this.files = new Map();
    this.changes = new Map();  // the number of this tab's changes of each file
    this.printer = null;  // { legacy, numbers, parts, last }: LPT1 as read, once it is needed
    this.listeners = [];
    this.channel = new BroadcastChannel(DATABASE);
    this.channel.onmessage = ({ data }) => this.reload(data.name);
    this.ready = this.load(samples);
  }

  async load(samples) {
    this.database = await openDatabase();
    const store = this.database.transaction(FILES).objectStore(FILES);
    const [contents, count] = await Promise.all([
      Promise.all(DATA_FILES.map((name) => request(store.get(name)))), request(store.count())]);
    DATA_FILES.forEach((name, i) => contents[i] && this.files.set(name, contents[i]));
    if (!count) await this.takeOver(await oldFiles());
    const missing = DATA_FILES.filter((name) => !this.files.has(name));
    if (missing.length) {
      const seeds = await samples;
      await Promise.all(missing.map((name) => this.write(name, seeds[name])));
    }
  }

  // The first version's files, the printer file among them as the whole
  // LPT1 that the print-outs follow.
  async takeOver(files) {
    await transaction(this.database, (store) => files.forEach(([name, bytes]) => store.put(bytes, name)));
    for (const [name, bytes] of files) if (DATA_FILES.includes(name)) this.files.set(name, bytes);
  }

  async reload(name) {
    await this.ready;
    if (name === PRINTER_FILE) {
      await this.syncPrinter();
      return;
    }
    const store = this.database.transaction(FILES).objectStore(FILES);
    const bytes = await request(store.get(name));
    if (bytes) this.files.set(name, bytes);
    else this.files.delete(name);
    this.changed(name);
  }

  // Calls `listener(name, change)` after each change of a file, here or in
  // another tab; for LPT1 `change.restart` says that paper was torn off.
  onChange(listener) {
    this.listeners.push(listener);
  }

  changed(name, change = {}) {
    for (const listener of this.listeners) listener(name, change);
  }

  read(name) {
    return this.files.get(name) ?? new Uint8Array();
  }

  // This tab sees a change at once, the other tabs once it is stored; the
  // stored whole replaces this tab's view unless a later change is under way.
  async write(name, bytes) {
    const change = this.begin(name, bytes);
    await transaction(this.database, (files) => files.put(bytes, name));
    this.published(name, bytes, change);
  }

  begin(name, bytes) {
    this.files.set(name, bytes);
    const change = (this.changes.get(name) ?? 0) + 1;
    this.changes.set(name, change);
    return change;
  }

  published(name, bytes, change) {
    if (this.changes.get(name) === change) this.files.set(name, bytes);
    this.channel.postMessage({ name });
    this.changed(name);
  }

  // ---- The printer file

  // LPT1 as the parts it is stored in, in order.
  async printed() {
    await this.ready;
    if (!this.printer) {
      const tx = this.database.transaction(FILES);
      const files = tx.objectStore(FILES);
      const legacy = request(files.get(PRINTER_FILE));
      const found = readPrintOuts(files, 0);
      await new Promise((done) => (tx.oncomplete = done));
      const last = found.numbers.at(-1) ?? 0;
      this.printer ??= { legacy: await legacy, numbers: found.numbers, parts: found.parts, last };
    }
    return [this.printer.legacy, ...this.printer.parts].filter(Boolean);
  }

  // Stores `bytes` as the next print-out, in one transaction that also reads
  // the print-outs other tabs stored since this tab last looked.
  async appendPrintOut(bytes) {
    await this.ready;
    const known = this.printer;
    const read = await transaction(this.database, (files) => {
      const result = { found: null };
      lastPrintOut(files, (number) => {
        files.put(bytes, [PRINTER_FILE, number + 1]);
        if (known) result.found = readPrintOuts(files, known.last);
      });
      return result;
    });
    this.channel.postMessage({ name: PRINTER_FILE });
    this.takePrintOuts(known === this.printer ? read.found : null);
  }

  // Empties LPT1: the next print-out starts a new stack of paper. An empty
  // print-out is left in the place of the last, so that the numbers go on
  // and every tab sees what went.
  async tearOff() {
    await this.ready;
    const number = await transaction(this.database, (files) => {
      const next = { number: 0 };
      files.delete(PRINTER_FILE);
      lastPrintOut(files, (last) => {
        next.number = last + 1;
        files.delete(PRINT_OUTS);
        files.put(new Uint8Array(), [PRINTER_FILE, next.number]);
      });
      return next;
    });
    this.printer = { legacy: null, numbers: [], parts: [], last: number.number };
    this.channel.postMessage({ name: PRINTER_FILE });
    this.changed(PRINTER_FILE, { restart: true });
  }

  async syncPrinter() {
    if (!this.printer) {
      this.changed(PRINTER_FILE);
      return;
    }
    const tx = this.database.transaction(FILES);
    const found = readPrintOuts(tx.objectStore(FILES), this.printer.last);
    await new Promise((done) => (tx.oncomplete = done));
    this.takePrintOuts(found);
  }

  // Takes in what readPrintOuts found: the print-outs after the last known,
  // or all that are left after a tear-off.
  takePrintOuts(found) {
    const printer = this.printer;
    if (!found || !printer) {
      this.changed(PRINTER_FILE);
      return;
    }
    const tornOff = (printer.legacy && !found.legacy) ||
        (printer.numbers.length > 0 && !(found.first <= printer.numbers[0]));
    if (tornOff) Object.assign(printer, { legacy: null, numbers: [], parts: [] });
    printer.parts.push(...found.parts.filter((_, i) => found.numbers[i] > printer.last));
    printer.numbers.push(...found.numbers.filter((number) => number > printer.last));
    printer.last = printer.numbers.at(-1) ?? printer.last;
    this.changed(PRINTER_FILE, { restart: tornOff });
  }
}

// The samples the module carries, by name, to seed a new browser's folder.
export function samples(module) {
  return Object.fromEntries(DATA_FILES.map((name) => [name, module.FS.readFile(`${SAMPLES}/${name}`)]));
}

// One module instance's folder: data files come in from the Store as the
// program opens them, and go out as it completes them. Nothing is copied in
// before the Store has loaded, which the program's first wait for a key
// awaits. The printer file here holds only what this run prints (the
// program only appends to it).
export class Folder {
  constructor(module, store) {
    this.module = module;
    this.store = store;
    this.loaded = false;
    this.printed = 0;  // the printer file's length when its last print-out was stored
    this.storing = Promise.resolve();
    const { FS } = module;
    FS.mkdir(FOLDER);
    FS.chdir(FOLDER);
    const open = FS.open;
    this.bypass = false;  // the folder's own reads and writes
    FS.open = (path, ...rest) => {
      const name = this.nameIn(String(path));
      if (!this.bypass && this.loaded && name) this.copyIn(name);
      return open(path, ...rest);
    };
  }

  directly(access) {
    this.bypass = true;
    try {
      return access(this.module.FS);
    } finally {
      this.bypass = false;
    }
  }

  path(name) {
    return `${FOLDER}/${name}`;
  }

  // The name of a file of the folder at `path` (absolute, or relative to the
  // folder, the programs' working directory), else null.
  nameIn(path) {
    const name = path.startsWith('/') ? path.slice(FOLDER.length + 1) : path;
    if (path.startsWith('/') && !path.startsWith(`${FOLDER}/`)) return null;
    return name.includes('/') ? null : name;
  }

  async load() {
    await this.store.ready;
    if (this.loaded) return;
    this.loaded = true;
    for (const name of this.store.files.keys()) this.copyIn(name);
  }

  copyIn(name) {
    if (!this.store.files.has(name)) return;
    const bytes = this.store.read(name);
    this.directly((FS) => FS.writeFile(this.path(name), bytes));
  }

  // The console reports `name` complete: a data file written whole, or a
  // print-out ended whole (the bytes after the last one). IndexedDB stores
  // the changes in the order they are made.
  committed(path) {
    const name = this.nameIn(path);
    if (name !== PRINTER_FILE) {
      this.track(this.store.write(name, this.directly((FS) => FS.readFile(this.path(name)))));
      return;
    }
    const printOut = this.directly((FS) => {
      const { size } = FS.stat(this.path(name));
      const bytes = new Uint8Array(Math.max(0, size - this.printed));
      const stream = FS.open(this.path(name), 'r');
      FS.read(stream, bytes, 0, bytes.length, this.printed);
      FS.close(stream);
      this.printed = size;
      return bytes;
    });
    if (printOut.length) this.track(this.store.appendPrintOut(printOut));
  }

  track(storing) {
    this.storing = Promise.all([this.storing, storing]);
  }

  // Resolves once everything completed so far is stored.
  stored() {
    return this.storing;
  }
}
