// The byte stream the suite's programs send to the printer file LPT1, laid out
// as a dot-matrix printer puts it on paper: pages of 66 lines of 80 columns.
// Pure: no files, no drawing.
//
// What the layout acts on (everything else below 32, and 127, strikes nothing):
//   CR            back to column 0 of the same line (what follows overprints)
//   LF            column 0 of the next line (so CR LF and LF alone both end a line)
//   FF            column 0 of line 0 of a new page
//   BS            back by one character of the current width (2 columns in double
//                 width), not past column 0
//   ESC W n       double width on for n = 1 or '1', off for n = 0 or '0'; any other
//                 n of code 32 or above is taken as the parameter and changes nothing
//   ESC c         any other command c of code 32 or above: both bytes skipped
//   32..126       ASCII; 128..255 the code page 437 glyphs
// A character that would not fit before column 80 goes to column 0 of the next
// line first, and the 66th line feed of a page starts the next page, as on
// continuous paper.
// An ESC (or ESC W) followed by a byte below 32 is taken as a stray ESC: the
// sequence is dropped and that byte acts as usual, so a broken command never
// swallows a line end or a page end.
#pragma once

#include <string_view>
#include <vector>

namespace lptpdf {

inline constexpr int kColumns = 80;
inline constexpr int kLinesPerPage = 66;

// One character struck on the paper; a double-width one covers `column` and the
// column after it.
struct Cell {
  int column = 0;
  char32_t glyph = U' ';
  bool double_width = false;
  bool operator==(const Cell&) const = default;
};

// The characters struck on one line in the order they were printed. After a CR
// or BS a later cell may stand on the column of an earlier one (overprinting).
// A blank moves on without striking anything, so it has no cell.
using Line = std::vector<Cell>;

// A sheet: its lines from the top, up to the last one that has a cell (at most
// kLinesPerPage).
struct Page {
  std::vector<Line> lines;
  bool operator==(const Page&) const = default;
};

// The sheets the printer gives out for `bytes`: every sheet fed out by a form
// feed or by the 66th line feed, then the sheet in the printer when anything
// was struck on it. Never empty: a stream that strikes nothing gives one blank
// sheet.
std::vector<Page> lay_out_printer_stream(std::string_view bytes);

}  // namespace lptpdf
