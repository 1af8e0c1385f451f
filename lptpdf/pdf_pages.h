// The printer's sheets drawn as PDF pages with cairo, in a monospaced font
// found through fontconfig (DejaVu Sans Mono where it is installed).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "lptpdf/printer_stream.h"

namespace lptpdf {

enum class Paper { a4, letter };

// The paper named on the command line ("a4", "letter").
std::optional<Paper> paper_named(std::string_view name);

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
