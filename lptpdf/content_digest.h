// A 128-bit digest of a byte stream fed in pieces of any size, to see that the
// front of the printer file is still, byte for byte, what was converted. Two
// independent lanes each mix every 8-byte word through a bijective mixer, and
// the length closes both, so any change of a byte, an order or a length gives
// another digest but for a chance of about 2^-128. Pure.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lptpdf {

class ContentDigest {
 public:
  void add(std::string_view bytes);
  std::array<std::uint64_t, 2> value() const;
  bool operator==(const ContentDigest& other) const { return value() == other.value(); }

 private:
  static constexpr std::size_t kWord = 8;
  void add_word(const char* bytes);

  std::uint64_t a_ = 0x243f6a8885a308d3u;
  std::uint64_t b_ = 0x13198a2e03707344u;
  std::uint64_t length_ = 0;
  char pending_[kWord] = {};
  std::size_t pending_size_ = 0;
};

}  // namespace lptpdf
