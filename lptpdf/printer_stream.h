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
// continuous paper. A spot struck 16 times is solid ink: later strikes on the
// same column of the same line add nothing and are left out, so one sheet
// needs a bounded memory whatever the stream overprints.
// An ESC (or ESC W) followed by a byte below 32 is taken as a stray ESC: the
// sequence is dropped and that byte acts as usual, so a broken command never
// swallows a line end or a page end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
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

// The printer fed the stream piece by piece: each sheet goes to `sheet_out` as
// soon as it is fed out, so a stream of any length is laid out in the memory
// of one sheet.
class PrinterLayout {
 public:
  using SheetOut = std::function<void(const Page&)>;
  explicit PrinterLayout(SheetOut sheet_out) : sheet_out_(std::move(sheet_out)) {}
  void feed(std::string_view bytes);
  // Feeds out the sheet in the printer when anything was struck on it, or
  // when no sheet came out at all (see lay_out_printer_stream).
  void finish();

 private:
  enum class Escape { none, command, double_width_parameter };
  static constexpr int kMostStrikes = 16;

  void feed_byte(unsigned char byte);
  void act(unsigned char byte);
  int width() const { return double_width_ ? 2 : 1; }
  void strike(char32_t glyph);
  void line_feed();
  void feed_out();
  bool has_ink() const;

  SheetOut sheet_out_;
  std::array<Line, kLinesPerPage> sheet_;
  std::array<std::array<std::uint8_t, kColumns>, kLinesPerPage> strikes_{};
  long sheets_out_ = 0;
  int line_ = 0;
  int column_ = 0;
  bool double_width_ = false;
  Escape escape_ = Escape::none;
};

// The sheets the printer gives out for `bytes`: every sheet fed out by a form
// feed or by the 66th line feed, then the sheet in the printer when anything
// was struck on it. Never empty: a stream that strikes nothing gives one blank
// sheet.
std::vector<Page> lay_out_printer_stream(std::string_view bytes);

}  // namespace lptpdf
