// Where the printer's 80 columns and 66 lines fall on the paper, for both ways
// of drawing the pages (pdf_pages.h).
#pragma once

#include <optional>
#include <string_view>

#include "lptpdf/printer_stream.h"

namespace lptpdf {

enum class Paper { a4, letter };

// The paper named on the command line ("a4", "letter").
inline std::optional<Paper> paper_named(std::string_view name) {
  if (name == "a4") return Paper::a4;
  if (name == "letter") return Paper::letter;
  return std::nullopt;
}

struct PaperSize {
  double width;  // points
  double height;
};

inline PaperSize size_of(Paper paper) {
  constexpr double kPointsPerMillimetre = 72 / 25.4;
  if (paper == Paper::a4) return {210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre};
  return {612, 792};  // 8.5 x 11 inches
}

// A quarter inch all round: the part of the sheet a printer reaches.
inline constexpr double kMargin = 18;

// The columns and lines in points, from the top left corner of the paper.
struct Grid {
  double column_width;
  double line_height;

  explicit Grid(PaperSize paper)
      : column_width((paper.width - 2 * kMargin) / kColumns),
        line_height((paper.height - 2 * kMargin) / kLinesPerPage) {}
  double x(int column) const { return kMargin + column * column_width; }
  double top(int line) const { return kMargin + line * line_height; }
};

}  // namespace lptpdf
