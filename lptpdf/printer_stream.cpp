/*
 * Lays out a printer's byte stream as sheets of struck cells. Bytes pass through feed_byte, which
 * tracks escape sequences even across calls of feed, and then through act, which moves the
 * position or strikes a glyph. A form feed or a full sheet leads to feed_out, which hands the
 * sheet to the callback and starts an empty one. finish comes after the last feed.
 */
#include "lptpdf/printer_stream.h"

#include <algorithm>
#include <optional>

#include "console/core/cp437.h"

namespace lptpdf {

namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 127;

// The double-width switch ESC W n asks for, for the parameters the printer accepts.
std::optional<bool> double_width_parameter(unsigned char byte) {
  if (byte == 1 || byte == '1') return true;
  if (byte == 0 || byte == '0') return false;
  return std::nullopt;
}

bool is_control(unsigned char byte) {
  return byte < 32 || byte == kDelete;
}

}  // namespace

void PrinterLayout::feed(std::string_view bytes) {
  for (const char byte : bytes) feed_byte(static_cast<unsigned char>(byte));
}

void PrinterLayout::finish() {
  if (sheets_out_ == 0 || has_ink()) feed_out();
}

void PrinterLayout::feed_byte(unsigned char byte) {
  const Escape escape = escape_;
  escape_ = Escape::none;
  if (escape == Escape::command) {
    if (byte == 'W') {
      escape_ = Escape::double_width_parameter;
      return;
    }
    if (byte >= 32) return;
  } else if (escape == Escape::double_width_parameter) {
    // Tested before the control range, because the parameters 0 and 1 are themselves below 32.
    if (const std::optional<bool> on = double_width_parameter(byte)) {
      double_width_ = *on;
      return;
    }
    if (byte >= 32) return;
  }
  act(byte);
}

void PrinterLayout::act(unsigned char byte) {
  switch (byte) {
    case kCarriageReturn:
      column_ = 0;
      break;
    case kLineFeed:
      column_ = 0;
      line_feed();
      break;
    case kFormFeed:
      column_ = 0;
      feed_out();
      break;
    case kBackspace:
      column_ = std::max(0, column_ - width());
      break;
    case kEscape:
      escape_ = Escape::command;
      break;
    default:
      if (!is_control(byte)) strike(console::cp437_to_unicode(byte));
  }
}

void PrinterLayout::strike(char32_t glyph) {
  // The wrap waits for the next character: after 80 of them column_ rests at 80, and a CR LF then
  // leaves no empty line. A double-width one at column 79 wraps, as 79 + 2 > 80.
  if (column_ + width() > kColumns) {
    column_ = 0;
    line_feed();
  }
  std::uint8_t& strikes = strikes_[line_][column_];
  if (glyph != U' ' && strikes < kMostStrikes) {
    sheet_[line_].push_back(Cell{column_, glyph, double_width_});
    ++strikes;
  }
  column_ += width();
}

void PrinterLayout::line_feed() {
  if (++line_ == kLinesPerPage) feed_out();
}

void PrinterLayout::feed_out() {
  Page page;
  const auto last_struck =
      std::find_if(sheet_.rbegin(), sheet_.rend(), [](const Line& line) { return !line.empty(); });
  page.lines.assign(std::make_move_iterator(sheet_.begin()),
                    std::make_move_iterator(last_struck.base()));
  for (Line& line : sheet_) line.clear();  // keeps nothing of the moved lines
  strikes_ = {};
  line_ = 0;
  ++sheets_out_;
  // The page lives only until this call returns, so the receiver must copy what it keeps.
  sheet_out_(page);
}

bool PrinterLayout::has_ink() const {
  return std::any_of(sheet_.begin(), sheet_.end(), [](const Line& line) { return !line.empty(); });
}

std::vector<Page> lay_out_printer_stream(std::string_view bytes) {
  std::vector<Page> pages;
  PrinterLayout layout([&](const Page& page) { pages.push_back(page); });
  layout.feed(bytes);
  layout.finish();
  return pages;
}

}  // namespace lptpdf
