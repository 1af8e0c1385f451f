// The printer's sheets drawn as PDF pages. Where cairo is built (Linux), with
// cairo in a monospaced font found through fontconfig (DejaVu Sans Mono where
// it is installed), pdf_pages.cpp; on Windows, where it is not, by a small
// writer of our own in the standard Courier font, which every PDF reader has
// and so needs no font file, pdf_pages_standard.cpp.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "lptpdf/page_grid.h"
#include "lptpdf/printer_stream.h"

namespace lptpdf {

// Why the PDF could not be made (no monospaced font, a write that failed).
class PdfError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A PDF written to the open file descriptor `fd` a page at a time, so its
// memory does not grow with the pages. The 80 columns and 66 lines fill the
// paper inside a small margin; a double-width character is drawn twice as
// wide, at the same height. Every call throws PdfError.
class PdfDocument {
 public:
  PdfDocument(Paper paper, int fd);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void add_page(const Page& page);
  // Writes what the PDF still needs after its last page.
  void finish();

 private:
  struct Drawing;
  std::unique_ptr<Drawing> drawing_;
};

}  // namespace lptpdf
