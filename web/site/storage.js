// The programs' folder in the browser: Emscripten's IDBFS at /satkit, seeded
// from the samples on first use. Each program run has a module instance of its
// own; its folder is loaded from IndexedDB before the run and stored back when
// the console reports a file complete, so IndexedDB never holds half a rewrite.

export const FOLDER = '/satkit';
export const DATA_FILES = ['EVTCAST.DAT', 'PHASE.DAT'];
export const PRINTER_FILE = 'LPT1';
const SAMPLES = '/samples';

function syncfs(module, load) {
  return new Promise((resolve, reject) =>
    module.FS.syncfs(load, (error) => (error ? reject(error) : resolve())));
}

function exists(FS, path) {
  return FS.analyzePath(path).exists;
}

// One instance's view of the folder. Stores run one at a time; a file
// completed while one runs is taken by the next.
export class Folder {
  constructor(module) {
    this.module = module;
    this.storing = null;
    this.storeAgain = false;
  }

  static async open(module) {
    const { FS, IDBFS } = module;
    FS.mkdir(FOLDER);
    FS.mount(IDBFS, {}, FOLDER);
    const folder = new Folder(module);
    await folder.load();
    FS.chdir(FOLDER);
    return folder;
  }

  path(name) {
    return `${FOLDER}/${name}`;
  }

  async load() {
    await syncfs(this.module, true);
    let seeded = false;
    for (const name of DATA_FILES) {
      if (!exists(this.module.FS, this.path(name))) {
        this.replace(name, this.sample(name));
        seeded = true;
      }
    }
    if (seeded) this.store();  // stored() waits for it
  }

  sample(name) {
    return this.module.FS.readFile(`${SAMPLES}/${name}`);
  }

  read(name) {
    const path = this.path(name);
    return exists(this.module.FS, path) ? this.module.FS.readFile(path) : new Uint8Array();
  }

  // The new content under a scratch name first, then renamed over the old
  // file, as the programs rewrite their files.
  replace(name, bytes) {
    const scratch = this.path(`${name}.new`);
    this.module.FS.writeFile(scratch, bytes);
    this.module.FS.rename(scratch, this.path(name));
  }

  empty(name) {
    if (exists(this.module.FS, this.path(name))) this.module.FS.truncate(this.path(name), 0);
  }

  store() {
    if (this.storing) {
      this.storeAgain = true;
      return this.storing;
    }
    this.storing = (async () => {
      do {
        this.storeAgain = false;
        await syncfs(this.module, false);
      } while (this.storeAgain);
      this.storing = null;
    })();
    return this.storing;
  }

  // Resolves once everything completed so far is in IndexedDB.
  async stored() {
    while (this.storing) await this.storing;
  }
}
