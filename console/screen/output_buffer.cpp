#include "console/screen/output_buffer.h"

namespace console {

void OutputBuffer::flush() {
  if (pending_.empty()) return;
  // Cleared first: a sink that ends the program must not see these bytes again.
  const std::string bytes = std::move(pending_);
  pending_.clear();
  sink_(bytes);
}

}  // namespace console
