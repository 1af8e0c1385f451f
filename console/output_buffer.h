// Bytes bound for one file descriptor, gathered so that a screen change
// reaches the host in one write() instead of many.
#pragma once

#include <string>
#include <string_view>

namespace console {

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {}
  void append(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() > flush_threshold) flush();
  }
  void append(char byte) { append(std::string_view(&byte, 1)); }
  // Writes everything out; a reader that went away is not an error of ours.
  void flush();
  int fd() const { return fd_; }
  std::size_t total_written() const { return total_; }
  const std::string& pending() const { return pending_; }

 private:
  static constexpr std::size_t flush_threshold = 1 << 12;
  int fd_;
  std::string pending_;
  std::size_t total_ = 0;
};

}  // namespace console
