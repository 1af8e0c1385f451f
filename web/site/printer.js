// The Printer panel: LPT1 laid out as printed sheets by the same layout as
// lptpdf (66 lines a page, double width, overprinting, code page 437), with
// Download, Print (one sheet per printed page) and Tear off, which empties
// LPT1 so that the next print-out starts a new stack of paper.
// The panel follows LPT1 as it grows.
import { bindToggle, download } from './panel.js';
import { PRINTER_FILE } from './storage.js';

const COLUMNS = 80;

function escape(text) {
  return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

// The strikes of one line (its runs, [first column, characters, double
// width]) in layers: a strike on a column already struck goes to the next
// layer up, so overprinted characters lie on each other.
function layers(runs) {
  const result = [];
  const height = new Array(COLUMNS + 1).fill(0);
  const strike = (column, glyph, double) => {
    const level = Math.max(height[column], double ? height[column + 1] : 0);
    height[column] = level + 1;
    if (double) height[column + 1] = level + 1;
    while (result.length <= level) result.push(new Array(COLUMNS).fill(' '));
    const text = escape(glyph);
    result[level][column] = double ? `<span class="dw">${text}</span>` : text;
    if (double && column + 1 < COLUMNS) result[level][column + 1] = '';
  };
  for (const [first, glyphs, double] of runs) {
    [...glyphs].forEach((glyph, i) => strike(first + (double ? 2 * i : i), glyph, double));
  }
  return result.map((slots, level) =>
      `<span class="strike${level ? ' over' : ''}">${slots.join('').trimEnd()}</span>`);
}

function sheetHtml(page) {
  const lines = page.map((cells) => `<div class="line">${layers(cells).join('')}</div>`);
  return `<div class="sheet">${lines.join('')}</div>`;
}

export class PrinterPanel {
  constructor(store, layoutModule) {
    this.store = store;
    this.layoutModule = layoutModule;
    this.panel = document.getElementById('printer-panel');
    this.paper = document.getElementById('paper');
    this.partsDrawn = null;  // how many of LPT1's parts the paper shows
    this.current = null;  // the sheet still in the printer, drawn again as it fills
    this.updating = Promise.resolve();
    bindToggle('printer-toggle', this.panel, () => this.refresh());
    document.getElementById('printer-download').addEventListener('click', async () =>
      download(PRINTER_FILE, await this.store.printed()));
    document.getElementById('printer-print').addEventListener('click', () => this.print());
    document.getElementById('printer-tear-off').addEventListener('click', () => this.store.tearOff());
  }

  // Feeds `bytes` to the layout and draws the sheets it gives out.
  feed(bytes) {
    const module = this.layoutModule;
    const input = module._malloc(bytes.length || 1);
    module.HEAPU8.set(bytes, input);
    const output = module._satkit_printer_feed(input, bytes.length);
    module._free(input);
    const { sheets, current } = JSON.parse(module.UTF8ToString(output));
    module._free(output);
    this.current?.remove();
    this.paper.insertAdjacentHTML('beforeend', [...sheets, ...(current ? [current] : [])].map(sheetHtml).join(''));
    this.current = current ? this.paper.lastElementChild : null;
  }

  // After a change of LPT1 (`restart` after a tear-off), or on opening: the
  // parts not yet drawn are, one update after the other.
  refresh({ restart = false } = {}) {
    this.updating = this.updating.then(() => this.update(restart));
    return this.updating;
  }

  async update(restart) {
    if (this.panel.hidden) {
      this.partsDrawn = null;
      return;
    }
    const parts = await this.store.printed();
    if (restart || this.partsDrawn === null) {
      this.layoutModule._satkit_printer_restart();
      this.paper.replaceChildren();
      this.current = null;
      this.partsDrawn = 0;
    }
    for (const part of parts.slice(this.partsDrawn)) this.feed(part);
    this.partsDrawn = parts.length;
  }

  async print() {
    this.panel.hidden = false;
    await this.refresh();
    window.print();
  }
}
