// Bytes bound for the host's screen, gathered so that a screen change reaches
// the host in one write instead of many.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace console {

class OutputBuffer {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit OutputBuffer(Sink sink) : sink_(std::move(sink)) {}
  void append(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() > flush_threshold) flush();
  }
  void append(char byte) { append(std::string_view(&byte, 1)); }
  // Hands everything gathered to the sink.
  void flush();

 private:
  static constexpr std::size_t flush_threshold = 1 << 12;
  Sink sink_;
  std::string pending_;
};

}  // namespace console
