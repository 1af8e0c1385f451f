// The printer's sheets drawn as PDF pages with cairo, in a monospaced font
// found through fontconfig (DejaVu Sans Mono where it is installed).
#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "lptpdf/printer_stream.h"

namespace lptpdf {

enum class Paper { a4, letter };

// The paper named on the command line ("a4", "letter").
std::optional<Paper> paper_named(std::string_view name);

// Why the PDF could not be made (no monospaced font, a write that failed).
class PdfError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the sheets as a PDF to the open file descriptor `fd`, one page each.
// The 80 columns and 66 lines fill the paper inside a small margin; a
// double-width character is drawn twice as wide, at the same height. Throws
// PdfError.
void write_pdf(const std::vector<Page>& pages, Paper paper, int fd);

}  // namespace lptpdf
