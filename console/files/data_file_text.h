// The text of a data file as its fields are read: code page 437 bytes. Most
// files hold those bytes already (a UTF-8 byte order mark before them, which
// some editors write, is dropped). A Windows editor's "Unicode" file is
// UTF-16 with a byte order mark (FF FE, or FE FF for big-endian): each of its
// characters becomes its code page 437 byte, so the file reads as the same
// text saved as bytes would. A character the code page lacks, a lone
// surrogate or an odd last byte becomes '?', as Windows turns Unicode into
// the console's code page.
#pragma once

#include <string>
#include <string_view>

namespace console {

class DataFileText {
 public:
  // Appends to `text` the next bytes of the file as text; the first call has
  // the file's start, and an empty `bytes` is its end.
  void decode(std::string_view bytes, std::string& text);

 private:
  enum class Form { unknown, bytes, utf16_little, utf16_big };

  void detect(std::string_view& bytes);
  void append_unit(std::string& text, unsigned char first, unsigned char second);

  Form form_ = Form::unknown;
  std::string start_;            // the file's first bytes, until they tell its form
  int odd_byte_ = -1;            // the first byte of a code unit cut by a block's end
  char16_t high_surrogate_ = 0;  // the first half of a pair, waiting for the second
};

}  // namespace console
