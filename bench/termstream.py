"""Follows the bytes a program writes to its terminal, to tell how much of a screen change was
text and how much was control, how often the terminal scrolled, and whether rows that were
already on the screen were drawn again.

Only what a terminal does with cursor moves, line feeds, scroll regions, erasures and printed
characters is followed (auto-wrap off, as the programs run); other sequences are counted
as control bytes and otherwise ignored."""

import re

CSI = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*)([@-~])")


class TermStream:
    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * cols for _ in range(rows)]
        self.row, self.col = 0, 0  # 0-based
        self.top, self.bottom = 0, rows - 1
        self.fed = 0  # bytes fed so far
        self.reset_counts()

    def reset_counts(self):
        self.text_bytes = 0  # bytes of printed characters
        self.control_bytes = 0  # everything else
        self.scrolls = 0
        self.erasures = 0  # erase-display and erase-line sequences
        # Printable, non-blank characters written over the very same character: a row that
        # was drawn again although it had not changed.
        self.redrawn_cells = 0

    def feed(self, data):
        raw = bytes(data)
        self.fed += len(raw)
        i = 0
        while i < len(raw):
            byte = raw[i]
            if byte == 0x1B:
                i = self._escape(raw, i)
            elif byte < 0x20 or byte == 0x7F:
                self.control_bytes += 1
                self._control(byte)
                i += 1
            else:
                length = _utf8_length(byte)
                glyph = raw[i:i + length].decode("utf-8", errors="replace")
                self.text_bytes += length
                self._glyph(glyph)
                i += length

    def _escape(self, raw, i):
        match = CSI.match(raw, i)
        if not match:
            self.control_bytes += min(2, len(raw) - i)
            return i + 2
        self.control_bytes += match.end() - i
        params, final = match.group(1).decode(), chr(match.group(3)[0])
        if not params.startswith("?"):
            numbers = [int(p) if p else 0 for p in params.split(";")] if params else []
            self._csi(final, numbers)
        return match.end()

    def _csi(self, final, numbers):
        def arg(index, default):
            return numbers[index] if len(numbers) > index and numbers[index] else default

        if final in "Hf":
            self.row = min(arg(0, 1), self.rows) - 1
            self.col = min(arg(1, 1), self.cols) - 1
        elif final == "A":
            self.row = max(self.row - arg(0, 1), 0)
        elif final == "B":
            self.row = min(self.row + arg(0, 1), self.rows - 1)
        elif final == "C":
            self.col = min(self.col + arg(0, 1), self.cols - 1)
        elif final == "D":
            self.col = max(self.col - arg(0, 1), 0)
        elif final == "r":
            self.top, self.bottom = arg(0, 1) - 1, arg(1, self.rows) - 1
            self.row, self.col = 0, 0
        elif final == "J":
            self.erasures += 1
            if arg(0, 0) == 0:
                self.cells[self.row][self.col:] = [" "] * (self.cols - self.col)
                for row in range(self.row + 1, self.rows):
                    self.cells[row] = [" "] * self.cols
            else:
                self.cells = [[" "] * self.cols for _ in range(self.rows)]
        elif final == "K":
            self.erasures += 1
            self.cells[self.row][self.col:] = [" "] * (self.cols - self.col)

    def _control(self, byte):
        if byte == 0x0D:
            self.col = 0
        elif byte == 0x0A:
            if self.row == self.bottom:
                self.scrolls += 1
                del self.cells[self.top]
                self.cells.insert(self.bottom, [" "] * self.cols)
            elif self.row < self.rows - 1:
                self.row += 1
        elif byte == 0x08:
            self.col = max(self.col - 1, 0)

    def _glyph(self, glyph):
        if glyph != " " and self.cells[self.row][self.col] == glyph:
            self.redrawn_cells += 1
        self.cells[self.row][self.col] = glyph
        self.col = min(self.col + 1, self.cols - 1)

    def row_text(self, row):
        """Row `row` (1-based) with trailing blanks trimmed."""
        return "".join(self.cells[row - 1]).rstrip()


def _utf8_length(lead):
    if lead < 0x80:
        return 1
    if lead >= 0xF0:
        return 4
    if lead >= 0xE0:
        return 3
    return 2
