#include "lptpdf/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/core/cp437.h"
#include "lptpdf/block_writer.h"

namespace lptpdf {

namespace {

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
  // Both substitutions have to run before FcFontMatch, which expects a pattern completed from the
  // configuration and the defaults.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  const FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  int spacing = 0;
  FcChar8* family = nullptr;
  // FcFontMatch returns the nearest font, monospaced or not, so the spacing of the result itself
  // is tested. Proportional and dual-width fonts lie below FC_MONO, and a font that states no
  // spacing is refused too.
  if (!match || FcPatternGetInteger(match.get(), FC_SPACING, 0, &spacing) != FcResultMatch ||
      spacing < FC_MONO || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
    throw PdfError("no monospaced font found (DejaVu Sans Mono is in fonts-dejavu-core)");
  // The string belongs to `match` and is copied into the result before `match` is freed.
  return reinterpret_cast<const char*>(family);
}

// The font scaled so that one advance is exactly one column (two in double
// width) and its height stays within a line. The glyphs are looked up once per
// character and a page is drawn with one call per width: drawing a character
// at a time is what made a long print-out slow.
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
    // Measured at size 1, the advance converts directly: if it is 0.6, a 7.2-point column gives a
    // width scale of 12, while the height scale is held to the line height, about 11.45 on letter.
    const double width_scale = grid.column_width / glyph.x_advance;
    const double height_scale = std::min(width_scale, grid.line_height);
    // The font's ascent and descent centred in the line.
    baseline_ = (grid.line_height + (font.ascent - font.descent) * height_scale) / 2;
    for (const bool double_width : {false, true}) {
      cairo_matrix_t matrix;
      cairo_matrix_init_scale(&matrix, width_scale * (double_width ? 2 : 1), height_scale);
      cairo_set_font_matrix(cr, &matrix);
      // cairo_get_scaled_font only lends its result, so a reference is taken to keep it once the
      // next matrix replaces it in the context.
      scaled_[double_width].reset(cairo_scaled_font_reference(cairo_get_scaled_font(cr)));
    }
  }

  cairo_scaled_font_t* scaled(bool double_width) const { return scaled_[double_width].get(); }
  double baseline() const { return baseline_; }

  unsigned long glyph_index(char32_t glyph) {
    if (glyph < ascii_.size() && ascii_[glyph] != kUnknown) return ascii_[glyph];
    if (glyph >= ascii_.size()) {
      const auto known = indexes_.find(glyph);
      if (known != indexes_.end()) return known->second;
    }
    std::string text;
    console::append_utf8(text, glyph);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    unsigned long index = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled_[false].get(), 0, 0, text.data(),
                                         static_cast<int>(text.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count > 0)
      index = glyphs[0].index;
    cairo_glyph_free(glyphs);
    return (glyph < ascii_.size() ? ascii_[glyph] : indexes_[glyph]) = index;
  }

 private:
  using ScaledFontPtr =
      std::unique_ptr<cairo_scaled_font_t, Destroy<cairo_scaled_font_t, cairo_scaled_font_destroy>>;
  static constexpr unsigned long kUnknown = ~0ul;
  ScaledFontPtr scaled_[2];
  // The glyphs looked up so far: ASCII, most of any print-out, in a table.
  std::array<unsigned long, 128> ascii_ = filled_with_unknown();
  std::unordered_map<char32_t, unsigned long> indexes_;

  static std::array<unsigned long, 128> filled_with_unknown() {
    std::array<unsigned long, 128> table;
    table.fill(kUnknown);
    return table;
  }
  double baseline_;
};

// The cells in the order they were printed, line by line, one glyph call for
// each run of one width: text copied or read aloud from the PDF comes out in
// that order, a double-width word among its line's other words.
void draw_page(cairo_t* cr, const Page& page, const Grid& grid, CellFont& font) {
  std::vector<cairo_glyph_t> run;
  bool run_double_width = false;
  const auto show_run = [&] {
    if (run.empty()) return;
    cairo_set_scaled_font(cr, font.scaled(run_double_width));
    cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  for (std::size_t row = 0; row < page.lines.size(); ++row) {
    const double baseline = grid.top(static_cast<int>(row)) + font.baseline();
    for (const Cell& cell : page.lines[row]) {
      if (cell.double_width != run_double_width) {
        show_run();
        run_double_width = cell.double_width;
      }
      run.push_back({font.glyph_index(cell.glyph), grid.x(cell.column), baseline});
    }
  }
  show_run();
  cairo_show_page(cr);
}

cairo_status_t write_to_fd(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<BlockWriter*>(closure);
  return sink->write({reinterpret_cast<const char*>(data), length}) ? CAIRO_STATUS_SUCCESS
                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

void check(cairo_status_t status, const BlockWriter& sink) {
  if (sink.error() != 0) throw PdfError(std::strerror(sink.error()));
  if (status != CAIRO_STATUS_SUCCESS) throw PdfError(cairo_status_to_string(status));
}

}  // namespace

struct PdfDocument::Drawing {
  BlockWriter sink;
  SurfacePtr surface;
  ContextPtr cr;
  Grid grid;
  std::optional<CellFont> font;

  Drawing(PaperSize size, int fd)
      : sink(fd),
        surface(cairo_pdf_surface_create_for_stream(write_to_fd, &sink, size.width, size.height)),
        cr(cairo_create(surface.get())),
        grid(size) {
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "lptpdf");
    font.emplace(cr.get(), grid);
    check(cairo_status(cr.get()), sink);
  }
};

PdfDocument::PdfDocument(Paper paper, int fd)
    : drawing_(std::make_unique<Drawing>(size_of(paper), fd)) {}

// Defined here because unique_ptr can delete a Drawing only where the type is complete.
PdfDocument::~PdfDocument() = default;

void PdfDocument::add_page(const Page& page) {
  Drawing& d = *drawing_;
  draw_page(d.cr.get(), page, d.grid, *d.font);
  check(cairo_status(d.cr.get()), d.sink);
}

void PdfDocument::finish() {
  Drawing& d = *drawing_;
  cairo_surface_finish(d.surface.get());
  d.sink.flush();
  check(cairo_surface_status(d.surface.get()), d.sink);
}

}  // namespace lptpdf
