/*
 * Carries an incomplete word over from one piece to the next, so the digest depends on the bytes
 * and not on how they were cut.
 */
#include "lptpdf/content_digest.h"

#include <algorithm>
#include <cstring>

namespace lptpdf {

namespace {

// splitmix64's finaliser: a bijection that spreads every bit over the word.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

}  // namespace

void ContentDigest::add(std::string_view bytes) {
  length_ += bytes.size();
  if (pending_size_ > 0) {
    const std::size_t taken = std::min(bytes.size(), kWord - pending_size_);
    std::memcpy(pending_ + pending_size_, bytes.data(), taken);
    pending_size_ += taken;
    bytes.remove_prefix(taken);
    // Still short of a word: going on would overwrite the pending bytes. With 5 pending, a piece
    // of 6 gives 3 here and leaves 3 below.
    if (pending_size_ < kWord) return;
    add_word(pending_);
    pending_size_ = 0;
  }
  for (; bytes.size() >= kWord; bytes.remove_prefix(kWord)) add_word(bytes.data());
  std::memcpy(pending_, bytes.data(), bytes.size());
  pending_size_ = bytes.size();
}

std::array<std::uint64_t, 2> ContentDigest::value() const {
  // Closing a copy lets more bytes be added afterwards.
  ContentDigest closed = *this;
  // Zeros replace stale bytes in pending_; the length tells padding from real zero bytes.
  char last[kWord] = {};
  std::memcpy(last, pending_, pending_size_);
  closed.add_word(last);
  return {mix(closed.a_ ^ length_), mix(closed.b_ + length_)};
}

void ContentDigest::add_word(const char* bytes) {
  std::uint64_t word;
  // The piece may start at any alignment, hence the copy.
  std::memcpy(&word, bytes, kWord);
  a_ = mix(a_ ^ word);
  b_ = mix((b_ ^ ((word << 29) | (word >> 35))) + 0x9e3779b97f4a7c15u);
}

}  // namespace lptpdf
