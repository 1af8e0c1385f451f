#include "console/core/answer.h"

#include <algorithm>
#include <type_traits>

#include "console/core/number_grammar.h"

namespace console {

namespace {

std::size_t skip_field_lead(std::string_view line, std::size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) ++at;
  return at;
}

std::size_t skip_blanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// A quoted Text runs to the next quote (or the end of the line) and is kept
// whole; an unquoted one runs to the next comma, its trailing blanks dropped.
Text read_text(std::string_view line, std::size_t& at) {
  if (at < line.size() && line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    const std::size_t stop = close == std::string_view::npos ? line.size() : close;
    const Text text(line.substr(at + 1, stop - at - 1));
    at = close == std::string_view::npos ? line.size() : close + 1;
    return text;
  }
  const std::size_t stop = std::min(line.find(',', at), line.size());
  const Text text(without_trailing_blanks(line.substr(at, stop - at)));
  at = stop;
  return text;
}

}  // namespace

AnswerResult parse_answer(std::string_view line, std::span<const TargetKind> kinds) {
  std::vector<Value> values;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    at = skip_field_lead(line, at);
    if (kinds[i] == TargetKind::text) {
      values.push_back(read_text(line, at));
    } else {
      const ScannedNumber number = scan_number(line, at);
      const Conversion conversion = convert_number(number, kinds[i]);
      if (conversion.error != 0) return AnswerFault{conversion.error};
      values.push_back(conversion.value);
      at = number.end;
    }
    // The field must be followed by a comma when another one is due, and by
    // nothing but blanks after the last.
    at = skip_blanks(line, at);
    const bool last = i + 1 == kinds.size();
    const bool comma = at < line.size() && line[at] == ',';
    if (last ? at != line.size() : !comma) return AnswerFault{};
    at += comma ? 1 : 0;
  }
  return values;
}

void assign(const Target& target, const Value& value) {
  std::visit(
      [&value](auto* variable) {
        *variable = std::get<std::remove_pointer_t<decltype(variable)>>(value);
      },
      target);
}

}  // namespace console
