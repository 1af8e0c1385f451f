/*
 * Writes the gathered bytes in as many write() calls as it takes; on a lasting failure the unsent
 * rest is dropped, uncounted.
 */
#include "console/output_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace console {

void OutputBuffer::flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  total_ += done;
  pending_.clear();
}

}  // namespace console
