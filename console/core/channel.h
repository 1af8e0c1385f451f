// A channel is where print statements go: the screen, the printer or a data
// file. Each keeps its own column; print_item's layout rules are written once
// here for all of them.
#pragma once

#include "console/core/types.h"

namespace console {

class Channel {
 public:
  virtual ~Channel() = default;
  // The current 0-based column; 80 on the screen in the pending-wrap state.
  virtual int column() const = 0;
  // The line width; 0 means unlimited (a data file).
  virtual int width() const = 0;
  // Writes bytes as the channel's rules say (control bytes included).
  virtual void write(const Text& bytes) = 0;
  // Ends the line: the screen's line end, CR LF elsewhere.
  virtual void end_line() = 0;
};

inline constexpr int zone_width = 14;

// One item of a print statement, with the separator that follows it, laid
// out on the channel.
void write_item(Channel& channel, const Value& value, PrintSep sep);

// One number through a "###.##"-style template.
void write_using(Channel& channel, const Text& pattern, const Value& value, PrintSep sep);

}  // namespace console
