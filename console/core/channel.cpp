/*
 * Items are laid out from the column and width the channel reports at each step, so no position is
 * kept here. A plain item may first end the line, then is written, then its separator moves on; a
 * templated one skips the fit check.
 */
#include "console/core/channel.h"

#include "console/core/number_text.h"
#include "console/core/print_template.h"

namespace console {

namespace {

// An item this long never fits, so it always starts a line of its own.
constexpr std::size_t never_fits = 256;

Text item_text(const Value& value) {
  if (const Text* text = std::get_if<Text>(&value)) return *text;
  return render_number(value) + ' ';
}

void end_line_unless_fits(Channel& channel, std::size_t length) {
  const int width = channel.width();
  const int column = channel.column();
  if (width == 0 || column == 0) return;
  // Filling the line exactly is allowed: at column 75 of 80, 5 bytes fit and 6 do not.
  if (length >= never_fits || column + static_cast<int>(length) > width) channel.end_line();
}

void apply_separator(Channel& channel, PrintSep sep) {
  switch (sep) {
    case PrintSep::join:
      return;
    case PrintSep::newline:
      channel.end_line();
      return;
    case PrintSep::zone: {
      const int column = channel.column();
      // On a zone boundary this is a whole zone, 14, never 0.
      const int pad = zone_width - column % zone_width;
      const int width = channel.width();
      // The next zone must fit whole: from column 60 of 80, 60 + 10 + 14 = 84 ends the line.
      if (width != 0 && column + pad + zone_width > width) {
        if (column != 0) channel.end_line();
        return;
      }
      channel.write(Text(pad, ' '));
      return;
    }
  }
}

}  // namespace

void write_item(Channel& channel, const Value& value, PrintSep sep) {
  const Text text = item_text(value);
  end_line_unless_fits(channel, text.size());
  channel.write(text);
  apply_separator(channel, sep);
}

void write_using(Channel& channel, const Text& pattern, const Value& value, PrintSep sep) {
  channel.write(format_using(pattern, value));
  apply_separator(channel, sep);
}

}  // namespace console
