// Follows the bytes a program writes to its terminal through libvterm, and tallies how much of
// a screen change was text and how much control, how often the terminal scrolled, how often
// it erased, and whether characters already on the screen were drawn again in the same place.
#pragma once

#include <memory>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace bench {

struct Tally {
  long text_bytes = 0;     // printed characters, in UTF-8
  long control_bytes = 0;  // everything else
  long scrolls = 0;        // rows pushed off the top
  long erasures = 0;       // erase-display and erase-line sequences
  long redrawn_cells = 0;  // non-blank characters written over the very same character
};

class TermTally {
 public:
  explicit TermTally(int rows = 25, int cols = 80);
  TermTally(const TermTally&) = delete;
  TermTally& operator=(const TermTally&) = delete;
  ~TermTally();

  // Feeds the bytes after those fed before, out of the whole output `so_far`.
  void follow(std::string_view so_far);
  // Starts the tally afresh; the screen stays as it is.
  void reset() { tally_ = {}; }
  const Tally& tally() const { return tally_; }

 private:
  void feed_unit(std::string_view unit);
  void count_glyph(std::string_view glyph);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
  std::size_t fed_ = 0;
  Tally tally_;
};

}  // namespace bench
