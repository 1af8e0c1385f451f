// The Printer panel's sheets: the printer file laid out by the same layout
// lptpdf uses, fed to it piece by piece as print-outs come, so that each
// print-out costs the same however much was printed before. Each feed hands
// the page JSON: the sheets fed out by it and the sheet still in the printer
// (or null), each a list of lines, each line the runs of characters struck
// on it in order, [first column, "characters", double width]: a run goes on
// while each character stands right after the one before in the same width.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/cp437.h"
#include "lptpdf/printer_stream.h"

namespace {

void append_glyph(std::string& json, char32_t glyph) {
  if (glyph == U'"' || glyph == U'\\') json += '\\';
  console::append_utf8(json, glyph);
}

void append_runs(std::string& json, const lptpdf::Line& line) {
  json += '[';
  const lptpdf::Cell* last = nullptr;
  for (const lptpdf::Cell& cell : line) {
    const bool goes_on = last && cell.double_width == last->double_width &&
                         cell.column == last->column + (last->double_width ? 2 : 1);
    if (!goes_on) {
      if (last) json += last->double_width ? "\",1]," : "\",0],";
      json += '[' + std::to_string(cell.column) + ",\"";
    }
    append_glyph(json, cell.glyph);
    last = &cell;
  }
  if (last) json += last->double_width ? "\",1]" : "\",0]";
  json += ']';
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

void append_page(std::string& json, const lptpdf::Page& page) {
  append_list(json, page.lines, append_runs);
}

// The printer the panel's paper comes out of, and where its sheets go.
std::vector<lptpdf::Page> sheets_out;
lptpdf::PrinterLayout printer([](const lptpdf::Page& page) { sheets_out.push_back(page); });
bool fed = false;  // anything since the paper was torn off

char* copy_for_page(const std::string& json) {
  char* copy = static_cast<char*>(std::malloc(json.size() + 1));
  if (copy) std::memcpy(copy, json.c_str(), json.size() + 1);
  return copy;
}

}  // namespace

// New paper: the next feed starts on a fresh sheet.
extern "C" EMSCRIPTEN_KEEPALIVE void satkit_printer_restart() {
  printer = lptpdf::PrinterLayout([](const lptpdf::Page& page) { sheets_out.push_back(page); });
  fed = false;
}

// Feeds `length` bytes at `bytes`; the JSON {"sheets":[...],"current":...}
// is the caller's to free.
extern "C" EMSCRIPTEN_KEEPALIVE char* satkit_printer_feed(const char* bytes, int length) {
  printer.feed(std::string_view(bytes, static_cast<std::size_t>(length)));
  fed = fed || length > 0;
  std::string json = "{\"sheets\":";
  append_list(json, sheets_out, append_page);
  sheets_out.clear();
  // The sheet in the printer as it would come out now: a copy of the
  // printer feeds it out, and the printer itself goes on with it.
  if (fed) {
    lptpdf::PrinterLayout copy = printer;
    copy.finish();
  }
  json += ",\"current\":";
  if (sheets_out.empty()) {
    json += "null";
  } else {
    append_page(json, sheets_out.front());
  }
  sheets_out.clear();
  json += '}';
  return copy_for_page(json);
}
