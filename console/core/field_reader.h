// Fields of a sequential data file, read the way data files are read (which
// differs from typed answers: a non-number reads as 0, only CR ends a line).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/core/types.h"

namespace console {

// The bytes may come whole or in pieces: a reader of a big file appends the
// next piece while the next field might run past what it holds.
class FieldReader {
 public:
  FieldReader() = default;
  explicit FieldReader(std::string bytes);
  // More of the file; nothing after a Ctrl-Z is kept.
  void append(std::string_view more);
  // Whether the bytes held settle the next field of that kind (and what ends
  // it), so that more bytes could not change what read() gives.
  bool holds_field(TargetKind kind) const;
  // The next field as the kind asks; "Input past end of file" when none is
  // left, "Overflow" (or "Type mismatch") for a number that does not fit.
  Value read(TargetKind kind);
  std::size_t position() const { return position_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  bool ended_ = false;  // a Ctrl-Z was met
};

}  // namespace console
