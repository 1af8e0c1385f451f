// A terminal screen emulated by libvterm, fed bytes in process: what a terminal shows of the
// bytes a drawer sends, without a pseudo-terminal. PtySession reads its program through one.
//
//   EmulatedScreen term;                       // 80 x 25, UTF-8
//   term.feed(bytes);                            // what a drawer sent
//   EXPECT_EQ(term.row(1), "Name? abc");
//   EXPECT_EQ(term.cursor(), (CursorPos{1, 10}));
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/term_size.h"

struct VTerm;
struct VTermScreen;

namespace suite_testing {

struct CursorPos {
  int row;  // 1-based
  int col;  // 1-based
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
};
std::ostream& operator<<(std::ostream& out, const CursorPos& pos);

class EmulatedScreen {
 public:
  explicit EmulatedScreen(TermSize size = {});
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;
  ~EmulatedScreen();

  void feed(std::string_view bytes);
  // What the terminal answers to the queries fed so far (cursor position, device
  // attributes), taken once.
  std::string take_replies();
  void resize(TermSize size);

  // Row r (1-based) as UTF-8, every cell of it, trailing blanks trimmed.
  std::string row(int r) const;
  std::vector<std::string> rows() const;
  // The whole screen with row numbers and the cursor, for failure messages.
  std::string dump() const;
  // After a character in the last column the cursor stays on it (the pending wrap).
  CursorPos cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool alt_screen() const { return alt_screen_; }
  TermSize size() const { return size_; }
  // Rows that scrolled off the top, oldest first, trimmed as row() trims.
  const std::vector<std::string>& scrollback() const { return scrollback_; }

 private:
  friend struct ScreenEvents;  // libvterm's callbacks

  TermSize size_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string replies_;
  std::vector<std::string> scrollback_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
};

}  // namespace suite_testing
