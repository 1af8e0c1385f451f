// The least a printer file's pages can cost through cairo: the same font,
// paper and grid as lptpdf, each printing byte drawn where the plainest reading
// puts it (CR, LF and FF move, ESC W switches the width, other control bytes
// are skipped), in the order printed with one glyph call for each run of one
// width (as text is read back in order), and cairo writing its own file
// through stdio. Nothing is checked: it is a measure, not a converter.
//
//   bench_cairo_floor INPUT OUTPUT.pdf [letter]
#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kLines = 66;
constexpr double kMargin = 18;

struct Floor {
  cairo_t* cr = nullptr;
  cairo_scaled_font_t* font[2] = {};
  std::array<unsigned long, 256> glyph{};
  std::vector<cairo_glyph_t> run;
  int run_wide = 0;
  double column_width = 0, line_height = 0, baseline = 0;

  void show_run() {
    if (run.empty()) return;
    cairo_set_scaled_font(cr, font[run_wide]);
    cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
    run.clear();
  }
  void add(unsigned char byte, int wide, int line, int column) {
    if (wide != run_wide) show_run();
    run_wide = wide;
    run.push_back(
        {glyph[byte], kMargin + column * column_width, kMargin + line * line_height + baseline});
  }
  void show_page() {
    show_run();
    cairo_show_page(cr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const bool letter = argc > 3 && std::strcmp(argv[3], "letter") == 0;
  const double width = letter ? 612 : 210 * 72 / 25.4;
  const double height = letter ? 792 : 297 * 72 / 25.4;
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], width, height);
  Floor f;
  f.cr = cairo_create(surface);
  f.column_width = (width - 2 * kMargin) / kColumns;
  f.line_height = (height - 2 * kMargin) / kLines;
  cairo_select_font_face(f.cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(f.cr, 1);
  cairo_text_extents_t m;
  cairo_text_extents(f.cr, "M", &m);
  const double scale = f.column_width / m.x_advance;
  f.baseline = f.line_height * 0.8;
  for (int wide = 0; wide < 2; ++wide) {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, scale * (wide + 1), scale);
    cairo_set_font_matrix(f.cr, &matrix);
    f.font[wide] = cairo_scaled_font_reference(cairo_get_scaled_font(f.cr));
  }
  for (int byte = 32; byte < 127; ++byte) {
    const char text[2] = {static_cast<char>(byte), 0};
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(f.font[0], 0, 0, text, 1, &glyphs, &count, nullptr, nullptr,
                                     nullptr);
    if (count > 0) f.glyph[byte] = glyphs[0].index;
    cairo_glyph_free(glyphs);
  }
  int line = 0, column = 0, wide = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 27 && i + 2 < bytes.size() && bytes[i + 1] == 'W') {
      wide = bytes[i + 2] & 1;
      i += 2;
    } else if (byte == '\r') {
      column = 0;
    } else if (byte == '\n' || byte == '\f') {
      column = 0;
      if (byte == '\f' || ++line == kLines) {
        f.show_page();
        line = 0;
      }
    } else if (byte > 32 && byte < 127 && column < kColumns) {
      f.add(byte, wide, line, column);
      column += wide + 1;
    } else if (byte == ' ') {
      column += wide + 1;
    }
  }
  f.show_page();
  cairo_destroy(f.cr);
  cairo_surface_destroy(surface);
  return 0;
}
