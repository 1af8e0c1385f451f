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

// After a field: blanks, then one comma or one CR (with the LF after it).
std::size_t skip_field_end(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && bytes[at] == ' ') ++at;
  if (at < bytes.size() && bytes[at] == ',') return at + 1;
  if (at < bytes.size() && bytes[at] == '\r') {
    ++at;
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return at;
}

}  // namespace

FieldReader::FieldReader(std::string bytes) {
  append(bytes);
}

// Ctrl-Z ends the file: nothing after it is ever read.
void FieldReader::append(std::string_view more) {
  if (ended_) return;
  const std::size_t end = more.find(ctrl_z);
  ended_ = end != std::string_view::npos;
  bytes_.append(more.substr(0, end));
}

// The field's bytes, its trailing blanks and the byte after them (the LF
// after a CR too) must be held; a Ctrl-Z settles everything.
bool FieldReader::holds_field(TargetKind kind) const {
  if (ended_) return true;
  const std::string_view bytes = bytes_;
  const std::size_t at = skip_to_field(bytes, position_);
  if (at == bytes.size()) return false;
  std::size_t stop = bytes[at] == '"' && kind == TargetKind::text
                         ? bytes.find('"', at + 1)
                         : bytes.find_first_of(kind == TargetKind::text ? ",\r" : ", \r", at);
  if (stop == std::string_view::npos) return false;
  if (bytes[stop] == '"') ++stop;
  while (stop < bytes.size() && bytes[stop] == ' ') ++stop;
  if (stop < bytes.size() && bytes[stop] == '\r') ++stop;
  return stop < bytes.size();
}

Value FieldReader::read(TargetKind kind) {
  const std::string_view bytes = bytes_;
  position_ = skip_to_field(bytes, position_);
  if (position_ == bytes.size()) raise_run_error(err::input_past_end);
  Value value = kind == TargetKind::text ? Value(read_text(bytes, position_))
                                         : read_number(bytes, position_, kind);
  position_ = skip_field_end(bytes, position_);
  return value;
}

}  // namespace console
