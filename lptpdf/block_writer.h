// The PDF's bytes on their way to its file: gathered into blocks, so the file
// gets a write call per 64 KiB, however few bytes the drawing hands over at a
// time. The first failure is kept; later bytes are dropped.
#pragma once

#include <string>
#include <string_view>

#include "console/io/fd_write.h"

namespace lptpdf {

class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd) { buffer_.reserve(kBlock); }

  // False once a write has failed.
  bool write(std::string_view bytes) {
    buffer_ += bytes;
    return buffer_.size() < kBlock || flush();
  }
  bool flush() {
    if (error_ == 0) error_ = console::write_fully(fd_, buffer_).error;
    buffer_.clear();
    return error_ == 0;
  }
  int error() const { return error_; }  // errno; 0 while none failed

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

}  // namespace lptpdf
