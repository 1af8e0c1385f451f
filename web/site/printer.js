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

// The strikes of one line in layers: a strike on a column already struck
// goes to the next layer up, so overprinted characters lie on each other.
function layers(cells) {
  const result = [];
  const height = new Array(COLUMNS + 1).fill(0);
  for (const [column, glyph, double] of cells) {
    const level = Math.max(height[column], double ? height[column + 1] : 0);
    height[column] = level + 1;
    if (double) height[column + 1] = level + 1;
    while (result.length <= level) result.push(new Array(COLUMNS).fill(' '));
    const text = escape(String.fromCodePoint(glyph));
    result[level][column] = double ? `<span class="dw">${text}</span>` : text;
    if (double && column + 1 < COLUMNS) result[level][column + 1] = '';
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
    bindToggle('printer-toggle', this.panel, () => this.refresh());
    document.getElementById('printer-download').addEventListener('click', async () =>
      download(PRINTER_FILE, await this.printed()));
    document.getElementById('printer-print').addEventListener('click', () => this.print());
    document.getElementById('printer-tear-off').addEventListener('click', () => this.tearOff());
  }

  pages(bytes) {
    const module = this.layoutModule;
    const input = module._malloc(bytes.length || 1);
    module.HEAPU8.set(bytes, input);
    const output = module._satkit_printer_pages(input, bytes.length);
    module._free(input);
    const json = module.UTF8ToString(output);
    module._free(output);
    return JSON.parse(json);
  }

  async refresh() {
    if (this.panel.hidden) return;
    const bytes = await this.printed();
    this.paper.innerHTML = bytes.length ? this.pages(bytes).map(sheetHtml).join('') : '';
  }

  async print() {
    this.panel.hidden = false;
    await this.refresh();
    window.print();
  }

  async printed() {
    await this.store.ready;
    return this.store.read(PRINTER_FILE);
  }

  // The stored LPT1 emptied; a program printing meanwhile appends to it.
  tearOff() {
    return this.store.write(PRINTER_FILE, new Uint8Array());
  }
}
