// The Printer panel's pages: the printer file laid out by the same layout
// lptpdf uses, handed to the page as JSON (pages of lines of cells
// [column, code point, double width]).
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lptpdf/printer_stream.h"

namespace {

void append_cell(std::string& json, const lptpdf::Cell& cell) {
  json += '[';
  json += std::to_string(cell.column);
  json += ',';
  json += std::to_string(static_cast<unsigned long>(cell.glyph));
  json += cell.double_width ? ",1]" : ",0]";
}

template <typename Items, typename AppendItem>
void append_list(std::string& json, const Items& items, AppendItem append_item) {
  json += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) json += ',';
    first = false;
    append_item(json, item);
  }
  json += ']';
}

std::string pages_json(std::string_view bytes) {
  std::string json;
  append_list(json, lptpdf::lay_out_printer_stream(bytes), [](std::string& out, const auto& page) {
    append_list(out, page.lines, [](std::string& line_out, const lptpdf::Line& line) {
      append_list(line_out, line, append_cell);
    });
  });
  return json;
}

}  // namespace

// The JSON of the pages for `length` bytes at `bytes`; the caller frees it.
extern "C" EMSCRIPTEN_KEEPALIVE char* satkit_printer_pages(const char* bytes, int length) {
  const std::string json = pages_json(std::string_view(bytes, static_cast<std::size_t>(length)));
  char* copy = static_cast<char*>(std::malloc(json.size() + 1));
  if (copy) std::memcpy(copy, json.c_str(), json.size() + 1);
  return copy;
}
