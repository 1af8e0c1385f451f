// The pages written as PDF by hand, in Courier, one of the fonts every PDF
// reader has built in: no font file is embedded, so no font library is needed.
// Double width is Courier stretched to twice its width (the text's horizontal
// scaling). Courier's characters are those of the Windows code page 1252, so
// the code page 437 glyphs outside it are printed as the nearest ASCII (box
// drawing as - | + =, shades and blocks as #) or as ?.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lptpdf/block_writer.h"
#include "lptpdf/pdf_pages.h"

namespace lptpdf {

namespace {

// Courier's advance and its extent above and below the baseline, per unit of size.
constexpr double kAdvance = 0.6;
constexpr double kAscent = 0.629;
constexpr double kDescent = 0.157;

// The objects known before the pages: the catalogue, the page tree (written
// last, when its pages are known) and the font.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kFont = 3;
constexpr int kFirstPageObject = 4;

// The byte of code page 1252 for `glyph`, or its stand-in.
char courier_byte(char32_t glyph) {
  if (glyph < 0x7F || (glyph >= 0xA0 && glyph <= 0xFF)) return static_cast<char>(glyph);
  struct Named {
    char32_t glyph;
    char byte;
  };
  static constexpr Named kNamed[] = {
      {U'\u0192', '\x83'}, {U'\u2022', '\x95'}, {U'\u2219', '\xB7'}, {U'\u2500', '-'},
      {U'\u2502', '|'},    {U'\u2550', '='},    {U'\u2551', '|'},    {U'\u20A7', 'P'},
      {U'\u2310', '\xAC'}, {U'\u03B2', '\xDF'}, {U'\u03BC', '\xB5'}, {U'\u2264', '<'},
      {U'\u2265', '>'},    {U'\u2248', '~'},    {U'\u221A', 'V'},    {U'\u207F', 'n'},
      {U'\u25A0', '\xB7'}, {U'\u2302', '^'},
  };
  for (const Named& named : kNamed)
    if (named.glyph == glyph) return named.byte;
  if (glyph >= 0x2500 && glyph < 0x2580) return '+';  // the other box-drawing pieces
  if (glyph >= 0x2580 && glyph < 0x25A0) return '#';  // blocks and shades
  return '?';
}

void append_number(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  out += text;
}

// A string operand: the bytes that would end it or escape in it escaped, the
// bytes above 127 in octal, so the file stays ASCII.
void append_string_byte(std::string& out, char byte) {
  const auto code = static_cast<unsigned char>(byte);
  if (byte == '(' || byte == ')' || byte == '\\') {
    out += '\\';
    out += byte;
  } else if (code >= 0x80) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", code);
    out += octal;
  } else {
    out += byte;
  }
}

}  // namespace

struct PdfDocument::Drawing {
  BlockWriter out;
  PaperSize paper;
  Grid grid;
  double font_size;
  double scaling;  // horizontal, in percent, for one column per character
  double baseline;
  long written = 0;
  std::vector<long> offsets;  // of each object, from object 1
  int page_count = 0;

  Drawing(PaperSize size, int fd)
      : out(fd),
        paper(size),
        grid(size),
        font_size(std::min(grid.column_width / kAdvance, grid.line_height)),
        scaling(100 * grid.column_width / (kAdvance * font_size)),
        baseline((grid.line_height + (kAscent - kDescent) * font_size) / 2) {
    emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    begin_object(kCatalog);
    emit("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    begin_object(kFont);
    emit(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\n"
        "endobj\n");
  }

  void emit(std::string_view bytes) {
    if (!out.write(bytes)) throw PdfError(std::strerror(out.error()));
    written += static_cast<long>(bytes.size());
  }

  void begin_object(int number) {
    if (offsets.size() < static_cast<std::size_t>(number)) offsets.resize(number, 0);
    offsets[number - 1] = written;
    emit(std::to_string(number) + " 0 obj\n");
  }

  // The text of a page in the order printed: a run of cells side by side in
  // one width is one string.
  std::string content_of(const Page& page) const {
    std::string text = "BT /F1 ";
    append_number(text, font_size);
    text += " Tf\n";
    for (std::size_t row = 0; row < page.lines.size(); ++row) {
      const double y = paper.height - (grid.top(static_cast<int>(row)) + baseline);
      const Line& line = page.lines[row];
      for (std::size_t i = 0; i < line.size();) {
        const bool double_width = line[i].double_width;
        const int width = double_width ? 2 : 1;
        append_number(text, scaling * width);
        text += " Tz 1 0 0 1 ";
        append_number(text, grid.x(line[i].column));
        text += ' ';
        append_number(text, y);
        text += " Tm (";
        std::size_t end = i;
        do {
          append_string_byte(text, courier_byte(line[end].glyph));
          ++end;
        } while (end < line.size() && line[end].double_width == double_width &&
                 line[end].column == line[end - 1].column + width);
        text += ") Tj\n";
        i = end;
      }
    }
    text += "ET\n";
    return text;
  }

  void add_page(const Page& page) {
    const int content = kFirstPageObject + 2 * page_count++;
    const std::string text = content_of(page);
    begin_object(content);
    emit("<< /Length " + std::to_string(text.size()) + " >>\nstream\n");
    emit(text);
    emit("endstream\nendobj\n");
    begin_object(content + 1);
    std::string object = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_number(object, paper.width);
    object += ' ';
    append_number(object, paper.height);
    object += "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(content) +
              " 0 R >>\nendobj\n";
    emit(object);
  }

  void finish() {
    begin_object(kPageTree);
    std::string tree = "<< /Type /Pages /Count " + std::to_string(page_count) + " /Kids [";
    for (int page = 0; page < page_count; ++page)
      tree += std::to_string(kFirstPageObject + 2 * page + 1) + " 0 R ";
    emit(tree + "] >>\nendobj\n");
    const long xref = written;
    emit("xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const long offset : offsets) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", offset);
      emit(entry);
    }
    emit("trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R /Info << /Creator (lptpdf) >> >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n");
    if (!out.flush()) throw PdfError(std::strerror(out.error()));
  }
};

PdfDocument::PdfDocument(Paper paper, int fd)
    : drawing_(std::make_unique<Drawing>(size_of(paper), fd)) {}

PdfDocument::~PdfDocument() = default;

void PdfDocument::add_page(const Page& page) {
  drawing_->add_page(page);
}

void PdfDocument::finish() {
  drawing_->finish();
}

}  // namespace lptpdf
