// The page: a launcher of the six programs, the screen (xterm.js at 80 x 25)
// on which they run, and the Files and Printer panels. Each program's first
// screen is in the HTML; the live program takes over its rows once it has
// drawn them, and the keys typed before then go to it in order. The page's
// own script (index.html) loads this module after the first paint, so that
// nothing delays it.
import { prepare, sharedStore } from './session.js';
import { Announcer } from './announcer.js';
import { keyBytes } from './keys.js';
import { DATA_FILES, PRINTER_FILE, samples } from './storage.js';
import { FilesPanel } from './files.js';
import { PrinterPanel } from './printer.js';

const FONT = '16px SatkitMono';
const SOUND_SETTING = 'satkit-sound';
const PRESENTED_PATIENCE_MS = 200;  // for a first screen never painted (no program in the address)
const ENDINGS = {
  0: 'The program ended normally.',
  1: 'The program ended with a fatal error.',
  130: 'The program was stopped with the break key.',
};

function element(id) {
  return document.getElementById(id);
}

// The beep: a short tone (unless the sound is turned off, which is kept
// across visits) and a flash of the screen's frame.
class Beeper {
  constructor() {
    this.tones = 0;
    this.flashes = 0;
    this.audio = null;
    this.setting = element('sound');
    this.setting.checked = localStorage.getItem(SOUND_SETTING) !== 'off';
    this.setting.addEventListener('change', () =>
      localStorage.setItem(SOUND_SETTING, this.setting.checked ? 'on' : 'off'));
  }

  beep() {
    const frame = element('frame');
    frame.classList.remove('beep');
    void frame.offsetWidth;  // restarts the flash's animation
    frame.classList.add('beep');
    ++this.flashes;
    if (this.setting.checked) this.tone();
  }

  tone() {
    this.audio ??= new AudioContext();
    const oscillator = new OscillatorNode(this.audio, { type: 'square', frequency: 800 });
    const gain = new GainNode(this.audio, { gain: 0.05 });
    oscillator.connect(gain).connect(this.audio.destination);
    oscillator.start();
    oscillator.stop(this.audio.currentTime + 0.12);
    ++this.tones;
  }
}

// One run at a time is kept, shown or not: the launcher (Back, the heading)
// leaves it where it is, and showing its program again (Forward, its link)
// returns to it; it ends when another program is started, or when its link
// is chosen after it ended.
class Page {
  constructor(term, prepared) {
    this.term = term;
    this.announcer = new Announcer(term, element('announcements'));
    this.prepared = prepared;  // the first run's instance, made while the page loads
    this.programs = [...document.querySelectorAll('#program-list a')].map((link) => link.hash.slice(1));
    this.session = prepared;
    this.program = null;
    this.starting = false;  // between a choice and its run's instance
    this.queuedKeys = '';  // the keys typed meanwhile
    this.breakQueued = false;
    this.afresh = false;  // the launcher's link of a run that has ended was chosen
    this.store = sharedStore();
    this.files = new FilesPanel(this.store, samples(prepared.module));
    this.printer = new PrinterPanel(this.store, prepared.module);
    this.beeper = new Beeper();
    this.firstScreen = firstScreenPresented();
    this.store.onChange((name, change) => {
      if (name === PRINTER_FILE) this.printer.refresh(change);
      if (DATA_FILES.includes(name)) this.files.refresh();
    });
  }

  route() {
    const command = location.hash.slice(1);
    const afresh = this.afresh;
    this.afresh = false;
    if (!this.programs.includes(command)) this.showLauncher();
    else if (command === this.program && !afresh) this.showConsole(command);
    else this.run(command);
  }

  showLauncher() {
    element('console').hidden = true;
    element('launcher').hidden = false;
    document.title = 'satkit';
  }

  showConsole(command) {
    element('launcher').hidden = true;
    element('console').hidden = false;
    document.title = `${command} - satkit`;
    if (this.running()) this.term.focus();
  }

  // A link of the launcher, followed at once so that keys typed right after
  // the click go to the run: a run of its program that has ended is not
  // returned to but started again.
  chosen(event, link) {
    event.preventDefault();
    link.blur();
    const command = link.hash.slice(1);
    this.afresh = command === this.program && !this.running() && !this.starting;
    location.hash = link.hash;
    this.route();
  }

  // The program's first screen from the HTML until the live one is drawn.
  showFirstScreen(command) {
    for (const screen of document.querySelectorAll('.first-screen')) screen.hidden = screen.dataset.program !== command;
    element('terminal').classList.remove('live');
  }

