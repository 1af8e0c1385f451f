// What a screen reader hears of a program: each time the program waits for a
// key, the lines that are new on the screen since it last waited, whatever
// their number, in order, added to a polite log (xterm.js's own live region
// stops after 20 lines, comes up to a second late and is emptied when the
// screen loses the focus, so it is taken out). The rows themselves stay in
// xterm.js's accessibility tree. The screen's input is named after the program
// and the prompt it waits at.
//
// The screen bytes go to the terminal through `write`, cut before each line
// feed: a line feed on the print area's last row scrolls its top row away, and
// that row is read just before it goes.
const PRINT_ROWS = 24;
const ROWS = 25;
const LINE_FEED = 10;
const KEPT_LINES = 2000;  // the log's length; older lines were heard long ago
const PRINTED = 'The print-out went to LPT1.';

function blankRows() {
  return new Array(ROWS).fill('');
}

export class Announcer {
  constructor(term, log) {
    this.term = term;
    this.log = log;
    this.program = '';
    this.reset('');
    term.element.querySelector('.live-region')?.remove();
    // A clear takes every row away at once: what they held is looked at first.
    term.parser.registerCsiHandler({ final: 'J' }, () => {
      if (this.cursorAt().row === 0) this.look({ cleared: true });
      return false;
    });
  }

  // A new run of `program` on the screen just reset.
  reset(program) {
    this.program = program;
    this.seen = blankRows();  // the rows when the program last waited
    this.departed = [];  // the rows scrolled off since, as they left
    this.answerAt = null;  // where the cursor was then: the row an answer is typed on
    this.typed = '';  // the keys typed at that prompt
    this.pending = [];  // lines found new before a clear, announced at the wait
    this.printedSince = false;
    this.setLabel(program);
  }

  write(bytes, written) {
    const pieces = [];
    let start = 0;
    for (let at = bytes.indexOf(LINE_FEED, 1); at > 0; at = bytes.indexOf(LINE_FEED, at + 1)) {
      pieces.push(bytes.subarray(start, at));
      start = at;
    }
    pieces.push(bytes.subarray(start));
    const last = pieces.length - 1;
    pieces.forEach((piece, i) => this.term.write(piece, i === last ? written : () => this.beforeLineFeed()));
  }

  beforeLineFeed() {
    if (this.cursorAt().row === PRINT_ROWS - 1) this.departed.push(this.row(0));
  }

  // Keys went to the program: what they put on the answer's row is their
  // echo, which the screen reader has spoken as they were typed.
  keysTyped(text) {
    this.typed += text;
  }

  // A print-out went to the printer, which the screen does not show: it is
  // said after the lines the program wrote with it.
  printed() {
    this.printedSince = true;
  }

  // The program waits for a key (or ended): the new lines are announced and
  // the input named after the prompt, where the answer is then typed. A
  // clear keeps what it takes away for the next wait.
  look({ cleared = false } = {}) {
    const lines = this.newLines();
    const shift = this.departed.length;
    this.seen = cleared ? blankRows() : this.rows();
    this.departed = [];
    this.pending.push(...lines);
    if (cleared) {
      this.answerAt = null;
      return;
    }
    if (this.printedSince) this.pending.push(PRINTED);
    this.printedSince = false;
    if (!this.pending.length) {
      if (this.answerAt) this.answerAt.row -= shift;
      if (this.answerAt?.row < 0) this.answerAt = null;
      return;
    }
    this.say(this.pending.splice(0));
    this.typed = '';
    this.answerAt = this.cursorAt();
    this.setLabel(`${this.program}: ${this.prompt()}`);
  }

  // Adds `lines` to the log, each a paragraph, so that a screen reader pauses
  // between them.
  say(lines) {
    this.log.append(...lines.map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
    while (this.log.childElementCount > KEPT_LINES) this.log.firstElementChild.remove();
  }

  // The rows scrolled off and the rows now shown that differ from what was
  // there when the program last waited (the rows that were then k rows lower,
  // after k scrolls), top to bottom, leaving out blank rows and the echo of
  // an answer.
  newLines() {
    const rows = this.rows();
    const shift = this.departed.length;
    const before = (row) => (row + shift < PRINT_ROWS ? this.seen[row + shift] : '');
    const lines = [];
    const add = (text, old, row) => {
      if (text && text !== old && !this.isEcho(text, row)) lines.push(text);
    };
    this.departed.forEach((text, i) => add(text, i < PRINT_ROWS ? this.seen[i] : '', i - shift));
    for (let row = 0; row < PRINT_ROWS; ++row) add(rows[row], before(row), row);
    add(rows[PRINT_ROWS], this.seen[PRINT_ROWS], PRINT_ROWS);
    return lines;
  }

  // The answer's row with the prompt before it unchanged and after it only
  // what was typed.
  isEcho(text, row) {
    const at = this.answerAt;
    if (!at || row !== at.row - this.departed.length) return false;
    const promptOf = (line) => line.padEnd(at.col).slice(0, at.col);
    const typed = (c) => c === ' ' || this.typed.includes(c);
    return promptOf(text) === promptOf(this.seen[at.row]) && [...text.slice(at.col)].every(typed);
  }

  // The text before the cursor, or the nearest row above with any.
  prompt() {
    const { row, col } = this.cursorAt();
    const rows = this.rows();
    const before = rows[row].slice(0, col).trim();
    return before || rows.slice(0, row).reverse().find((text) => text.trim())?.trim() || '';
  }

  setLabel(label) {
    const input = this.term.textarea;
    if (input && label && input.getAttribute('aria-label') !== label) input.setAttribute('aria-label', label);
  }

  cursorAt() {
    const buffer = this.term.buffer.active;
    return { row: buffer.cursorY, col: buffer.cursorX };
  }

  row(index) {
    const buffer = this.term.buffer.active;
    return buffer.getLine(buffer.viewportY + index)?.translateToString(true) ?? '';
  }

  rows() {
    return Array.from({ length: ROWS }, (_, i) => this.row(i));
  }
}
