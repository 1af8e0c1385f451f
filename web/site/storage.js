// The programs' files in the browser, shared by every tab of the page.
//
// IndexedDB holds each file under its name. Each tab keeps the newest content
// it knows (Store) and hears of every change another tab makes through a
// BroadcastChannel. A program run has a module instance of its own with an
// in-memory folder at /satkit: a file is copied in from the Store each time
// the program opens it, and only the files the run writes go back: a data file
// once the console reports it complete, and of the printer file only the
// bytes printed since, appended to the stored print-outs. So no run ever
// rewrites a file it did not write, as on the native host.

export const FOLDER = '/satkit';
export const DATA_FILES = ['EVTCAST.DAT', 'PHASE.DAT'];
export const PRINTER_FILE = 'LPT1';
const SAMPLES = '/samples';
const DATABASE = 'satkit-files';
const FILES = 'files';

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
// stored; IndexedDB runs such transactions one at a time across tabs.
function transaction(database, change) {
  return new Promise((resolve, reject) => {
    const tx = database.transaction(FILES, 'readwrite');
    const result = change(tx.objectStore(FILES));
    tx.oncomplete = () => resolve(result);
    tx.onerror = () => reject(tx.error);
  });
}

function concatenate(first, second) {
  const bytes = new Uint8Array(first.length + second.length);
  bytes.set(first);
  bytes.set(second, first.length);
  return bytes;
}

// This tab's view of the stored files: loaded once, then kept newest by its
// own writes and the other tabs' messages. `ready` resolves once loaded.
export class Store {
  constructor(samples) {
    this.files = new Map();
    this.changes = new Map();  // the number of this tab's changes of each file
    this.listeners = [];
    this.channel = new BroadcastChannel(DATABASE);
    this.channel.onmessage = ({ data }) => this.reload(data.name);
    this.ready = this.load(samples);
  }

  async load(samples) {
    this.database = await openDatabase();
    const store = this.database.transaction(FILES).objectStore(FILES);
    const [names, contents] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    names.forEach((name, i) => this.files.set(name, contents[i]));
    if (!names.length) await Promise.all((await oldFiles()).map(([name, bytes]) => this.write(name, bytes)));
    const missing = DATA_FILES.filter((name) => !this.files.has(name));
    if (missing.length) {
      const seeds = await samples;
      await Promise.all(missing.map((name) => this.write(name, seeds[name])));
    }
  }

  async reload(name) {
    await this.ready;
    const store = this.database.transaction(FILES).objectStore(FILES);
    const bytes = await request(store.get(name));
    if (bytes) this.files.set(name, bytes);
    else this.files.delete(name);
    this.changed(name);
  }

  // Calls `listener(name)` after each change of a file, here or in another tab.
  onChange(listener) {
    this.listeners.push(listener);
  }

  changed(name) {
    for (const listener of this.listeners) listener(name);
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

  async append(name, bytes) {
    const change = this.begin(name, concatenate(this.read(name), bytes));
    let whole;
    await transaction(this.database, (files) => {
      files.get(name).onsuccess = ({ target }) => {
        whole = concatenate(target.result ?? new Uint8Array(), bytes);
        files.put(whole, name);
      };
    });
    this.published(name, whole, change);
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
}

// The samples the module carries, by name, to seed a new browser's folder.
export function samples(module) {
  return Object.fromEntries(DATA_FILES.map((name) => [name, module.FS.readFile(`${SAMPLES}/${name}`)]));
}

// One module instance's folder: files come in from the Store as the program
// opens them, and go out as it completes them. Nothing is copied in before
// the Store has loaded, which the program's first wait for a key awaits.
export class Folder {
  constructor(module, store) {
    this.module = module;
    this.store = store;
    this.loaded = false;
    this.printed = 0;  // the printer file's length when it was last stored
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
    if (name === PRINTER_FILE) this.printed = bytes.length;
  }

  // The console reports `name` complete. IndexedDB stores the changes in
  // the order they are made.
  committed(path) {
    const name = this.nameIn(path);
    const bytes = this.directly((FS) => FS.readFile(this.path(name)));
    if (name !== PRINTER_FILE) {
      this.storing = this.store.write(name, bytes);
      return;
    }
    const printed = bytes.slice(this.printed);
    this.printed = bytes.length;
    if (printed.length) this.storing = this.store.append(name, printed);
  }

  // Resolves once everything completed so far is stored.
  stored() {
    return this.storing;
  }
}
