/*
 * Checks the printer layout against sheets written out as plain strings. The table cases go
 * through laid_out, which lays the bytes out and has shown reduce each line to the text a reader
 * would see. That text hides glyphs that were struck over, so the tests of overprinting compare
 * Cells instead. The last test feeds PrinterLayout in two pieces and expects the same pages as
 * from the whole stream.
 */
#include "lptpdf/printer_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/core/cp437.h"

namespace lptpdf {
namespace {

using namespace std::string_literals;

const std::string kEsc = "\x1b";
const std::string kWideOn = kEsc + "W\x01";
// The zero is appended as a char, since a string literal converted to std::string would end at it.
const std::string kWideOff = kEsc + "W" + '\0';

using Sheets = std::vector<std::vector<std::string>>;

// A line as the eye reads it: the last glyph struck on each column, blanks
// between, and "~" on the right half of a double-width character.
std::string shown(const Line& line) {
  std::u32string columns;
  for (const Cell& cell : line) {
    const std::size_t end = cell.column + (cell.double_width ? 2 : 1);
    // Grows only as far as the cells reach, with blanks in the gaps. Cells A, B, C and then X on
    // column 0 read "XBC", as the later glyph replaces the earlier one.
    if (columns.size() < end) columns.resize(end, U' ');
    columns[cell.column] = cell.glyph;
    if (cell.double_width) columns[cell.column + 1] = U'~';
  }
  std::string text;
  for (const char32_t glyph : columns) console::append_utf8(text, glyph);
  return text;
}

Sheets shown(const std::vector<Page>& pages) {
  Sheets sheets;
  for (const Page& page : pages) {
    std::vector<std::string>& lines = sheets.emplace_back();
    for (const Line& line : page.lines) lines.push_back(shown(line));
  }
  return sheets;
}

Sheets laid_out(std::string_view bytes) {
  return shown(lay_out_printer_stream(bytes));
}

struct Case {
  const char* name;
  // A std::string rather than a C string, because some streams contain zero bytes.
  std::string bytes;
  Sheets sheets;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mismatch does not end the loop, so the remaining cases still run, and the trace names the
    // one that failed.
    EXPECT_EQ(laid_out(c.bytes), c.sheets);
  }
}

// Where a case overprints, the expected text has only the later glyph: in "AB\bC" both B and C are
// struck on column 1, and C is shown.
TEST(PrinterStream, LineEndsCarriageReturnAndBackspace) {
  expect_cases({
      {"CR LF ends a line", "AB\r\nCD\r\n", {{"AB", "CD"}}},
      {"LF alone ends a line at column 0", "AB\nCD", {{"AB", "CD"}}},
      {"empty lines keep their place", "A\r\n\r\n\r\nB", {{"A", "", "", "B"}}},
      {"a blank moves on", "A  B", {{"A  B"}}},
      {"CR alone prints over the line", "ABC\rX", {{"XBC"}}},
      {"CR does not feed the paper", "A\rB\r\nC", {{"B", "C"}}},
      {"BS steps one column back", "AB\bC", {{"AC"}}},
      {"BS stops at column 0", "\b\bA", {{"A"}}},
  });
}

// In "A\r\n\f" the form feed gives out the sheet, and finish adds none because one is already out
// and no ink is left. In "\a\r\n" no sheet has come out, so finish supplies the blank one.
TEST(PrinterStream, FormFeedsAndSheets) {
  expect_cases({
      {"FF starts a new sheet at column 0", "AB\fC", {{"AB"}, {"C"}}},
      {"FF at the end feeds out the last sheet only", "A\r\n\f", {{"A"}}},
      {"two FFs leave a blank sheet", "A\f\fB", {{"A"}, {}, {"B"}}},
      {"a lone FF gives one blank sheet", "\f", {{}}},
      {"a stream that strikes nothing gives one blank sheet", "\a\r\n", {{}}},
      {"line feeds after the last FF strike nothing", "A\f\r\n\r\n", {{"A"}}},
  });
}

// The last line gets its CR LF too, so a count of 66 already feeds the sheet out.
std::string numbered_lines(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += std::to_string(n) + "\r\n";
  return bytes;
}

// Both `first` and `last` are included.
std::vector<std::string> numbered_texts(int first, int last) {
  std::vector<std::string> texts;
  for (int n = first; n <= last; ++n) texts.push_back(std::to_string(n));
  return texts;
}

TEST(PrinterStream, SixtySixLinesFillASheet) {
  EXPECT_EQ(laid_out(numbered_lines(66)), Sheets{numbered_texts(1, 66)});
  // The 67th line stands alone on the second sheet and comes out through finish.
  EXPECT_EQ(laid_out(numbered_lines(67)), (Sheets{numbered_texts(1, 66), {"67"}}));
  // As on continuous paper, a FF feeds out a whole sheet even at the top of one.
  EXPECT_EQ(laid_out(numbered_lines(66) + "\fX"), (Sheets{numbered_texts(1, 66), {}, {"X"}}));
}

TEST(PrinterStream, LongLinesContinueOnTheNextLine) {
  const std::string full(80, 'A');
  // The full line sits on the 66th line of the sheet, so wrapping for the Z counts as the 66th
  // line feed and puts Z on a new sheet.
  std::vector<std::string> sixty_five_and_full = numbered_texts(1, 65);
  sixty_five_and_full.push_back(full);
  expect_cases({
      {"the 81st character goes to the next line", full + "B", {{full, "B"}}},
      {"80 characters and CR LF leave no empty line", full + "\r\nC", {{full, "C"}}},
      {"a double-width character that needs columns 80 and 81 moves down",
       std::string(79, 'A') + kWideOn + "B",
       {{std::string(79, 'A'), "B~"}}},
      {"the continuation counts towards the 66 lines",
       numbered_lines(65) + full + "Z",
       {sixty_five_and_full, {"Z"}}},
  });
}

TEST(PrinterStream, DoubleWidthSwitches) {
  expect_cases({
      {"ESC W 1 and ESC W 0", kWideOn + "AB" + kWideOff + "C", {{"A~B~C"}}},
      {"the ASCII digit forms", kEsc + "W1AB" + kEsc + "W0C", {{"A~B~C"}}},
      {"double width lasts across line ends", kWideOn + "A\r\nB", {{"A~", "B~"}}},
      {"BS steps back one double-width character", kWideOn + "AB\bC", {{"A~C~"}}},
      {"an evtcast event name",
       "PREDICTED:" + kWideOn + "J ON\r\n" + kWideOff + "DAY",
       {{"PREDICTED:J~  O~N~", "DAY"}}},
  });
  // Compared as cells to check the width flags and that the blank leaves no cell: J covers columns
  // 0 and 1, the blank moves over 2 and 3, and O starts at 4.
  const Line wide_j_o = lay_out_printer_stream(kWideOn + "J O").at(0).lines.at(0);
  EXPECT_EQ(wide_j_o, (Line{{0, U'J', true}, {4, U'O', true}}));
}

// The control byte case needs the s suffix to keep its embedded zero. Its "B" is a separate string
// because B is a hex digit and would otherwise be read as part of the \x7f escape.
TEST(PrinterStream, UnknownEscapesAndControlBytesStrikeNothing) {
  expect_cases({
      {"an unknown command skips its byte", kEsc + "@A" + kEsc + "4B", {{"AB"}}},
      {"an unknown ESC W parameter leaves the width", kWideOn + kEsc + "W5AB", {{"A~B~"}}},
      {"a stray ESC keeps the line end", "A" + kEsc + "\r\nB", {{"A", "B"}}},
      {"a stray ESC W keeps the line end", "A" + kEsc + "W\r\nB", {{"A", "B"}}},
      {"a stray ESC keeps the next command", kEsc + kWideOn + "A", {{"A~"}}},
      {"an ESC at the end of the stream", "A" + kEsc, {{"A"}}},
      {"other control bytes and DEL", "A\0\a\t\v\x0e\x14\x1a\x7f"s + "B", {{"AB"}}},
  });
}

// The expected glyphs are compared as UTF-8, which is what shown produces from the cells.
TEST(PrinterStream, HighBytesAreCodePage437Glyphs) {
  expect_cases({
      {"accents, box drawing, shades, Greek",
       "\x80\x82\xb3\xc9\xcd\xdb\xb0\xe0\xe3\xfe",
       {{"Çé│╔═█░απ■"}}},
  });
}

TEST(PrinterStream, OverprintingKeepsEveryStrike) {
  for (const std::string_view bytes : {"A\r_", "A\b_"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    // Both strikes must be there in printing order; the text from shown would have only the
    // underscore.
    EXPECT_EQ(lay_out_printer_stream(bytes).at(0).lines.at(0),
              (Line{{0, U'A', false}, {0, U'_', false}}));
  }
}

// A spot struck 16 times is solid: later strikes there are left out, so a
// stream that overprints one line for ever needs no more memory for it.
TEST(PrinterStream, OverprintingStopsAtSixteenStrikesOnASpot) {
  std::string bytes;
  // Each round strikes A on column 0 and B on column 1, so 1000 rounds leave 16 cells for each, 32
  // in all.
  for (int i = 0; i < 1000; ++i) bytes += "AB\r";
  const Line line = lay_out_printer_stream(bytes).at(0).lines.at(0);
  EXPECT_EQ(std::count(line.begin(), line.end(), Cell{0, U'A', false}), 16);
  EXPECT_EQ(std::count(line.begin(), line.end(), Cell{1, U'B', false}), 16);
  EXPECT_EQ(line.size(), 32u);
  // The extra backspaces stay at column 0, where Z is only the second strike and so is kept.
  EXPECT_EQ(laid_out("AAAA\r" + std::string(20, '\b') + "Z"), (Sheets{{"ZAAA"}}))
      << "another spot of the line still takes its strikes";
}

// Fed in pieces, the stream lays out as it does whole: a command or a line
// end split between two pieces stays whole, and each sheet comes out once
// it is fed out, before the stream ends.
TEST(PrinterStream, FedInPiecesAsWhole) {
  const std::string bytes = "AB" + kWideOn + "CD\r\n\fEF" + kEsc + "W" + '\0' + "G\f\fH";
  const std::vector<Page> whole = lay_out_printer_stream(bytes);
  // The cuts at both ends leave one piece empty; those between fall inside each ESC W sequence and
  // between CR and LF as well.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<Page> pieces;
    PrinterLayout layout([&](const Page& page) { pieces.push_back(page); });
    layout.feed(std::string_view(bytes).substr(0, cut));
    layout.feed(std::string_view(bytes).substr(cut));
    // The sheets are the one with AB and CD, the one with EF and G, and a blank one between the
    // last two form feeds. H is still in the printer until finish.
    EXPECT_EQ(pieces.size(), 3u) << "three form feeds fed out three sheets before the end";
    layout.finish();
    EXPECT_EQ(pieces, whole);
  }
}

}  // namespace
}  // namespace lptpdf
