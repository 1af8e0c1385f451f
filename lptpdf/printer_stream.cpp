#include "lptpdf/printer_stream.h"

#include <algorithm>
#include <array>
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

class PrinterLayout {
 public:
  void feed(unsigned char byte) {
    const Escape escape = escape_;
    escape_ = Escape::none;
    if (escape == Escape::command) {
      if (byte == 'W') {
        escape_ = Escape::double_width_parameter;
        return;
      }
      if (byte >= 32) return;
    } else if (escape == Escape::double_width_parameter) {
      if (const std::optional<bool> on = double_width_parameter(byte)) {
        double_width_ = *on;
        return;
      }
      if (byte >= 32) return;
    }
    act(byte);
  }

  std::vector<Page> finish() {
    if (pages_.empty() || has_ink(sheet_)) feed_out();
    return std::move(pages_);
  }

 private:
  enum class Escape { none, command, double_width_parameter };

  void act(unsigned char byte) {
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

  int width() const { return double_width_ ? 2 : 1; }

  void strike(char32_t glyph) {
    if (column_ + width() > kColumns) {
      column_ = 0;
      line_feed();
    }
    if (glyph != U' ') sheet_[line_].push_back(Cell{column_, glyph, double_width_});
    column_ += width();
  }

  void line_feed() {
    if (++line_ == kLinesPerPage) feed_out();
  }

  void feed_out() {
    Page page;
    const auto last_struck = std::find_if(sheet_.rbegin(), sheet_.rend(),
                                          [](const Line& line) { return !line.empty(); });
    page.lines.assign(std::make_move_iterator(sheet_.begin()),
                      std::make_move_iterator(last_struck.base()));
    pages_.push_back(std::move(page));
    sheet_ = {};
    line_ = 0;
  }

  static bool has_ink(const std::array<Line, kLinesPerPage>& sheet) {
    return std::any_of(sheet.begin(), sheet.end(), [](const Line& line) { return !line.empty(); });
  }

  std::vector<Page> pages_;
  std::array<Line, kLinesPerPage> sheet_;
  int line_ = 0;
  int column_ = 0;
  bool double_width_ = false;
  Escape escape_ = Escape::none;
};

}  // namespace

std::vector<Page> lay_out_printer_stream(std::string_view bytes) {
  PrinterLayout layout;
  for (const char byte : bytes) layout.feed(static_cast<unsigned char>(byte));
  return layout.finish();
}

}  // namespace lptpdf