  goLive() {
    performance.mark('satkit-live');  // for the load-time figures
    element('terminal').classList.add('live');
    this.term.focus();
  }

  // Keys typed from the choice on are kept for the run: the page's own key
  // listener takes them while the screen is not yet live.
  async run(command) {
    this.program = command;
    this.starting = true;
    this.showConsole(command);
    element('ending').hidden = true;
    element('break-button').disabled = false;
    if (document.activeElement !== document.body) document.activeElement.blur();
    this.showFirstScreen(command);
    if (this.session !== this.prepared) this.session.abandon();
    this.term.reset();
    this.announcer.reset(command);
    const ready = this.prepared ? Promise.resolve(this.prepared) : prepare();
    this.prepared = null;
    const session = await ready;
    if (this.program !== command) return;  // another choice was made meanwhile
    this.session = session;
    this.starting = false;
    session.screen = this.announcer;
    session.onEnded = (status) => this.ended(session, status);
    Promise.all([session.whenDrawn, this.firstScreen]).then(() => this.session === session && this.goLive());
    this.typed(this.queuedKeys);
    this.queuedKeys = '';
    if (this.breakQueued) this.requestBreak();
    this.breakQueued = false;
    session.module.callMain([command]);
  }

  // The ending is shown once the screen shows the program's last lines and
  // the files it wrote are stored, so that a tab closed then loses nothing.
  // It is announced after those lines, and the focus moves to Run again a
  // frame later, when the screen reader has both.
  async ended(session, status) {
    await Promise.all([session.written(), session.folder.stored().catch(() => {})]);
    if (this.session !== session) return;
    const text = ENDINGS[status] ?? `The program ended with status ${status}.`;
    element('ending-text').textContent = text;
    this.announcer.say([text]);
    element('ending').hidden = false;
    element('break-button').disabled = true;
    session.endingShown = true;
    await afterFirstPaint();
    if (this.session === session && !element('console').hidden) element('run-again').focus();
  }

  // A program was chosen and its run goes on.
  running() {
    return this.program !== null && !this.starting && this.session.status === null;
  }

  // Nothing to do until the user acts (for the tests).
  settled() {
    return !this.starting && this.session.settled();
  }

  typed(text) {
    if (!text || element('console').hidden) return;
    if (this.starting) this.queuedKeys += text;
    else this.session.typed(text);
  }

  requestBreak() {
    if (this.starting) this.breakQueued = true;
    else this.session.requestBreak();
    this.term.focus();
  }

  // Back to the screen after a click on a panel's button, so that the
  // program keeps the keys; a key press on the button leaves the focus there.
  refocus(event) {
    if (event.detail > 0 && this.running() && !element('console').hidden) this.term.focus();
  }
}

// Keys the page takes before xterm.js sees them: Shift-Tab leaves the
// screen for the controls beside it, Ctrl-C copies selected text (as
// Ctrl-Shift-C does) instead of being the break key, and Ctrl-V pastes (as
// Ctrl-Shift-V and Shift-Insert do): the browser's own paste, which xterm.js
// types. Ctrl's letters are the keys' places, whatever the keyboard's layout
// puts on them.
function pageKeys(term) {
  return (event) => {
    if (event.type !== 'keydown') return true;
    if (event.key === 'Tab' && event.shiftKey) {
      event.preventDefault();
      (element('break-button').disabled ? element('run-again') : element('break-button')).focus();
      return false;
    }
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey;
    if (plainCtrl && event.code === 'KeyV') return false;
    if (plainCtrl && event.code === 'KeyC' && (event.shiftKey || term.hasSelection())) {
      event.preventDefault();
      // A browser that refuses the clipboard copies nothing, as a terminal
      // without one would.
      if (term.hasSelection()) navigator.clipboard.writeText(term.getSelection()).catch(() => {});
      term.clearSelection();
      return false;
    }
    return true;
  };
}

// Text that comes without key events (dictation, emoji and character
// pickers, some on-screen keyboards), which xterm.js leaves alone in its
// screen reader mode; keys held down are xterm.js's own.
function takeInsertedText(term, page) {
  let keysDown = 0;
  term.textarea.addEventListener('keydown', () => ++keysDown);
  term.textarea.addEventListener('keyup', () => (keysDown = Math.max(0, keysDown - 1)));
  term.textarea.addEventListener('input', (event) => {
    if (event.inputType !== 'insertText' || !event.data || keysDown) return;
    page.typed(event.data);
    term.textarea.value = '';
  });
}

