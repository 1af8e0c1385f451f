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
  // The next bytes of the file as text; the first call has the file's start,
  // and an empty `bytes` is its end.
  std::string decode(std::string_view bytes);

 private:
  enum class Form { unknown, bytes, utf16_little, utf16_big };

  void detect(std::string_view& bytes);
  void append_utf16(std::string& text, char16_t unit);

  Form form_ = Form::unknown;
  std::string odd_byte_;         // the file's first bytes until they tell its form, or the first
                                 // byte of a code unit cut by a block's end
  char16_t high_surrogate_ = 0;  // the first half of a pair, waiting for the second
};

}  // namespace console
