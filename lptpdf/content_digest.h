// A 128-bit digest of a byte stream fed in pieces of any size, to see that the
// front of the printer file is still, byte for byte, what was converted. Two
// independent lanes each mix every 8-byte word through a bijective mixer, and
// the length closes both, so any change of a byte, an order or a length gives
// another digest but for a chance of about 2^-128. Pure.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lptpdf {

class ContentDigest {
 public:
  void add(std::string_view bytes) {
    length_ += bytes.size();
    if (pending_size_ > 0) {
      const std::size_t taken = std::min(bytes.size(), kWord - pending_size_);
      std::memcpy(pending_ + pending_size_, bytes.data(), taken);
      pending_size_ += taken;
      bytes.remove_prefix(taken);
      if (pending_size_ < kWord) return;
      add_word(pending_);
      pending_size_ = 0;
    }
    for (; bytes.size() >= kWord; bytes.remove_prefix(kWord)) add_word(bytes.data());
    std::memcpy(pending_, bytes.data(), bytes.size());
    pending_size_ = bytes.size();
  }

  std::array<std::uint64_t, 2> value() const {
    ContentDigest closed = *this;
    char last[kWord] = {};
    std::memcpy(last, pending_, pending_size_);
    closed.add_word(last);
    closed.a_ = mix(closed.a_ ^ length_);
    closed.b_ = mix(closed.b_ + length_);
    return {closed.a_, closed.b_};
  }

  bool operator==(const ContentDigest& other) const { return value() == other.value(); }

 private:
  static constexpr std::size_t kWord = 8;

  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  void add_word(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, kWord);
    a_ = mix(a_ ^ word);
    b_ = mix((b_ ^ ((word << 29) | (word >> 35))) + 0x9e3779b97f4a7c15u);
  }

  std::uint64_t a_ = 0x243f6a8885a308d3u;
  std::uint64_t b_ = 0x13198a2e03707344u;
  std::uint64_t length_ = 0;
  char pending_[kWord] = {};
  std::size_t pending_size_ = 0;
};

}  // namespace lptpdf
