// Random printer streams into the layout. Besides the sanitizers' findings it
// stops on a sheet the drawing could not place: a character outside the 80
// columns, more than 66 lines, a trailing empty line, a glyph no printable
// byte gives, or more characters than the stream had bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/core/cp437.h"
#include "lptpdf/printer_stream.h"

namespace {

using lptpdf::Cell;

void check_cell(const Cell& cell) {
  const int width = cell.double_width ? 2 : 1;
  if (cell.column < 0 || cell.column + width > lptpdf::kColumns) std::abort();
  const std::optional<unsigned char> byte = console::unicode_to_cp437(cell.glyph);
  if (cell.glyph == U' ' || !byte || *byte <= ' ' || *byte == 127) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<lptpdf::Page> pages = lptpdf::lay_out_printer_stream(bytes);
  if (pages.empty()) std::abort();
  std::size_t cells = 0;
  for (const lptpdf::Page& page : pages) {
    if (page.lines.size() > static_cast<std::size_t>(lptpdf::kLinesPerPage)) std::abort();
    if (!page.lines.empty() && page.lines.back().empty()) std::abort();
    for (const lptpdf::Line& line : page.lines) {
      for (const Cell& cell : line) check_cell(cell);
      cells += line.size();
    }
  }
  if (cells > size) std::abort();
  return 0;
}
