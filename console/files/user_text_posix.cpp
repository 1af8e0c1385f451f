/*
 * Passes the bytes to stdio unchanged, with no conversion.
 */
#include "console/files/user_text.h"

namespace console {

void write_user_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace console
