// Fields of a sequential data file, read the way data files are read (which
// differs from typed answers: a non-number reads as 0, only CR ends a line).
#pragma once

#include <cstddef>
#include <string>

#include "console/core/types.h"

namespace console {

class FieldReader {
 public:
  explicit FieldReader(std::string bytes);
  // The next field as the kind asks; "Input past end of file" when none is
  // left, "Overflow" (or "Type mismatch") for a number that does not fit.
  Value read(TargetKind kind);
  std::size_t position() const { return position_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace console
