#include "lptpdf/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "console/core/cp437.h"

namespace lptpdf {

namespace {

struct PaperSize {
  double width;  // points
  double height;
};

PaperSize size_of(Paper paper) {
  constexpr double kPointsPerMillimetre = 72 / 25.4;
  if (paper == Paper::a4) return {210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre};
  return {612, 792};  // 8.5 x 11 inches
}

// A quarter inch all round: the part of the sheet a printer reaches.
constexpr double kMargin = 18;

// Where the printer's columns and lines fall on the page, in points.
struct Grid {
  double column_width;
  double line_height;

  explicit Grid(PaperSize paper)
      : column_width((paper.width - 2 * kMargin) / kColumns),
        line_height((paper.height - 2 * kMargin) / kLinesPerPage) {}
  double x(int column) const { return kMargin + column * column_width; }
  double top(int line) const { return kMargin + line * line_height; }
};

template <typename T, void (*destroy)(T*)>
struct Destroy {
  void operator()(T* object) const { destroy(object); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, Destroy<FcPattern, FcPatternDestroy>>;
using SurfacePtr =
    std::unique_ptr<cairo_surface_t, Destroy<cairo_surface_t, cairo_surface_destroy>>;
using ContextPtr = std::unique_ptr<cairo_t, Destroy<cairo_t, cairo_destroy>>;

// The family of the monospaced font fontconfig picks, DejaVu Sans Mono first.
// Cairo's own lookup would quietly fall back to a proportional font, which
// would break the columns.
std::string monospaced_family() {
  FcPatternPtr pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:spacing=mono")));
  if (!pattern) throw PdfError("fontconfig cannot look up fonts");
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  const FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  int spacing = 0;
  FcChar8* family = nullptr;
  if (!match || FcPatternGetInteger(match.get(), FC_SPACING, 0, &spacing) != FcResultMatch ||
      spacing < FC_MONO || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
    throw PdfError("no monospaced font found (DejaVu Sans Mono is in fonts-dejavu-core)");
  return reinterpret_cast<const char*>(family);
}

// The font scaled so that one advance is exactly one column (two in double
// width) and its height stays within a line.
class CellFont {
 public:
  CellFont(cairo_t* cr, const Grid& grid) {
    cairo_select_font_face(cr, monospaced_family().c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 1);
    cairo_text_extents_t glyph;
    cairo_text_extents(cr, "M", &glyph);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    width_scale_ = grid.column_width / glyph.x_advance;
    height_scale_ = std::min(width_scale_, grid.line_height);
    // The font's ascent and descent centred in the line.
    baseline_ = (grid.line_height + (font.ascent - font.descent) * height_scale_) / 2;
  }

  void select(cairo_t* cr, bool double_width) const {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, width_scale_ * (double_width ? 2 : 1), height_scale_);
    cairo_set_font_matrix(cr, &matrix);
  }
  double baseline() const { return baseline_; }

 private:
  double width_scale_;
  double height_scale_;
  double baseline_;
};

void draw_page(cairo_t* cr, const Page& page, const Grid& grid, const CellFont& font) {
  for (std::size_t row = 0; row < page.lines.size(); ++row) {
    const double baseline = grid.top(static_cast<int>(row)) + font.baseline();
    for (const Cell& cell : page.lines[row]) {
      std::string glyph;
      console::append_utf8(glyph, cell.glyph);
      font.select(cr, cell.double_width);
      cairo_move_to(cr, grid.x(cell.column), baseline);
      cairo_show_text(cr, glyph.c_str());
    }
  }
  cairo_show_page(cr);
}

struct FdSink {
  int fd;
  int error = 0;
};

cairo_status_t write_to_fd(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<FdSink*>(closure);
  while (length > 0) {
    const ssize_t written = ::write(sink->fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      sink->error = errno;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_status_t status, const FdSink& sink) {
  if (sink.error != 0) throw PdfError(std::strerror(sink.error));
  if (status != CAIRO_STATUS_SUCCESS) throw PdfError(cairo_status_to_string(status));
}

}  // namespace

std::optional<Paper> paper_named(std::string_view name) {
  if (name == "a4") return Paper::a4;
  if (name == "letter") return Paper::letter;
  return std::nullopt;
}

void write_pdf(const std::vector<Page>& pages, Paper paper, int fd) {
  const PaperSize size = size_of(paper);
  FdSink sink{fd};
  const SurfacePtr surface(
      cairo_pdf_surface_create_for_stream(write_to_fd, &sink, size.width, size.height));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "lptpdf");
  const ContextPtr cr(cairo_create(surface.get()));
  const Grid grid(size);
  const CellFont font(cr.get(), grid);
  for (const Page& page : pages) draw_page(cr.get(), page, grid, font);
  check(cairo_status(cr.get()), sink);
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()), sink);
}

}  // namespace lptpdf