function bindTouchKeys(page) {
  for (const button of document.querySelectorAll('#touch-keys button')) {
    // The screen keeps the focus, and the system keyboard stays up.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (button.dataset.key === 'Break') page.requestBreak();
      else page.typed(keyBytes(button.dataset.key));
    });
  }
}

// The screen's font size is the page's (style.css fits the screen in the
// window); xterm.js follows it as the window changes.
function fitScreen(term) {
  const fit = () => {
    const size = parseFloat(getComputedStyle(element('terminal')).fontSize);
    if (size && term.options.fontSize !== size) term.options.fontSize = size;
  };
  new ResizeObserver(fit).observe(document.querySelector('main'));
  window.addEventListener('resize', fit);  // the height too
  fit();
}

// xterm.js's style sheet, which the first screen does not wait for.
function xtermStyle() {
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'xterm.css';
  document.head.append(link);
  return new Promise((done, fail) => {
    link.onload = done;
    link.onerror = () => fail(new Error('xterm.css did not load'));
  });
}

// Resolves once the page's first screen has been presented (its element
// timing, where the browser reports it; a frame elsewhere), so that the live
// screen never replaces it unseen.
function firstScreenPresented() {
  if (!PerformanceObserver.supportedEntryTypes?.includes('element')) return afterFirstPaint();
  return new Promise((done) => {
    const timeout = setTimeout(done, PRESENTED_PATIENCE_MS);
    new PerformanceObserver((entries, observer) => {
      clearTimeout(timeout);
      observer.disconnect();
      done();
    }).observe({ type: 'element', buffered: true });
  });
}

function afterFirstPaint() {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
}

// A new version of the site, once its worker is installed, is offered with
// a Reload control; until then the worker of the version this page came
// from serves every file, so that versions never mix. The first version
// takes over at once (sw.js).
function offerUpdates() {
  if (!('serviceWorker' in navigator)) return;
  let asked = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => asked && location.reload());
  const offer = (worker) => {
    if (!worker || !navigator.serviceWorker.controller) return;
    element('update').hidden = false;
    element('update-reload').onclick = () => {
      asked = true;
      if (worker.state === 'activated') location.reload();
      else worker.postMessage('take over');
    };
  };
  navigator.serviceWorker.register('sw.js').then((registration) => {
    if (!registration) return;  // a browser that keeps no workers
    offer(registration.waiting);
    // A returning visitor's browser looks for a new version only a while
    // after the page has loaded: it is asked at once.
    if (navigator.serviceWorker.controller) registration.update().catch(() => {});
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker.addEventListener('statechange', () => worker.state === 'installed' && offer(worker));
    });
  });
}

async function start() {
  const early = self.satkitEarly;
  early.started = true;
  const prepared = prepare();
  // xterm.js measures the screen's font, which is loaded first.
  const [{ Terminal }] = await Promise.all([import('./xterm.mjs'), xtermStyle(), document.fonts.load(FONT)]);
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
  fitScreen(term);
  const page = new Page(term, await prepared);
  early.take = (event) => page.typed(keyBytes(event.key, { ctrl: event.ctrlKey, code: event.code }));
  term.attachCustomKeyEventHandler(pageKeys(term));
  term.onData((text) => page.typed(text));
  term.onBell(() => page.beeper.beep());
  takeInsertedText(term, page);
  bindTouchKeys(page);
  element('frame').addEventListener('click', () => page.running() && term.focus());
  for (const link of document.querySelectorAll('#program-list a')) {
    link.addEventListener('click', (event) => page.chosen(event, link));
  }
  // Leaving the site would end a run: the browser asks first.
  window.addEventListener('beforeunload', (event) => {
    if (page.running()) event.preventDefault();
  });
  for (const toggle of ['files-toggle', 'printer-toggle']) {
    element(toggle).addEventListener('click', (event) => page.refocus(event));
  }
  element('break-button').addEventListener('click', () => page.requestBreak());
  element('run-again').addEventListener('click', () => page.run(page.program));
  window.addEventListener('hashchange', () => page.route());
  page.route();
  early.queued.splice(0).forEach(early.take);
  early.clicks.splice(0).forEach((id) => element(id).click());
  window.satkit = { term, page, store: page.store };
  // The worker caches the site once the page has loaded it.
  offerUpdates();
  // The data files must outlive the browser's clean-ups of storage it may evict.
  navigator.storage?.persist?.();
}

start().catch((error) => {
  element('launcher-title').textContent = `The page could not start the programs: ${error.message}`;
});
