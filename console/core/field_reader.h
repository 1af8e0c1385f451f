// Fields of a sequential data file, read the way data files are read (which
// differs from typed answers: a non-number reads as 0, only CR ends a line).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/core/types.h"

namespace console {

// The bytes may come whole or in pieces: a reader of a big file appends the
// next piece while the next field might run past what it holds. What has
// been read is let go, so the reader holds at most one field and a piece.
class FieldReader {
 public:
  // A field may be as long as the longest Text; a longer one cannot be held.
  static constexpr std::size_t longest_field = 32767;

  FieldReader() = default;
  explicit FieldReader(std::string bytes);
  // More of the file; nothing after a Ctrl-Z is kept.
  void append(std::string_view more);
  // Whether the bytes held settle the next field of that kind (or that it is
  // too long), so that more bytes could not change what read() gives. The
  // blanks before the field, which no field keeps, are passed on the way.
  bool holds_field(TargetKind kind);
  // The next field as the kind asks; "Input past end of file" when none is
  // left, "Out of string space" for one longer than longest_field,
  // "Overflow" (or "Type mismatch") for a number that does not fit.
  Value read(TargetKind kind);
  // Bytes of the file read so far.
  std::size_t position() const { return dropped_ + position_; }

 private:
  bool pass_field_end(bool more_may_come);
  std::size_t field_stop(TargetKind kind) const;

  std::string bytes_;
  std::size_t position_ = 0;
  std::size_t dropped_ = 0;         // bytes read and let go before bytes_
  bool field_end_pending_ = false;  // the blanks, comma or CR after a field may run on
  bool ended_ = false;              // a Ctrl-Z was met
};

}  // namespace console
