#include "console/core/field_reader.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "console/core/number_grammar.h"
#include "console/core/run_error.h"

namespace console {

namespace {

constexpr char ctrl_z = '\x1A';

// Only CR ends a line in a data file: an LF elsewhere belongs to no field.
// An LF after CR is consumed with it, so any LF met here stands alone.
std::size_t skip_to_field(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n')) ++at;
  return at;
}

std::size_t end_of_run(std::string_view bytes, std::size_t at, const char* stops) {
  return std::min(bytes.find_first_of(stops, at), bytes.size());
}

std::string without_lfs(std::string_view run) {
  std::string kept;
  std::copy_if(run.begin(), run.end(), std::back_inserter(kept), [](char c) { return c != '\n'; });
  return kept;
}

// Quoted: to the next quote, commas and line ends included. Unquoted: to the
// next comma or CR, lone LFs dropped, trailing blanks removed.
Text read_text(std::string_view bytes, std::size_t& at) {
  if (bytes[at] == '"') {
    const std::size_t close = bytes.find('"', at + 1);
    const std::size_t stop = std::min(close, bytes.size());
    const Text text(bytes.substr(at + 1, stop - at - 1));
    at = std::min(stop + 1, bytes.size());
    return text;
  }
  const std::size_t stop = end_of_run(bytes, at, ",\r");
  Text text = without_lfs(bytes.substr(at, stop - at));
  text.erase(text.find_last_not_of(' ') + 1);  // npos + 1 == 0 erases all blanks
  at = stop;
  return text;
}

// The field runs to the next comma, blank or CR; LFs inside vanish so the
// digits on both sides join, and bytes that do not continue the number are
// ignored. A number that does not fit its target ends the program.
Value read_number(std::string_view bytes, std::size_t& at, TargetKind kind) {
  const std::size_t stop = end_of_run(bytes, at, ", \r");
  const std::string field = without_lfs(bytes.substr(at, stop - at));
  at = stop;
  const Conversion conversion = convert_number(scan_number(field), kind);
  if (conversion.error != 0) raise_run_error(conversion.error);
  return conversion.value;
}

}  // namespace

FieldReader::FieldReader(std::string bytes) {
  append(bytes);
}

// Ctrl-Z ends the file: nothing after it is ever read. The bytes read go
// once they are at least half of those held, so each is moved at most once.
void FieldReader::append(std::string_view more) {
  if (ended_) return;
  if (position_ > 0 && position_ >= bytes_.size() / 2) {
    bytes_.erase(0, position_);
    dropped_ += position_;
    position_ = 0;
  }
  const std::size_t end = more.find(ctrl_z);
  ended_ = end != std::string_view::npos;
  bytes_.append(more.substr(0, end));
}

// After a field: blanks, then one comma or one CR (an LF after it is passed
// with it, or before the next field); any other byte is left for the next
// field. The bytes held may stop among the blanks: whether the end is
// passed, or must wait for more bytes.
bool FieldReader::pass_field_end(bool more_may_come) {
  if (!field_end_pending_) return true;
  const std::string_view bytes = bytes_;
  while (position_ < bytes.size() && bytes[position_] == ' ') ++position_;
  if (position_ == bytes.size() && more_may_come) return false;
  if (position_ < bytes.size() && bytes[position_] == ',') {
    ++position_;
  } else if (position_ < bytes.size() && bytes[position_] == '\r') {
    ++position_;
    if (position_ < bytes.size() && bytes[position_] == '\n') ++position_;
  }
  field_end_pending_ = false;
  return true;
}

// Where the next field (at position_) ends in the bytes held: its closing
// quote, or the comma, blank or CR after it; npos when not there yet.
std::size_t FieldReader::field_stop(TargetKind kind) const {
  if (kind == TargetKind::text && bytes_[position_] == '"') return bytes_.find('"', position_ + 1);
  return bytes_.find_first_of(kind == TargetKind::text ? ",\r" : ", \r", position_);
}

bool FieldReader::holds_field(TargetKind kind) {
  if (!pass_field_end(!ended_)) return false;
  position_ = skip_to_field(bytes_, position_);
  if (position_ == bytes_.size()) return ended_;
  return ended_ || field_stop(kind) != std::string::npos ||
         bytes_.size() - position_ > longest_field + 1;
}

Value FieldReader::read(TargetKind kind) {
  pass_field_end(false);
  const std::string_view bytes = bytes_;
  position_ = skip_to_field(bytes, position_);
  if (position_ == bytes.size()) raise_run_error(err::input_past_end);
  const std::size_t stop = std::min(field_stop(kind), bytes.size());
  const bool quoted = kind == TargetKind::text && bytes[position_] == '"';
  if (stop - position_ - (quoted ? 1 : 0) > longest_field)
    raise_run_error(err::out_of_string_space);
  Value value = kind == TargetKind::text ? Value(read_text(bytes, position_))
                                         : read_number(bytes, position_, kind);
  field_end_pending_ = true;
  pass_field_end(!ended_);
  return value;
}

}  // namespace console
